/*
 * Covers the product catalogue, price display and the scheduler that picks gift packages. The
 * scheduler tests share one process-wide manager, so their fixture resets its context, lists and
 * clock as well as the user's level, coins and purchases. In a typical run a test sets the user's
 * state, calls Initial to let the scheduler choose an offer, then moves the fixture's clock and
 * shows, expires or buys that offer. The clock is injected, so no test waits for real time.
 */
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "economy/store/AndroidIAP.h"
#include "economy/store/GiftPackage.h"
#include "economy/store/GiftPackageManager.h"
#include "economy/store/IAPManager.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/DateTime.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

using Json = nlohmann::ordered_json;
using Pelkan::IAP::IAPManager;

// Returns the first product with this id, or null. Several callers dereference the result
// directly, so the id they pass must exist in the list.
std::shared_ptr<ProductEntity> Find(const std::vector<std::shared_ptr<ProductEntity>>& list, const std::string& id) {
	for (const auto& product : list)
		if (product->Id == id)
			return product;
	return nullptr;
}

TEST(Catalogue, TheDefaultRowsAreInOrderAndOnlyRemoveAdsIsNotConsumable) {
	auto catalogue = ProductEntity::DefaultCatalogue();
	ASSERT_EQ(catalogue.size(), 21u);
	EXPECT_EQ(catalogue.front()->Id, "piggy_bank");
	EXPECT_EQ(catalogue.back()->Id, "daily_package_5");
	std::vector<std::string> unconsumable;
	// Collected by ProductId and compared as a whole list, so a second non-consumable product
	// would fail the test just as a missing remove_ads would.
	for (const auto& product : catalogue)
		if (!product->IsConsumable)
			unconsumable.push_back(product->ProductId);
	EXPECT_EQ(unconsumable, std::vector<std::string>{"remove_ads"});
	EXPECT_EQ(Find(catalogue, "combi_offer_4")->Tools.size(), 3u);
	EXPECT_EQ(Find(catalogue, "daily_package_2")->Discount, 150);
}

TEST(Catalogue, RecordsReadWithDefaultsWriteEnumerationsByNameAndLogExactly) {
	// The record has only ids and a price, written here as a number instead of a string;
	// everything checked below except the price is a default.
	auto read = ProductEntity::ParseList(R"([{"Id":"x","ProductId":"x","Price":0.99}])");
	ASSERT_EQ(read.size(), 1u);
	EXPECT_TRUE(read[0]->IsShowOnStore);
	EXPECT_TRUE(read[0]->IsConsumable);
	EXPECT_EQ(read[0]->ProductCagetory, ProductCagetory::MultiTimes);
	EXPECT_EQ(read[0]->Price.ToString(), "0.99");

	auto removeAds = Find(ProductEntity::DefaultCatalogue(), "remove_ads");
	// The whole line is compared, so a change in a label, the order or the spacing of the log text
	// fails here. An empty tool list leaves nothing after its label.
	EXPECT_EQ(removeAds->ToString(),
	          "Product Id:remove_ads,Product Type:Single,Product Category:OnTime,IsShowOnStoreTrue,Price:$2.99,Coins:0,"
	          "Remove Ads:True,IsConsumable:False,Discount:0%,DisplayModeWhenPurchase:Default,PopupId:,Tools:");
	auto starter = Find(ProductEntity::DefaultCatalogue(), "starter_package_1");
	EXPECT_NE(starter->ToString().find(",Tools:Shuffle:5,Search:3,LettersHint:1"), std::string::npos);

	// An end time is added because a default row may have none; the round trip has to keep both
	// the moment and its UTC kind.
	starter->EndTime = Engine::DateTime(2026, 12, 27, 10, 0, 0, 0, Engine::DateTimeKind::Utc);
	Json json = starter->ToJson();
	EXPECT_EQ(json["ProductType"], "StarterPackage");
	EXPECT_EQ(json["ProductCagetory"], "MultiTimes");
	auto again = ProductEntity::FromJson(json);
	EXPECT_EQ(again->ToJson(), json);
	ASSERT_TRUE(again->EndTime.has_value());
	EXPECT_EQ(again->EndTime->Kind(), Engine::DateTimeKind::Utc);
	// An unknown enumeration name falls back to Single instead of throwing.
	EXPECT_EQ(ProductEntity::FromJson(Json{{"ProductType", "Nonsense"}})->ProductType, ProductType::Single);
}

TEST(Prices, StorePricesShowOnlyInMappedCurrenciesAndMicrosStayExact) {
	struct Case {
		std::string micros;
		std::string expected;
	};
	// Micros are divided by one million in decimal arithmetic: 4990000 becomes 4.99, 1000000
	// becomes "1" without trailing zeros, and 5 becomes 0.000005 without an exponent.
	for (const Case& c :
	     {Case{"990000", "0.99"}, Case{"4990000", "4.99"}, Case{"1000000", "1"}, Case{"5", "0.000005"}}) {
		auto list = Pelkan::IAP::AndroidIAP::ReadPriceList(R"([{"productId":"a","price_amount_micros":)" + c.micros +
		                                                   R"(,"price":"x","price_currency_code":"EUR"}])");
		ASSERT_TRUE(list.has_value());
		EXPECT_EQ((*list)[0].price_amount_micros.ToString(), c.expected) << c.micros;
	}
	// Unreadable text gives an empty optional, so callers can tell it from an empty list.
	EXPECT_FALSE(Pelkan::IAP::AndroidIAP::ReadPriceList("not json").has_value());

	IAPManager& iap = IAPManager::Instance();
	ProductEntity product;
	product.ProductId = "deal_offer_1";
	product.Price = *Engine::Decimal::Parse("0.99");
	struct Shown {
		std::string code;
		std::string text;
		std::string expectedText;
		std::string expectedCode;
	};
	// No store price, or one in an unmapped currency such as BRL, falls back to the catalogue's
	// $0.99, and the code becomes USD along with the text. EUR and GBP are mapped, so the store's
	// text and code are kept as they are.
	for (const Shown& c :
	     {Shown{"", "", "$0.99", "USD"}, Shown{"USD", "$0.99", "$0.99", "USD"}, Shown{"BRL", "R$5,00", "$0.99", "USD"},
	      Shown{"EUR", "0,99 €", "0,99 €", "EUR"}, Shown{"GBP", "£0.89", "£0.89", "GBP"}}) {
		// Every case overwrites the same entry, so all three fields are set each time and nothing
		// carries over from the case before.
		auto& entry = iap.LocalPriceInfoSet["deal_offer_1"];
		entry.ProductId = "deal_offer_1";
		entry.CurrencyCode = c.code;
		entry.LocalPriceString = c.text;
		auto price = CommHelper::GetLocalPrice(product);
		EXPECT_EQ(price->LocalPriceString, c.expectedText) << c.code;
		EXPECT_EQ(price->CurrencyCode, c.expectedCode) << c.code;
	}
	EXPECT_EQ(iap.CurrencySymbol("GBP").value_or(""), "\xEF\xBF\xA1") << "the full-width pound sign";
	EXPECT_FALSE(iap.CurrencySymbol("USD").has_value());
}

// The scheduler on its own clock, with the default catalogue.
class GiftPackages : public testing::Test {
protected:
	void SetUp() override {
		gifts.Context = {};
		// A last showing 100 days ago puts the waiting interval well behind, so the first Initial
		// is free to pick an offer.
		gifts.Context.LastShowGiftPackageTime = now.AddDays(-100);
		gifts.HasStart = false;
		gifts.HasPurchaseGiftPackage = false;
		gifts._SpecialProductList.clear();
		gifts._ProductList = ProductEntity::DefaultCatalogue();
		// The manager outlives the fixture, and this lambda reads a fixture member; TearDown
		// clears it so that it is not called after the fixture is gone.
		gifts.Clock = [this] { return now; };
		// Copying the list copies shared pointers, so both lists hold the same product objects and
		// a change to an offer is visible through either.
		ConfigHelper::Instance().ProductList = gifts._ProductList;
		UserInfo& user = UserInfo::Instance();
		user.SetPassedLevel(16);
		// 300 is the highest balance that still gets a daily pack; the first scheduler test goes
		// to 301 to cross it.
		user.SetCoins(300);
		user.SetCosts({});
		user.SetMaxPrice({});
		user.PurchasedGoods().clear();
	}
	void TearDown() override { gifts.Clock = nullptr; }

	// An empty string stands for no offer, so tests can compare without checking for null.
	std::string Offer() const {
		return gifts.Context.CurrentGiftPackage ? gifts.Context.CurrentGiftPackage->ProductId : "";
	}
	// Drops the current offer and lets the interval pass, so the next evaluation picks a new one.
	void NextEvaluation() {
		gifts.Context.CurrentGiftPackage = nullptr;
		gifts.HasStart = false;
		now = now.AddHours(100);
		// The last showing ends up 97 hours back. Clearing HasStart as well is needed for the next
		// Initial to evaluate again.
		gifts.Context.LastShowGiftPackageTime = now.AddHours(-97);
	}

	GiftPackageManager& gifts = GiftPackageManager::Instance();
	Engine::DateTime now{2026, 12, 27, 10, 0, 0, 0, Engine::DateTimeKind::Utc};
};

TEST_F(GiftPackages, FromLevelSixteenTheStarterPacksComeFirstThenDailyPacksPricedByWhatThePlayerSpent) {
	UserInfo::Instance().SetPassedLevel(15);
	gifts.Initial();
	EXPECT_EQ(Offer(), "");
	UserInfo::Instance().SetPassedLevel(16);
	gifts.Initial();
	EXPECT_EQ(Offer(), "starter_package_1");
	EXPECT_FALSE(gifts.Context.CurrentGiftPackage->IsShowOnStore) << "listed only after its first popup";
	ASSERT_TRUE(Find(ConfigHelper::Instance().ProductList, "starter_package_1"));

	struct Case {
		std::string paid;
		std::vector<std::string> sequence;
	};
	// The amount paid selects a range of packs. Within the range the choice moves on by one per
	// evaluation and wraps: with nothing paid it runs 1, 2, 3 and back to 1, and with 49.99 paid
	// it runs 3, 4, 5 and back to 3.
	for (const Case& c :
	     {Case{"", {"daily_package_1", "daily_package_2", "daily_package_3", "daily_package_1"}},
	      Case{"4.99", {"daily_package_1", "daily_package_2"}},
	      Case{"49.99", {"daily_package_3", "daily_package_4", "daily_package_5", "daily_package_3"}}}) {
		SCOPED_TRACE(c.paid);
		UserInfo& user = UserInfo::Instance();
		user.PurchasedGoods().clear();
		user.SetCosts(c.paid.empty() ? Engine::Decimal() : *Engine::Decimal::Parse(c.paid));
		// The purchased product is set along with the total, so that both describe the same
		// player.
		if (c.paid == "4.99")
			user.PurchasedGoods().insert("deal_offer_3");
		if (c.paid == "49.99")
			user.PurchasedGoods().insert("combi_offer_4");
		// Marking the starter phase as done sends Initial straight to the daily packs, and an
		// index of -1 makes the first step land on the first pack of the range.
		gifts.Context.HasShowNewUserGiftPackage = true;
		gifts.Context.GiftPackageIndex = -1;
		for (const auto& expected : c.sequence) {
			NextEvaluation();
			gifts.Initial();
			EXPECT_EQ(Offer(), expected);
		}
	}
	NextEvaluation();
	// Only the balance changes here, from 300 to 301, so the missing offer is due to the coin
	// limit.
	UserInfo::Instance().SetCoins(301);
	gifts.Initial();
	EXPECT_EQ(Offer(), "") << "no daily pack above the coin ceiling";
}

TEST_F(GiftPackages, AnOfferPopsUpOnceOnANewWindowEndsWithAMarginAndRefusesAllAfterItsPurchase) {
	gifts.Initial();
	ASSERT_EQ(Offer(), "starter_package_1");
	auto offer = gifts.Context.CurrentGiftPackage;
	// The popup comes five hours after the pick, which lets the next checks tell a window that
	// starts at the popup from one that starts at the pick.
	now = now.AddHours(5);
	EXPECT_TRUE(gifts.EnableShowGiftPackage());
	EXPECT_TRUE(gifts.ShowGiftPackage(false, true));
	EXPECT_EQ(*offer->BeginTime, now) << "the window starts at the first popup";
	EXPECT_EQ(*offer->EndTime, now.AddHours(72));
	EXPECT_TRUE(offer->IsShowOnStore);
	EXPECT_FALSE(gifts.ShowGiftPackage(false, true)) << "by itself only once";
	now = now.AddHours(1);
	EXPECT_TRUE(gifts.ShowGiftPackage(true, false)) << "a click shows it again";
	// The last showing is still the first popup, one hour ago: a showing by click does not restart
	// the interval.
	EXPECT_EQ(gifts.Context.LastShowGiftPackageTime, now.AddHours(-1));

	// An offer with 4 minutes left is dropped and one with 6 is kept, so the margin lies between
	// the two. Null also shows that no other offer took its place.
	for (int minutes : {4, 6}) {
		SCOPED_TRACE(minutes);
		gifts.Context.CurrentGiftPackage = offer;
		gifts.Context.CurrentGiftPackageType = GiftPackageManager::GiftPackageType::Special;
		// Cleared so that Initial evaluates the offer again, as it would after a restart.
		gifts.HasStart = false;
		offer->EndTime = now.AddMinutes(minutes);
		gifts.Initial();
		EXPECT_EQ(gifts.Context.CurrentGiftPackage != nullptr, minutes == 6);
	}

	gifts.Context.CurrentGiftPackage = offer;
	gifts.HasStart = true;
	gifts.DealAfterPurchaseCurrentGiftPackage();
	EXPECT_FALSE(Find(ConfigHelper::Instance().ProductList, offer->Id));
	// The second call finds the purchase already dealt with and must not bring an offer back.
	// Afterwards even a showing by click is refused.
	gifts.DealAfterPurchaseCurrentGiftPackage();
	EXPECT_FALSE(gifts.EnableShowGiftPackage());
	EXPECT_FALSE(gifts.ShowGiftPackage(true, false));
	EXPECT_FALSE(gifts.CanShowGiftPackageTimer().first);
}

TEST_F(GiftPackages, ConditionsThemePacksAndTheCardsTexts) {
	struct Case {
		std::string text;
		std::pair<int, int> expected;
	};
	// The text is a level and a coin limit, each falling back by itself to 16 or 300 when it is
	// missing or out of range. A level of 0 is replaced while a coin limit of 0 is accepted; -5 is
	// not.
	for (const Case& c : {Case{"0,300", {16, 300}}, Case{"20", {20, 300}}, Case{"20,-5", {20, 300}},
	                      Case{"20,0", {20, 0}}, Case{"", {16, 300}}, Case{",,", {16, 300}}}) {
		ConfigHelper::Instance().ShowGiftPackageConditions = c.text;
		gifts.Initial({});
		EXPECT_EQ(gifts._ShowGiftConditions, c.expected) << c.text;
	}
	ConfigHelper::Instance().ShowGiftPackageConditions = "16,300";
	gifts._ProductList = ProductEntity::DefaultCatalogue();

	// Builds a pack record as JSON, with an end two days ahead, so that only the begin time
	// decides whether it is accepted.
	auto pack = [this](const std::string& id, Engine::DateTime begin, int coins, const std::string& image = "") {
		return Json{{"Id", id},
		            {"ProductId", "daily_package_1"},
		            {"Coins", coins},
		            {"ImageName", image},
		            {"BeginTime", Engine::Format::IsoText(begin)},
		            {"EndTime", Engine::Format::IsoText(now.AddDays(2))}};
	};
	gifts.HasStart = true;
	gifts.Context.CurrentGiftPackage = gifts._ProductList[0];
	// The pack that began yesterday is left out although it has not ended, while those starting at
	// today's midnight are taken. The one with the outside image path is kept, but its image name
	// is emptied.
	gifts.ParseGiftPackage(Json::array({pack("yesterday", now.AddDays(-1), 1), pack("today", now.Date(), 1),
	                                    pack("escape", now.Date(), 1, "../../save.dat")})
	                           .dump());
	ASSERT_EQ(gifts._SpecialProductList.size(), 2u);
	EXPECT_EQ(gifts._SpecialProductList[0]->Id, "today");
	EXPECT_EQ(gifts._SpecialProductList[1]->ImageName, "") << "a name leaving its folder is refused";
	// The list held "today" and then "escape". The replacement is found at the back, so the old
	// pack is removed and the new one appended, and the size stays 2.
	gifts.ParseGiftPackage(Json::array({pack("today", now.Date(), 9)}).dump());
	ASSERT_EQ(gifts._SpecialProductList.size(), 2u);
	EXPECT_EQ(gifts._SpecialProductList.back()->Coins, 9) << "the same id replaces the pack";

	// The old price is price x (1 + discount / 100): 1.99 x 2 = 3.98, and 0.99 x 2.5 = 2.475,
	// which rounds to 2.48.
	EXPECT_EQ(GiftPackage::OldPrice("$", *Engine::Decimal::Parse("1.99"), 100), "$3.98");
	EXPECT_EQ(GiftPackage::OldPrice("$", *Engine::Decimal::Parse("1.99"), 0), "$1.99");
	EXPECT_EQ(GiftPackage::OldPrice("$", *Engine::Decimal::Parse("0.99"), 150), "$2.48") << "2.475, halves to even";
	// The flag is part of the timer id, so the two timers of one pack do not collide.
	EXPECT_EQ(GiftPackage::TimerId("gift", true), "GiftPackTimer_gift_True");
	EXPECT_EQ(GiftPackage::TimerId("gift", false), "GiftPackTimer_gift_False");
}

} // namespace
} // namespace Gridwell
