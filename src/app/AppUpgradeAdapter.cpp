/*
 * Changes the store's offers at run time. CheckProduct converts starter and daily packages in the
 * shared product list into combi products, while ChristmasGift builds a single gift and passes it
 * as list text to the gift package manager. The two are independent of each other.
 */
#include "app/AppUpgradeAdapter.h"

#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "economy/rewards/RewardType.h"
#include "economy/store/GiftPackageManager.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/Format.h"

namespace Gridwell {

namespace Format = Engine::Format;

void AppUpgradeAdapter::CheckProduct() {
	if (!ConfigHelper::Instance().ShowAllPackageOnStore)
		return;
	for (const auto& product : ConfigHelper::Instance().ProductList) {
		if (!product ||
		    (product->ProductType != ProductType::StarterPackage && product->ProductType != ProductType::DailyPackage))
			continue;
		// Edits the list's own entry. Its type no longer passes the filter above, so a second call
		// leaves it alone.
		product->ProductType = ProductType::Combi;
		product->ProductCagetory = ProductCagetory::MultiTimes;
		product->IsShowOnStore = true;
		Pelkan::Log::Info(LogTag, "修改商品[" + product->Id + "类型为折扣商品且可以在商店展示");
	}
}

void AppUpgradeAdapter::ChristmasGift() {
	const Engine::DateTime today = CommHelper::LocalNow().Date();
	const auto begin = Format::ParseDateTime("2020-12-23");
	const auto end = Format::ParseDateTime("2020-12-25");
	// Whole dates are compared, so both the 23rd and the 25th are included.
	if (!begin || !end || today < *begin || *end < today)
		return;
	// A MaxPrice of exactly 24.99 already gets the larger gift.
	const bool high = UserInfo::Instance().MaxPrice() >= *Engine::Decimal::Parse("24.99");
	const std::string prefix = ConfigHelper::Instance().ProductSkuIdprefix;
	ProductEntity gift;
	gift.Id = "ChristmasGiftPackage";
	gift.ProductId = prefix + (high ? "daily_package_3" : "daily_package_1");
	gift.ProductName = "CHRISTMAS GIFT";
	gift.Price = *Engine::Decimal::Parse(high ? "24.99" : "5.99");
	gift.Coins = high ? 22300 : 5500;
	const int tools = high ? 12 : 2;
	gift.Tools[RewardType::ShuffleTool] = tools;
	gift.Tools[RewardType::SearchTool] = tools;
	gift.Tools[RewardType::LettersHintTool] = tools;
	const Engine::DateTime now = Engine::DateTime::UtcNow();
	gift.BeginTime = now;
	// Counted from this call, so the offer can outlast the date window above.
	gift.EndTime = now.AddHours(72);
	gift.Discount = 300;
	Pelkan::Log::Info(LogTag, Format::Fill("启用圣诞节礼包,商品SKU ID:{0},价格:{1}", gift.ProductId, gift.Price));
	GiftPackageManager::Instance().ParseGiftPackage(ProductEntity::ListText({std::make_shared<ProductEntity>(gift)}));
}

} // namespace Gridwell
