/*
 * Runs FacebookAccount over a scripted SocialSdk and checks what reaches callers, hooks and the
 * SDK's event log. Both are singletons shared by the tests, so the fixture resets them before and
 * after each one. A test scripts the SDK first, calls Start, then makes the account call. Login
 * and share answer inside the call itself, while graph reads go to a local test server and need
 * Settle to bring their answers back.
 */
#include "online/social/FacebookAccount.h"

#include "core/framework/EventEntity.h"
#include "core/framework/InvokeOnMainThread.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/threading/Task.h"
#include "tests/support/TestCloudServer.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Pelkan {
namespace {

using Engine::SocialSdk;
using Outcome = SocialSdk::Outcome;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

// The account over the SDK stand-in, with a headless frame loop that delivers the graph answers.
class FacebookAccountTest : public testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolderFor("quill-social-");
		fs::remove_all(folder);
		fs::create_directories(folder);
		Engine::Device::SetPersistentDataPath(folder);
		// The App member is built before SetUp runs, so the dispatcher is touched here with an App
		// already in place.
		InvokeOnMainThread::Instance();
		Sdk().ResetForTests();
		Account().ResetForTests();
		AccountConfig config;
		config.ItemCountPerRequest = 50;
		config.NeedPermissons = {"public_profile", "email"};
		// Start hands this same Config back to Initial, so a test that needs other settings can
		// change them before it calls Start.
		Account().Config = config;
	}
	void TearDown() override {
		// Outstanding work is drained before the resets, so a late answer cannot land in an
		// account already cleared for the next test.
		Settle();
		Sdk().ResetForTests();
		Account().ResetForTests();
		fs::remove_all(folder);
	}
	static SocialSdk& Sdk() { return SocialSdk::Instance(); }
	static FacebookAccount& Account() { return FacebookAccount::Instance(); }
	void Start() { Account().Initial(nullptr, Account().Config); }
	// One round waits for the background tasks and then steps a frame in which their answers are
	// delivered. A delivered answer may start another request, so one round is not enough: three
	// friends pages need three round trips, and six rounds leave room to spare.
	void Settle() {
		for (int i = 0; i < 6; ++i) {
			Engine::Task::WaitAllForTests();
			app.Step(1.0 / 60);
		}
	}
	static std::shared_ptr<EventEntity> Event(EventCategory category) {
		auto entity = std::make_shared<EventEntity>();
		entity->EventCategory = category;
		return entity;
	}

	fs::path folder;
	Engine::App app{Engine::App::Options{.headless = true}};
};

// The order of the notes in `seen` is the point: the caller's own callback comes first and the
// account's hook second. Before initialisation the caller gets a network failure and no hook runs.
// The leading digit is the cancelled flag, so "failure(1,)" is a cancel with an empty error.
TEST_F(FacebookAccountTest, LoginAnswersTheCallerBeforeTheHooks) {
	struct Case {
		const char* name;
		bool initialised;
		Outcome outcome;
		std::string error;
		std::string expected;
	};
	const Case cases[] = {
	    {"before initialisation", false, Outcome::Accept, "", "failure(0,Please check the network connection)"},
	    {"accepted", true, Outcome::Accept, "", "success(player-9),hook-success"},
	    {"cancelled", true, Outcome::Cancel, "", "failure(1,),hook-failed"},
	    {"failed", true, Outcome::Fail, "server down", "failure(0,server down),hook-failed"},
	};
	for (const Case& c : cases) {
		// The singletons outlive an iteration, so each case resets them before it scripts its
		// account and adds its hooks.
		Sdk().ResetForTests();
		Account().ResetForTests();
		Sdk().SetAccount("player-9", "Nia");
		// Has to be scripted before Start, because Start is what sets initialisation going.
		if (!c.initialised)
			Sdk().ScriptInitialisation(SocialSdk::InitOutcome::Never);
		Start();
		std::string seen;
		auto note = [&seen](const std::string& what) { seen += (seen.empty() ? "" : ",") + what; };
		Account().OnLoginSuccess.Add(Engine::Delegate<>(std::function<void()>([&] { note("hook-success"); })));
		Account().OnLoginFailed.Add(Engine::Delegate<>(std::function<void()>([&] { note("hook-failed"); })));
		Sdk().ScriptNextLogin(c.outcome, c.error);
		Account().Login([&](const SocialAccessToken& token) { note("success(" + token.UserId + ")"); },
		                [&](bool cancelled, const std::string& error) {
			                note("failure(" + std::to_string(cancelled) + "," + error + ")");
		                });
		// Compared without Settle: the callbacks have already run when Login returns.
		EXPECT_EQ(seen, c.expected) << c.name;
	}
}

// Events uploaded before the SDK is ready are held back, then sent in upload order after the
// activation line. Mark turns into fb_mobile_rate with its Star value as the sum, EndPlay into
// fb_mobile_level_achieved, and the other two keep their own names. The seven lines are one
// activation, three held events, two for the first purchase and one for the second.
TEST_F(FacebookAccountTest, EventsBecomeAppEventsAndEarlyOnesFollowALateInitialisationInOrder) {
	Sdk().ScriptInitialisation(SocialSdk::InitOutcome::Late);
	Start();
	EXPECT_FALSE(Account().IsInitialized());

	auto mark = Event(EventCategory::Mark);
	mark->AddParameter("Star", 5);
	auto purchase = Event(EventCategory::PurchaseSuccess);
	purchase->AddParameter("Money", *Engine::Decimal::Parse("4.99"));
	Account().UploadLog(mark);
	Account().UploadLog(Event(EventCategory::EndPlay));
	Account().UploadLog(Event(EventCategory::OpenApp));
	EXPECT_TRUE(Sdk().EventLines().empty());
	Sdk().CompleteInitialisation();
	EXPECT_TRUE(Account().IsInitialized());
	Account().UploadLog(purchase);
	// With the flag on, a purchase gives both a PurchaseSuccess event and a purchase line; with it
	// off, the purchase line is left out.
	Account().AutoReportPurchaseEvent = false;
	Account().UploadLog(purchase);

	struct Line {
		std::string event;
		// Null means that the event carries no sum.
		nlohmann::json value;
	};
	const std::vector<Line> expected = {{"fb_mobile_activate_app", nullptr},
	                                    {"fb_mobile_rate", 5.0},
	                                    {"fb_mobile_level_achieved", nullptr},
	                                    {"OpenApp", nullptr},
	                                    {"PurchaseSuccess", 4.99},
	                                    {"purchase", 4.99},
	                                    {"PurchaseSuccess", 4.99}};
	const auto lines = Sdk().EventLines();
	// Must stop the test on a mismatch, as the loop indexes `expected` by the position in `lines`.
	ASSERT_EQ(lines.size(), expected.size());
	for (size_t i = 0; i < lines.size(); ++i) {
		// A purchase line has another shape, with an amount and a currency in place of an event
		// name and sum, so it is checked apart.
		if (expected[i].event == "purchase") {
			EXPECT_NEAR(lines[i]["purchase"].get<double>(), 4.99, 1e-6);
			EXPECT_EQ(lines[i]["currency"], "USD");
			continue;
		}
		EXPECT_EQ(lines[i]["event"], expected[i].event) << i;
		if (expected[i].value.is_null())
			EXPECT_TRUE(!lines[i].contains("valueToSum") || lines[i]["valueToSum"].is_null()) << i;
		else
			EXPECT_NEAR(lines[i]["valueToSum"].get<double>(), expected[i].value.get<double>(), 1e-5) << i;
	}
}

TEST_F(FacebookAccountTest, FriendsPagesAreGatheredOnceAndARepeatedPageEndsTheWalk) {
	TestCloudServer server;
	Sdk().SetGraphUrl(server.GraphUrl());
	// Builds one page of 50 friends, as many as ItemCountPerRequest, with ids counting up from
	// `first`. An empty `next` leaves "paging" out altogether, which marks the last page.
	auto page = [&](int first, const std::string& next) {
		nlohmann::json data = nlohmann::json::array();
		for (int i = first; i < first + 50; ++i)
			data.push_back({{"id", std::to_string(i)}, {"name", "F" + std::to_string(i)}});
		nlohmann::json answer = {{"data", data}};
		if (!next.empty())
			answer["paging"] = {{"next", next}};
		return answer;
	};
	server.SetGraph("me/friends", page(0, server.GraphUrl() + "me/friends?page=2"));
	server.SetGraph("me/friends?page=2", page(50, server.GraphUrl() + "me/friends?page=3"));
	server.SetGraph("me/friends?page=3", page(100, ""));
	Start();
	// The test does not call Login itself; the scripted acceptance is there for a login made on
	// behalf of the friends request.
	Sdk().ScriptNextLogin(Outcome::Accept);
	int completions = 0;
	size_t gathered = 0;
	// The callback is counted as well as measured, since an answer per page would also end with
	// the right total.
	Account().GetFriendInGame([&](std::optional<std::vector<AccountInfoEntity>> friends) {
		++completions;
		gathered = friends ? friends->size() : 0;
	});
	Settle();
	EXPECT_EQ(completions, 1);
	EXPECT_EQ(gathered, 150u);
	// Three pages cost three requests, and 3 x 50 gives the 150 friends.
	EXPECT_EQ(server.RequestsTo(TestCloudServer::Service::Graph).size(), 3u);

	// A page whose "next" leads back to a page already read.
	server.SetGraph("me/friends?page=3", page(100, server.GraphUrl() + "me/friends?page=2"));
	// Page three now points back to page two. The walk reads ids 0-49, 50-99 and 100-149, meets an
	// address it has already read and finishes with the same 150; following the link again would
	// loop without end and add duplicates.
	completions = 0;
	Account().GetFriendInGame([&](std::optional<std::vector<AccountInfoEntity>> friends) {
		++completions;
		gathered = friends ? friends->size() : 0;
	});
	Settle();
	EXPECT_EQ(completions, 1);
	EXPECT_EQ(gathered, 150u);
}

TEST_F(FacebookAccountTest, TheOwnProfileIsReadFromTheGraph) {
	TestCloudServer server;
	Sdk().SetGraphUrl(server.GraphUrl());
	// The height is text where a number belongs: it must come out blank without spoiling the width
	// or the rest of the profile.
	server.SetGraph("me", {{"id", "77"},
	                       {"name", "Nia"},
	                       {"picture", {{"data", {{"url", "http://pic/77"}, {"width", 100}, {"height", "x"}}}}}});
	Start();
	Sdk().ScriptNextLogin(Outcome::Accept);
	std::optional<AccountInfoEntity> me;
	Account().GetMyInfo([&](std::optional<AccountInfoEntity> person) { me = person; });
	Settle();
	// Stops here if no profile arrived, because the next line dereferences the optional.
	ASSERT_TRUE(me);
	EXPECT_EQ(me->ToString(), "Id:77,Name:Nia,PictureUri:http://pic/77,PictureWidth:100,PictureHeight:");
	const auto requests = server.RequestsTo(TestCloudServer::Service::Graph);
	ASSERT_EQ(requests.size(), 1u);
	EXPECT_EQ(requests[0].Path, "/graph/me");
}

// An accepted share without a post id is still a success and hands over an empty id.
// Initialisation is done once, and each case scripts just the next share.
TEST_F(FacebookAccountTest, ShareOutcomesReachTheCaller) {
	struct Case {
		Outcome outcome;
		std::string error;
		std::string postId;
		std::string expected;
	};
	Start();
	for (const Case& c :
	     {Case{Outcome::Accept, "", "post-1", "success(post-1)"}, Case{Outcome::Accept, "", "", "success()"},
	      Case{Outcome::Cancel, "", "", "failure(1,)"}, Case{Outcome::Fail, "denied", "", "failure(0,denied)"}}) {
		Sdk().ScriptNextShare(c.outcome, c.error, c.postId);
		std::string seen;
		Account().ShareLink(
		    "https://play.example/quillmoor", [&](const std::string& post) { seen = "success(" + post + ")"; },
		    [&](bool cancelled, const std::string& error) {
			    seen = "failure(" + std::to_string(cancelled) + "," + error + ")";
		    });
		EXPECT_EQ(seen, c.expected);
	}
}

} // namespace
} // namespace Pelkan
