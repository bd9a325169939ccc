/*
 * Plays the profile editor, the login tip and the leaderboards through taps and typed text against
 * a local cloud server. Start builds the launch with the server's addresses and a seeded player,
 * then each test drives the interface, changes what the server holds or how it answers, and
 * collects results as JSON in a child process. The parent asserts on that JSON afterwards. The
 * steps build on one another: later ones count on the popups, the login and the boards that
 * earlier ones left behind, so their order matters.
 */
#include "CloudPlay.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "app/ServiceLoader.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/PopupManager.h"
#include "core/themes/KvButton.h"
#include "data/popups/SettingsPopup.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "platform/base/WallClock.h"
#include "platform/device/AtomicFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/SocialPanels.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/leaderboard/LeaderBoardPopup.h"
#include "progression/profile/EditProfilePopup.h"
#include "progression/profile/InnerHeadImageItemUI.h"
#include "progression/profile/LoginTipPopup.h"
#include "tests/support/TestCloudServer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using Engine::SocialSdk;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

// A 1 x 1 picture, as a downloaded head image would be.
const std::string ONE_PIXEL_PNG =
    std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08"
                "\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\xfc\xcf\xc0\x50\x0f\x00"
                "\x04\x85\x01\x80\x84\xa9\x8c\x21\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                70);

fs::path Shot(const std::string& name) {
	return QuillTest::KeptShot("quill-profile-shots", name);
}

// The cast is unchecked, so T must be the type registered under the id. Pelkan::Popup serves where
// only the common part is needed.
template <class T>
T* Shown(const std::string& id) {
	Pelkan::Popup* popup = Pelkan::PopupManager::Instance()->GetPopupById(id);
	return popup && popup->gameObject()->ActiveInHierarchy() ? static_cast<T*>(popup) : nullptr;
}

// Typing as the keyboard sends it: one text event per character.
void Type(const std::string& text) {
	// Meant for one-byte characters: a longer UTF-8 character would be split over several events.
	// The zeroed event already ends the text after its single character.
	for (char c : text) {
		SDL_Event event{};
		event.type = SDL_TEXTINPUT;
		event.text.text[0] = c;
		Engine::Input::FeedSdlEvent(event);
	}
}

class ProfilePlayTest : public QuillTest::CloudLaunchTest {
protected:
	ProfilePlayTest() : CloudLaunchTest("quill-profileplay-") {}

	// A launch against the server, on Home at level 9 with Home's offers seen.
	std::unique_ptr<Launch> Start(TestCloudServer& server, std::function<void()> beforeCompose = nullptr) {
		QuillTest::TrustPackagedCertificate(server, Package());
		Launch::Options options;
		options.packageFolder = Package().string();
		// The hook keeps the server by reference, so a test declares its server before the launch.
		// The caller's own hook runs first, ahead of the settings made here.
		options.beforeCompose = [&server, beforeCompose] {
			if (beforeCompose)
				beforeCompose();
			QuillTest::WithoutTournament();
			QuillTest::UseCloud(server);
			ConfigHelper& config = ConfigHelper::Instance();
			config.SocialGraphUrl = server.GraphUrl();
			SocialSdk::Instance().SetAccount("A1", "Ann Social");
		};
		auto launch = std::make_unique<Launch>(folder, options);
		// The seed is written again before each frame until it survives one: if loading puts
		// another level back, the next round sets 9 once more, 60 times at the most.
		for (int frame = 0; frame < 60 && UserInfo::Instance().PassedLevel() != 9; ++frame) {
			UserInfo::Instance().SetPassedLevel(9);
			UserInfo::Instance().SetRemoveAds(true);
			QuillTest::SkipHomeGuides();
			UserInfo::Instance().SetLastGetDailyRewardDate(Engine::DateTime::UtcNow());
			launch->Frame();
		}
		launch->RunUntilHome();
		launch->Settle(1.5);
		return launch;
	}
};

TEST_F(ProfilePlayTest, TheProfileEditorStoresATypedNameAndTheChosenAvatarAndTheLoginTipLogsIn) {
	const auto shot = Shot("profile-popup.png");
	Json seen = InChild([&] {
		TestCloudServer server;
		auto launch = Start(server);
		UserInfo& user = UserInfo::Instance();
		// With name and picture both empty the editor opens as for a player who has never used it,
		// which the checks on the preselected avatar and on the missing name need.
		user.SetUserName("");
		user.SetHeadImage("");
		// Counts the EditProfile events: the first confirm must send one, and the later confirm
		// without a change must leave the count at 1.
		int edits = 0;
		Pelkan::EventManager::Instance().RegisterEventHandler(Pelkan::EventId::EditProfile(),
		                                                      [&edits](const Engine::Args&) { ++edits; });
		Json result;

		// Opened from the settings' entry, as the player finds it.
		auto* settingsButton = Engine::Scene::Active()->FindObjectOfType<SettingButton>();
		if (settingsButton)
			launch->Tap(settingsButton->gameObject());
		launch->Settle(0.5);
		auto* settings = Shown<SettingsPopup>("SettingPopup");
		if (settings)
			launch->Tap(settings->editProfileButton);
		launch->Settle(0.6);
		auto* popup = Shown<EditProfilePopup>("EditProfilePopup");
		// Stored before the early return, so that the parent can stop at a missing popup with a
		// clear failure instead of the child running into a null pointer.
		result["shown"] = popup != nullptr;
		if (!popup)
			return result;
		int selected = 0;
		// Counting instead of stopping at the first shows that exactly one avatar is selected, not
		// merely some.
		for (const auto& [name, item] : popup->Images())
			selected += item->HasSelected() ? 1 : 0;
		result["avatars"] = popup->Images().size();
		result["preselected"] = selected;

		// Without a name the confirm button does nothing.
		launch->Tap(popup->confirmButton->gameObject());
		launch->Settle(0.3);
		result["stayedWithoutName"] = Shown<EditProfilePopup>("EditProfilePopup") != nullptr;

		launch->Tap(popup->inputText->gameObject());
		// The name holds markup on purpose: it has to reach the field, the profile and the cloud
		// exactly as typed.
		Type("Quill <b>Fan</b>");
		launch->Frame();
		launch->Frame();
		result["typed"] = popup->inputText->text();
		// The player picks the last avatar.
		InnerHeadImageItemUI* chosen = popup->Images().back().second;
		const std::string chosenName = popup->Images().back().first;
		launch->Tap(chosen->gameObject());
		launch->Settle(0.3);
		// Back in the name field, the caret stands lit after the typed name.
		launch->Tap(popup->inputText->gameObject());
		Engine::Graphic* caret = popup->inputText->caret();
		Engine::Text* shown = popup->inputText->textComponent();
		// An empty mesh has no last vertex to compare with. The caret entry is then missing from
		// the result, and the parent's comparison fails.
		if (caret && !shown->Mesh().vertices.empty()) {
			Engine::Vector3 corners[4];
			caret->rectTransform()->GetWorldCorners(corners);
			// The last vertex of the text's mesh marks where the name ends on screen. The caret's
			// middle must lie within one pixel of it: a caret from x 400 to 404 fits a text ending
			// at 402.5.
			const Engine::Vector2 end =
			    shown->rectTransform()->LocalToScreenPoint(shown->Mesh().vertices.back().position);
			result["caret"] = {{"lit", caret->IsActiveAndEnabled()},
			                   {"afterText", std::abs((corners[0].x + corners[2].x) / 2 - end.x) < 1}};
		}
		// Requested before the confirm tap, since the editor has to be open in the picture.
		launch->App().RequestScreenshot(shot.string());
		launch->Frame();
		launch->Tap(popup->confirmButton->gameObject());
		launch->Settle(1.5);
		result["closed"] = Shown<EditProfilePopup>("EditProfilePopup") == nullptr;
		result["name"] = user.UserName();
		result["headImage"] = user.HeadImage();
		result["chosen"] = chosenName;
		result["edits"] = edits;
		// Read straight from the server's data, so it shows what was really uploaded and not what
		// the local profile believes.
		const Json record = server.Node("UserInfo/" + UserInfoEx::GetKey(user));
		result["cloudName"] = record.value("Name", "");
		result["cloudHead"] = record.value("HeadImage", "");

		// Again with the displayed fallback name and the same avatar: nothing changed.
		user.SetUserName("");
		// Without a stored name the profile displays a fallback. Typing just that back must count
		// as no change, and the stored name must stay empty.
		const std::string fallback = user.Name();
		Pelkan::PopupManager::Instance()->Show("EditProfilePopup");
		launch->Settle(0.6);
		// The pointer from the first opening is used again, which relies on the manager keeping
		// the same popup between openings.
		result["reselected"] = popup->Images().back().second->HasSelected();
		launch->Tap(popup->inputText->gameObject());
		Type(fallback);
		launch->Frame();
		launch->Frame();
		launch->Tap(popup->confirmButton->gameObject());
		launch->Settle(0.6);
		// The logged text says that the information was not modified at all.
		result["unchangedLogged"] = launch->Logged("信息没有做任何修改");
		result["unchangedName"] = user.UserName();
		result["editsAfter"] = edits;
		// The settings popup was left open beneath the editor and has to go before Home's login
		// button can be tapped.
		if (settings && Shown<SettingsPopup>("SettingPopup"))
			launch->Tap(settings->closeButton);
		launch->Settle(0.6);

		// Home's login button, then connect: the stand-in asks and the player accepts.
		auto* home = Engine::Scene::Active()->FindObjectOfType<HomePage>();
		if (home && home->facebookLogin)
			launch->Tap(home->facebookLogin->gameObject());
		launch->Settle(0.6);
		auto* tip = Shown<LoginTipPopup>("LoginTooltipPopup");
		result["tipShown"] = tip != nullptr;
		if (tip)
			launch->Tap(tip->connectButton->gameObject());
		launch->Settle(0.6);
		// Taken while the login panel is still waiting for an answer: the tip closes on the
		// connect tap, not on the finished login.
		result["tipClosed"] = Shown<LoginTipPopup>("LoginTooltipPopup") == nullptr;
		auto* panels = Engine::Scene::Active()->FindObjectOfType<Engine::SocialPanels>();
		Engine::GameObject* accept = panels ? panels->AcceptButton() : nullptr;
		result["panelShown"] = accept != nullptr;
		if (accept)
			launch->Tap(accept);
		launch->Settle(2);
		// This is the id given to SetAccount in Start, so it proves that the accepted account
		// reached the profile.
		result["linked"] = user.FacebookId();

		// The social picture, once on disk, comes first and stays chosen for a player who took it.
		const std::string picture = "https://pics.quillmoor.test/a1.jpg";
		user.SetFacebookHeadImage(picture);
		user.SetHeadImage(picture);
		// The file is named after the player's key, read here after the login because linking
		// changes the key. With the picture already in the download folder, the editor can offer
		// it from disk.
		Engine::WriteFileAtomic(fs::path(ResPath::DownloadImagePath()) / (UserInfoEx::GetKey(user) + ".jpg"),
		                        ONE_PIXEL_PNG);
		// The reward card that a login may bring and the settings popup would stand in the way of
		// the editor, so whichever is open is hidden first.
		for (auto* open : {Shown<Pelkan::Popup>("CollectSingleRewardPopup"), Shown<Pelkan::Popup>("SettingPopup")})
			if (open)
				open->Hide(true, {});
		launch->Settle(0.6);
		Pelkan::PopupManager::Instance()->Show("EditProfilePopup");
		launch->Settle(0.6);
		if (!popup->Images().empty())
			result["socialFirst"] =
			    Json::array({popup->Images().front().first, popup->Images().front().second->HasSelected()});
		launch->Tap(popup->closeButton);
		launch->Settle(0.6);
		result["problems"] = QuillTest::UnexpectedProblems(launch->Problems());
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	// Stops here when the editor never opened, as the child then returned early and the values
	// read below do not exist.
	ASSERT_TRUE(seen["shown"].get<bool>()) << seen.dump();
	EXPECT_GT(seen["avatars"].get<int>(), 1);
	EXPECT_EQ(seen["preselected"], 1) << "a random avatar for a player without one";
	EXPECT_TRUE(seen["stayedWithoutName"].get<bool>());
	EXPECT_EQ(seen["typed"], "Quill <b>Fan</b>");
	EXPECT_EQ(seen["caret"], Json({{"lit", true}, {"afterText", true}}));
	EXPECT_TRUE(seen["closed"].get<bool>());
	EXPECT_EQ(seen["name"], "Quill <b>Fan</b>");
	EXPECT_EQ(seen["headImage"], seen["chosen"]);
	// Searching backwards from position 0 can match only at the start, so this tests for the
	// prefix of the built-in avatars.
	EXPECT_EQ(seen["headImage"].get<std::string>().rfind("Inner:", 0), 0u);
	EXPECT_EQ(seen["edits"], 1);
	EXPECT_EQ(seen["cloudName"], "Quill <b>Fan</b>");
	EXPECT_EQ(seen["cloudHead"], seen["chosen"]);
	EXPECT_TRUE(seen["reselected"].get<bool>());
	EXPECT_TRUE(seen["unchangedLogged"].get<bool>());
	EXPECT_EQ(seen["unchangedName"], "");
	EXPECT_EQ(seen["editsAfter"], 1);
	EXPECT_TRUE(seen["tipShown"].get<bool>());
	EXPECT_TRUE(seen["tipClosed"].get<bool>());
	EXPECT_TRUE(seen["panelShown"].get<bool>());
	EXPECT_EQ(seen["linked"], "A1");
	EXPECT_EQ(seen["socialFirst"], Json::array({"https://pics.quillmoor.test/a1.jpg", true}));
	EXPECT_EQ(seen["problems"], Json::array()) << seen.dump();
	EXPECT_TRUE(fs::exists(shot));
}

// Joins rank, name and score with single spaces, so one comparison covers a row. A row without a
// rank starts with a space, as the last global row expected below does.
std::vector<std::string> Names(const LeaderBoardPopup& popup) {
	std::vector<std::string> names;
	for (auto* row : popup.Rows())
		names.push_back(row->rankNumText->text() + " " + row->nameText->text() + " " + row->scoreText->text());
	return names;
}

TEST_F(ProfilePlayTest, TheBoardsOpenByTheirIdLoadUnderTheirTabsAndAFailedReadIsTriedAgain) {
	const auto shot = Shot("weekly-board.png");
	// A name of 45 characters must come through whole; the other has 46, and its last letter z
	// shows whether the cut falls in the right place.
	const std::string name45(45, 'n');
	const std::string name46 = std::string(45, 'm') + "z";
	Json seen = InChild([&] {
		TestCloudServer server;
		server.SetNode(
		    "LeaderBoard/Global/Data",
		    Json::array({{{"UserId", "g1"}, {"Name", name45}, {"Score", 125000}, {"Rank", 1}},
		                 {{"UserId", "g2"}, {"Name", name46}, {"Score", 9000}, {"Rank", 2}},
		                 {{"UserId", "g3"}, {"Name", "<color=red>Eve</color>"}, {"Score", 0}, {"Rank", 3}}}));
		server.SetNode("NewLeaderBoard/Global/Thresholds", {{"1", "Top 99%"}});
		// A Wednesday: on a UTC Sunday the weekly ranks come from the thresholds only.
		auto launch = Start(server, [] {
			// The elapsed time is taken off here and added again by the source, so the clock
			// starts at 10:00 and moves on with the launch: at 5 seconds the origin is 9:59:55 and
			// the source answers 10:00:00.
			const Engine::DateTime origin = Engine::DateTime(2026, 5, 6, 10, 0, 0, 0, Engine::DateTimeKind::Utc)
			                                    .AddSeconds(-Engine::Time::realtimeSinceStartup());
			Engine::WallClock::SetSource([origin] { return origin.AddSeconds(Engine::Time::realtimeSinceStartup()); });
		});
		UserInfo& user = UserInfo::Instance();
		user.SetUserName("Ann");
		// The two scores differ so that the boards can be told apart: 40 ranks the player on
		// Global and among friends, 120 on Weekly.
		user.SetGameScore(40);
		user.GameContext().SetScoreInThisWeek(120);
		// Marks the leaderboard as never displayed, which the check for the first-visit tip
		// depends on.
		user.GuidContext().HasDisplayLeaderboard = false;
		Json result;
		// A mask that does not exist yet, or has no loadRect, counts as not masking.
		auto masked = [] {
			auto* mask = Pelkan::LoadingMaskLayer::Instance();
			return mask && mask->loadRect && mask->loadRect->gameObject()->ActiveInHierarchy();
		};

		// Opened on Weekly while the cloud is slow; the player moves to Global before Weekly answers: only
		// Global shows, and the mask stays until it has loaded. The cloud holds its answers until the tap
		// is made, however slow the machine.
		server.SetBehaviour(TestCloudServer::Service::Database, {.Held = true});
		Pelkan::PopupManager::Instance()->Show("LeaderboardPopup");
		launch->Frame();
		auto* popup = Shown<LeaderBoardPopup>("LeaderboardPopup");
		result["shown"] = popup != nullptr;
		if (!popup)
			return result;
		result["tab"] = static_cast<int>(popup->CurrentType());
		result["maskWhileLoading"] = masked();
		result["days"] = popup->dayText->text();
		result["weekScore"] = popup->scoreText->text();
		// Past the entrance, before the weekly answer (frames alone do not wait for the cloud).
		for (int frame = 0; frame < 30; ++frame)
			launch->Frame();
		launch->Tap(popup->wordButton->gameObject());
		for (int frame = 0; frame < 18; ++frame)
			launch->Frame();
		// Half a second and more after opening, with both answers still held back, the mask must
		// be up and no list may show.
		result["maskUntilGlobal"] = masked() && !popup->ListShown();
		// The default behaviour lets the held answers go, so the weekly answer arrives although
		// the player has already moved to Global.
		server.SetBehaviour(TestCloudServer::Service::Database, {});
		launch->Settle(3.5);
		// Names stay plain text and long ones are cut.
		result["globalRows"] = Names(*popup);
		result["globalMask"] = masked();
		result["globalLine"] = popup->wordButton->line->ActiveSelf() && !popup->weekButton->line->ActiveSelf();
		result["mine"] = popup->mineItem->rankNumText->text() + " " + popup->mineItem->nameText->text();
		// The last row carries the name with a colour tag, so this is the row where rich text
		// would make a difference.
		result["plainNames"] = !popup->Rows().empty() && !popup->Rows().back()->nameText->supportRichText();
		// The first board ever shown brings the tip; the profile area takes it away and opens the editor.
		result["tipAfterFirst"] = popup->firstTimeTipMsgContainer->ActiveSelf();
		launch->Tap(popup->bottomContianer->gameObject());
		launch->Settle(0.6);
		result["tipHidden"] = !popup->firstTimeTipMsgContainer->ActiveSelf();
		auto* editor = Shown<EditProfilePopup>("EditProfilePopup");
		result["editorOpened"] = editor != nullptr;

		if (editor)
			launch->Tap(editor->closeButton);
		launch->Settle(0.6);

		// The weekly board is not in the cloud yet: the read fails, the mask goes and the popup stays usable.
		launch->Tap(popup->weekButton->gameObject());
		launch->Settle(1.5);
		result["failedMask"] = masked();
		result["failedRows"] = Names(*popup);
		// The player's own row stays visible although the board around it could not be read.
		result["failedMine"] = popup->mineItem->gameObject()->ActiveSelf();
		result["tipAgain"] = popup->firstTimeTipMsgContainer->ActiveSelf();

		// The weekly board has arrived: its tab tries again and loads.
		server.SetNode(
		    "LeaderBoard/Weekly/Data",
		    Json::array({{{"UserId", "w1"}, {"Name", "Wes"}, {"Score", 300}, {"Rank", 1}},
		                 {{"UserId", UserInfoEx::GetKey(user)}, {"Name", "Ann"}, {"Score", 100}, {"Rank", 2}},
		                 {{"UserId", "w3"}, {"Name", "Viv"}, {"Score", 110}, {"Rank", 3}}}));
		// Weekly is already the current tab, so this also checks that tapping it again after a
		// failure starts a new read.
		launch->Tap(popup->weekButton->gameObject());
		launch->Settle(1.5);
		result["weeklyRows"] = Names(*popup);
		result["weeklyMine"] = popup->mineItem->rankNumText->text();
		// Wes and Viv have no picture: both show the placeholder, not a picture a reused row showed before.
		if (auto rows = popup->Rows(); rows.size() == 3)
			result["pictures"] = Json::array({rows[0]->rawImage->sprite() == rows[2]->rawImage->sprite(),
			                                  rows[1]->rawImage->sprite() != rows[2]->rawImage->sprite()});
		launch->App().RequestScreenshot(shot.string());
		launch->Frame();

		// Friends before a login: the invitation; connect logs in and the board of friends who play loads.
		server.SetGraph("me/friends",
		                {{"data", Json::array({{{"id", "F1"}, {"name", "Fay"}}, {{"id", "F2"}, {"name", "Gus"}}})}});
		// Fay alone gets a profile in the cloud. Gus is a friend without one, so the friends board
		// must leave him out and show two rows.
		server.SetNode("UserInfo/fb_F1",
		               {{"Name", "Fay"}, {"GameScore", 900}, {"PassedLevel", 40}, {"AccountType", 1}});
		launch->Tap(popup->friendsButton->gameObject());
		launch->Settle(0.5);
		result["invitation"] = popup->friendsLeaderboardBlankContainer->ActiveSelf() && !popup->ListShown();
		// Answers the next login in advance, so no panel has to be tapped here, unlike in the
		// editor's test.
		SocialSdk::Instance().ScriptNextLogin(SocialSdk::Outcome::Accept);
		launch->Tap(popup->facebookButton->gameObject());
		launch->Settle(3);
		// The login may bring a reward card, which would cover the tabs tapped next.
		if (auto* bonus = Shown<Pelkan::Popup>("CollectSingleRewardPopup"))
			bonus->Hide(true, {});
		launch->Settle(0.5);
		result["friendsRows"] = Names(*popup);

		// A board already loaded shows again without a new read.
		server.ClearRequests();
		// The requests were cleared just before, so the count below covers this tap alone. Other
		// database traffic is left out by looking for LeaderBoard in the path.
		launch->Tap(popup->weekButton->gameObject());
		launch->Settle(1);
		int reads = 0;
		for (const auto& request : server.RequestsTo(TestCloudServer::Service::Database))
			reads += request.Path.find("LeaderBoard") != std::string::npos ? 1 : 0;
		result["rereads"] = reads;
		// Four rows: Wes, Viv, the player's row under the old key, and a new one under the key the
		// login gave.
		result["weeklyAgain"] = Names(*popup).size();

		// Lines with either mark are dropped, the board's tag or the text saying that the ranking
		// data is empty; whatever remains is a real problem.
		std::vector<std::string> problems;
		for (const auto& line : QuillTest::UnexpectedProblems(launch->Problems()))
			// The weekly board's first read found nothing, and said so.
			if (line.find("[Weekly]") == std::string::npos && line.find("排榜行数据为空") == std::string::npos)
				problems.push_back(line);
		result["problems"] = problems;
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_TRUE(seen["shown"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["maskWhileLoading"].get<bool>());
	EXPECT_TRUE(seen["maskUntilGlobal"].get<bool>());
	EXPECT_TRUE(seen["tipHidden"].get<bool>());
	EXPECT_TRUE(seen["editorOpened"].get<bool>());
	EXPECT_TRUE(seen["failedMine"].get<bool>());
	EXPECT_EQ(seen["tab"], static_cast<int>(LeaderboardType::Weekly));
	EXPECT_FALSE(seen["failedMask"].get<bool>()) << "a failed board drops its mask";
	EXPECT_EQ(seen["failedRows"], Json::array());
	// From Wednesday 6 May to Sunday 10 May.
	EXPECT_EQ(seen["days"], "4 Days Left");
	EXPECT_EQ(seen["weekScore"], "120");
	EXPECT_TRUE(seen["tipAfterFirst"].get<bool>());
	// The cloud's list does not hold the player, who is placed by the local score: 40 beats 0, so
	// Ann takes rank 3 and the row below her loses its number.
	EXPECT_EQ(seen["globalRows"], Json::array({"1 " + name45 + " 125,000", "2 " + name46.substr(0, 45) + " 9,000",
	                                           "3 Ann 40", " <color=red>Eve</color> 0"}))
	    << seen.dump();
	EXPECT_FALSE(seen["globalMask"].get<bool>());
	EXPECT_TRUE(seen["globalLine"].get<bool>());
	EXPECT_EQ(seen["mine"], "3 Ann");
	EXPECT_FALSE(seen["tipAgain"].get<bool>()) << "the first-visit tip shows once";
	EXPECT_TRUE(seen["plainNames"].get<bool>());
	// The local week score of 120 replaces the 100 stored in the cloud. That keeps Ann ahead of
	// Viv's 110, where the stored value would have put her behind.
	EXPECT_EQ(seen["weeklyRows"], Json::array({"1 Wes 300", "2 Ann 120", "3 Viv 110"})) << seen.dump();
	EXPECT_EQ(seen["weeklyMine"], "2");
	EXPECT_EQ(seen["pictures"], Json::array({true, true}));
	EXPECT_TRUE(seen["invitation"].get<bool>());
	EXPECT_EQ(seen["friendsRows"], Json::array({"1 Fay 900", "2 Ann 40"})) << seen.dump();
	EXPECT_EQ(seen["rereads"], 0);
	// Linked now, the player's key is the social one: the row under the old key is someone else's.
	EXPECT_EQ(seen["weeklyAgain"], 4);
	EXPECT_EQ(seen["problems"], Json::array()) << seen.dump();
	EXPECT_TRUE(fs::exists(shot));
}

} // namespace
} // namespace Gridwell
