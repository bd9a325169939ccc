/*
 * Plays the game's store through simulated taps and checks what the player is shown, charged,
 * granted and left with in the save. Each launch of the game runs inside InChild, which hands a
 * Json of observations back to the asserting test; a "died" key there means the launch was cut
 * short. Launches of one test share its folder, so a later launch starts from what an earlier one
 * saved, and this is how relaunches, kills and reinstalls are played out. The store answers from a
 * thread of its own, so a tap that reaches it has to be followed by Answer before the profile, the
 * toast or the reward card is read. Behaviour that must hold from the start of a launch, such as
 * prices, a failing connection or a manual ad clock, is set in beforeCompose.
 */
#include "CloudPlay.h"
#include "GridPlay.h"
#include "PlayKit.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "app/ServiceLoader.h"
#include "app/UIController.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventManager.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/PopupManager.h"
#include "core/pages/Toast.h"
#include "core/themes/KvButton.h"
#include "data/hub/AndroidTool.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/FileHelper.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "economy/rewards/CoinController.h"
#include "economy/rewards/ComboRewardPopup.h"
#include "economy/rewards/RewardItemUI.h"
#include "economy/rewards/SingleRewardPopup.h"
#include "economy/store/GiftPackage.h"
#include "economy/store/IAPManager.h"
#include "economy/store/PiggyBankManager.h"
#include "economy/store/PiggyBankPopup.h"
#include "economy/store/ProductEntity.h"
#include "economy/store/StoreButton.h"
#include "economy/store/StoreItemUI.h"
#include "economy/store/StorePopup.h"
#include "economy/store/VipPurchasePopup.h"
#include "online/cloud/FireBaseManager.h"
#include "platform/device/AtomicFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/StorePanels.h"
#include "platform/sdk/StoreSdk.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/view/CrushGame.h"
#include "play/view/GameViewHooks.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

// The folder used throughout the tests comes from the base class. Handing it to several launches
// in turn makes the second one a relaunch of the first.
class StorePlayTest : public QuillTest::LaunchTest {
protected:
	StorePlayTest() : LaunchTest("quill-store-play-") {}
};

// Dereferences the manager at once, so it may be called only inside a launch that has built its
// popups.
Pelkan::PopupManager& Popups() {
	return *Pelkan::PopupManager::Instance();
}

// An id without a popup counts as not shown, so false does not tell a missing popup from a hidden
// one.
bool Shown(const std::string& id) {
	Pelkan::Popup* popup = Popups().GetPopupById(id);
	return popup && popup->IsActive;
}

// Looked up afresh in the active scene on each call, so no test holds a pointer from an earlier
// scene. Callers dereference the result directly and therefore need a running scene.
Engine::StorePanels* Panels() {
	return Engine::Scene::Active()->FindObjectOfType<Engine::StorePanels>();
}

// Lets the store thread answer and the frames deliver what it said.
void Answer(Launch& launch, double seconds = 0.5) {
	// The first wait lets the store thread finish its answer, and the frames then carry it into
	// the game. Handling it can send a new request to the store, such as confirming the order, so
	// a second round of waiting and frames follows. With one round a test could read the profile
	// while the order was still open.
	Engine::StoreSdk::Instance().WaitIdle();
	launch.Settle(seconds);
	Engine::StoreSdk::Instance().WaitIdle();
	launch.Settle(seconds);
}

// Home, ads off (interstitials follow the wall clock), the sounds on the silent mixer, and the store's
// answers to the connection (prices, waiting orders) delivered: the store thread takes its own time.
void Start(Launch& launch) {
	// Has to stand before the run to Home, where the game brings up its sound. The last argument
	// replaces a value that the environment may already hold.
	setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
	launch.RunUntilHome();
	// Bounded to 600 frames, so a launch whose store never connects goes on to its checks instead
	// of hanging.
	for (int frame = 0; frame < 600 && !Pelkan::IAP::IAPManager::Instance().IAPStore; ++frame)
		launch.Frame();
	Answer(launch);
	// This also takes the remove-ads offer out of the store. Tests that buy or restore remove_ads
	// therefore reach Home by their own steps and do not call this helper.
	UserInfo::Instance().SetRemoveAds(true);
}

// Taps the store button and a row's buy button, and waits for the confirm panel.
StoreItemUI* OpenAndBuy(Launch& launch, const std::string& id, bool confirm) {
	launch.Tap(UIController::Instance()->storeButton->gameObject());
	launch.Settle(1.5);
	auto* store = static_cast<StorePopup*>(Popups().GetPopupById("StorePopup"));
	auto row = store->StoreItems.find(id);
	// Null tells the caller that the store did not open or has no row for this id. Callers that
	// read the row afterwards test for it, so a missing row becomes a failed expectation and not a
	// crash.
	if (!store->IsActive || row == store->StoreItems.end())
		return nullptr;
	launch.Tap(row->second->purchaseButton->gameObject());
	launch.Settle(0.2);
	// A null button means that no confirm panel came up, as with a store that is not connected.
	// The tap is then skipped, but the row is still returned so that the caller can look at its
	// price and button.
	if (Engine::GameObject* button = confirm ? Panels()->BuyButton() : Panels()->CancelButton())
		launch.Tap(button);
	Answer(launch);
	return row->second;
}

// Collects the open thank-you card and lets the collection close.
bool Collect(Launch& launch) {
	// The popup is dereferenced before its state is known, so it has to exist in the scene even
	// while it is closed.
	auto* card = static_cast<SingleRewardPopup*>(Popups().GetPopupById("SingleRewardPopup"));
	if (!card->IsActive)
		return false;
	// The coins are credited in the course of the collection and not by the tap itself. The three
	// seconds let it run out, so callers may compare coin totals right after this returns true.
	launch.Tap(card->button->gameObject());
	launch.Settle(3);
	return true;
}

// Offline, the run warns of the missing cloud and audio device; it logs no error. Home at a higher level
// asks for two popups that other features have not built yet.
Json Errors(const Launch& launch) {
	// The matching lines are kept whole, so comparing the result with an empty array prints the
	// offending log text when it fails. The two exceptions match the exact wording of the log, and
	// a reworded message would count as an error again.
	Json errors = Json::array();
	for (const auto& line : launch.Problems())
		if (line.find("[ERROR]") != std::string::npos &&
		    line.find("弹窗[DailyRewardPopup]不存在") == std::string::npos &&
		    line.find("弹窗[GuidPopup]不存在") == std::string::npos)
			errors.push_back(line);
	return errors;
}

// Gathers one purchase's traces from three places: the player's profile, the grants that still
// wait to be collected, and the orders the store still holds. Costs are compared as decimal text,
// so 0.99 has no rounding to allow for.
Json Profile() {
	const UserInfo& user = UserInfo::Instance();
	Json bought = Json::array();
	for (const auto& id : user.PurchasedGoods())
		bought.push_back(id);
	return Json{{"coins", user.Coins()},
	            {"costs", user.Costs().ToString()},
	            {"bought", bought},
	            {"pending", Pelkan::IAP::IAPManager::Instance().PendingGrants.size()},
	            {"orders", Json::parse(Engine::StoreSdk::Instance().OrdersText())["Orders"].size()}};
}

// Follows one purchase through its stages. After the store's answer the cost is booked and one
// grant is pending, but the coins are unchanged. The collection adds 250 coins and empties the
// pending list, and a relaunch from the same folder finds those totals and no card.
TEST_F(StorePlayTest, CoinsBoughtThroughTheConfirmPanelReachTheCounterAfterTheCollectionAndSurviveARelaunch) {
	const fs::path storeShot = folder / "store.png";
	const fs::path confirmShot = folder / "store-confirm.png";
	Json first = InChild([&] {
		Launch launch(folder);
		Start(launch);
		const int before = UserInfo::Instance().Coins();
		launch.Tap(UIController::Instance()->storeButton->gameObject());
		launch.Settle(1.5);
		// The request is followed by a frame so that the picture is taken before the next tap
		// changes the screen.
		launch.App().RequestScreenshot(storeShot.string());
		launch.Frame();
		auto* store = static_cast<StorePopup*>(Popups().GetPopupById("StorePopup"));
		Json rows = Json::array();
		// StoreItems also holds rows that are not on view, such as the bundles behind the
		// show-more button. Asking for activity in the hierarchy leaves out a row whose container
		// is hidden, even if the row itself is switched on.
		for (const auto& [id, row] : store->StoreItems)
			if (row->gameObject()->ActiveInHierarchy())
				rows.push_back(id);
		StoreItemUI* row = store->StoreItems.at("deal_offer_1");
		// The steps of OpenAndBuy are spelled out here because the confirm panel has to be
		// photographed and checked for before it is answered.
		launch.Tap(row->purchaseButton->gameObject());
		launch.Settle(0.2);
		launch.App().RequestScreenshot(confirmShot.string());
		launch.Frame();
		const bool asked = Panels()->BuyButton() != nullptr;
		launch.Tap(Panels()->BuyButton());
		Answer(launch);
		// Taken between the store's answer and the tap on the card. This is the state in which the
		// purchase is paid for but its coins are not yet in the profile.
		Json atCard = Profile();
		const bool card = Shown("SingleRewardPopup");
		const bool collected = Collect(launch);
		return Json{{"before", before},
		            {"rows", rows},
		            {"price", row->purchaseButtonText->text()},
		            {"asked", asked},
		            {"card", card},
		            {"atCard", atCard},
		            {"collected", collected},
		            {"after", Profile()},
		            {"counter", UIController::Instance()->coinController->coinsText->text()},
		            {"errors", Errors(launch)}};
	});
	// A launch that was cut short returns none of the keys read below, so the test stops here and
	// prints what did come back.
	ASSERT_FALSE(first.contains("died")) << first.dump();
	const int before = first["before"];
	EXPECT_EQ(first["rows"], (Json{"combi_offer_1", "combi_offer_2", "deal_offer_1", "deal_offer_2"}))
	    << "with ads removed and the rest behind show-more";
	EXPECT_EQ(first["price"], "$0.99");
	EXPECT_TRUE(first["asked"].get<bool>());
	EXPECT_TRUE(first["card"].get<bool>());
	EXPECT_EQ(first["atCard"]["coins"], before) << "coins come only through the collection";
	EXPECT_EQ(first["atCard"]["pending"], 1);
	EXPECT_EQ(first["atCard"]["costs"], "0.99");
	EXPECT_EQ(first["atCard"]["orders"], 0) << "the store consumed the order once the grant was saved";
	EXPECT_TRUE(first["collected"].get<bool>());
	EXPECT_EQ(first["after"]["coins"], before + 250);
	EXPECT_EQ(first["after"]["pending"], 0);
	EXPECT_EQ(first["counter"], std::to_string(before + 250));
	EXPECT_EQ(first["errors"], Json::array());

	// A new process with the same folder, so these values can come from nothing but the save. No
	// card may open, since the first launch left no grant pending.
	Json second = InChild([&] {
		Launch launch(folder);
		Start(launch);
		return Json{{"profile", Profile()}, {"card", Shown("SingleRewardPopup")}};
	});
	ASSERT_FALSE(second.contains("died")) << second.dump();
	EXPECT_EQ(second["profile"]["coins"], before + 250);
	EXPECT_EQ(second["profile"]["costs"], "0.99");
	EXPECT_FALSE(second["card"].get<bool>());
	// The pictures leave the test folder only if this variable names a directory, which has to
	// exist already. Without overwrite_existing, copy_file would fail on the pictures of an
	// earlier run.
	if (const char* dir = std::getenv("QUILL_SHOT_DIR")) {
		fs::copy_file(storeShot, fs::path(dir) / storeShot.filename(), fs::copy_options::overwrite_existing);
		fs::copy_file(confirmShot, fs::path(dir) / confirmShot.filename(), fs::copy_options::overwrite_existing);
	}
}

// A stop anywhere from the store's answer to the collection: the next launch grants the coins once.
TEST_F(StorePlayTest, AKillFromTheStoresAnswerToTheCollectionLosesNothingAndGrantsOnce) {
	// The points lie in the order a purchase passes them: before the game hears of the success,
	// before the order is confirmed to the store, and with the thank-you card open.
	for (const std::string point : {"OnPurchaseSucceed", "confirmOrder", "collection"}) {
		SCOPED_TRACE(point);
		// Each point starts from an empty folder, or the purchase of the previous point would add
		// its 0.99 to the costs. The emptying is left to the parent process, because a child doing
		// it would wipe what the earlier launches of this point have saved.
		if (!QuillTest::InChildProcess()) {
			fs::remove_all(folder);
			fs::create_directories(folder);
		}
		Json killed = InChild([&] {
			Launch launch(folder);
			Start(launch);
			// Puts the starting profile on disk, so the relaunch after the kill has a save to
			// return to.
			Pelkan::SaveManager::Instance().Save();
			const int before = UserInfo::Instance().Coins();
			// The handler runs before each named store callback and takes its own copy of the
			// point, since the store keeps it beyond this statement. The collection has no such
			// callback, so its kill is raised further down, once the card is on screen.
			if (point != "collection")
				Engine::StoreSdk::Instance().SetBeforeCallback([point](const std::string& name) {
					// SIGKILL cannot be caught, so no destructor or save on exit runs, just as
					// when the system stops the app.
					if (name == point)
						std::raise(SIGKILL);
				});
			OpenAndBuy(launch, "deal_offer_1", true);
			// If the card did not open, the child lives on and returns its Json without "died",
			// which the expectation below turns into a failure.
			if (point == "collection" && Shown("SingleRewardPopup"))
				std::raise(SIGKILL);
			return Json{{"before", before}};
		});
		EXPECT_TRUE(killed.contains("died")) << killed.dump();
		// The launch after the kill has to finish the purchase by itself. Depending on the point
		// it starts from an order still held by the store or from a grant already saved, and both
		// must end in an open card.
		Json relaunched = InChild([&] {
			Launch launch(folder);
			Start(launch);
			launch.Settle(1);
			const bool card = Shown("SingleRewardPopup");
			Collect(launch);
			return Json{{"card", card}, {"profile", Profile()}};
		});
		ASSERT_FALSE(relaunched.contains("died")) << relaunched.dump();
		// A third launch shows whether the collection was saved. If it was not, the card would
		// open again here.
		Json again = InChild([&] {
			Launch launch(folder);
			Start(launch);
			launch.Settle(1);
			return Json{{"card", Shown("SingleRewardPopup")}, {"profile", Profile()}};
		});
		ASSERT_FALSE(again.contains("died")) << again.dump();
		EXPECT_TRUE(relaunched["card"].get<bool>()) << "the thank-you card opens again";
		// Both profiles are read after the second launch's collection, so a repeated grant would
		// show up here as a difference of 250.
		EXPECT_EQ(again["profile"]["coins"].get<int>() - relaunched["profile"]["coins"].get<int>(), 0);
		EXPECT_EQ(relaunched["profile"]["costs"], "0.99") << "the spend counts once";
		EXPECT_EQ(again["profile"]["costs"], "0.99");
		EXPECT_EQ(again["profile"]["pending"], 0);
		EXPECT_EQ(again["profile"]["orders"], 0);
		EXPECT_FALSE(again["card"].get<bool>());
	}
}

// Reads the label whether or not the toast is still visible, so it returns the latest message even
// after it has faded. A test can therefore show that nothing new was said by finding the older
// text. Without a toast or a label the result is empty.
std::string ToastText() {
	auto* toast = Engine::Scene::Active()->FindObjectOfType<Pelkan::Toast>();
	return toast && toast->displayText ? toast->displayText->text() : "";
}

// Every answer the store can give to a buy tap, through the store's rows: the failures leave the
// profile as it was and the row buyable; a pending payment completed later is granted once at the next
// launch.
TEST_F(StorePlayTest, EachAnswerOfTheStoreTakesItsOwnRoadAndAPendingPaymentIsGrantedOnceWhenItCompletes) {
	using Outcome = Engine::StoreSdk::Outcome;
	Json first = InChild([&] {
		Launch launch(folder);
		Start(launch);
		Pelkan::SaveManager::Instance().Save();
		Engine::StoreSdk& store = Engine::StoreSdk::Instance();
		struct Case {
			std::string id;
			Outcome outcome;
		};
		Json seen = Json::object();
		// Each outcome gets a product of its own, so the results can be kept by product id and an
		// order left by one case cannot be taken for another's.
		for (const Case& c : {Case{"deal_offer_1", Outcome::Cancelled}, Case{"deal_offer_2", Outcome::Failed},
		                      Case{"combi_offer_1", Outcome::Pending}, Case{"combi_offer_2", Outcome::AlreadyOwned}}) {
			// Scripted before the tap, because the store's thread may answer as soon as the
			// confirm panel is accepted.
			store.ScriptPurchase(c.id, c.outcome);
			StoreItemUI* row = OpenAndBuy(launch, c.id, true);
			// Taken while the store is still open, so the button's state is the one the player
			// would see after the answer. A null row counts as not buyable and fails the check
			// below.
			seen[c.id] = Json{{"toast", ToastText()},
			                  {"buyable", row && row->purchaseButton->Interactable()},
			                  {"card", Shown("SingleRewardPopup") || Shown("ComboRewardPopup")},
			                  {"profile", Profile()}};
			// The next case opens the store again from Home, so the popup must be gone and its
			// closing finished before the store button is tapped.
			Popups().GetPopupById("StorePopup")->Hide(true, {});
			launch.Settle(0.5);
		}
		// The player pays the pending order after the game stopped.
		Json orders = Json::parse(store.OrdersText())["Orders"];
		// The payment is completed by order id, which is read from the store's own list. No frame
		// is run after this, so the game is not told in this launch and the paid order waits for
		// the next start.
		for (const auto& [id, order] : orders.items())
			store.CompletePending(id);
		return Json{{"seen", seen}, {"errors", Errors(launch)}};
	});
	ASSERT_FALSE(first.contains("died")) << first.dump();
	const Json& seen = first["seen"];
	EXPECT_EQ(seen["deal_offer_1"]["toast"], "You canceled the purchase .");
	EXPECT_EQ(seen["deal_offer_2"]["toast"], "Purchase failed,please try again later.");
	EXPECT_EQ(seen["combi_offer_1"]["toast"], "Purchase failed,please try again later.");
	EXPECT_EQ(seen["combi_offer_1"]["profile"]["orders"], 1) << "the pending order waits in the store";
	// These hold for all four answers: the row can be tapped again, no card opens, nothing is
	// charged and no grant is left behind. The pending payment is no exception, since its money
	// has not arrived.
	for (const auto& [id, one] : seen.items()) {
		EXPECT_TRUE(one["buyable"].get<bool>()) << id;
		EXPECT_FALSE(one["card"].get<bool>()) << id;
		EXPECT_EQ(one["profile"]["costs"], "0") << id;
		EXPECT_EQ(one["profile"]["pending"], 0) << id;
	}

	Json second = InChild([&] {
		Launch launch(folder);
		Start(launch);
		launch.Settle(1);
		// Read while the card is still open. The goods are credited by the collection, so the
		// difference taken later is exactly what the card gives.
		const int before = UserInfo::Instance().Coins();
		const bool card = Shown("ComboRewardPopup");
		auto* combo = Popups().GetPopupById("ComboRewardPopup");
		// Without a card the tap is skipped, so the gain stays zero and the expectations report
		// it.
		if (card) {
			launch.Tap(static_cast<ComboRewardPopup*>(combo)->clamButton->gameObject());
			launch.Settle(3);
		}
		return Json{{"card", card},
		            {"gained", UserInfo::Instance().Coins() - before},
		            {"shuffles", UserInfo::Instance().FreeToolsTimes()["Shuffle"]},
		            {"profile", Profile()}};
	});
	ASSERT_FALSE(second.contains("died")) << second.dump();
	EXPECT_TRUE(second["card"].get<bool>());
	// These are the contents of combi_offer_1, the same 1500 coins and two shuffles that its store
	// row shows. Its 5.99 is the whole spend, so the cancelled and failed purchases added nothing.
	EXPECT_EQ(second["gained"], 1500);
	EXPECT_EQ(second["shuffles"], 2);
	EXPECT_EQ(second["profile"]["costs"], "5.99");
	EXPECT_EQ(second["profile"]["orders"], 0);
}

// Remove ads and the mega bundle that removes ads too, with store prices in euros; then a store that
// never connects.
TEST_F(StorePlayTest, RemoveAdsAndAMegaBundleGrantTheirGoodsAndAStoreThatNeverConnectsSellsNothing) {
	// Prices have to be in place before the game is composed, because it asks for them when it
	// connects to the store.
	Launch::Options euros;
	euros.beforeCompose = [] {
		// The amount is in millionths of the currency, so 890000 stands for 0.89. The formatted
		// text is given separately and is what the row is expected to show, with its comma and
		// euro sign.
		Engine::StoreSdk::Instance().SetPriceList(
		    R"([{"productId":"deal_offer_1","price_amount_micros":890000,"price":"0,89 €","price_currency_code":"EUR"}])");
	};
	Json bought = InChild([&] {
		Launch launch(folder, euros);
		// The game is brought to Home without Start, which would remove ads first and leave
		// nothing for this purchase to change.
		setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
		launch.RunUntilHome();
		launch.Settle(1);
		const int before = UserInfo::Instance().Coins();
		OpenAndBuy(launch, "remove_ads", true);
		auto* store = static_cast<StorePopup*>(Popups().GetPopupById("StorePopup"));
		// Recorded while the store is still open, to show that the remove-ads section disappears
		// at once and not just at the next opening.
		Json afterAds{{"toast", ToastText()},
		              {"removeAds", UserInfo::Instance().RemoveAds()},
		              {"card", Shown("SingleRewardPopup")},
		              {"section", store->removeAdsContainer->ActiveSelf()},
		              {"price", store->StoreItems.at("deal_offer_1")->purchaseButtonText->text()},
		              {"code", store->StoreItems.at("deal_offer_1")->currencyCodeText->text()},
		              {"profile", Profile()}};
		// The mega bundle is among the rows hidden until show-more is tapped, and a tap needs its
		// button on screen.
		launch.Tap(store->showMoreButton->gameObject());
		launch.Frame();
		StoreItemUI* mega = store->StoreItems.at("combi_offer_4");
		const bool megaShown = mega->gameObject()->ActiveInHierarchy();
		// The store is already open here, so the row is tapped directly; OpenAndBuy would begin
		// with another tap on the store button.
		launch.Tap(mega->purchaseButton->gameObject());
		launch.Settle(0.2);
		launch.Tap(Panels()->BuyButton());
		Answer(launch);
		auto* combo = static_cast<ComboRewardPopup*>(Popups().GetPopupById("ComboRewardPopup"));
		const bool card = combo->IsActive;
		// The card carries a separate mark for ad removal beside its counted rewards. It is read
		// before the collection closes the card.
		const bool mark = combo->removeAds->ActiveSelf();
		launch.Tap(combo->clamButton->gameObject());
		launch.Settle(3);
		return Json{{"afterAds", afterAds},
		            {"megaShown", megaShown},
		            {"card", card},
		            {"mark", mark},
		            {"gained", UserInfo::Instance().Coins() - before},
		            {"hints", UserInfo::Instance().FreeToolsTimes()["LettersHint"]},
		            {"profile", Profile()},
		            {"errors", Errors(launch)}};
	});
	ASSERT_FALSE(bought.contains("died")) << bought.dump();
	EXPECT_EQ(bought["afterAds"]["toast"], "Purchase Success");
	EXPECT_TRUE(bought["afterAds"]["removeAds"].get<bool>());
	EXPECT_FALSE(bought["afterAds"]["card"].get<bool>()) << "nothing to collect";
	EXPECT_FALSE(bought["afterAds"]["section"].get<bool>());
	EXPECT_EQ(bought["afterAds"]["price"], "0,89 €");
	EXPECT_EQ(bought["afterAds"]["code"], "EUR");
	// The braces make an array with one element, which is the form in which Profile lists the
	// bought ids.
	EXPECT_EQ(bought["afterAds"]["profile"]["bought"], (Json{"remove_ads"}));
	EXPECT_TRUE(bought["megaShown"].get<bool>());
	EXPECT_TRUE(bought["card"].get<bool>());
	EXPECT_TRUE(bought["mark"].get<bool>());
	// The starting coins were read before remove_ads was bought. That product gives no coins, so
	// the whole gain comes from the bundle.
	EXPECT_EQ(bought["gained"], 13625);
	EXPECT_EQ(bought["hints"], 25);
	// Two purchases add up here: 2.99 for remove_ads and 49.99 for the bundle make 52.98.
	EXPECT_EQ(bought["profile"]["costs"], "52.98");
	EXPECT_EQ(bought["errors"], Json::array());

	Launch::Options broken;
	// Makes the connection fail from the start. The launch uses the same folder as the euro launch
	// before it, so it begins with the prices cached there.
	broken.beforeCompose = [] { Engine::StoreSdk::Instance().ScriptSetup("3"); };
	Json refused = InChild([&] {
		Launch launch(folder, broken);
		Start(launch);
		const int before = UserInfo::Instance().Coins();
		// The tap on buy brings no confirm panel in this launch. OpenAndBuy then passes over the
		// confirmation and still returns the row, whose price is checked below.
		StoreItemUI* row = OpenAndBuy(launch, "deal_offer_1", true);
		return Json{{"toast", ToastText()},
		            {"asked", Panels()->BuyButton() != nullptr},
		            {"price", row ? row->purchaseButtonText->text() : ""},
		            {"gained", UserInfo::Instance().Coins() - before}};
	});
	ASSERT_FALSE(refused.contains("died")) << refused.dump();
	EXPECT_EQ(refused["toast"], "Please login to app store first and purchase again");
	EXPECT_FALSE(refused["asked"].get<bool>()) << "an unready store is never asked";
	EXPECT_EQ(refused["price"], "$0.99") << "the cached euro price has no currency code: the catalogue price shows";
	EXPECT_EQ(refused["gained"], 0);
}

// Home's feature introductions at a higher level; those tips are not the subject of the plays below.
void CloseHomeTips(Launch& launch) {
	// Hides from the top down and gives the next queued tip half a second to appear before looking
	// again. The limit of ten ends the loop even if something keeps opening popups.
	for (int i = 0; i < 10 && Popups().GetTop(); ++i) {
		Popups().GetTop()->Hide(true, {});
		launch.Settle(0.5);
	}
}

// The rows of the store the top bar opens: a bundle's rewards as counted icons, a press
// that pulses the row.
TEST_F(StorePlayTest, TheStoreRowsShowCountedIconsAndABundleRowPulsesWhenPressed) {
	Json seen = InChild([&] {
		Launch launch(folder);
		Start(launch);
		launch.Tap(UIController::Instance()->storeButton->gameObject());
		launch.Settle(1.5);
		auto* store = static_cast<StorePopup*>(Popups().GetPopupById("StorePopup"));
		// Leaves with an error entry before at() could throw on a missing row, so the parent
		// prints the reason.
		if (!store->IsActive || !store->StoreItems.count("combi_offer_1"))
			return Json{{"error", "no store with its bundle"}};
		StoreItemUI* bundle = store->StoreItems.at("combi_offer_1");
		Json icons = Json::object();
		// Goes through every reward kind a row can show and keeps those whose slot, the
		// container's parent, is switched on. A kind that the bundle lacks stays out of the
		// result, so the comparison also catches an icon that should not be there.
		for (const char* key : RewardItemUI::KEYS)
			if (bundle->rewardItem->GetContainer(key)->Parent()->ActiveSelf())
				icons[key] = {bundle->rewardItem->GetText(key)->text(),
				              bundle->rewardItem->GetAnimTransform(key) != nullptr};
		// Pressed on its title, away from its buy button.
		float widest = 1;
		launch.Tap(bundle->titleText->gameObject());
		// The pulse swells and returns within these frames, so its peak has to be caught by
		// sampling each one. After the loop the row is at rest again, and that scale is recorded
		// too.
		for (int frame = 0; frame < 60; ++frame) {
			widest = std::max(widest, bundle->gameObject()->GetTransform()->LocalScale().x);
			launch.Frame();
		}
		return Json{{"icons", icons},
		            {"pulse", std::round(static_cast<double>(widest) * 100) / 100},
		            {"rest", bundle->gameObject()->GetTransform()->LocalScale().x},
		            {"asked", Panels()->BuyButton() != nullptr},
		            {"errors", Errors(launch)}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	EXPECT_EQ(seen["icons"], (Json{{"Coin", {"1500", true}},
	                               {"Shuffle", {"2", true}},
	                               {"LettersHint", {"2", true}},
	                               {"Search", {"2", true}}}));
	// The peak was rounded to two decimals, since a frame need not fall exactly on it. A sampled
	// 1.048 becomes 104.8, then 105, then 1.05.
	EXPECT_EQ(seen["pulse"], 1.05);
	EXPECT_EQ(seen["rest"], 1.0);
	EXPECT_FALSE(seen["asked"].get<bool>()) << "the title is not the buy button";
	EXPECT_EQ(seen["errors"], Json::array());
}

// Taps Play on Home and waits, a bounded count of frames, for the level start's offers.
bool StartLevelUntil(Launch& launch, const std::string& popup) {
	launch.Tap(QuillTest::Home()->playButton->gameObject());
	// Returns as soon as the popup is up. Where the popup must stay away, false is the wanted
	// answer and comes after the full wait.
	return QuillTest::RunUntil(launch, 4, [&] { return Shown(popup); });
}

// From level 16 the level start pops the starter pack up once; bought, it leaves the store. The
// piggy bank sells its content from its popup, once however fast the taps come.
TEST_F(StorePlayTest, AGiftPackagePopsUpOnceAndSellsAndThePiggyBankSellsItsContentOnce) {
	const fs::path giftShot = folder / "gift-package.png";
	Json seeded = InChild([&] {
		Launch launch(folder);
		Start(launch);
		// The level is saved for the next launch, because the offer is chosen at start. In this
		// launch the gift stays disabled even though the profile now says 30.
		UserInfo::Instance().SetPassedLevel(30);
		Pelkan::SaveManager::Instance().Save();
		return Json{{"gift", GameViewHooks::EnableShowGiftPackage()}};
	});
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
	EXPECT_FALSE(seeded["gift"].get<bool>()) << "below level 16 at start";

	Json played = InChild([&] {
		Launch launch(folder);
		Start(launch);
		CloseHomeTips(launch);
		const int before = UserInfo::Instance().Coins();
		// The choice of the offer is made while the game comes up and leaves this line in the log,
		// so it can be checked before a level is started.
		const bool enabled = launch.Logged("选取[starter_package_1]作为新手礼包展示");
		const bool queued = StartLevelUntil(launch, "GiftPackagePopup");
		launch.Settle(1);
		auto* popup = static_cast<GiftPackagePopup*>(Popups().GetPopupById("GiftPackagePopup"));
		const bool shown = popup->IsActive;
		// The popup may have no product if nothing was offered, and the empty id then fails the
		// comparison instead of crashing the play.
		const std::string offer = popup->_Product ? popup->_Product->Id : "";
		launch.App().RequestScreenshot(giftShot.string());
		launch.Frame();
		// The card as the popup dresses it: its picture, its description, the old price struck through and
		// the light turning behind it.
		GiftPackage* offered = popup->giftPackage;
		// The rotation is read twice, half a second apart, and a change of more than one unit
		// counts as turning. A wrap back to zero in between would also give a large difference and
		// pass.
		const float turned = offered->backGroundLight->GetTransform()->LocalRotation();
		launch.Settle(0.5);
		const Json dressed{
		    {"picture", offered->headerImage->sprite() != nullptr},
		    {"describe", offered->textContinaer->ActiveSelf() ? offered->tipText->text() : std::string()},
		    {"oldPrice", offered->oldPriceText->text()},
		    {"struck", offered->oldPriceStrike->ActiveInHierarchy()},
		    {"turning", std::abs(offered->backGroundLight->GetTransform()->LocalRotation() - turned) > 1}};
		// The early exits here and below return a short record of where the play stopped, because
		// the following steps would tap buttons that are not on screen.
		if (!shown)
			return Json{{"shown", false}, {"top", Popups().GetTop() ? Popups().GetTop()->Id() : ""}};
		launch.Tap(popup->giftPackage->purchaseButton->gameObject());
		launch.Settle(0.2);
		if (!Panels()->BuyButton())
			return Json{{"asked", false}};
		launch.Tap(Panels()->BuyButton());
		Answer(launch);
		const bool closed = !popup->IsActive;
		auto* combo = static_cast<ComboRewardPopup*>(Popups().GetPopupById("ComboRewardPopup"));
		const bool card = combo->IsActive;
		launch.Tap(combo->clamButton->gameObject());
		launch.Settle(3);
		// Splits the gains in two: what came before this point belongs to the gift package, what
		// follows to the piggy bank.
		const int afterGift = UserInfo::Instance().Coins();

		launch.Tap(UIController::Instance()->storeButton->gameObject());
		launch.Settle(1.5);
		auto* store = static_cast<StorePopup*>(Popups().GetPopupById("StorePopup"));
		// The store is opened after the gift was bought, so the gift must be gone from it while
		// the piggy bank is still on sale.
		const bool giftListed = store->giftPackageContainer->ActiveSelf();
		const bool piggyListed = store->piggyBankContainer->ActiveSelf();
		RewardItemUI* piggyRewards = store->PiggyBankItem->rewardItem;
		const std::string piggyRow = piggyRewards->GetContainer("Coin")->Parent()->ActiveSelf()
		                                 ? piggyRewards->GetText("Coin")->text() + " coins"
		                                 : "";
		const bool sparkling = store->PiggyBankItem->piggyBgParticle->isPlaying();
		// The first spacer has to be on exactly when the section of one-time goods is on,
		// whichever of the two states that is.
		const bool spaced = store->blankObjList.front()->ActiveSelf() == store->oneTimeGoodContianer->ActiveSelf();
		store->Hide(true, {});
		launch.Settle(0.5);
		// Read after the popup has closed, to show that the particles stop with the store and do
		// not go on playing unseen.
		const bool sparklingAfter = store->PiggyBankItem->piggyBgParticle->isPlaying();

		Popups().Show("PiggyBankPopup");
		launch.Settle(0.5);
		auto* piggy = static_cast<PiggyBankPopup*>(Popups().GetPopupById("PiggyBankPopup"));
		const std::string piggyPrice = piggy->priceText->text();
		launch.Tap(piggy->purchaseButton);
		// Follows the first tap with no frames asked for in between, so the popup gets no time to
		// close or lock visibly. Just one order may come of the two taps.
		launch.Tap(piggy->purchaseButton);
		launch.Settle(0.2);
		launch.Tap(Panels()->BuyButton());
		Answer(launch);
		const bool piggyClosed = !piggy->IsActive;
		Collect(launch);
		return Json{{"enabled", enabled},
		            {"queued", queued},
		            {"shown", shown},
		            {"dressed", dressed},
		            {"offer", offer},
		            {"closed", closed},
		            {"card", card},
		            {"giftGained", afterGift - before},
		            {"giftListed", giftListed},
		            {"piggyListed", piggyListed},
		            {"piggyRow", piggyRow},
		            {"sparkles", {sparkling, sparklingAfter}},
		            {"spaced", spaced},
		            {"piggyPrice", piggyPrice},
		            {"piggyClosed", piggyClosed},
		            {"piggyGained", UserInfo::Instance().Coins() - afterGift},
		            {"profile", Profile()},
		            {"errors", Errors(launch)}};
	});
	ASSERT_FALSE(played.contains("died")) << played.dump();
	EXPECT_TRUE(played["enabled"].get<bool>());
	EXPECT_TRUE(played["queued"].get<bool>()) << "the level start pops the offer up";
	EXPECT_TRUE(played["shown"].get<bool>());
	EXPECT_EQ(played["offer"], "starter_package_1");
	// The shipped starter pack has no description: its line stays hidden.
	EXPECT_EQ(played["dressed"],
	          (Json{{"picture", true}, {"describe", ""}, {"oldPrice", "$3.98"}, {"struck", true}, {"turning", true}}));
	EXPECT_TRUE(played["closed"].get<bool>());
	EXPECT_TRUE(played["card"].get<bool>());
	EXPECT_EQ(played["giftGained"], 425);
	EXPECT_FALSE(played["giftListed"].get<bool>()) << "a bought offer leaves the store";
	EXPECT_TRUE(played["piggyListed"].get<bool>());
	EXPECT_EQ(played["piggyRow"], "990 coins");
	EXPECT_EQ(played["sparkles"], (Json{true, false})) << "the piggy row sparkles until the store hides";
	EXPECT_TRUE(played["spaced"].get<bool>());
	// The popup's price is the second part of the total checked below: 5.98 is 1.99 for the gift
	// and 3.99 for the bank. A second order from the double tap would have made it 9.97.
	EXPECT_EQ(played["piggyPrice"], "BUY $3.99");
	EXPECT_TRUE(played["piggyClosed"].get<bool>());
	EXPECT_EQ(played["piggyGained"], 990);
	EXPECT_EQ(played["profile"]["costs"], "5.98") << "two purchases, each counted once";
	EXPECT_EQ(played["errors"], Json::array());

	// Both offers are sold for good, so after a relaunch neither the gift nor a piggy bank product
	// may be available.
	Json later = InChild([&] {
		Launch launch(folder);
		Start(launch);
		return Json{{"gift", GameViewHooks::EnableShowGiftPackage()},
		            {"piggy", PiggyBankManager::Instance().GetProduct() != nullptr}};
	});
	ASSERT_FALSE(later.contains("died")) << later.dump();
	EXPECT_FALSE(later["gift"].get<bool>());
	EXPECT_FALSE(later["piggy"].get<bool>());
	if (const char* dir = std::getenv("QUILL_SHOT_DIR"))
		fs::copy_file(giftShot, fs::path(dir) / giftShot.filename(), fs::copy_options::overwrite_existing);
}

// An offer that popped up and was closed stays on sale in the store, there and after a relaunch, and a
// later level start does not pop it up by itself again.
TEST_F(StorePlayTest, AnOfferClosedUnboughtStaysOnSaleInTheStoreAndDoesNotPopUpByItselfAgain) {
	Json seeded = InChild([&] {
		Launch launch(folder);
		Start(launch);
		UserInfo::Instance().SetPassedLevel(30);
		Pelkan::SaveManager::Instance().Save();
		return Json::object();
	});
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
	// Opens the store from the top bar, reads its gift row and closes it again. The launch is a
	// parameter because two separate child processes use the same steps.
	auto storeRow = [](Launch& launch) {
		launch.Tap(UIController::Instance()->storeButton->gameObject());
		launch.Settle(1.5);
		auto* store = static_cast<StorePopup*>(Popups().GetPopupById("StorePopup"));
		// Being listed includes having data, so the id below is read only from a row that has a
		// product.
		const bool listed =
		    store->IsActive && store->giftPackageContainer->ActiveInHierarchy() && store->giftPackage->Data;
		Json row{{"listed", listed}, {"id", listed ? store->giftPackage->Data->Id : ""}};
		launch.Tap(store->closeButton);
		launch.Settle(1);
		return row;
	};
	Json first = InChild([&] {
		Launch launch(folder);
		Start(launch);
		CloseHomeTips(launch);
		const bool popped = StartLevelUntil(launch, "GiftPackagePopup");
		launch.Settle(1);
		auto* popup = Popups().GetPopupById("GiftPackagePopup");
		// Closed by its own button, as a player would refuse the offer, and not by hiding it from
		// code. The refusal must not take the offer off sale.
		launch.Tap(popup->closeButton);
		launch.Settle(1);
		const bool closed = !popup->IsActive;
		return Json{{"popped", popped}, {"closed", closed}, {"store", storeRow(launch)}, {"errors", Errors(launch)}};
	});
	ASSERT_FALSE(first.contains("died")) << first.dump();
	EXPECT_TRUE(first["popped"].get<bool>());
	EXPECT_TRUE(first["closed"].get<bool>());
	EXPECT_EQ(first["store"], (Json{{"listed", true}, {"id", "starter_package_1"}}));
	EXPECT_EQ(first["errors"], Json::array());

	Json relaunched = InChild([&] {
		Launch launch(folder);
		Start(launch);
		CloseHomeTips(launch);
		// The level start comes first and has to pass without the popup. The store is opened
		// afterwards to show that the same offer is still there.
		const bool popped = StartLevelUntil(launch, "GiftPackagePopup");
		return Json{{"popped", popped}, {"store", storeRow(launch)}};
	});
	ASSERT_FALSE(relaunched.contains("died")) << relaunched.dump();
	EXPECT_FALSE(relaunched["popped"].get<bool>()) << "by itself only once";
	EXPECT_EQ(relaunched["store"], (Json{{"listed", true}, {"id", "starter_package_1"}}));
}

// Wrong words in a row once the ad offers of the run are used up (none allowed here, through the settings
// file) bring the current gift package up again, once.
TEST_F(StorePlayTest, WrongWordsAfterTheLastAdOfferBringTheGiftPackageUpOnce) {
	Launch::Options options;
	// With a manual clock the ads move on only when the test advances them, so their state does
	// not depend on how fast the launch runs.
	options.beforeCompose = [] { Engine::AdSdk::Instance().UseManualClock(true); };
	Json seeded = InChild([&] {
		Launch launch(folder, options);
		Start(launch);
		// Written in a launch of its own, so the launch that is played starts with this setting
		// already in the file.
		QuillTest::SaveSettingsFile({{"TipWatchAdMaxTimes", "0"}});
		UserInfo::Instance().SetPassedLevel(30);
		UserInfo::Instance().GuidContext().ShowWatchAdInPlayPage = true;
		Pelkan::SaveManager::Instance().Save();
		return Json::object();
	});
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
	Json played = InChild([&] {
		Launch launch(folder, options);
		Start(launch);
		QuillTest::AdvanceAds(launch, 0.2);
		QuillTest::AdvanceAds(launch, 2);
		CloseHomeTips(launch);
		const bool popped = StartLevelUntil(launch, "GiftPackagePopup");
		launch.Settle(1);
		auto* popup = Popups().GetPopupById("GiftPackagePopup");
		// The level start has used the offer's own appearance. It is closed here so that a later
		// one can come only from the wrong words.
		launch.Tap(popup->closeButton);
		launch.Settle(1);
		CrushGame* view = QuillTest::View();
		const auto& words = view->CurrentLevel()->levelSaveData->SelectableWords;
		// Guards the call to front() below, which needs at least one word in the level.
		if (!popped || words.empty())
			return Json{{"popped", popped}, {"words", words.size()}};
		// The first two letters of a level word, backwards: no word.
		const auto cells = QuillTest::CellsOf(words.front());
		Json shownAfter = Json::array();
		// Six wrong words are two runs of three. The third brings the popup up, and going on to
		// the sixth shows that it does not return at the next multiple of three.
		for (int wrong = 1; wrong <= 6; ++wrong) {
			QuillTest::Swipe(launch, *view->gridHandler, {cells[1], cells[0]});
			launch.Settle(1);
			shownAfter.push_back({view->MaxContinueErrorTimes(), Shown("GiftPackagePopup")});
			// The popup is closed again because it would otherwise lie over the grid and take the
			// next swipe.
			if (Shown("GiftPackagePopup")) {
				launch.Tap(popup->closeButton);
				launch.Settle(1);
			}
		}
		return Json{{"popped", popped}, {"shownAfter", shownAfter}, {"errors", Errors(launch)}};
	});
	ASSERT_FALSE(played.contains("died")) << played.dump();
	EXPECT_TRUE(played["popped"].get<bool>());
	// Each pair is the count of wrong words in a row and whether the popup came up. The count
	// climbs on to 6, so showing the offer does not reset it.
	EXPECT_EQ(played["shownAfter"], Json::parse("[[1, false], [2, false], [3, true], [4, false], [5, false], "
	                                            "[6, false]]"))
	    << "the third wrong word in a row; once in the run";
	EXPECT_EQ(played["errors"], Json::array());
}

// A full bank is offered at the first start of the first level of an even category from 4 on (level 33
// opens category 8), before any other offer of that start.
TEST_F(StorePlayTest, AFullPiggyBankIsOfferedAtTheFirstStartOfAQualifyingLevel) {
	Json seeded = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		Start(launch);
		// No gift package in the way: it would be the level start's offer.
		QuillTest::SaveSettingsFile({{"ShowGiftPackageConditions", "100,300"}});
		// With 32 levels passed, the next level to start is 33, the first of category 8.
		UserInfo::Instance().SetPassedLevel(32);
		// Home's daily chests and guides are settled in advance, so no other popup stands between
		// the launch and the level start.
		QuillTest::SkipDailyChests();
		QuillTest::SkipHomeGuides();
		Pelkan::SaveManager::Instance().Save();
		return Json::object();
	});
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
	Json filled = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		Start(launch);
		PiggyBankManager& bank = PiggyBankManager::Instance();
		// Fills the bank to its own limit, or to 1990 if it has no parameters. The flag is set by
		// hand together with the amount, so that the two agree on a full bank.
		bank.Context.CurrentCoin = bank.Context.Parameters ? bank.Context.Parameters->MaxCoins : 1990;
		bank.Context.HasMaxedOut = true;
		Pelkan::SaveManager::Instance().Save();
		return Json{{"running", bank.HasValid()}};
	});
	ASSERT_FALSE(filled.contains("died")) << filled.dump();
	// If no bank is running, the play below has nothing to offer, so the test ends here with the
	// cause in view.
	ASSERT_TRUE(filled["running"].get<bool>()) << filled.dump();
	Json played = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		Start(launch);
		CloseHomeTips(launch);
		const bool offered = StartLevelUntil(launch, "PiggyBankPopup");
		auto* view = QuillTest::View();
		// Zero stands for no view or no level, so a level that did not start fails the comparison
		// with 33.
		const int level = view && view->CurrentLevel() ? view->CurrentLevel()->CurrentLevelNumber() : 0;
		return Json{
		    {"offered", offered}, {"level", level}, {"gift", Shown("GiftPackagePopup")}, {"errors", Errors(launch)}};
	});
	ASSERT_FALSE(played.contains("died")) << played.dump();
	EXPECT_EQ(played["level"], 33);
	EXPECT_TRUE(played["offered"].get<bool>());
	EXPECT_FALSE(played["gift"].get<bool>());
	EXPECT_EQ(played["errors"], Json::array());
}

TEST_F(StorePlayTest, TheStoreButtonsBadgeCountsOpeningsAndPaymentsAndItsShineStartsAfterFiveSeconds) {
	Json seen = InChild([&] {
		Launch launch(folder);
		Start(launch);
		UserInfo& user = UserInfo::Instance();
		StoreButton* button = UIController::Instance()->storeButton;
		int opened = 0;
		Pelkan::EventManager::Instance().RegisterEventHandler("OpenStore",
		                                                      [&opened](const Engine::Args&) { ++opened; });
		// One visit opens the store, closes it and then reads the sale badge on the button, which
		// is what a player sees back on Home.
		auto visit = [&] {
			launch.Tap(button->gameObject());
			launch.Settle(1.5);
			Popups().GetPopupById("StorePopup")->Hide(true, {});
			launch.Settle(0.5);
			return button->storeSaleImage->ActiveSelf();
		};
		user.SetPassedLevel(9);
		// Nine openings are already counted, so the first visit is the tenth and shows the badge,
		// while the next is the eleventh and does not.
		user.OtherInfo["OpenStoreTimes"] = 9;
		const bool tenth = visit();
		const bool eleventh = visit();
		// The count starts over for the last two visits. The first of them is made with 0.99
		// already spent, the second with no spend but one level lower.
		user.OtherInfo["OpenStoreTimes"] = 0;
		user.SetCosts(*Engine::Decimal::Parse("0.99"));
		const bool paid = visit();
		user.SetCosts({});
		user.SetPassedLevel(8);
		const bool low = visit();

		launch.Tap(button->gameObject());
		launch.Settle(1.5);
		// Read with the store already open. The second tap on the button must change neither the
		// number of events nor the count of openings.
		const int openedBefore = opened;
		const int timesBefore = user.OtherInfo["OpenStoreTimes"].get<int>();
		launch.Tap(button->gameObject());
		launch.Settle(0.5);
		const bool onTopIgnored = opened == openedBefore && user.OtherInfo["OpenStoreTimes"] == timesBefore;
		Popups().GetPopupById("StorePopup")->Hide(true, {});
		launch.Settle(0.5);

		// Hiding the button must stop the shine. Showing it again starts the delay afresh, so the
		// frames below are counted from that event.
		Pelkan::EventManager::Instance().SendEvent("ShowStoreButton", Engine::MakeArgs(false));
		launch.Settle(0.5);
		const bool hidden = !button->ShineRunning() && !button->coinStarPointParticle->ActiveSelf();
		Pelkan::EventManager::Instance().SendEvent("ShowStoreButton", Engine::MakeArgs(true));
		double firstLight = -1, firstStars = -1;
		// Seven seconds at sixty frames each, enough for both effects. A value that stays at -1
		// means the effect did not appear, and it fails the comparison with 5.0 or 6.2.
		for (int frame = 1; frame <= 60 * 7; ++frame) {
			launch.Frame();
			if (firstLight < 0 && button->ScanLight->ActiveSelf())
				firstLight = frame / 60.0;
			if (firstStars < 0 && button->coinStarPointParticle->ActiveSelf())
				firstStars = frame / 60.0;
		}
		return Json{{"tenth", tenth},      {"eleventh", eleventh},         {"paid", paid},
		            {"low", low},          {"onTopIgnored", onTopIgnored}, {"hidden", hidden},
		            {"light", firstLight}, {"stars", firstStars},          {"opened", opened}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["tenth"].get<bool>()) << "level 9, ten openings";
	EXPECT_FALSE(seen["eleventh"].get<bool>());
	EXPECT_FALSE(seen["paid"].get<bool>());
	EXPECT_FALSE(seen["low"].get<bool>());
	EXPECT_TRUE(seen["onTopIgnored"].get<bool>());
	// Four visits and the opening before the ignored tap make five. A sixth would mean that the
	// tap on the open store had been heard.
	EXPECT_EQ(seen["opened"], 5);
	EXPECT_TRUE(seen["hidden"].get<bool>());
	EXPECT_NEAR(seen["light"].get<double>(), 5.0, 0.1);
	EXPECT_NEAR(seen["stars"].get<double>(), 6.2, 0.1);
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// Closing the store without buying offers free coins for an ad when one is ready; after a purchase in the same
// opening, or with no ad ready, it only closes.
TEST_F(StorePlayTest, ClosingTheStoreOffersFreeCoinsOnlyWithoutAPurchaseAndWithAnAdReady) {
	Json seen = InChild([&] {
		Launch::Options options;
		options.beforeCompose = [] { Engine::AdSdk::Instance().UseManualClock(true); };
		Launch launch(folder, options);
		Start(launch);
		auto* store = static_cast<StorePopup*>(Popups().GetPopupById("StorePopup"));
		// Closes the store by its button and reports whether the free-coin offer followed. The
		// offer is hidden again, or it would cover the store button that the next step taps.
		auto closeAndLook = [&] {
			launch.Tap(store->closeButton);
			launch.Settle(1);
			const bool offered = Shown("FreeCoinCollectTipsPopup");
			if (offered)
				Popups().GetPopupById("FreeCoinCollectTipsPopup")->Hide(true, {});
			launch.Settle(0.5);
			return offered;
		};
		Json result;
		// No rewarded ad loaded yet.
		launch.Tap(UIController::Instance()->storeButton->gameObject());
		launch.Settle(1.5);
		result["noAd"] = closeAndLook();
		// No ad can load before this, since the clock is in the test's hands. After the two steps
		// a rewarded ad is ready, which is recorded separately so that a missing offer can be told
		// from a missing ad.
		Engine::AdSdk::Instance().Advance(0.2);
		Engine::AdSdk::Instance().Advance(2);
		launch.Settle(0.5);
		result["adReady"] = CommHelper::EnabledShowRewardAd();
		launch.Tap(UIController::Instance()->storeButton->gameObject());
		launch.Settle(1.5);
		result["withoutPurchase"] = closeAndLook();
		OpenAndBuy(launch, "deal_offer_1", true);
		// The card lies over the store, so it has to be collected before the store's close button
		// can be tapped.
		Collect(launch);
		result["storeStillOpen"] = store->IsActive;
		// The last result is left out if the purchase closed the store. The parent asserts that
		// the store was still open before it reads that entry.
		if (store->IsActive)
			result["afterPurchase"] = closeAndLook();
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_FALSE(seen["noAd"].get<bool>());
	ASSERT_TRUE(seen["adReady"].get<bool>());
	EXPECT_TRUE(seen["withoutPurchase"].get<bool>());
	ASSERT_TRUE(seen["storeStillOpen"].get<bool>()) << seen.dump();
	EXPECT_FALSE(seen["afterPurchase"].get<bool>());
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// The store opened over the daily calendar takes its place and gives it back when it closes; the "huawei"
// channel opens no store at all.
TEST_F(StorePlayTest, TheStoreOpenedOverTheDailyCalendarGivesItBackAndTheHuaweiChannelOpensNoStore) {
	Json seen = InChild([&] {
		Launch launch(folder);
		Start(launch);
		Json result;
		// As Home's daily button opens it.
		Popups().Insert("DailyPuzzleMainPopup");
		launch.Settle(1);
		result["calendar"] = Shown("DailyPuzzleMainPopup");
		CommHelper::OpenStore(false, nullptr);
		launch.Settle(1.5);
		// Each pair gives the store first and the calendar second, so [true, false] turning into
		// [false, true] is the two changing places.
		result["overCalendar"] = {Shown("StorePopup"), Shown("DailyPuzzleMainPopup")};
		auto* store = static_cast<StorePopup*>(Popups().GetPopupById("StorePopup"));
		launch.Tap(store->closeButton);
		launch.Settle(1.5);
		result["afterClose"] = {Shown("StorePopup"), Shown("DailyPuzzleMainPopup")};
		// The calendar is closed first, so nothing on screen could keep the store back when the
		// channel is tried.
		Popups().GetPopupById("DailyPuzzleMainPopup")->Hide(true, {});
		launch.Settle(1);
		const std::string channel = Pelkan::AndroidTool::AppChannel;
		Pelkan::AndroidTool::AppChannel = "huawei";
		CommHelper::OpenStore(true, nullptr);
		launch.Settle(1.5);
		// The queue is searched as well, because a store that was asked for and merely waits its
		// turn would not be shown yet.
		result["huawei"] = Shown("StorePopup") || Popups().CheckPopupInQueue("StorePopup");
		// The channel is shared by the whole game, so the former value is put back.
		Pelkan::AndroidTool::AppChannel = channel;
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_TRUE(seen["calendar"].get<bool>());
	EXPECT_EQ(seen["overCalendar"], Json::parse("[true, false]"));
	EXPECT_EQ(seen["afterClose"], Json::parse("[false, true]"));
	EXPECT_FALSE(seen["huawei"].get<bool>());
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// Plays the store against a local cloud server, so that a test can compare what the profile says
// with what was sent out.
class StoreCloudPlayTest : public QuillTest::CloudLaunchTest {
protected:
	StoreCloudPlayTest() : CloudLaunchTest("quill-store-cloud-") {}

	void SetUp() override {
		CloudLaunchTest::SetUp();
		// The catalogue is written once by the parent. The child processes find it in the folder
		// and do not write it again.
		if (QuillTest::InChildProcess())
			return;
		// A deployment whose catalogue sells the daily-puzzle VIP through its own popup.
		Json products = Json::parse(ProductEntity::ListText(ProductEntity::DefaultCatalogue()));
		// A row of this kind opens the popup named in PopupId instead of the confirm panel. Being
		// no consumable, the product is owned after the purchase and its order stays with the
		// store.
		products.push_back({{"Id", "daily_vip"},
		                    {"ProductId", "daily_vip"},
		                    {"ProductName", "DAILY VIP"},
		                    {"Describe", "Double daily puzzle rewards"},
		                    {"Price", 4.99},
		                    {"IsConsumable", false},
		                    {"DisplayModeWhenPurchase", "Popup"},
		                    {"PopupId", "VipPurchasePopup"}});
		// The product list is text inside the outer Json, so it is dumped twice: once for the list
		// and once for the object that carries it.
		Pelkan::Tools::FileHelper::SaveBinary(folder / "conf", Json{{"ProductList", products.dump()}}.dump(), true);
	}

	// The returned options keep a reference to the server. The caller has to declare the server
	// before the launch, so that it is destroyed after it.
	Launch::Options Online(TestCloudServer& server) {
		QuillTest::TrustPackagedCertificate(server, Package());
		Launch::Options options;
		options.packageFolder = Package().string();
		options.beforeCompose = [&server] { QuillTest::UseCloud(server); };
		return options;
	}
};

// The VIP offer sells from the popup its store row opens and remove ads from its row; each purchase patches
// the player's cloud record, and closing the store shows the coins on the counter. A reinstall gets both
// owned products back from the store without charging or granting them again.
TEST_F(StoreCloudPlayTest, OwnedProductsReachTheCloudRecordAndComeBackAfterAReinstallUncharged) {
	const fs::path vipShot = folder / "vip-popup.png";
	Json bought = InChild([&] {
		TestCloudServer server;
		Launch launch(folder, Online(server));
		setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
		launch.RunUntilHome();
		// Waits up to five seconds for the cloud, twenty times a quarter. A purchase made earlier
		// could miss the connection and leave no patch to check.
		for (int i = 0; i < 20 && !FireBaseManager::Instance().IsInitialized(); ++i)
			launch.Settle(0.25);
		launch.Tap(UIController::Instance()->storeButton->gameObject());
		launch.Settle(1.5);
		auto* store = static_cast<StorePopup*>(Popups().GetPopupById("StorePopup"));
		// Without the row the result has no vipShown entry, and the parent's lookup with a false
		// default turns that into a readable failure.
		if (!store->StoreItems.count("daily_vip"))
			return Json{{"vipRow", false}};
		launch.Tap(store->StoreItems.at("daily_vip")->purchaseButton->gameObject());
		launch.Settle(0.5);
		auto* vip = static_cast<VipPurchasePopup*>(Popups().GetPopupById("VipPurchasePopup"));
		launch.App().RequestScreenshot(vipShot.string());
		launch.Frame();
		Json result{{"vipShown", vip->IsActive}, {"storeBelow", store->IsActive}, {"vipPrice", vip->priceText->text()}};
		// Cancelled first: the popup stays with its button inert until it is shown again.
		launch.Tap(vip->purchaseButton);
		launch.Settle(0.2);
		launch.Tap(Panels()->CancelButton());
		Answer(launch);
		// Counts the log lines that report this purchase as failed. Exactly one is expected, so a
		// cancel handled twice is caught even though the toast would look the same.
		int failures = 0;
		for (const auto& line : launch.Lines())
			failures += line.find("购买[daily_vip]失败") != std::string::npos;
		result["cancelled"] = {{"open", vip->IsActive},
		                       {"inert", !vip->PurchaseBtn->Interactable()},
		                       {"toast", ToastText()},
		                       {"failures", failures},
		                       {"profile", Profile()}};
		// Closing and reopening the popup is what makes its inert button usable again, so the
		// second attempt has to go through the row.
		launch.Tap(vip->closeButton);
		launch.Settle(0.8);
		launch.Tap(store->StoreItems.at("daily_vip")->purchaseButton->gameObject());
		launch.Settle(0.5);
		launch.Tap(vip->purchaseButton);
		launch.Settle(0.2);
		launch.Tap(Panels()->BuyButton());
		Answer(launch);
		result["vip"] = {{"closed", !vip->IsActive},
		                 {"flag", UserInfo::Instance().HasPurchaseVip},
		                 {"toast", ToastText()},
		                 {"profile", Profile()}};
		// Bought in the same opening of the store, from its row and through the confirm panel, so
		// both ways of buying feed one cloud record.
		launch.Tap(store->StoreItems.at("remove_ads")->purchaseButton->gameObject());
		launch.Settle(0.2);
		launch.Tap(Panels()->BuyButton());
		Answer(launch);
		result["ads"] = {{"removed", UserInfo::Instance().RemoveAds()}, {"profile", Profile()}};
		// Coins that reached the profile behind the counter's back show once the store closes.
		GameController::Instance()->GiveCoins(40, false, false);
		auto* counter = UIController::Instance()->coinController->coinsText;
		result["counterOpen"] = counter->text();
		launch.Tap(store->closeButton);
		launch.Settle(1.5);
		result["counterClosed"] = counter->text();
		result["coins"] = UserInfo::Instance().Coins();
		result["freeCoins"] = Shown("FreeCoinCollectTipsPopup");
		// Keeps the patches that carry the bought ids but no passed level, which sets a purchase's
		// own patch apart from a write with more of the profile in it.
		Json patches = Json::array();
		for (const auto& request : server.RequestsTo(TestCloudServer::Service::Database))
			if (request.Method == "PATCH" && request.Body.find("PurchasedIds") != std::string::npos &&
			    request.Body.find("PassedLevel") == std::string::npos)
				patches.push_back(Json::parse(request.Body));
		result["patches"] = patches;
		// The record as the server holds it once the patches have been applied. A field that was
		// not written comes back as null and fails the comparison.
		const Json record = server.Node("UserInfo/player-1");
		result["record"] = {record.value("Costs", Json()), record.value("PurchasedIds", Json()),
		                    record.value("RemoveAds", Json())};
		result["errors"] = Errors(launch);
		return result;
	});
	ASSERT_FALSE(bought.contains("died")) << bought.dump();
	ASSERT_TRUE(bought.value("vipShown", false)) << bought.dump();
	EXPECT_TRUE(bought["storeBelow"].get<bool>());
	EXPECT_EQ(bought["vipPrice"], "$4.99");
	EXPECT_EQ(bought["cancelled"], Json::parse(R"({"open": true, "inert": true, "failures": 1,
	    "toast": "You canceled the purchase .", "profile": {"coins": 200, "costs": "0", "bought": [], "pending": 0,
	    "orders": 0}})"));
	EXPECT_TRUE(bought["vip"]["closed"].get<bool>());
	EXPECT_TRUE(bought["vip"]["flag"].get<bool>());
	EXPECT_EQ(bought["vip"]["toast"], "Purchase Success");
	EXPECT_EQ(bought["vip"]["profile"]["costs"], "4.99");
	EXPECT_EQ(bought["vip"]["profile"]["bought"], (Json{"daily_vip"}));
	EXPECT_TRUE(bought["ads"]["removed"].get<bool>());
	EXPECT_EQ(bought["ads"]["profile"]["costs"], "7.98");
	// Unlike a coin pack, whose order is consumed after the grant, these two orders stay and are
	// what a reinstall can restore from.
	EXPECT_EQ(bought["ads"]["profile"]["orders"], 2) << "owned products stay with the store";
	EXPECT_NE(bought["counterOpen"], bought["counterClosed"]);
	EXPECT_EQ(bought["counterClosed"], std::to_string(bought["coins"].get<int>()));
	EXPECT_FALSE(bought["freeCoins"].get<bool>()) << "the VIP popup's close counts as a purchase";
	// Each patch carries totals and not the change: the second has 7.98, which is 4.99 and 2.99
	// together, and names both products.
	EXPECT_EQ(bought["patches"], Json::parse(R"([{"Costs":4.99,"PurchasedIds":"daily_vip","RemoveAds":false},
	                                             {"Costs":7.98,"PurchasedIds":"daily_vip,remove_ads","RemoveAds":true}])"));
	EXPECT_EQ(bought["record"], Json::parse(R"([7.98, "daily_vip,remove_ads", true])"));
	EXPECT_EQ(bought["errors"], Json::array());

	// A reinstall: the store's account keeps its orders; the device keeps only the configuration.
	if (!QuillTest::InChildProcess()) {
		if (const char* dir = std::getenv("QUILL_SHOT_DIR"))
			fs::copy_file(vipShot, fs::path(dir) / vipShot.filename(), fs::copy_options::overwrite_existing);
		// Removes the save with everything else and keeps the orders and the configuration. Child
		// processes skip this, since it would delete the data of the launch they are running.
		for (const auto& entry : fs::directory_iterator(folder))
			if (const auto name = entry.path().filename(); name != Engine::StoreSdk::ORDERS_FILE && name != "conf")
				fs::remove_all(entry.path());
	}
	// Launched without the cloud server, so what the player owns can come back only from the
	// store's orders. Start is avoided because it would switch ads off itself and hide the result.
	Json restored = InChild([&] {
		Launch launch(folder);
		setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
		launch.RunUntilHome();
		Answer(launch, 1);
		launch.Tap(UIController::Instance()->storeButton->gameObject());
		launch.Settle(1.5);
		auto* store = static_cast<StorePopup*>(Popups().GetPopupById("StorePopup"));
		return Json{{"removeAds", UserInfo::Instance().RemoveAds()},
		            {"card", Shown("SingleRewardPopup") || Shown("ComboRewardPopup")},
		            {"adsRow", store->removeAdsContainer->ActiveSelf()},
		            {"vipRow", store->StoreItems.count("daily_vip") > 0},
		            {"profile", Profile()},
		            {"errors", Errors(launch)}};
	});
	ASSERT_FALSE(restored.contains("died")) << restored.dump();
	EXPECT_TRUE(restored["removeAds"].get<bool>());
	EXPECT_FALSE(restored["card"].get<bool>());
	EXPECT_FALSE(restored["adsRow"].get<bool>());
	// An owned product is no longer listed, although the configuration that survived the reinstall
	// still has it in the catalogue.
	EXPECT_FALSE(restored["vipRow"].get<bool>());
	EXPECT_EQ(restored["profile"]["bought"], (Json{"daily_vip", "remove_ads"}));
	EXPECT_EQ(restored["profile"]["costs"], "0") << "nothing is charged again";
	EXPECT_EQ(restored["profile"]["orders"], 2);
	EXPECT_EQ(restored["errors"], Json::array());
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// What a granted purchase gives, by the product's kind, and what a restore's answer does while the store is
// open.
TEST_F(StorePlayTest, EachKindOfProductGrantsItsOwnGoodsOnceAndARestoreTurnsAdsOffOnlyForRemoveAds) {
	Json seen = InChild([&] {
		Launch launch(folder);
		setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
		launch.RunUntilHome();
		launch.Settle(1);
		UserInfo& user = UserInfo::Instance();
		Json result;
		launch.Tap(UIController::Instance()->storeButton->gameObject());
		launch.Settle(1.5);
		auto* store = static_cast<StorePopup*>(Popups().GetPopupById("StorePopup"));
		struct Case {
			bool success;
			std::string sku;
		};
		// A failed restore, an unknown product, a consumable and finally remove_ads. The last one
		// has to come last, because it turns ads off for the rest of the launch.
		for (const Case& c :
		     {Case{false, ""}, Case{true, "no_such_product"}, Case{true, "deal_offer_1"}, Case{true, "remove_ads"}}) {
			Pelkan::ResultEntity answer;
			answer.SetValue(c.success, c.success ? "" : "Cannot connect to the store", std::nullopt);
			answer.Data = c.sku;
			// The answer is handed to the manager directly, so the game's handling is tested
			// without an order in the store.
			Pelkan::IAP::IAPManager::Instance().RestoreCompleted(answer);
			launch.Settle(0.3);
			// Each entry holds the SKU, the toast, whether ads are off and whether the remove-ads
			// section is still on view.
			result["restore"].push_back(
			    {c.sku, ToastText(), user.RemoveAds(), store->removeAdsContainer->ActiveSelf()});
		}
		// A purchase in flight keeps its mask and its row through another SKU's outcome.
		StoreItemUI* row = store->StoreItems.at("deal_offer_1");
		launch.Tap(row->purchaseButton->gameObject());
		launch.Settle(0.2);
		Pelkan::ResultEntity other;
		other.SetValue(false, "Payment declined", std::string(Engine::StoreSdk::FAILED_CODE));
		other.Data = "deal_offer_2";
		// Reports a failure for deal_offer_2 while the confirm panel for deal_offer_1 is still
		// open. The mask and the locked button belong to the latter and must stay until its own
		// answer arrives.
		Pelkan::IAP::IAPManager::Instance().PurchaseFailed(other);
		launch.Settle(0.3);
		auto masked = [] { return Pelkan::LoadingMaskLayer::Instance()->loadRect->gameObject()->ActiveSelf(); };
		result["otherSku"] = {masked(), row->purchaseButton->Interactable(), ToastText()};
		launch.Tap(Panels()->CancelButton());
		Answer(launch);
		result["ownSku"] = {masked(), row->purchaseButton->Interactable(), ToastText()};
		store->Hide(true, {});
		launch.Settle(0.5);
		// Runs the grant itself without the store's panels. The order id is chosen by the caller,
		// which makes it possible to present the same order twice.
		auto grant = [&](const Json& record, const std::string& order, const std::string& source) {
			// The record goes through text because FromJson is given an ordered Json here, and
			// each call thus gets a product object of its own.
			auto product = ProductEntity::FromJson(nlohmann::ordered_json::parse(record.dump()));
			CommHelper::DealWhenPurchaseSuccess(product, {order, product->ProductId, "", source});
			const std::string toast = ToastText();
			launch.Settle(1);
			// Read after the grant but before the collection, so the differences below show what
			// the card gives. The costs are a running total over all grants of this launch.
			const int coins = user.Coins();
			const int shuffles = user.FreeToolsTimes()["Shuffle"];
			const bool single = Shown("SingleRewardPopup");
			if (single)
				Collect(launch);
			return Json{{"toast", toast},
			            {"single", single},
			            {"coins", user.Coins() - coins},
			            {"shuffles", user.FreeToolsTimes()["Shuffle"] - shuffles},
			            {"costs", user.Costs().ToString()}};
		};
		// An empty pointer is returned for an id that is not in the catalogue.
		auto inCatalogue = [](const std::string& id) {
			for (const auto& product : ConfigHelper::Instance().ProductList)
				if (product->Id == id)
					return product;
			return std::shared_ptr<ProductEntity>();
		};
		const Json deal = Json::parse(inCatalogue("deal_offer_1")->ToJson().dump());
		result["tool"] =
		    grant({{"Id", "tool_pack"}, {"ProductId", "tool_pack"}, {"Price", "0.99"}, {"Tools", {{"Shuffle", 3}}}},
		          "T1", "StorePopup");
		// The entries of a braced list are evaluated from left to right, so order C1 is granted,
		// then C2, and then C1 is presented again. The costs run 1.98, 2.97 and 2.97, after the
		// tool pack's 0.99.
		result["deal"] = {deal["Id"], grant(deal, "C1", "StorePopup"), grant(deal, "C2", "StorePopup"),
		                  grant(deal, "C1", "StorePopup")};
		// A bought consumable has to stay in the catalogue so that it can be bought again.
		result["dealKept"] = inCatalogue("deal_offer_1") != nullptr;
		result["vip"] = grant({{"Id", "daily_vip"},
		                       {"ProductId", "daily_vip"},
		                       {"Price", "4.99"},
		                       {"Coins", 300},
		                       {"IsConsumable", false}},
		                      "V1", "VipPurchasePopup");
		result["vipFlag"] = user.HasPurchaseVip;

		result["errors"] = Errors(launch);
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	Json tool = seen["tool"];
	// This grant opens a card, so the toast may still hold an earlier message and is not part of
	// what is compared.
	tool.erase("toast");
	EXPECT_EQ(tool, Json::parse(R"({"single": true, "coins": 0, "shuffles": 3, "costs": "0.99"})"))
	    << "one tool and no coins: the single card with that tool";
	ASSERT_EQ(seen["deal"][0], "deal_offer_1") << seen.dump();
	EXPECT_EQ(seen["deal"][1]["coins"], 250) << seen["deal"].dump();
	EXPECT_EQ(seen["deal"][1]["costs"], "1.98");
	EXPECT_EQ(seen["deal"][2]["costs"], "2.97") << "a consumable counts each time it is bought";
	EXPECT_EQ(seen["deal"][3]["costs"], "2.97") << "an order already granted grants nothing";
	EXPECT_EQ(seen["deal"][3]["coins"], 0);
	EXPECT_TRUE(seen["dealKept"].get<bool>());
	EXPECT_EQ(seen["vip"]["toast"], "Purchase Success");
	EXPECT_EQ(seen["vip"]["coins"], 300);
	EXPECT_TRUE(seen["vipFlag"].get<bool>());
	EXPECT_EQ(seen["restore"], Json::parse(R"([["", "Restore purchases failed.", false, true],
	                                           ["no_such_product", "Restore purchases succeed.", false, true],
	                                           ["deal_offer_1", "Restore purchases succeed.", false, true],
	                                           ["remove_ads", "Restore purchases succeed.", true, false]])"));
	// The toast is still the one from the last restore, which shows that the other SKU's failure
	// was not announced either.
	EXPECT_EQ(seen["otherSku"], Json::parse(R"([true, false, "Restore purchases succeed."])"));
	EXPECT_EQ(seen["ownSku"], Json::parse(R"([false, true, "You canceled the purchase ."])"));
	EXPECT_EQ(seen["errors"], Json::array());
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// The piggy bank bought and the game stopped before it heard the store's answer: the next launch grants
// the bank's saved content, once.
TEST_F(StorePlayTest, APiggyBankOrderFoundAtStartGrantsTheBanksSavedContentOnce) {
	Json seeded = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		Start(launch);
		// The level is saved first because the next launch needs a bank with something in it, and
		// the bank is set up from the saved progress.
		UserInfo::Instance().SetPassedLevel(30);
		QuillTest::SkipDailyChests();
		QuillTest::SkipHomeGuides();
		Pelkan::SaveManager::Instance().Save();
		return Json::object();
	});
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
	Json killed = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		Start(launch);
		Pelkan::SaveManager::Instance().Save();
		const int content = PiggyBankManager::Instance().Context.CurrentCoin;
		// The killed process returns no results, so the bank's content and the coins are left in a
		// file for the next launch to read. This has to happen before the purchase, after which
		// nothing more is written here.
		Engine::WriteFileAtomic(folder / "piggy-content",
		                        std::to_string(content) + " " + std::to_string(UserInfo::Instance().Coins()));
		// Stops the game before it is told of the success. The store then holds a paid order of
		// which the save knows nothing, so the next launch has to work out the amount from the
		// saved bank.
		Engine::StoreSdk::Instance().SetBeforeCallback([](const std::string& name) {
			if (name == "OnPurchaseSucceed")
				std::raise(SIGKILL);
		});
		Popups().Show("PiggyBankPopup");
		launch.Settle(0.5);
		launch.Tap(static_cast<PiggyBankPopup*>(Popups().GetPopupById("PiggyBankPopup"))->purchaseButton);
		launch.Settle(0.2);
		launch.Tap(Panels()->BuyButton());
		Answer(launch);
		return Json{{"content", content}};
	});
	// Here the death is required. If the game had survived, the relaunch would be checking an
	// ordinary finished purchase.
	ASSERT_TRUE(killed.contains("died")) << killed.dump();
	Json relaunched = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		Start(launch);
		Answer(launch, 1);
		const bool card = Shown("SingleRewardPopup");
		// Read before the collection, to show that the card is on top and not waiting below
		// another popup.
		const std::string top = Popups().GetTop() ? Popups().GetTop()->Id() : "";
		Collect(launch);
		return Json{{"card", card},
		            {"top", top},
		            {"saved", Engine::ReadFile(folder / "piggy-content").value_or("")},
		            {"bank", PiggyBankManager::Instance().GetProduct() != nullptr},
		            {"profile", Profile()},
		            {"errors", Errors(launch)}};
	});
	ASSERT_FALSE(relaunched.contains("died")) << relaunched.dump();
	int content = 0, before = 0;
	// Splits the two numbers at the space: "990 200" would give a content of 990 and 200 coins
	// before, and so 1190 expected. If the file is missing, both stay at zero and the check on the
	// content fails.
	std::istringstream(relaunched["saved"].get<std::string>()) >> content >> before;
	EXPECT_GT(content, 0);
	EXPECT_TRUE(relaunched["card"].get<bool>());
	EXPECT_EQ(relaunched["top"], "SingleRewardPopup");
	EXPECT_EQ(relaunched["profile"]["coins"], before + content);
	// The bank's price is booked once, although the launch that paid it was cut off before booking
	// anything.
	EXPECT_EQ(relaunched["profile"]["costs"], "3.99");
	EXPECT_EQ(relaunched["profile"]["pending"], 0);
	EXPECT_EQ(relaunched["profile"]["orders"], 0);
	EXPECT_FALSE(relaunched["bank"].get<bool>()) << "the bank was sold";
	EXPECT_EQ(relaunched["errors"], Json::array());
}

} // namespace
} // namespace Gridwell
