/*
 * Covers the mixed helpers of CommHelper: dates, account keys, events, feedback mail, the GeoIP
 * lookup, random draws, music choice and store rating. Outside effects are caught by replaceable
 * parts such as the current IHttpHelper and IRate, the url opener, the wall clock and the
 * DataHooks functions. Those parts and the singletons are process-wide, so tests that change them
 * mostly put them back before they end.
 */
#include "data/hub/CommHelper.h"

#include "core/framework/Log.h"
#include "data/hooks/DataHooks.h"
#include "data/hub/AndroidTool.h"
#include "data/levels/GameDataHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "online/http/IHttpHelper.h"
#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "platform/base/WallClock.h"
#include "platform/device/Device.h"
#include "progression/social/IRate.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

using Engine::DateTime;
namespace Format = Engine::Format;

// Makes itself the current HTTP helper for its lifetime and clears that on destruction, so two of
// them should not overlap. It answers each request with the same reply.
class FakeHttp : public Pelkan::IHttpHelper {
public:
	explicit FakeHttp(Pelkan::ResultEntity reply) : reply(std::move(reply)) { SetCurrent(this); }
	~FakeHttp() override { SetCurrent(nullptr); }

	std::future<Pelkan::ResultEntity> RequestAsync(const std::string& address, const std::optional<std::string>& body,
	                                               const std::string& method, const std::map<std::string, std::string>&,
	                                               int timeoutSeconds) override {
		// One request becomes one comparable line: method, address, timeout, and the word body
		// only when a body was sent.
		requests.push_back(method + " " + address + " " + std::to_string(timeoutSeconds) + (body ? " body" : ""));
		std::promise<Pelkan::ResultEntity> promise;
		// The promise is fulfilled before its future is returned, so a caller that waits on it
		// does not block.
		promise.set_value(reply);
		return promise.get_future();
	}

	Pelkan::ResultEntity reply;
	std::vector<std::string> requests;
};

TEST(CommHelper, MonthShortNames) {
	// September has four letters here, and numbers outside 1 to 12 give an empty name.
	const std::pair<int, const char*> cases[] = {{1, "Jan"}, {9, "Sept"}, {12, "Dec"}, {0, ""}, {13, ""}};
	for (const auto& [month, name] : cases)
		EXPECT_EQ(CommHelper::GetMonthShortName(month), name) << month;
}

// Week 0 is the Sunday on or after today, and each n moves it by seven days. From Saturday
// 2026-12-26 the coming Sunday is the 27th, so n = 1 gives 2027-01-03; from Wednesday the 23rd, n
// = -1 gives the 20th.
TEST(CommHelper, GetSunDayCountsWeeksFromTheComingSunday) {
	struct Case {
		DateTime today;
		int n;
		const char* expected;
	};
	const Case cases[] = {
	    {DateTime(2026, 12, 27), 0, "2026-12-27"},  // Sunday
	    {DateTime(2026, 12, 28), 0, "2027-01-03"},  // Monday: six days later
	    {DateTime(2026, 12, 26), 1, "2027-01-03"},  // Saturday: eight days later
	    {DateTime(2026, 12, 23), -1, "2026-12-20"}, // the Sunday that began the week
	};
	for (const auto& c : cases) {
		// Late evening shows that the hour does not push the result into the next day. The lambda
		// refers to the loop's case, so the clock is reset after the loop.
		Engine::WallClock::SetSource([&] { return c.today.AddHours(23); });
		EXPECT_EQ(Format::DateText(CommHelper::GetSunDay(c.n)), c.expected) << Format::DateText(c.today);
	}
	Engine::WallClock::Reset();
}

TEST(CommHelper, AccountKeys) {
	EXPECT_EQ(CommHelper::Getkey(AccountType::Facebook, "123"), "fb_123");
	EXPECT_EQ(CommHelper::Getkey(AccountType::Anonymous, "123"), "123");
	EXPECT_EQ(CommHelper::ParseKey(AccountType::Facebook, "fb_123"), "123");
	// A Facebook key without the prefix is returned as it is, and an anonymous key keeps even a
	// leading fb_.
	EXPECT_EQ(CommHelper::ParseKey(AccountType::Facebook, "123"), "123");
	EXPECT_EQ(CommHelper::ParseKey(AccountType::Anonymous, "fb_123"), "fb_123");
}

TEST(CommHelper, EventsCarryFpsAndTheSocialIdOnceLinked) {
	auto& user = UserInfo::Instance();
	user.SetUserId("u-9");
	user.SetFacebookId("");
	auto event = CommHelper::CreateEventEntity("QuestsManager", Pelkan::EventCategory::QuitApp, "sub", "third",
	                                           "remark", Pelkan::EventPriority::Normal);

	EXPECT_EQ(event->Module, "QuestsManager");
	EXPECT_EQ(event->UserId, "u-9");
	EXPECT_TRUE(event->DeviceId.empty());
	EXPECT_EQ(event->ThirdCategory, "third");
	EXPECT_TRUE(event->Parameters.Contains("FPS"));
	EXPECT_FALSE(event->Parameters.Contains("FacebookId"));

	// The event picks up the id from the shared profile when it is created, so linking changes the
	// next event.
	user.SetFacebookId("42");
	event = CommHelper::CreateEventEntity("CommHelper", Pelkan::EventCategory::QuitApp, "", "", "",
	                                      Pelkan::EventPriority::Normal);
	EXPECT_TRUE(event->Parameters.Contains("FacebookId"));
	user.SetFacebookId("");
}

TEST(CommHelper, TheFeedbackMailEncodesSubjectAndBody) {
	std::vector<std::string> opened;
	// Catches the link instead of opening a mail program; returning true reports success.
	Engine::Device::SetUrlOpenerForTests([&](const std::string& url) {
		opened.push_back(url);
		return true;
	});
	ConfigHelper::Instance().FeedBackEmail = "help@example.org";

	CommHelper::SendEmial("ignored", "Tea & cake #1?");
	CommHelper::SendEmial("ignored", "");
	Engine::Device::SetUrlOpenerForTests(nullptr);

	ASSERT_EQ(opened.size(), 2u);
	// The recipient comes from the configuration set above, and %28 is the encoded opening bracket
	// that follows the name in the subject.
	EXPECT_TRUE(Format::StartsWith(opened[0], "mailto:help@example.org?subject=Quillmoor%28")) << opened[0];
	// Characters with a meaning in a url must be escaped: a bare & would end the body field and a
	// bare # would start a fragment.
	EXPECT_TRUE(Format::EndsWith(opened[0], "&body=Tea%20%26%20cake%20%231%3F")) << opened[0];
	// An empty text is replaced by a template that begins with three line breaks and three
	// asterisks.
	EXPECT_NE(opened[1].find("&body=%0A%0A%0A%2A%2A%2APlease"), std::string::npos) << opened[1];
}

TEST(CommHelper, GeoIpLookup) {
	struct Case {
		Pelkan::ResultEntity reply;
		bool success;
		std::string ip;
		std::string region;
	};
	// Success needs both a successful reply and some data. In the last case the data holds an
	// address, yet none of it may be returned because the request failed.
	const Case cases[] = {
	    {{true, "", "", R"({"ip":"203.0.113.5","countryCode":"NZ"})", ""}, true, "203.0.113.5", "NZ"},
	    {{true, "", "", "", ""}, false, "", ""},
	    {{false, "500", "down", R"({"ip":"1.1.1.1"})", ""}, false, "", ""},
	};
	for (const auto& c : cases) {
		FakeHttp http(c.reply);
		auto [success, ip, region] = CommHelper::GetIP();
		EXPECT_EQ(success, c.success) << c.reply.Data;
		EXPECT_EQ(ip, c.ip);
		EXPECT_EQ(region, c.region);
		EXPECT_EQ(http.requests, std::vector<std::string>{std::string("GET ") + CommHelper::GEO_IP_ADDRESS + " 10"});
	}
	FakeHttp garbage({true, "", "", "<html>", ""});
	// Data that is not JSON raises an exception instead of returning a plain failure, so callers
	// have to be ready for both.
	EXPECT_ANY_THROW(CommHelper::GetIP());
}

TEST(CommHelper, RandomDrawsDistinctNumbersInsideTheRange) {
	// The upper bound is exclusive, and asking for ten numbers from a range of three gives those
	// three rather than looping for more.
	EXPECT_EQ(CommHelper::Random(3, 6, 10), (std::set<int>{3, 4, 5}));
	auto drawn = CommHelper::Random(0, 100, 5);
	EXPECT_EQ(drawn.size(), 5u);
	EXPECT_GE(*drawn.begin(), 0);
	EXPECT_LT(*drawn.rbegin(), 100);
	// A range that starts at its own end holds no numbers.
	EXPECT_TRUE(CommHelper::Random(5, 5, 3).empty());
}

TEST(CommHelper, OnlyTheExactHuaweiChannelCounts) {
	const std::pair<const char*, bool> cases[] = {{"huawei", true}, {"Huawei", false}, {"", false}, {"desktop", false}};
	for (const auto& [channel, expected] : cases) {
		Pelkan::AndroidTool::AppChannel = channel;
		EXPECT_EQ(CommHelper::IsHuaWeiChannel(), expected) << channel;
	}
	Pelkan::AndroidTool::AppChannel = "desktop";
}

TEST(CommHelper, BackgroundMusicFollowsThePageAndTheNormalLevel) {
	struct Case {
		const char* page;
		std::optional<int> level;
		const char* expected;
	};
	// On the game page levels 1 and 5 get the first track and level 6 the second; without a level
	// number the first is used. The store popup shares the home track.
	const Case cases[] = {
	    {"Game", 1, "music_gameplay_01"},
	    {"Game", 5, "music_gameplay_01"},
	    {"Game", 6, "music_gameplay_02"},
	    {"Game", std::nullopt, "music_gameplay_01"},
	    {"Home", std::nullopt, "music_page_home"},
	    {"StorePopup", std::nullopt, "music_page_home"},
	    {"LevelCompletePage", 3, "music_page_complete"},
	};
	auto& data = GameDataHelper::Instance();
	for (const auto& c : cases) {
		// Set anew for each case, so that none depends on the track the case before it left
		// behind.
		data.CurrentBackgroundMusicId = "music_page_home";
		DataHooks::CurrentNormalLevelNumber = [&] { return c.level; };
		CommHelper::ChangeBackgroundMusic(c.page);
		EXPECT_EQ(data.CurrentBackgroundMusicId, c.expected) << c.page << " " << c.level.value_or(0);
	}
	// The hook refers to a case that has gone out of scope, so it must not outlive the loop.
	DataHooks::CurrentNormalLevelNumber = nullptr;
}

TEST(CommHelper, TheTrackThatPlaysIsNotSwitchedAgain) {
	auto& data = GameDataHelper::Instance();
	data.CurrentBackgroundMusicId = "music_page_home";
	// Opened up to debug messages for the two calls and set back to Info before the checks.
	Pelkan::Log::SetLogLevel(Pelkan::LogType::Debug);
	Engine::Console::Capture log;

	CommHelper::ChangeBackgroundMusicById("music_page_home");
	CommHelper::ChangeBackgroundMusicById("music_gameplay_02");
	Pelkan::Log::SetLogLevel(Pelkan::LogType::Info);

	// The first call names the track already playing and must log no switch, so only the second
	// one counts.
	EXPECT_EQ(log.Count("背景音乐切换:"), 1u);
	EXPECT_TRUE(log.Contains("背景音乐切换:music_page_home-->music_gameplay_02"));
}

// Records whether an in-app rating was asked for and can throw like a broken plug-in. It never
// runs the completion callback it is given.
class FakeRate : public IRate {
public:
	explicit FakeRate(bool fails) : fails(fails) { SetCurrent(this); }
	~FakeRate() override { SetCurrent(nullptr); }
	void Do(bool inApp, std::function<void()>) override {
		calls.push_back(inApp);
		if (fails)
			throw std::runtime_error("plug-in missing");
	}

	bool fails;
	std::vector<bool> calls;
};

TEST(CommHelper, RatingFallsBackToTheStoreLinkAndStillCompletes) {
	struct Case {
		// An empty value means that no rater is registered at all; true means one that throws.
		std::optional<bool> rateFails;
		bool fallsBack;
	};
	const Case cases[] = {{std::nullopt, true}, {true, true}, {false, false}};
	auto environment = std::make_shared<Pelkan::Model::EnvironmentEntity>();
	environment->SetPackageName("com.example.words");
	UserInfo::Instance().SetEnvironmentInfo(environment);
	for (const auto& c : cases) {
		std::vector<std::string> opened;
		Engine::Device::SetUrlOpenerForTests([&](const std::string& url) {
			opened.push_back(url);
			return true;
		});
		// Held per case, so its destructor unregisters the rater before the next case starts.
		std::optional<FakeRate> rate;
		if (c.rateFails)
			rate.emplace(*c.rateFails);
		int completed = 0;

		CommHelper::OpenAppMarket(true, [&] { completed++; });

		std::vector<std::string> expected;
		if (c.fallsBack)
			expected.push_back("market://details?id=com.example.words");
		EXPECT_EQ(opened, expected);
		// With a working rater the count stays 0 because FakeRate drops the callback: completing
		// is then the rater's job. On the fallback path OpenAppMarket completes by itself, exactly
		// once.
		EXPECT_EQ(completed, c.fallsBack ? 1 : 0);
		if (rate) {
			EXPECT_EQ(rate->calls, std::vector<bool>{true});
		}
	}
	Engine::Device::SetUrlOpenerForTests(nullptr);
	UserInfo::Instance().SetEnvironmentInfo(nullptr);
}

} // namespace
} // namespace Gridwell
