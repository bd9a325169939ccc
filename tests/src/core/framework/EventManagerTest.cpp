/*
 * Checks a bus that calls handlers by event text, together with the table of event ids. Handlers
 * run synchronously in registration order, so the recorders' shared list of calls shows both who
 * ran and when. A handler leaves either by an equal delegate or by the token from its
 * registration. A send works through the handlers present when it began, whatever they register or
 * remove meanwhile.
 */
#include "core/framework/EventManager.h"

#include "core/framework/EventId.h"
#include "core/framework/Log.h"
#include "platform/base/Console.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Args;
using Engine::MakeArgs;
using Pelkan::EventId;
using Pelkan::EventManager;

// Notes its name and the number of arguments, such as a:2. It does not own the list, which must
// outlive it.
struct Recorder {
	std::vector<std::string>* calls;
	std::string name;
	void OnEvent(const Args& data) { calls->push_back(name + ":" + std::to_string(data.size())); }
};

class EventManagerTest : public ::testing::Test {
protected:
	// Builds a new delegate on each call, yet the result can be used for removal, because
	// delegates with the same object and method match.
	EventManager::EventHandler Handler(Recorder& recorder) {
		return Engine::MakeDelegate(&recorder, &Recorder::OnEvent);
	}

	EventManager bus;
	std::vector<std::string> calls;
	Recorder a{&calls, "a"};
	Recorder b{&calls, "b"};
};

TEST_F(EventManagerTest, HandlersRunInRegistrationOrderAndTwiceWhenRegisteredTwice) {
	bus.RegisterEventHandler("Ping", Handler(a));
	bus.RegisterEventHandler("Ping", Handler(b));
	bus.RegisterEventHandler("Ping", Handler(a));
	bus.SendEvent("Ping", MakeArgs(1, 2));
	EXPECT_EQ(calls, (std::vector<std::string>{"a:2", "b:2", "a:2"}));

	calls.clear();
	// Of two equal registrations the later one goes, which leaves a before b.
	bus.UnRegisterEventHandler("Ping", Handler(a));
	bus.SendEvent("Ping");
	EXPECT_EQ(calls, (std::vector<std::string>{"a:0", "b:0"}));
}

TEST_F(EventManagerTest, RemovingDuringASendDoesNotDisturbTheRunningSend) {
	bus.RegisterEventHandler("Ping", [&](const Args&) {
		calls.push_back("first");
		// In the first send b still runs and the new handler does not. In the second, this handler
		// adds another late one, which again has to wait, so late appears once.
		bus.UnRegisterEventHandler("Ping", Handler(b));
		bus.RegisterEventHandler("Ping", [&](const Args&) { calls.push_back("late"); });
	});
	bus.RegisterEventHandler("Ping", Handler(b));
	bus.SendEvent("Ping");
	EXPECT_EQ(calls, (std::vector<std::string>{"first", "b:0"}));

	calls.clear();
	bus.SendEvent("Ping");
	EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST_F(EventManagerTest, LambdaHandlersLeaveByToken) {
	// A lambda has no object and method to match by, so the token is kept for its removal.
	const uint64_t token = bus.RegisterEventHandler("Ping", [&](const Args&) { calls.push_back("lambda"); });
	bus.UnRegisterEventHandler("Ping", token);
	// Removing from an event nobody registered does nothing.
	bus.UnRegisterEventHandler("Never", Handler(a));
	bus.SendEvent("Ping");
	EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, ThrowingHandlerStopsItsSendOnly) {
	bus.RegisterEventHandler("Ping", [](const Args&) { throw std::runtime_error("handler failed"); });
	bus.RegisterEventHandler("Pong", Handler(b));
	bus.RegisterEventHandler("Ping", Handler(a));
	// The exception passes through to the sender, and a, registered after the thrower, is skipped.
	EXPECT_THROW(bus.SendEvent("Ping"), std::runtime_error);
	EXPECT_TRUE(calls.empty());
	bus.SendEvent("Pong");
	EXPECT_EQ(calls, (std::vector<std::string>{"b:0"}));
}

TEST_F(EventManagerTest, DebugLinesAppearOnlyAtTheDebugThreshold) {
	Engine::Console::Capture capture;
	bus.RegisterEventHandler("Ping", Handler(a));
	bus.SendEvent("Ping");
	EXPECT_TRUE(capture.Lines().empty());

	Pelkan::Log::SetLogLevel(Pelkan::LogType::Debug);
	bus.RegisterEventHandler("Pong", Handler(a));
	bus.SendEvent("Pong");
	bus.UnRegisterEventHandler("Pong", Handler(a));
	bus.SendEvent("Pong");
	bus.SendEvent("Nobody");
	// Removing a handler from an unknown event writes no line, so six calls yield five.
	bus.UnRegisterEventHandler("Nobody", Handler(a));
	// The level is shared by the whole process, so it is put back to Info after the calls.
	Pelkan::Log::SetLogLevel(Pelkan::LogType::Info);

	std::vector<std::string> texts;
	for (const Engine::Console::Line& line : capture.Lines()) {
		texts.push_back(line.text);
	}
	EXPECT_EQ(texts, (std::vector<std::string>{"[DEBUG][EventManager] Register event [Pong]",
	                                           "[DEBUG][EventManager] Activation event [Pong]",
	                                           "[DEBUG][EventManager] Unregister event [Pong]",
	                                           "[DEBUG][EventManager] Event [Pong] no listener",
	                                           "[DEBUG][EventManager] Event [Nobody] no listener"}));
}

// The property is named after tools but its text is FreeHitTimesChanged, so a handler registered
// by text must use that text.
TEST_F(EventManagerTest, IdTextAndPropertyMeet) {
	bus.RegisterEventHandler("FreeHitTimesChanged", Handler(a));
	bus.SendEvent(EventId::FreeToolTimesChanged(), MakeArgs(std::string("shuffle"), 3));
	EXPECT_EQ(calls, (std::vector<std::string>{"a:2"}));
}

TEST(EventId, TextsAreDistinctAndIncludeTheEditProfileId) {
	const std::string_view ids[] = {
	    EventId::GameStateChanged(),
	    EventId::StartLevel(),
	    EventId::AdjustForAd(),
	    EventId::FreeToolTimesChanged(),
	    EventId::LevelCompelted(),
	    EventId::ShowComboEffects(),
	    EventId::FoundLevelWord(),
	    EventId::FoundBonusWord(),
	    EventId::CheckMyInfo(),
	    EventId::GainScore(),
	    EventId::ScoreChanged(),
	    EventId::Purchase(),
	    EventId::SynchronizedData(),
	    EventId::DailyPuzzleInitialSuccess(),
	    EventId::DailyPuzzleCompleted(),
	    EventId::GetInternetTimeScucess(),
	    EventId::GetRemoteConfigSuccess(),
	    EventId::CheckWatchAdButtonStatus(),
	    EventId::ProductInfoChanged(),
	    EventId::FindWordAnim(),
	    EventId::InnnerBoxInitialCompleted(),
	    EventId::EditProfile(),
	    EventId::RemoveAds(),
	    EventId::ShowGiftPackageTimer(),
	    EventId::ShowStoreButton(),
	    EventId::OpenStore(),
	    EventId::StopGamePlayPageRenewUI(),
	    EventId::FadeOutLevelBeginHint(),
	    EventId::AnimGamePageUI(),
	    EventId::QuestProgressChanged(),
	    EventId::QuestCompletedStatus(),
	    EventId::GroupLeaderboardScoreChanged(),
	    EventId::InitQuotesLevelMap(),
	};
	// A set drops duplicates, so equal sizes prove that no two of these ids share a text, which
	// would mix up their handlers.
	EXPECT_EQ(std::set<std::string_view>(std::begin(ids), std::end(ids)).size(), std::size(ids));
	EXPECT_EQ(EventId::EditProfile(), "EditProfile");
	EXPECT_EQ(EventId::GetInternetTimeScucess(), "GetInternetTimeScucess");
	EXPECT_EQ(Pelkan::TriggerId::WordStartWithAGM(), 5);
}

} // namespace
