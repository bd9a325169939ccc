#include "economy/store/GiftPackageManager.h"
#include "economy/store/IAPManager.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/DateTime.h"
#include "platform/base/Format.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

using Json = nlohmann::ordered_json;

TEST(IAPManager, RestoringWithoutAStoreAnswersAtOnceWithAFailure) {
	auto& iap = Pelkan::IAP::IAPManager::Instance();
	ASSERT_FALSE(iap.IsInitialized());
	std::optional<Pelkan::ResultEntity> answer;
	iap.RestorePurchases([&answer](const Pelkan::ResultEntity& result) { answer = result; });
	ASSERT_TRUE(answer.has_value());
	EXPECT_FALSE(answer->Success);
	EXPECT_EQ(answer->Remark, "IAP未初始化");
	EXPECT_TRUE(answer->Data.empty());

	auto product = std::make_shared<ProductEntity>();
	product->ProductId = "remove_ads";
	product->RemoveAds = true;
	iap.Initial({product});
	EXPECT_TRUE(iap.IsInitialized());
	ASSERT_TRUE(iap.LocalPriceInfoSet.count("remove_ads"));
	EXPECT_TRUE(iap.LocalPriceInfoSet.at("remove_ads").RemoveAds);
}

TEST(ProductEntity, ReadsRecordsTolerantlyAndWritesThemBackTheSame) {
	const std::string text =
	    R"([{"Id":"gift","ProductId":"sku.gift","Price":"24.99","Coins":"22300",)"
	    R"("IsShowOnStore":false,"Tools":{"Shuffle":12,"Search":"x"},"BeginTime":"2020-12-23 10:00:00",)"
	    R"("EndTime":null,"ProductType":3,"Unknown":1}])";
	auto products = ProductEntity::ParseList(text);
	ASSERT_EQ(products.size(), 1u);
	const ProductEntity& product = *products[0];
	EXPECT_EQ(product.Price.ToString(), "24.99");
	EXPECT_EQ(product.Coins, 22300);
	EXPECT_FALSE(product.IsShowOnStore);
	EXPECT_EQ(product.ProductType, ProductType::DailyPackage);
	EXPECT_EQ(product.Tools.size(), 1u) << "a count that is not a number is left out";
	ASSERT_TRUE(product.BeginTime.has_value());
	EXPECT_FALSE(product.EndTime.has_value());
	auto again = ProductEntity::ParseList(ProductEntity::ListText(products));
	EXPECT_EQ(again[0]->ToJson(), product.ToJson());
	EXPECT_THROW(ProductEntity::ParseList(R"({"Id":"x"})"), std::exception);
}

TEST(GiftPackageManager, OffersOnlyRecordsValidNowAndReplacesOneOfTheSameId) {
	auto& gifts = GiftPackageManager::Instance();
	const Engine::DateTime now = Engine::DateTime::UtcNow();
	auto record = [](const std::string& id, Engine::DateTime begin, Engine::DateTime end, int coins) {
		return Json{{"Id", id},
		            {"Coins", coins},
		            {"BeginTime", Engine::Format::DateTimeText(begin)},
		            {"EndTime", Engine::Format::DateTimeText(end)}};
	};
	Json list = Json::array({record("now", now.AddHours(-1), now.AddHours(1), 1),
	                         record("later", now.AddHours(1), now.AddHours(2), 1),
	                         record("over", now.AddHours(-2), now.AddHours(-1), 1), Json{{"Coins", 5}}});
	gifts.ParseGiftPackage(list.dump());
	ASSERT_EQ(gifts.SpecialOffers.size(), 1u);
	EXPECT_EQ(gifts.SpecialOffers[0]->Id, "now");
	EXPECT_FALSE(gifts.SpecialOffers[0]->IsShowOnStore);
	gifts.ParseGiftPackage(Json::array({record("now", now.AddHours(-1), now.AddHours(3), 9)}).dump());
	ASSERT_EQ(gifts.SpecialOffers.size(), 1u);
	EXPECT_EQ(gifts.SpecialOffers[0]->Coins, 9);
	gifts.ParseGiftPackage("not json");
	EXPECT_EQ(gifts.SpecialOffers.size(), 1u) << "a broken list is reported and changes nothing";
}

} // namespace
} // namespace Gridwell
