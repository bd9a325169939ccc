/*
 * Pins two contracts of the store code: restoring purchases without an initialized store answers
 * with a failure, and product records survive a tolerant read followed by a write.
 */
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
	// The manager is one shared instance, so the test stops here if something has already
	// initialized it.
	ASSERT_FALSE(iap.IsInitialized());
	std::optional<Pelkan::ResultEntity> answer;
	// The answer is read right after this call, so the callback has to run before RestorePurchases
	// returns.
	iap.RestorePurchases([&answer](const Pelkan::ResultEntity& result) { answer = result; });
	ASSERT_TRUE(answer.has_value());
	EXPECT_FALSE(answer->Success);
	EXPECT_EQ(answer->Remark, "IAP未初始化");
	EXPECT_TRUE(answer->Data.empty());
	EXPECT_EQ(answer->ErrorMsg, "Please login to app store first and purchase again");
}

TEST(ProductEntity, ReadsRecordsTolerantlyAndWritesThemBackTheSame) {
	const std::string text =
	    R"([{"Id":"gift","ProductId":"sku.gift","Price":"24.99","Coins":"22300",)"
	    R"("IsShowOnStore":false,"Tools":{"Shuffle":12,"Search":"x"},"BeginTime":"2020-12-23 10:00:00",)"
	    R"("EndTime":null,"ProductType":3,"Unknown":1}])";
	// Price and Coins arrive as strings, ProductType as the number 3, and an unknown key is
	// present; none of these may reject the record.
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
	// A single object in place of an array is an error for the whole text, unlike a bad field
	// inside a record.
	EXPECT_THROW(ProductEntity::ParseList(R"({"Id":"x"})"), std::exception);
}

} // namespace
} // namespace Gridwell
