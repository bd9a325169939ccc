/*
 * Exercises the log that hands events and exception reports to subscribers, and the event entity
 * with its ordered parameters. Info runs the event subscribers; when one throws, the log turns
 * that into an exception report of its own. ReportException stamps the parameter map with time and
 * module, writes an error line and calls the report subscribers, and the failures tried here do
 * not reach the caller. Fixture tests freeze the wall clock so the stamped times are exact.
 */
#include "core/framework/EventLog.h"

#include "platform/base/Console.h"
#include "platform/base/WallClock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>

using namespace Pelkan;
using Engine::DateTime;
using Engine::DateTimeKind;

namespace {

// One received report. The map is kept as the shared pointer itself, so a test can tell whether
// the caller's own map was passed on.
struct Report {
	std::string title;
	std::exception_ptr exception;
	std::shared_ptr<EventParameters> parameters;
};

// A fresh log per test: the chains of the shared instance never shrink.
class EventLogTest : public testing::Test {
protected:
	void SetUp() override {
		Engine::WallClock::SetSource([] { return DateTime(2026, 3, 8, 14, 5, 9, 0, DateTimeKind::Utc); });
	}
	// The clock source is shared by the whole process, so it must not outlive the test.
	void TearDown() override { Engine::WallClock::Reset(); }

	void CollectReports() {
		log.OnExceptionOccurred.Add(
		    [this](const std::string& title, std::exception_ptr e, std::shared_ptr<EventParameters> p) {
			    reports.push_back({title, e, p});
		    });
	}

	static std::shared_ptr<EventEntity> Event(EventCategory category) {
		auto entity = std::make_shared<EventEntity>();
		entity->EventCategory = category;
		return entity;
	}

	EventLog log;
	std::vector<Report> reports;
	Engine::Console::Capture console;
};

// A missing name becomes a marker text, so a comparison fails readably instead of reading through
// null.
std::string Text(const EventParameters& parameters, std::string_view name) {
	const EventValue* value = parameters.Find(name);
	return value ? EventValueText(*value) : "<missing>";
}

} // namespace

TEST_F(EventLogTest, InfoWithoutSubscribersDoesNothing) {
	CollectReports();
	log.Info(Event(EventCategory::OpenApp));
	EXPECT_TRUE(reports.empty());
	EXPECT_TRUE(console.Lines().empty());
}

// The exception of the second subscriber ends the chain, so the third is not called, and it comes
// back as a report from module EventLog whose Content is the text of the event.
TEST_F(EventLogTest, InfoCallsSubscribersInOrderAndStopsAtTheFirstThatThrows) {
	CollectReports();
	std::vector<std::string> calls;
	log.OnEvent.Add([&](std::shared_ptr<EventEntity>) { calls.push_back("first"); });
	log.OnEvent.Add([&](std::shared_ptr<EventEntity>) {
		calls.push_back("second");
		throw std::runtime_error("queue full");
	});
	log.OnEvent.Add([&](std::shared_ptr<EventEntity>) { calls.push_back("third"); });

	auto entity = Event(EventCategory::OpenApp);
	entity->AddParameter("FPS", 60.0f);
	EXPECT_NO_THROW(log.Info(entity));

	EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].title, "Upload event raised exception");
	const EventParameters& p = *reports[0].parameters;
	EXPECT_EQ(Text(p, "Content"), "EventType:OpenApp,Parameters:FPS:60");
	EXPECT_EQ(Text(p, "EventTime"), "2026-03-08 14:05:09");
	EXPECT_EQ(Text(p, "Module"), "EventLog");
	EXPECT_TRUE(console.Contains("[ERROR][EventLog] Upload event raised exception,std::runtime_error: queue full"));
}

// Without a map the log makes one holding just the two stamps. A map from the caller is stamped in
// place: Content plus EventTime and Module gives 3 entries behind the same pointer.
TEST_F(EventLogTest, ReportStampsANewOrTheCallersOwnMap) {
	CollectReports();
	log.ReportException("SaveManager", "读取存档数据", std::make_exception_ptr(std::runtime_error("bad file")));
	auto own = std::make_shared<EventParameters>();
	own->Set("Content", "x");
	log.ReportException("Shop", "title", std::make_exception_ptr(std::logic_error("oops")), own);

	ASSERT_EQ(reports.size(), 2u);
	std::vector<std::string> names;
	for (const auto& [name, value] : *reports[0].parameters) {
		names.push_back(name);
	}
	EXPECT_EQ(names, (std::vector<std::string>{"EventTime", "Module"}));
	EXPECT_EQ(Text(*reports[0].parameters, "Module"), "SaveManager");
	EXPECT_EQ(reports[1].parameters, own);
	EXPECT_EQ(own->Size(), 3u);
	EXPECT_TRUE(console.Contains("[ERROR][SaveManager] 读取存档数据,std::runtime_error: bad file"));
}

TEST_F(EventLogTest, AReservedNameOrAThrowingSubscriberDropsTheReportQuietly) {
	CollectReports();
	auto taken = std::make_shared<EventParameters>();
	// Module is a name the log sets itself, so a map that already has it cannot be stamped and the
	// report never reaches the subscribers.
	taken->Set("Module", "mine");
	EXPECT_NO_THROW(log.ReportException("Shop", "title", std::make_exception_ptr(std::runtime_error("e")), taken));
	EXPECT_TRUE(reports.empty());
	EXPECT_TRUE(console.Contains("[ERROR][EventLog]"));

	log.OnExceptionOccurred.Add([](const std::string&, std::exception_ptr, std::shared_ptr<EventParameters>) {
		throw std::runtime_error("sink down");
	});
	EXPECT_NO_THROW(log.ReportException("Shop", "title", std::make_exception_ptr(std::runtime_error("e"))));
	EXPECT_TRUE(console.Contains("sink down"));
}

TEST_F(EventLogTest, ExceptionsWithoutStandardBaseStillGetAText) {
	// A thrown int has no message, so its type name stands in.
	EXPECT_EQ(EventLog::ExceptionText(std::make_exception_ptr(42)), "int");
	EXPECT_EQ(EventLog::ExceptionText(nullptr), "(no exception)");
}

TEST(EventEntityTest, StartsAsNormalPriorityAtTheCurrentUtcTime) {
	Engine::WallClock::SetSource([] { return DateTime(2026, 1, 2, 3, 4, 5, 0, DateTimeKind::Utc); });
	EventEntity entity;
	// Resetting the clock before the checks shows that the entity took its time when it was built.
	Engine::WallClock::Reset();
	EXPECT_EQ(entity.EventPriority, EventPriority::Normal);
	EXPECT_EQ(entity.Time, DateTime(2026, 1, 2, 3, 4, 5));
	EXPECT_TRUE(entity.Parameters.Empty());
	EXPECT_EQ(entity.ToString(), "EventType:FistOpen,Parameters:");
}

TEST(EventEntityTest, ToStringListsParametersInInsertionOrderWithReplacementInPlace) {
	EventEntity entity;
	entity.EventCategory = EventCategory::EndPlay;
	entity.AddParameter("FPS", 60.0f);
	entity.AddParameter("Level", 12);
	// Setting FPS again changes the value but keeps its first place in the order.
	entity.AddParameter("FPS", 30.5f);
	entity.AddParameter("Vip", true);
	entity.AddParameter("Price", *Engine::Decimal::Parse("4.99"));
	EXPECT_EQ(entity.ToString(), "EventType:EndPlay,Parameters:FPS:30.5,Level:12,Vip:True,Price:4.99");
}

TEST(EventEntityTest, GetAllParametersLaysTheFieldsOverACopy) {
	EventEntity entity;
	entity.UserId = "u1";
	entity.SubCategory = "Home";
	entity.ThirdCategory = "third";
	entity.Remark = "备注";
	entity.Module = "GameController";
	entity.Time = DateTime(2026, 5, 1, 0, 0, 1, 0, DateTimeKind::Utc);
	// The entity's Remark field replaces this value in the copy, at the place it already had,
	// while the entity's own map keeps it. The other fields are added after FPS.
	entity.AddParameter("Remark", "own remark");
	entity.AddParameter("FPS", 60.0f);

	EventParameters all = entity.GetAllParameters();
	std::vector<std::string> names;
	for (const auto& [name, value] : all) {
		names.push_back(name);
	}
	EXPECT_EQ(names, (std::vector<std::string>{"Remark", "FPS", "UserId", "EventSubCategory", "ThirdCategory",
	                                           "EventTimStamp", "EventTime", "Module"}));
	EXPECT_EQ(Text(all, "Remark"), "备注");
	EXPECT_EQ(Text(all, "EventTime"), "2026-05-01 00:00:01");
	EXPECT_TRUE(std::holds_alternative<int64_t>(*all.Find("EventTimStamp")));
	EXPECT_EQ(Text(entity.Parameters, "Remark"), "own remark");
	EXPECT_EQ(entity.Parameters.Size(), 2u);
}

TEST(EventEntityTest, TimeStampRoundsHalfAMillisecondAwayFromZero) {
	const int64_t epoch = DateTime::UNIX_EPOCH_TICKS;
	struct Case {
		int64_t ticksFromEpoch;
		int64_t millis;
	};
	// A tick is 100 nanoseconds, so 10'000 make a millisecond and 5'000 are exactly half: that
	// gives 1, and -5'000 gives -1, while 4'999 on either side gives 0.
	const Case cases[] = {{5'000, 1}, {4'999, 0}, {10'000'000, 1000}, {-5'000, -1}, {-4'999, 0}, {0, 0}};
	for (const Case& c : cases) {
		EXPECT_EQ(EventTimeStamp(DateTime(epoch + c.ticksFromEpoch, DateTimeKind::Utc)), c.millis) << c.ticksFromEpoch;
	}
}

TEST(EventCategoryTest, NamesAreTheDeclaredOnes) {
	EXPECT_EQ(EventCategoryName(EventCategory::FistOpen), "FistOpen");
	EXPECT_EQ(EventCategoryName(EventCategory::IAPInitialFailed), "IAPInitialFailed");
	EXPECT_EQ(EventCategoryName(EventCategory::QuestCompleted), "QuestCompleted");
	// Fixes the number as well as the name, so inserting a category before this one would fail
	// here.
	EXPECT_EQ(static_cast<int>(EventCategory::QuestCompleted), 23);
}

TEST(EventLogThreadsTest, WorkersReportAndSendEventsAtTheSameTime) {
	EventLog log;
	std::mutex mutex;
	std::size_t events = 0;
	std::size_t reports = 0;
	// Subscribers run on the worker threads, so the counters need the lock. 4 workers with 50
	// rounds give 200 of each, and a report counts only if both stamps are present.
	log.OnEvent.Add([&](std::shared_ptr<EventEntity>) {
		std::lock_guard lock(mutex);
		++events;
	});
	log.OnExceptionOccurred.Add([&](const std::string&, std::exception_ptr, std::shared_ptr<EventParameters> p) {
		std::lock_guard lock(mutex);
		reports += p->Contains("EventTime") && p->Contains("Module") ? 1 : 0;
	});
	Engine::Console::Capture quiet;
	std::vector<std::thread> workers;
	for (int w = 0; w < 4; ++w) {
		workers.emplace_back([&log] {
			for (int i = 0; i < 50; ++i) {
				log.Info(std::make_shared<EventEntity>());
				log.ReportException("Worker", "download", std::make_exception_ptr(std::runtime_error("offline")));
			}
		});
	}
	for (std::thread& worker : workers) {
		worker.join();
	}
	EXPECT_EQ(events, 200u);
	EXPECT_EQ(reports, 200u);
}
