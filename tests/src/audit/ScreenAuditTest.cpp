#include "GridPlay.h"
#include "Launch.h"
#include "PlayKit.h"
#include "ScreenCheck.h"
#include "app/HomePage.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/ThemeManager.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "modes/daily/DailyPuzzleButton.h"
#include "modes/daily/ComplexDailyPuzzleButton.h"
#include "modes/daily/DailyPuzzleMainPopup.h"
#include "modes/maps/QuotesButton.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "modes/maps/QuotesLevelItemUI.h"
#include "modes/maps/QuotesLevelMapPopup.h"
#include "modes/maps/QuotesLevelMapUI.h"
#include "play/grid/GridHandler.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "data/save/SaveManager.h"
#include "data/popups/SettingsPopup.h"
#include "app/UIController.h"
#include "economy/store/StoreButton.h"
#include "economy/store/StoreItemUI.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/SocialPanels.h"
#include "platform/sdk/StorePanels.h"
#include "play/view/ToolButtonUI.h"
#include "progression/quests/QuestsManager.h"
#include "play/words/SecretWordContext.h"
#include "play/words/SecretWordsManager.h"
#include "economy/rewards/ScoreButton.h"
#include "modes/maps/MapButon.h"
#include "economy/gifts/InnerBoxIconControl.h"
#include "progression/social/SharePopup.h"
#include "core/themes/KvButton.h"
#include "economy/rewards/IRewardCollection.h"
#include "economy/rewards/OfferPopups.h"
#include "economy/rewards/RewardRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/support/HeadlessUi.h"
#include "platform/scene/GameObject.h"
#include "platform/sdk/AdSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

const char* const THEMES[] = {"Meadow", "Harbour", "Ember", "Lilac"};

// A window shape and the theme shown in it.
struct Window {
	int width;
	int height;
	const char* theme = THEMES[0];
};

std::string NameOf(const Window& window) {
	return std::to_string(window.width) + "x" + std::to_string(window.height);
}

// A profile as the game saves it; the first launch plays the loading and writes it.
struct Profile {
	int passed = 0;
	bool removeAds = false;
	// Home's feature guides still to come, as for a player who has not seen them.
	bool guides = false;
	// The settings file a remote configuration left on the device, read at the next launch (values as texts).
	Json settings = Json::object();
};

// Every screen state checked at each window shape (in the first theme) and, at the phone's shape, in each
// other shipped theme, one test per shape and theme so the shards share the work (their count is prime to
// the eight shapes, so the costly 1080x1920 tests spread over them); the findings of a state
// are printed at most eight at a time.
class ScreenAudit : public QuillTest::LaunchTest, public testing::WithParamInterface<Window> {
protected:
	ScreenAudit() : LaunchTest("quill-audit-") {}

	void Seed(const Profile& profile) {
		Json seeded = InChild([&] {
			Launch launch(folder, Launch::Options{.width = 540, .height = 960});
			QuillTest::RunUntilProfileLoaded(launch);
			UserInfo& user = UserInfo::Instance();
			for (int frame = 0; frame < 60 && user.PassedLevel() != profile.passed; ++frame) {
				user.SetPassedLevel(profile.passed);
				launch.Frame();
			}
			user.SetRemoveAds(profile.removeAds);
			if (!profile.guides)
				QuillTest::SkipHomeGuides();
			QuillTest::SkipDailyChests();
			launch.RunUntilHome();
			SaveTheme();
			if (!profile.settings.empty())
				QuillTest::SaveSettingsFile(profile.settings);
			Pelkan::SaveManager::Instance().Save();
			return Json{{"passed", user.PassedLevel()}};
		});
		ASSERT_EQ(seeded["passed"], profile.passed) << seeded.dump();
		hasSeed = true;
	}

	// The theme of this test as the player's earlier pick, saved with the profile and applied at launch.
	void SaveTheme() {
		if (GetParam().theme != std::string(THEMES[0]))
			ThemeManager::Instance()->SetActiveTheme(GetParam().theme, false);
	}

	// Runs a launch at the window in the theme, hands it to the body to reach and check states, and
	// reports what the body found: {"state": findings}.
	void Audit(const Window& window, const std::string& theme,
	           const std::function<void(Launch&, Json&)>& body) {
		// A profile of its own that only holds the theme: its first launch plays the loading.
		if (!hasSeed && theme != THEMES[0]) {
			InChild([&] {
				Launch launch(folder, Launch::Options{.width = 540, .height = 960});
				launch.RunUntilHome();
				SaveTheme();
				Pelkan::SaveManager::Instance().Save();
				return Json::object();
			});
		}
		Json seen = InChild([&] {
			Launch::Options options{.width = window.width, .height = window.height};
			options.beforeCompose = [this] {
				Engine::AdSdk::Instance().UseManualClock(true);
				if (!tournament)
					QuillTest::WithoutTournament();
			};
			Launch launch(folder, options);
			launch.RunUntilHome();
			QuillTest::AdvanceAds(launch, 0.2);
			QuillTest::AdvanceAds(launch, 2);
			launch.Settle(1);
			Json states = Json::object();
			if (ThemeManager::Instance()->ActiveThemeId != theme)
				states["theme"] = Json::array({{{"check", "theme not applied"},
				                                {"path", theme},
				                                {"figure", ThemeManager::Instance()->ActiveThemeId}}});
			body(launch, states);
			return Json{{"states", states}};
		});
		const std::string where = NameOf(window) + " " + theme;
		ASSERT_FALSE(seen.contains("died")) << where << " " << seen.dump();
		for (const auto& [state, findings] : seen["states"].items()) {
			if (findings.empty())
				continue;
			std::string shown;
			for (size_t i = 0; i < findings.size() && i < 8; ++i)
				shown += "\n  " + findings[i]["check"].get<std::string>() + " | " +
				         findings[i]["path"].get<std::string>() + " | " + findings[i]["figure"].get<std::string>();
			ADD_FAILURE() << state << " at " << where << ": " << findings.size() << " findings" << shown;
		}
	}

	// Whether the group tournament may open over Home; the plays of other screens keep it shut.
	bool tournament = false;
	bool hasSeed = false;

	// In the window and theme of this test.
	void AuditThemed(const std::function<void(Launch&, Json&)>& body) { Audit(GetParam(), GetParam().theme, body); }
};

// The findings of what shows now; with $QUILL_SHOT_DIR set, a screenshot of it is kept there too.
void Check(Launch& launch, Json& states, const std::string& state) {
	states[state] = QuillTest::CheckScreen(launch);
	if (const char* folder = std::getenv("QUILL_SHOT_DIR")) {
		const auto& options = launch.App().GetOptions();
		std::string name = state + "-" + std::to_string(options.windowWidth) + "x" +
		                   std::to_string(options.windowHeight) + "-" + ThemeManager::Instance()->ActiveThemeId + ".png";
		std::replace(name.begin(), name.end(), ' ', '-');
		// Shot into a folder of its own; Shoot keeps a copy in $QUILL_SHOT_DIR.
		const std::filesystem::path taken = std::filesystem::path(folder) / "taken";
		std::filesystem::create_directories(taken);
		QuillTest::Shoot(launch, taken / name);
	}
}

TEST_P(ScreenAudit, HomeOnAFreshProfile) {
	AuditThemed([](Launch& launch, Json& states) { Check(launch, states, "home fresh"); });
}

TEST_P(ScreenAudit, HomeOnAMidProfile) {
	tournament = true;
	Seed({.passed = 40});
	AuditThemed([](Launch& launch, Json& states) { Check(launch, states, "home mid"); });
}

TEST_P(ScreenAudit, HomeOnALateProfile) {
	Seed({.passed = 2484});
	AuditThemed([](Launch& launch, Json& states) { Check(launch, states, "home late"); });
}

// The game screen of the level Home's play button opens, once the board's entry is over.
void PlayFromHome(Launch& launch, Json& states, const std::string& state) {
	launch.Tap(QuillTest::Home()->playButton->gameObject());
	launch.Settle(3.5);
	// A first start of a level may ask for a rating before the board shows; the player closes it.
	if (Pelkan::Popup* rate = QuillTest::ShownPopup("RatePopup")) {
		launch.Tap(rate->closeButton);
		launch.Settle(3.5);
	}
	// So may an offer (a gift package, a full piggy bank): it is checked as shown, then closed as a player does.
	for (const char* offer : {"GiftPackagePopup", "PiggyBankPopup"})
		if (QuillTest::ShownPopup(offer)) {
			launch.Settle(0.6);
			Check(launch, states, state + " " + offer);
		}
	if (!QuillTest::CloseLevelStartOffers(launch).empty())
		launch.Settle(1);
	Check(launch, states, state);
}

TEST_P(ScreenAudit, TheTutorialLevel) {
	AuditThemed([](Launch& launch, Json& states) { PlayFromHome(launch, states, "game level 1"); });
}

TEST_P(ScreenAudit, ALevelWithTheBanner) {
	Seed({.passed = 40});
	AuditThemed([](Launch& launch, Json& states) { PlayFromHome(launch, states, "game with banner"); });
}

TEST_P(ScreenAudit, ATenByTenBoard) {
	Seed({.passed = 2484, .removeAds = true});
	AuditThemed([](Launch& launch, Json& states) { PlayFromHome(launch, states, "game 10x10"); });
}

// The level swiped to its end, and the level-complete page checked as its sequence runs.
TEST_P(ScreenAudit, ALevelWithAdsRemovedAndItsCompletePage) {
	Seed({.passed = 40, .removeAds = true});
	AuditThemed([](Launch& launch, Json& states) {
		PlayFromHome(launch, states, "game without ads");
		CrushGame* view = QuillTest::View();
		std::shared_ptr<ActiveLevel> level = view ? view->CurrentLevel() : nullptr;
		if (!level)
			return;
		LevelSaveData& saved = *level->levelSaveData;
		for (int guard = 0; guard < 20 && !level->IsCompleted(); ++guard) {
			if (saved.SelectableWords.empty()) {
				launch.Settle(1.5);
				continue;
			}
			QuillTest::Swipe(launch, *view->gridHandler, QuillTest::CellsOf(saved.SelectableWords.front()));
			launch.Settle(1.2);
		}
		if (!QuillTest::RunUntil(launch, 5, [&] { return launch.CurrentScreen() == "LevelCompletePage"; })) {
			states["level complete"] = Json::array(
			    {{{"check", "not shown"},
			      {"path", "LevelCompletePage"},
			      {"figure", "found " + std::to_string(saved.foundLevelWords.size()) + " of " +
			                     std::to_string(level->levelData->Words.size()) + " words, on " +
			                     launch.CurrentScreen()}}});
			return;
		}
		for (int step = 1; step <= 4; ++step) {
			launch.Settle(1.5);
			Check(launch, states, "level complete " + std::to_string(step));
		}
	});
}

TEST_P(ScreenAudit, TheDailyPuzzle) {
	Seed({.passed = 40, .removeAds = true});
	AuditThemed([](Launch& launch, Json& states) {
		launch.Tap(QuillTest::Home()->dailyPuzzleButton->gameObject());
		launch.Settle(6);
		Check(launch, states, "daily calendar");
		auto* calendar = static_cast<DailyPuzzleMainPopup*>(QuillTest::ShownPopup("DailyPuzzleMainPopup"));
		if (!calendar)
			return;
		Engine::GameObject* play = calendar->playButton->gameObject()->ActiveInHierarchy()
		                               ? calendar->playButton->gameObject()
		                               : calendar->playDailyPuzzleButton->gameObject();
		launch.Tap(play);
		launch.Settle(0.6);
		Check(launch, states, "daily level begins");
		launch.Settle(3);
		Check(launch, states, "daily game");
	});
}

TEST_P(ScreenAudit, AQuotesLevel) {
	Seed({.passed = 40, .removeAds = true});
	AuditThemed([](Launch& launch, Json& states) {
		launch.Tap(QuillTest::Home()->quotesButton->gameObject());
		launch.Settle(2);
		Check(launch, states, "quotes map");
		auto* map = static_cast<QuotesLevelMapPopup*>(QuillTest::ShownPopup("QuotesLevelMapPopup"));
		if (!map)
			return;
		const int current = QuotesGameHandler::Instance().GetCurrentLevel();
		for (QuotesLevelMapUI* sub : map->SubMapsInContent())
			for (QuotesLevelItemUI* slot : sub->slots)
				if (slot->Data && slot->Data->GameLevelNumber == current && !slot->_GiftFlag) {
					launch.Tap(slot->gameObject());
					launch.Settle(3);
					Check(launch, states, "quotes game");
					return;
				}
	});
}

// A representative input for the popups that show nothing without one.
Engine::Args InputFor(const std::string& id) {
	if (id == "SingleRewardPopup") {
		auto reward = std::make_shared<RewardEntity>();
		reward->Title = "Daily Quest";
		reward->RewardType = "Shuffle";
		reward->RewardQuantity = 2;
		return Engine::MakeArgs(reward);
	}
	if (id == "CollectSingleRewardPopup") {
		auto reward = std::make_shared<SingRewardEntity>();
		reward->Title = "Quotes";
		reward->RewardType = "Coin";
		reward->RewardQuantity = 50;
		return Engine::MakeArgs(reward);
	}
	if (id == "CollectRewardPopup" || id == "ComboRewardPopup") {
		auto bundle = std::make_shared<MultiRewardEntity>();
		bundle->Title = "Starter Bundle";
		bundle->Rewards = RewardBundle{{"Coin", 500}, {"Shuffle", 2}, {"LettersHint", 2}, {"Search", 2}};
		return Engine::MakeArgs(bundle);
	}
	if (id == "QuestsFinishMessagePopup") {
		auto quests = QuestsManager::Instance().GetQuests();
		if (!quests.empty())
			return Engine::MakeArgs(quests.front());
	}
	if (id == "FoundSecretWordPopup") {
		auto found = std::make_shared<SecretWordContext>();
		found->HasCompleted = true;
		found->CurrentWord = "CART";
		found->RewardType = "Coin";
		found->RewardQuantity = 50;
		return Engine::MakeArgs(found);
	}
	if (id == "DictionaryPopup")
		return Engine::MakeArgs(std::vector<std::string>{"CART"});
	if (id == "RatePopup")
		return Engine::MakeArgs(false);
	if (id == "ConsentPopup")
		return Engine::MakeArgs(std::string("We keep your progress on this device."));
	return {};
}

// What a button asks of the player: buttons that play an ad or take money are no way out.
bool CostsThePlayer(Engine::GameObject* button) {
	std::string said = button->Name();
	if (Engine::Text* text = button->GetComponentInChildren<Engine::Text>())
		said += " " + text->text();
	for (const char* word : {"Ad", "Watch", "WATCH", "Video", "Buy", "BUY", "$", "Price", "Purchase", "FREE"})
		if (said.find(word) != std::string::npos)
			return true;
	return false;
}

// Whether a tap just started an ad or a purchase; if so the player backs out of it, and the tap was no way out.
bool BackedOutOfPayment(Launch& launch) {
	QuillTest::AdvanceAds(launch, 0);
	Engine::Scene* scene = Engine::Scene::Active();
	if (Engine::AdPanels* ads = QuillTest::AdPanels(); ads && ads->CloseButton()) {
		launch.Tap(ads->CloseButton());
		QuillTest::AdvanceAds(launch, 0);
		return true;
	}
	if (auto* store = scene->FindObjectOfType<Engine::StorePanels>(); store && store->CancelButton()) {
		launch.Tap(store->CancelButton());
		launch.Settle(0.5);
		return true;
	}
	return false;
}

// One step out of the topmost popup as a player would take it without watching or paying: its close button,
// the back key, a tap on the dimmed edge, then each other button, those that look like an ad or a price
// last (a guide's free spin says FREE). True once the popup is gone or another one opened over it.
bool StepOut(Launch& launch, Pelkan::Popup* popup, std::string& tried) {
	Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
	auto left = [&](double seconds) {
		launch.Settle(seconds);
		return popups->GetTop() != popup || !popup->gameObject()->ActiveInHierarchy();
	};
	if (popup->closeButton && QuillTest::Tappable(popup->closeButton)) {
		launch.Tap(popup->closeButton);
		if (left(0.6))
			return true;
	}
	launch.PressBack();
	if (left(0.6))
		return true;
	QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, {4, 4});
	launch.Frame();
	QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, {4, 4});
	if (left(0.6))
		return true;
	std::vector<Engine::GameObject*> buttons;
	std::function<void(Engine::GameObject*)> collect = [&](Engine::GameObject* object) {
		if (object->GetComponent<Engine::Button>() || object->GetComponent<KvButton>())
			buttons.push_back(object);
		for (Engine::GameObject* child : object->Children())
			collect(child);
	};
	collect(popup->gameObject());
	std::stable_partition(buttons.begin(), buttons.end(), [](Engine::GameObject* b) { return !CostsThePlayer(b); });
	// Twice over: a first tap may make another button take taps (a guide's steps).
	for (int round = 0; round < 2; ++round)
		for (Engine::GameObject* button : buttons) {
			if (!QuillTest::Tappable(button) || !button->ActiveInHierarchy())
				continue;
			tried += " " + button->Name();
			launch.Tap(button);
			if (BackedOutOfPayment(launch)) {
				tried += "(pays)";
				continue;
			}
			// A claim closes once its reward's flight is over; a spin shows its prize after two seconds.
			if (left(2.5))
				return true;
		}
	// A card that shows its rewards a while and leads on by itself.
	return left(3);
}

// Leaves the shown popup as a player would, also through what it opens over itself (a guide, a reward card,
// the profile it asks for), without watching an ad or paying. Empty when the popup was left.
std::string WayOut(Launch& launch, const std::string& id) {
	std::string tried;
	for (int step = 0; step < 6; ++step) {
		if (!QuillTest::ShownPopup(id))
			return "";
		Pelkan::Popup* top = Pelkan::PopupManager::Instance()->GetTop();
		if (!top)
			return "";
		tried += " [" + std::string(top->Id()) + "]";
		if (!StepOut(launch, top, tried))
			return "no way out without an ad or a purchase; tried:" + tried;
	}
	return QuillTest::ShownPopup(id) ? "still open after six steps out; tried:" + tried : "";
}

// The taps that open a popup from Home at level 40, for the popups a player reaches that way: the top bar's
// and Home's buttons, the settings' links, the back key. The others open with a representative input.
using Opener = std::function<void(Launch&)>;
const std::map<std::string, Opener>& PlayerPaths() {
	static const auto* paths = new std::map<std::string, Opener>{
	    {"StorePopup", [](Launch& l) { l.Tap(UIController::Instance()->storeButton->gameObject()); }},
	    {"LotteryPopup", [](Launch& l) { l.Tap(UIController::Instance()->lotteryButton->gameObject()); }},
	    {"SettingPopup",
	     [](Launch& l) { l.Tap(Engine::Scene::Active()->FindObjectOfType<SettingButton>()->gameObject()); }},
	    {"EditProfilePopup",
	     [](Launch& l) {
		     l.Tap(Engine::Scene::Active()->FindObjectOfType<SettingButton>()->gameObject());
		     l.Settle(0.7);
		     if (auto* settings = static_cast<SettingsPopup*>(QuillTest::ShownPopup("SettingPopup")))
			     l.Tap(settings->editProfileButton);
	     }},
	    {"SharePopup", [](Launch& l) { l.Tap(Engine::Scene::Active()->FindObjectOfType<ScoreButton>()->gameObject()); }},
	    {"PlayHelpPopup",
	     [](Launch& l) {
		     l.Tap(Engine::Scene::Active()->FindObjectOfType<ScoreButton>()->gameObject());
		     l.Settle(0.7);
		     if (auto* share = static_cast<SharePopup*>(QuillTest::ShownPopup("SharePopup")))
			     l.Tap(share->helpButton->gameObject());
	     }},
	    {"ThemePopup", [](Launch& l) { l.Tap(QuillTest::Home()->changeThemeButton->gameObject()); }},
	    {"LevelMapPage", [](Launch& l) { l.Tap(QuillTest::Home()->mapButon->gameObject()); }},
	    {"QuestsPopup", [](Launch& l) { l.Tap(QuillTest::Home()->questButton->gameObject()); }},
	    {"QuotesLevelMapPopup", [](Launch& l) { l.Tap(QuillTest::Home()->quotesButton->gameObject()); }},
	    {"MoreGamesPopup", [](Launch& l) { l.Tap(QuillTest::Home()->moreGamesButton->gameObject()); }},
	    {"InnerBoxPopup", [](Launch& l) { l.Tap(QuillTest::Home()->innerBoxIcon->gameObject()); }},
	    {"QuitTipPopup", [](Launch& l) { l.PressBack(); }},
	};
	return *paths;
}

// Every popup the manager registers, opened over Home with a representative input, checked, and left; one
// half of them in order of their ids (each half in a launch of its own, so the shards share the work).
void AuditPopups(Launch& launch, Json& states, int half) {
	std::vector<std::string> ids;
	for (const auto& [id, info] : Pelkan::PopupManager::Instance()->_PopupDic)
		ids.push_back(id);
	std::sort(ids.begin(), ids.end());
	const size_t middle = ids.size() / 2;
	ids = half == 0 ? std::vector<std::string>(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(middle))
	                : std::vector<std::string>(ids.begin() + static_cast<std::ptrdiff_t>(middle), ids.end());
	for (const std::string& id : ids) {
		// Reached where the game shows them: the guide over Home, the secret-word tip at a level start.
		if (id == "GuidPopup" || id == "TipFindingSecretWordPopup")
			continue;
		if (auto path = PlayerPaths().find(id); path != PlayerPaths().end())
			path->second(launch);
		else
			Pelkan::PopupManager::Instance()->Show(id, InputFor(id));
		// A button may wait for its data (the daily puzzle's levels) before it opens its popup.
		QuillTest::RunUntil(launch, 6, [&id] { return QuillTest::ShownPopup(id) != nullptr; });
		launch.Settle(0.7);
		if (!QuillTest::ShownPopup(id)) {
			Pelkan::Popup* top = Pelkan::PopupManager::Instance()->GetTop();
			states[id] = Json::array({{{"check", "not shown"},
			                           {"path", id},
			                           {"figure", "on " + launch.CurrentScreen() + (top ? " under " + top->Id() : "")}}});
			continue;
		}
		Check(launch, states, id);
		// The way out is the same in every theme.
		const std::string stuck =
		    ThemeManager::Instance()->ActiveThemeId == THEMES[0] ? WayOut(launch, id) : std::string();
		if (!stuck.empty())
			states[id].push_back({{"check", "way out"}, {"path", id}, {"figure", stuck}});
		// Whatever the exits opened, back to Home alone.
		while (Pelkan::Popup* top = Pelkan::PopupManager::Instance()->GetTop()) {
			Pelkan::PopupManager::Instance()->Hide(top->Id());
			launch.Settle(0.5);
			if (Pelkan::PopupManager::Instance()->GetTop() == top)
				break;
		}
		if (launch.CurrentScreen() != "Home") {
			Pelkan::ScreenManager::Instance()->Show("Home");
			launch.Settle(1);
		}
	}
}

// The lottery and the inbox are on, as a remote setting turns them on.
const Json FEATURES_ON = {{"EnableLottery", "True"}, {"EnableSystemMessage", "True"}};

TEST_P(ScreenAudit, EveryPopupFirstHalf) {
	Seed({.passed = 40, .settings = FEATURES_ON});
	AuditThemed([](Launch& launch, Json& states) { AuditPopups(launch, states, 0); });
}

TEST_P(ScreenAudit, EveryPopupSecondHalf) {
	Seed({.passed = 40, .settings = FEATURES_ON});
	AuditThemed([](Launch& launch, Json& states) { AuditPopups(launch, states, 1); });
}

// The quotes guide Home queues for a player past level 11 who has not tried quotes, left through its copy of
// the quotes button.
TEST_P(ScreenAudit, AHomeGuide) {
	Seed({.passed = 40, .guides = true});
	AuditThemed([](Launch& launch, Json& states) {
		if (!QuillTest::RunUntil(launch, 3, [] { return QuillTest::ShownPopup("GuidPopup") != nullptr; })) {
			states["GuidPopup"] = Json::array({{{"check", "not shown"}, {"path", "GuidPopup"}, {"figure", ""}}});
			return;
		}
		launch.Settle(0.7);
		Check(launch, states, "GuidPopup");
		if (ThemeManager::Instance()->ActiveThemeId == THEMES[0])
			if (const std::string stuck = WayOut(launch, "GuidPopup"); !stuck.empty())
				states["GuidPopup"].push_back({{"check", "way out"}, {"path", "GuidPopup"}, {"figure", stuck}});
	});
}

// The secret word's progress tip at the first start of level 67, with secret words on as a remote setting
// turns them on; it slides in, and away by itself.
TEST_P(ScreenAudit, TheSecretWordTip) {
	Seed({.passed = 66, .removeAds = true, .settings = {{"EnableSecretWord", "True"}}});
	AuditThemed([](Launch& launch, Json& states) {
		QuillTest::RunUntil(launch, 15, [] { return SecretWordsManager::Instance().HasStart; });
		launch.Tap(QuillTest::Home()->playButton->gameObject());
		if (!QuillTest::RunUntil(launch, 8, [] { return QuillTest::ShownPopup("TipFindingSecretWordPopup") != nullptr; })) {
			states["TipFindingSecretWordPopup"] =
			    Json::array({{{"check", "not shown"}, {"path", "TipFindingSecretWordPopup"}, {"figure", ""}}});
			return;
		}
		launch.Settle(0.5);
		Check(launch, states, "TipFindingSecretWordPopup");
		if (!QuillTest::RunUntil(launch, 3, [] { return !QuillTest::ShownPopup("TipFindingSecretWordPopup"); }))
			states["TipFindingSecretWordPopup"].push_back(
			    {{"check", "way out"}, {"path", "TipFindingSecretWordPopup"}, {"figure", "stays up"}});
	});
}

// The SDK stand-ins, each reached by the player's tap: a rewarded ad from the free-coin offer,
// the purchase confirmation from a store row, the login from Home's CONNECT and the share sheet from the
// share card.
TEST_P(ScreenAudit, TheStandInPanels) {
	if (GetParam().theme != THEMES[0])
		GTEST_SKIP() << "the stand-ins are not themed";
	Seed({.passed = 40});
	Audit(GetParam(), THEMES[0], [](Launch& launch, Json& states) {
		Engine::Scene* scene = Engine::Scene::Active();
		launch.Tap(UIController::Instance()->storeButton->gameObject());
		launch.Settle(1.5);
		for (StoreItemUI* row : scene->FindObjectsOfType<StoreItemUI>())
			if (row->purchaseButton && row->purchaseButton->gameObject()->ActiveInHierarchy()) {
				launch.Tap(row->purchaseButton->gameObject());
				launch.Settle(0.5);
				break;
			}
		auto* store = scene->FindObjectOfType<Engine::StorePanels>();
		if (store && store->CancelButton()) {
			Check(launch, states, "purchase panel");
			launch.Tap(store->CancelButton());
		} else {
			states["purchase panel"] = Json::array({{{"check", "not shown"}, {"path", "StorePanels"}, {"figure", ""}}});
		}
		launch.Settle(1);
		while (Pelkan::Popup* top = Pelkan::PopupManager::Instance()->GetTop()) {
			Pelkan::PopupManager::Instance()->Hide(top->Id());
			launch.Settle(0.5);
		}
		// The login asked from the settings' link button, accepted, so the share card shares.
		auto* social = scene->FindObjectOfType<Engine::SocialPanels>();
		if (auto* settings = scene->FindObjectOfType<SettingButton>())
			launch.Tap(settings->gameObject());
		launch.Settle(0.5);
		if (auto* popup = static_cast<SettingsPopup*>(QuillTest::ShownPopup("SettingPopup")))
			launch.Tap(popup->facebookButton->gameObject());
		launch.Settle(0.3);
		if (social && social->AcceptButton()) {
			Check(launch, states, "login panel");
			launch.Tap(social->AcceptButton());
		} else {
			states["login panel"] = Json::array({{{"check", "not shown"}, {"path", "SocialPanels"}, {"figure", ""}}});
		}
		launch.Settle(1.5);
		while (Pelkan::Popup* top = Pelkan::PopupManager::Instance()->GetTop()) {
			Pelkan::PopupManager::Instance()->Hide(top->Id());
			launch.Settle(0.5);
		}
		// The share card from the top bar's score.
		launch.Tap(scene->FindObjectOfType<ScoreButton>()->gameObject());
		QuillTest::RunUntil(launch, 3, [] { return QuillTest::ShownPopup("SharePopup") != nullptr; });
		launch.Settle(1);
		if (auto* share = static_cast<SharePopup*>(QuillTest::ShownPopup("SharePopup"))) {
			launch.Tap(share->shareButton->gameObject());
			launch.Settle(0.5);
		}
		if (social && social->CancelButton()) {
			Check(launch, states, "share panel");
			launch.Tap(social->CancelButton());
		} else {
			states["share panel"] = Json::array({{{"check", "not shown"}, {"path", "SocialPanels"}, {"figure", ""}}});
		}
		launch.Settle(1);
		while (Pelkan::Popup* top = Pelkan::PopupManager::Instance()->GetTop()) {
			Pelkan::PopupManager::Instance()->Hide(top->Id());
			launch.Settle(0.5);
		}
		// The rewarded ad from the free-coin offer's WATCH; the offer follows a store closed without buying.
		launch.Tap(UIController::Instance()->storeButton->gameObject());
		launch.Settle(1.5);
		if (Pelkan::Popup* shop = QuillTest::ShownPopup("StorePopup"))
			launch.Tap(shop->closeButton);
		QuillTest::RunUntil(launch, 3, [] { return QuillTest::ShownPopup("FreeCoinCollectTipsPopup") != nullptr; });
		launch.Settle(1);
		if (auto* offer = static_cast<FreeCoinCollectTipsPage*>(QuillTest::ShownPopup("FreeCoinCollectTipsPopup"))) {
			launch.Tap(offer->collectButton->gameObject());
			QuillTest::AdvanceAds(launch, 0);
		}
		Engine::AdPanels* ads = QuillTest::AdPanels();
		if (ads && ads->CloseButton()) {
			Check(launch, states, "ad panel");
			launch.Tap(ads->CloseButton());
		} else {
			states["ad panel"] = Json::array({{{"check", "not shown"}, {"path", "AdPanels"}, {"figure", ""}}});
		}
	});
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenAudit,
                         testing::Values(Window{540, 960}, Window{540, 1200}, Window{1080, 1920}, Window{800, 600},
                                         Window{960, 540}, Window{540, 960, THEMES[1]}, Window{540, 960, THEMES[2]},
                                         Window{540, 960, THEMES[3]}),
                         [](const testing::TestParamInfo<Window>& info) {
	                         return "w" + NameOf(info.param) + info.param.theme;
                         });

} // namespace
} // namespace Gridwell
