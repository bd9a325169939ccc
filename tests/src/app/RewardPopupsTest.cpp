/*
 * Opens the reward popups in a running game, taps their buttons and checks what is shown, paid and
 * reported. Each test runs inside InChild and returns its readings as Json for the assertions
 * outside. Most start from LaunchWithAd, which leaves a rewarded ad loaded, so that a popup can
 * offer it. Ad steps follow one order: tap the offer, advance the ads, let the panel run or close
 * it early, then advance again so the outcome reaches the popup. Coins are measured against a
 * balance read at the start, and payments are also read back from the event list through
 * Collected.
 */
#include "GridPlay.h"
#include "Launch.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/pages/PopupManager.h"
#include "core/themes/KvButton.h"
#include "core/themes/Theme.h"
#include "core/themes/ThemeManager.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "economy/rewards/CollectRewardPopup.h"
#include "economy/rewards/CollectSingleRewardPopup.h"
#include "economy/rewards/ComboRewardPopup.h"
#include "economy/rewards/GroupLeaderboardRewardPopup.h"
#include "economy/rewards/OfferPopups.h"
#include "economy/rewards/RewardItemUI.h"
#include "economy/rewards/RewardRecords.h"
#include "economy/rewards/SingleRewardPopup.h"
#include "modes/maps/ThemeListItem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/AdSdk.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "tests/support/HeadlessUi.h"

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::AdPanels;
using QuillTest::AdvanceAds;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::TapCentre;

class RewardPopupsTest : public QuillTest::LaunchTest {
protected:
	RewardPopupsTest() : LaunchTest("quill-rewardpopups-") {}
};

// Looks at the whole chain of parents, so a button that is switched on inside a closed popup still
// counts as hidden.
bool Shown(KvButton* button) {
	return button->gameObject()->ActiveInHierarchy();
}

// Home reached and the rewarded unit loaded, on the ad SDK's manual clock.
std::unique_ptr<Launch> LaunchWithAd(const std::filesystem::path& folder) {
	Launch::Options options;
	// Set before the game is composed, so the ad SDK is on the manual clock from its first
	// request. Loading then depends on AdvanceAds and not on wall time.
	options.beforeCompose = [] { Engine::AdSdk::Instance().UseManualClock(true); };
	auto launch = std::make_unique<Launch>(folder, options);
	launch->RunUntilHome();
	AdvanceAds(*launch, 0.2);
	AdvanceAds(*launch, 2);
	launch->Settle(1);
	return launch;
}

// Opens the popup by its id as its openers do, and lets the reveal run.
CollectSingleRewardPopup* Open(Launch& launch, std::shared_ptr<SingRewardEntity> entity) {
	// The popup is looked up by the same id it was shown under, and the cast is unchecked, so the
	// id and the type must be changed together. The pointer stays the manager's; callers must not
	// delete it.
	Pelkan::PopupManager::Instance()->Show("CollectSingleRewardPopup", Engine::MakeArgs(entity));
	launch.Settle(1.6);
	return static_cast<CollectSingleRewardPopup*>(
	    Pelkan::PopupManager::Instance()->GetPopupById("CollectSingleRewardPopup"));
}

// The title matters beyond the display: the offer and doubling events are expected to carry
// "DailyChest" as their third field.
std::shared_ptr<SingRewardEntity> Coins(int count, bool enableDouble) {
	auto entity = std::make_shared<SingRewardEntity>();
	entity->Title = "DailyChest";
	entity->EnableDouble = enableDouble;
	entity->RewardType = "Coin";
	entity->RewardQuantity = count;
	entity->Remark = "chest";
	entity->DoubleRewrdInstruction = "double";
	return entity;
}

// Returns the third fields in event order for the whole launch so far. A test interested in one
// stretch takes the size beforehand and subtracts it. The category is compared first, so sub is
// read only from events of that category.
Json Feedback(Launch& launch, const std::string& sub) {
	Json found = Json::array();
	for (const auto& event : launch.Events())
		if (event["category"] == 18 && event["sub"] == sub)
			found.push_back(event["third"]);
	return found;
}

// Gives one text per collection, such as "Coin:30", in the order they happened. Like Feedback it
// covers the whole launch, so a payment made twice shows up as a second entry.
Json Collected(Launch& launch) {
	Json found = Json::array();
	for (const auto& event : launch.Events())
		if (event["category"] == 22)
			found.push_back(event["third"]);
	return found;
}

TEST_F(RewardPopupsTest, DoublingFifteenCoinsByAnEarnedAdCollectsThirty) {
	Json seen = InChild([&] {
		auto launch = LaunchWithAd(folder);
		const int coins = UserInfo::Instance().Coins();
		CollectSingleRewardPopup* popup = Open(*launch, Coins(15, true));
		// Read 1.6 s after Show, when the doubling offer is up but the direct claim is still held
		// back.
		Json result{{"double", Shown(popup->doubleButton)},
		            {"claim", Shown(popup->claimButton)},
		            {"directEarly", Shown(popup->directClaimButton)}};
		// Comes on top of the 1.6 s spent in Open, so the delay is over whichever of the two
		// moments it counts from.
		launch->Settle(CollectSingleRewardPopup::DIRECT_CLAIM_DELAY);
		result["directLater"] = Shown(popup->directClaimButton);
		// The frame after the request runs before the tap, so the picture is of the offer and not
		// of the ad.
		launch->App().RequestScreenshot(
		    (std::filesystem::temp_directory_path() / "quill-ads-shots-collect-single-double.png").string());
		launch->Frame();
		TapCentre(*launch, popup->doubleButton->gameObject());
		// Advances by zero seconds: the SDK gets to handle the tap without any ad time passing.
		AdvanceAds(*launch, 0);
		result["buttonsDuringAd"] = Shown(popup->doubleButton) || Shown(popup->directClaimButton);
		result["panel"] = AdPanels()->CloseButton() != nullptr;
		// The reward is earned only when the panel has run its full time, so the close is tapped
		// 0.2 s after that. The next test closes at once and earns nothing.
		launch->Settle(Engine::AdPanels::REWARDED_SECONDS + 0.2);
		TapCentre(*launch, AdPanels()->CloseButton());
		AdvanceAds(*launch, 0);
		// Read before the popup is given time to close. The text goes from the 15 of the entity to
		// 2 x 15 = 30.
		result["count"] = popup->rewarNumber->text();
		launch->Settle(3);
		result["gained"] = UserInfo::Instance().Coins() - coins;
		result["collected"] = Collected(*launch);
		result["offerEvents"] = Feedback(*launch, "ShowWatchAdButton");
		result["doubleEvents"] = Feedback(*launch, "DoubleRewardByWatchAd");
		result["closed"] = !popup->gameObject()->ActiveInHierarchy();
		result["thankYouCard"] =
		    Pelkan::PopupManager::Instance()->GetPopupById("SingleRewardPopup")->gameObject()->ActiveInHierarchy();
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_FALSE(seen["thankYouCard"].get<bool>()) << "the doubling ad pays only through this popup";
	EXPECT_TRUE(seen["double"].get<bool>());
	EXPECT_FALSE(seen["claim"].get<bool>());
	EXPECT_FALSE(seen["directEarly"].get<bool>()) << "the direct claim waits";
	EXPECT_TRUE(seen["directLater"].get<bool>());
	EXPECT_FALSE(seen["buttonsDuringAd"].get<bool>());
	EXPECT_TRUE(seen["panel"].get<bool>());
	EXPECT_EQ(seen["count"], "+30");
	EXPECT_EQ(seen["gained"], 30);
	// One entry of 30, not two of 15: the doubled amount is paid as a single collection.
	EXPECT_EQ(seen["collected"], Json::array({"Coin:30"}));
	EXPECT_EQ(seen["offerEvents"], Json::array({"DailyChest"}));
	EXPECT_EQ(seen["doubleEvents"], Json::array({"DailyChest"}));
	EXPECT_TRUE(seen["closed"].get<bool>());
}

TEST_F(RewardPopupsTest, AnEarlyCloseBringsTheOfferBackAndTheDailyLimitLeavesOnlyTheClaim) {
	Json seen = InChild([&] {
		auto launch = LaunchWithAd(folder);
		const int coins = UserInfo::Instance().Coins();
		CollectSingleRewardPopup* popup = Open(*launch, Coins(15, true));
		// Well before the direct claim's delay.
		TapCentre(*launch, popup->doubleButton->gameObject());
		AdvanceAds(*launch, 0);
		// No time is settled between opening the ad and closing it, so the reward is not earned
		// and the popup has to offer its buttons again.
		TapCentre(*launch, AdPanels()->CloseButton());
		AdvanceAds(*launch, 0);
		Json result{{"doubleBack", Shown(popup->doubleButton)}, {"directBack", Shown(popup->directClaimButton)}};
		TapCentre(*launch, popup->directClaimButton->gameObject());
		launch->Settle(3);
		result["gained"] = UserInfo::Instance().Coins() - coins;

		// Puts the count of watched ads at the configured maximum, so the next opening is over the
		// daily limit.
		UserInfo::Instance().SetWatchRewardAdTimes(ConfigHelper::Instance().MaxShowRewardAdTimes);
		// Gives the next ad time to load. The missing offer below is then due to the limit and not
		// to the lack of an ad.
		AdvanceAds(*launch, 2);
		// The first opening already reported an offer, so the second is judged by the difference,
		// which must be 0.
		const size_t offers = Feedback(*launch, "ShowWatchAdButton").size();
		popup = Open(*launch, Coins(15, true));
		result["limitClaim"] = Shown(popup->claimButton);
		result["limitDouble"] = Shown(popup->doubleButton) || Shown(popup->directClaimButton);
		result["limitOffers"] = Feedback(*launch, "ShowWatchAdButton").size() - offers;
		TapCentre(*launch, popup->claimButton->gameObject());
		launch->Settle(3);
		// Still measured from the first balance: 15 from the direct claim plus 15 from the plain
		// claim make the 30 expected.
		result["gainedAll"] = UserInfo::Instance().Coins() - coins;
		result["collected"] = Collected(*launch);
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["doubleBack"].get<bool>());
	EXPECT_TRUE(seen["directBack"].get<bool>()) << "back at once, though 1.8 s had not passed";
	EXPECT_EQ(seen["gained"], 15);
	EXPECT_TRUE(seen["limitClaim"].get<bool>());
	EXPECT_FALSE(seen["limitDouble"].get<bool>());
	EXPECT_EQ(seen["limitOffers"], 0);
	EXPECT_EQ(seen["gainedAll"], 30);
	EXPECT_EQ(seen["collected"], Json::array({"Coin:15", "Coin:15"}));
}

TEST_F(RewardPopupsTest, AThemeRewardRunsItsActionOnceAndNeverCollects) {
	Json seen = InChild([&] {
		auto launch = LaunchWithAd(folder);
		auto entity = std::make_shared<SingRewardEntity>();
		entity->Title = "Theme";
		entity->RewardType = "Theme";
		entity->RewardQuantity = 1;
		int actions = 0;
		// The counter is captured by reference and the action runs during a later Settle, so the
		// variable has to live until the last one has finished.
		entity->CollectAction = [&actions] { ++actions; };
		CollectSingleRewardPopup* popup = Open(*launch, entity);
		// With no pending theme the name becomes an empty string, which the assertions reject.
		// Otherwise two empty names could match and pass.
		const auto& pending = UserInfo::Instance().ThemeContext().CurrentTheme;
		Json row{{"pending", pending ? pending->Name : ""},
		         {"name", popup->themeListItem->themeNameText->text()},
		         {"picture", popup->themeListItem->themeImage->sprite() != nullptr},
		         {"shown", popup->themeItem->ActiveInHierarchy()}};
		TapCentre(*launch, popup->claimButton->gameObject());
		// 0.4 s falls after the first 0.3 s step and before the second ends at 0.6 s, so the
		// action must not have run yet.
		launch->Settle(0.4);
		Json result{{"before", actions}, {"row", row}};
		// Long enough for both steps and for the close, and a second run of the action would show
		// as 2.
		launch->Settle(2);
		auto* collection = Pelkan::PopupManager::Instance()->GetPopupById("ToolsContainerPopup");
		result["after"] = actions;
		result["collection"] = collection->gameObject()->ActiveInHierarchy();
		result["collected"] = Collected(*launch);
		result["closed"] = !popup->gameObject()->ActiveInHierarchy();
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_NE(seen["row"]["pending"], "");
	EXPECT_EQ(seen["row"]["name"], seen["row"]["pending"]) << "the pending theme's row, as the chooser shows it";
	EXPECT_TRUE(seen["row"]["picture"].get<bool>());
	EXPECT_TRUE(seen["row"]["shown"].get<bool>());
	EXPECT_EQ(seen["before"], 0) << "the action waits for the two 0.3 s steps";
	EXPECT_EQ(seen["after"], 1);
	EXPECT_FALSE(seen["collection"].get<bool>());
	EXPECT_EQ(seen["collected"], Json::array());
	EXPECT_TRUE(seen["closed"].get<bool>());
}

TEST_F(RewardPopupsTest, ABundleCardShowsOnlyTheCountedKeysAndHandsTheBundleOn) {
	Json seen = InChild([&] {
		auto launch = LaunchWithAd(folder);
		const int coins = UserInfo::Instance().Coins();
		auto entity = std::make_shared<MultiRewardEntity>();
		entity->Title = "Purchase";
		entity->SubTitle = "Coin:0,Search:2";
		// The zero count is deliberate input: it must hide the coin slot, yet it stays in the
		// bundle and in the reported text "Coin:0,Search:2".
		entity->Rewards = {{"Coin", 0}, {"Search", 2}};
		entity->RemoveAds = true;
		Pelkan::PopupManager::Instance()->Show("ComboRewardPopup", Engine::MakeArgs(entity));
		launch->Settle(1);
		auto* popup =
		    static_cast<ComboRewardPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("ComboRewardPopup"));
		RewardItemUI* row = popup->rewardItem;
		// Slots are judged by the own flag of each container's parent. The last entry asks for a
		// key the bundle does not hold, for which no transform may come back.
		Json result{{"title", popup->titleText->text()},
		            {"badge", popup->removeAds->ActiveInHierarchy()},
		            {"coinSlot", row->GetContainer("Coin")->Parent()->ActiveSelf()},
		            {"searchSlot", row->GetContainer("Search")->Parent()->ActiveSelf()},
		            {"searchText", row->GetText("Search")->text()},
		            {"searchIcon", row->GetAnimTransform("Search") != nullptr},
		            {"themeIcon", row->GetAnimTransform("Theme") != nullptr}};
		TapCentre(*launch, popup->clamButton->gameObject());
		launch->Settle(3);
		result["collected"] = Collected(*launch);
		result["coinsGained"] = UserInfo::Instance().Coins() - coins;
		result["closed"] = !popup->gameObject()->ActiveInHierarchy();
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["title"], "Thank you for Purchase!");
	EXPECT_TRUE(seen["badge"].get<bool>());
	EXPECT_FALSE(seen["coinSlot"].get<bool>()) << "a count of 0 hides its badge";
	EXPECT_TRUE(seen["searchSlot"].get<bool>());
	EXPECT_EQ(seen["searchText"], "2");
	EXPECT_TRUE(seen["searchIcon"].get<bool>());
	EXPECT_FALSE(seen["themeIcon"].get<bool>());
	EXPECT_EQ(seen["collected"], Json::array({"Coin:0,Search:2"}));
	EXPECT_EQ(seen["coinsGained"], 0);
	EXPECT_TRUE(seen["closed"].get<bool>());
}

TEST_F(RewardPopupsTest, ABundleTakesItsSlotsByItsSizeAndIsCollectedAfterTwoSeconds) {
	// One bundle for each size from none to three, because the size decides which slots are used.
	const std::vector<std::vector<std::pair<std::string, int>>> bundles = {
	    {}, {{"Coin", 100}}, {{"Coin", 100}, {"Shuffle", 1}}, {{"Coin", 100}, {"Shuffle", 1}, {"Search", 1}}};
	Json seen = InChild([&] {
		auto launch = LaunchWithAd(folder);
		// Fetched once, before the first Show, and used for each bundle: the manager reuses the
		// same popup object, so slots left on by one bundle would show up in the next.
		auto* popup =
		    static_cast<CollectRewardPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("CollectRewardPopup"));
		Json result = Json::array();
		for (const auto& bundle : bundles) {
			auto entity = std::make_shared<MultiRewardEntity>();
			entity->Title = "Inbox";
			for (const auto& [key, count] : bundle)
				entity->Rewards[key] = count;
			// The text follows the order of filling, not the alphabet: Shuffle is expected ahead
			// of Search.
			entity->SubTitle = RewardText::SubTitle(entity->Rewards);
			const size_t before = Collected(*launch).size();
			Pelkan::PopupManager::Instance()->Show("CollectRewardPopup", Engine::MakeArgs(entity));
			// Stops short of the 2 s after which the bundle is collected, so the slots are read
			// while the popup is open and no new event may exist yet.
			launch->Settle(1.5);
			Json slots = Json::array();
			// A hidden slot is recorded as an empty string, so text left in it from an earlier
			// bundle does not count.
			for (int i = 0; i < 3; ++i)
				slots.push_back(popup->uis[i].contianer->ActiveInHierarchy() ? popup->uis[i].text->text()
				                                                             : std::string());
			Json row{{"slots", slots},
			         {"group", popup->uis[0].contianer->Parent()->ActiveSelf()},
			         {"early", Collected(*launch).size() - before}};
			launch->Settle(3);
			Json collected = Collected(*launch);
			// Takes the last entry only if the list has grown. Otherwise the null Json fails the
			// comparison, and the text of the bundle before cannot pass for this one. The empty
			// bundle still has to report, with an empty text.
			row["collected"] = collected.size() > before ? collected.back() : Json();
			row["closed"] = !popup->gameObject()->ActiveInHierarchy();
			result.push_back(row);
		}
		return Json{{"rows", result}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	// A single reward uses the middle slot, two use the middle and the last, and three fill them
	// all. Only three switch on the parent of the first slot.
	const Json expected[] = {
	    {{"slots", {"", "", ""}}, {"group", false}, {"collected", ""}},
	    {{"slots", {"", "+100", ""}}, {"group", false}, {"collected", "Coin:100"}},
	    {{"slots", {"", "+100", "+1"}}, {"group", false}, {"collected", "Coin:100,Shuffle:1"}},
	    {{"slots", {"+100", "+1", "+1"}}, {"group", true}, {"collected", "Coin:100,Shuffle:1,Search:1"}},
	};
	for (size_t i = 0; i < std::size(expected); ++i) {
		const Json& row = seen["rows"][i];
		EXPECT_EQ(row["slots"], expected[i]["slots"]) << "bundle " << i;
		EXPECT_EQ(row["group"], expected[i]["group"]) << "bundle " << i;
		EXPECT_EQ(row["early"], 0) << "bundle " << i << " waits 2 s";
		EXPECT_EQ(row["collected"], expected[i]["collected"]) << "bundle " << i;
		EXPECT_TRUE(row["closed"].get<bool>()) << "bundle " << i;
	}
}

TEST_F(RewardPopupsTest, TheTournamentPrizeShowsTheRankAndItsClaimQueuesTheBundleOnce) {
	Json seen = InChild([&] {
		auto launch = LaunchWithAd(folder);
		const int coins = UserInfo::Instance().Coins();
		auto entity = std::make_shared<MultiRewardEntity>();
		entity->Title = "GroupLeaderboard";
		entity->Rewards = {{"Coin", 300}};
		entity->SubTitle = "Coin:300";
		entity->Remark = "第3名";
		// The rank travels as a second argument beside the entity, and the popup's texts are
		// expected to show that 3.
		Pelkan::PopupManager::Instance()->Show("GroupLeaderboardRewardPopup", Engine::MakeArgs(entity, 3));
		launch->Settle(1);
		auto* popup = static_cast<GroupLeaderboardRewardPopup*>(
		    Pelkan::PopupManager::Instance()->GetPopupById("GroupLeaderboardRewardPopup"));
		Json result{{"describe", popup->describeText->text()},
		            {"rank", popup->rankText->text()},
		            {"coin", popup->coinText->text()}};
		// Tapped twice in a row on purpose: the second tap must not queue the bundle again, which
		// would show as 600 coins and two entries.
		TapCentre(*launch, popup->claimButton->gameObject());
		TapCentre(*launch, popup->claimButton->gameObject());
		launch->Settle(0.5);
		result["bundleShown"] =
		    Pelkan::PopupManager::Instance()->GetPopupById("CollectRewardPopup")->gameObject()->ActiveInHierarchy();
		// Covers the 2 s the bundle popup waits and the 1.7 s the collection takes after it.
		launch->Settle(4);
		result["collected"] = Collected(*launch);
		result["gained"] = UserInfo::Instance().Coins() - coins;
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["describe"], "Your rank is 3, collect your prize!");
	EXPECT_EQ(seen["rank"], "3");
	EXPECT_EQ(seen["coin"], "300");
	EXPECT_TRUE(seen["bundleShown"].get<bool>());
	EXPECT_EQ(seen["collected"], Json::array({"Coin:300"}));
	EXPECT_EQ(seen["gained"], 300);
}

// Level 5 ends the first category and unlocks the pending theme: swiped to its end, the page's second card
// shows that theme in the chooser's row, and its claim puts the theme on.
TEST_F(RewardPopupsTest, TheThemeWonAtLevelFiveShowsInTheRewardsRowAndItsClaimPutsItOn) {
	Json seen = InChild([&] {
		Launch::Options options;
		// No rewarded ad loads: the cards offer their plain claim.
		options.beforeCompose = [] { Engine::AdSdk::Instance().UseManualClock(true); };
		Launch launch(folder, options);
		// The condition is checked again after each frame, so if the start-up sets the passed
		// level back to 0 it is written once more, for at most 60 frames.
		for (int frame = 0; frame < 60 && UserInfo::Instance().PassedLevel() == 0; ++frame) {
			UserInfo::Instance().SetPassedLevel(4);
			QuillTest::SkipDailyChests();
			QuillTest::SkipHomeGuides();
			launch.Frame();
		}
		launch.RunUntilHome();
		launch.Settle(1);
		// Taken by value before the level is played, so the comparison at the end does not depend
		// on what CurrentTheme holds after the win.
		const auto pending = UserInfo::Instance().ThemeContext().CurrentTheme;
		TapCentre(launch, QuillTest::Home()->playButton->gameObject());
		launch.Settle(3);
		CrushGame* view = QuillTest::View();
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		// Without a level nothing is swiped, and the result reports "completed" as false instead
		// of using a null pointer.
		if (level)
			QuillTest::SwipeToTheEnd(launch, *view->gridHandler, *level);
		auto* popup = static_cast<CollectSingleRewardPopup*>(
		    Pelkan::PopupManager::Instance()->GetPopupById("CollectSingleRewardPopup"));
		Json cards = Json::array();
		Json row;
		// Each card is claimed once its claim is up; the theme's card is read first.
		for (int card = 0; card < 3 && row.is_null(); ++card) {
			const bool up = QuillTest::RunUntil(launch, 12, [popup] {
				return popup->IsActive && popup->claimButton->gameObject()->ActiveInHierarchy();
			});
			// If no claim comes up in time the loop ends, and the assertions then report the cards
			// seen so far.
			if (!up)
				break;
			const bool theme = popup->themeContainer->ActiveInHierarchy();
			cards.push_back(theme ? "Theme" : "Reward");
			if (theme) {
				row = {{"name", popup->themeListItem->themeNameText->text()},
				       {"picture", popup->themeListItem->themeImage->sprite() != nullptr},
				       {"shown", popup->themeItem->ActiveInHierarchy()},
				       {"shot", QuillTest::Shoot(launch, QuillTest::KeptShot("quill-reward-shots", "theme-row.png"))}};
			}
			// Comes after the reading, because the claim takes the card away and puts the theme
			// on.
			TapCentre(launch, popup->claimButton->gameObject());
			launch.Settle(2);
		}
		const auto active = ThemeManager::Instance()->ActiveTheme();
		return Json{{"completed", level && level->IsCompleted()},
		            {"pending", pending ? pending->Name : ""},
		            {"cards", cards},
		            {"row", row},
		            {"active", active ? active->Name : ""}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["completed"].get<bool>()) << seen.dump();
	EXPECT_NE(seen["pending"], "");
	EXPECT_EQ(seen["cards"], (Json{"Reward", "Theme"})) << "the category's card, then the theme's";
	// Compares the whole row at once, so a missing name, picture or screenshot each fails here. A
	// row that was never read is null and fails too.
	EXPECT_EQ(seen["row"], (Json{{"name", seen["pending"]}, {"picture", true}, {"shown", true}, {"shot", true}}));
	EXPECT_EQ(seen["active"], seen["pending"]) << "the claim puts the won theme on";
}

TEST_F(RewardPopupsTest, TheWelcomeGiftShowsTwoHundredThenPaysPlusTwoHundredThroughTheThankYouCard) {
	Json seen = InChild([&] {
		auto launch = LaunchWithAd(folder);
		const int coins = UserInfo::Instance().Coins();
		auto* manager = Pelkan::PopupManager::Instance();
		// Opened with the id alone, so the amount shown comes from the popup and not from the
		// test.
		manager->Show("FreeRewardPopup");
		launch->Settle(1);
		auto* gift = static_cast<FreeRewardPopup*>(manager->GetPopupById("FreeRewardPopup"));
		Json result{{"coin", gift->coinText->text()}, {"tip", gift->tipText->text()}};
		// The claim only leads on to the thank-you card. The balance is read after the card's own
		// button has been tapped, and 200 in total shows that the two steps do not both pay.
		TapCentre(*launch, gift->claimButton->gameObject());
		launch->Settle(1);
		auto* card = static_cast<SingleRewardPopup*>(manager->GetPopupById("SingleRewardPopup"));
		result["card"] = card->gameObject()->ActiveInHierarchy();
		result["cardTitle"] = card->titleText->text();
		result["cardCount"] = card->coinText->text();
		TapCentre(*launch, card->button->gameObject());
		launch->Settle(3);
		result["gained"] = UserInfo::Instance().Coins() - coins;
		result["collected"] = Collected(*launch);
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["coin"], "200");
	EXPECT_EQ(seen["tip"], "Enjoy your welcome gift of 200 FREE coins!");
	EXPECT_TRUE(seen["card"].get<bool>());
	EXPECT_EQ(seen["cardTitle"], "Thank you for Play Quillmoor!");
	EXPECT_EQ(seen["cardCount"], "+200");
	EXPECT_EQ(seen["gained"], 200);
	EXPECT_EQ(seen["collected"], Json::array({"Coin:200"}));
}

// The opener gives the hint only on a close that is not cancelled.
TEST_F(RewardPopupsTest, TheHintOfferIsCancelledExactlyWhenTheAdWasNotEarned) {
	Json seen = InChild([&] {
		auto launch = LaunchWithAd(folder);
		auto* manager = Pelkan::PopupManager::Instance();
		Json result = Json::array();
		// The unearned round must come first. Feedback covers the whole launch, so an event from
		// an earned round before it would appear in the row that expects none.
		for (bool earn : {false, true}) {
			Json closes = Json::array();
			// The callback records each close with its cancelled flag. It holds closes by
			// reference, so the popup has to close before this round ends.
			manager->Show("ContinousErrorTipWatchAdPopup",
			              [&closes](bool cancelled, const Engine::Args&) { closes.push_back(cancelled); }, {});
			launch->Settle(1);
			auto* offer =
			    static_cast<ContinousErrorTipWatchAd*>(manager->GetPopupById("ContinousErrorTipWatchAdPopup"));
			TapCentre(*launch, offer->getHintButton->gameObject());
			AdvanceAds(*launch, 0);
			// Read while the ad is up: the offer must stay open beneath it, since only the ad's
			// outcome decides how it closes.
			const bool openUnderAd = offer->gameObject()->ActiveInHierarchy();
			// Only the earned round lets the panel run its full time. The other goes straight to
			// the close button.
			if (earn)
				launch->Settle(Engine::AdPanels::REWARDED_SECONDS + 0.2);
			TapCentre(*launch, AdPanels()->CloseButton());
			AdvanceAds(*launch, 0);
			launch->Settle(1);
			result.push_back(
			    {{"earn", earn},
			     {"openUnderAd", openUnderAd},
			     {"closes", closes},
			     {"closed", !offer->gameObject()->ActiveInHierarchy()},
			     {"coinCard", manager->GetPopupById("SingleRewardPopup")->gameObject()->ActiveInHierarchy()},
			     {"events", Feedback(*launch, "ContinousErrorTipWatchAd")}});
			// The next ad loads.
			AdvanceAds(*launch, 2);
			launch->Settle(1);
		}
		return Json{{"rows", result}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	for (const Json& row : seen["rows"]) {
		const bool earn = row["earn"].get<bool>();
		EXPECT_TRUE(row["openUnderAd"].get<bool>()) << row.dump();
		// Exactly one close per round: [true] when the ad was not earned, [false] when it was. A
		// second call would lengthen the array and fail.
		EXPECT_EQ(row["closes"], Json::array({!earn})) << row.dump();
		EXPECT_TRUE(row["closed"].get<bool>()) << row.dump();
		EXPECT_FALSE(row["coinCard"].get<bool>()) << "the hint ad pays no coins";
		EXPECT_EQ(row["events"], earn ? Json::array({"LettersHint"}) : Json::array()) << row.dump();
	}
}

TEST_F(RewardPopupsTest, TheFreeCoinOfferPaysTheCommonRewardThroughTheThankYouCardAndCloses) {
	Json seen = InChild([&] {
		auto launch = LaunchWithAd(folder);
		const int coins = UserInfo::Instance().Coins();
		auto* manager = Pelkan::PopupManager::Instance();
		manager->Show("FreeCoinCollectTipsPopup");
		launch->Settle(1);
		auto* offer = static_cast<FreeCoinCollectTipsPage*>(manager->GetPopupById("FreeCoinCollectTipsPopup"));
		Json result{{"coin", offer->coinText->text()}};
		TapCentre(*launch, offer->collectButton->gameObject());
		AdvanceAds(*launch, 0);
		// The ad has to run to its end here, as an early close would earn nothing.
		launch->Settle(Engine::AdPanels::REWARDED_SECONDS + 0.2);
		TapCentre(*launch, AdPanels()->CloseButton());
		AdvanceAds(*launch, 0);
		launch->Settle(1);
		// Read before the card is tapped: the offer has to be gone by the time the thank-you card
		// is up.
		result["offerClosed"] = !offer->gameObject()->ActiveInHierarchy();
		auto* card = static_cast<SingleRewardPopup*>(manager->GetPopupById("SingleRewardPopup"));
		result["cardCount"] = card->coinText->text();
		TapCentre(*launch, card->button->gameObject());
		launch->Settle(3);
		// Read after the card's button has been tapped and the collection has had time to finish.
		// The 25 must arrive once, although it was shown by both the offer and the card.
		result["gained"] = UserInfo::Instance().Coins() - coins;
		result["events"] = Feedback(*launch, "GetFreeCoinByWatchAd");
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["coin"], "+25") << "opened without input, the offer shows the common reward";
	EXPECT_TRUE(seen["offerClosed"].get<bool>());
	EXPECT_EQ(seen["cardCount"], "+25");
	EXPECT_EQ(seen["gained"], 25);
	// The event text joins the amount and the key, and a single entry shows that the ad was
	// reported once.
	EXPECT_EQ(seen["events"], Json::array({"25个Coin"}));
}

} // namespace
} // namespace Gridwell
