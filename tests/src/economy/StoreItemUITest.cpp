#include "economy/store/StoreItemUI.h"

#include "data/profile/UserInfo.h"
#include "economy/store/ProductEntity.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

// A row shows a repeatable product always and a one-time or non-consumable product only until it is bought;
// the badge shows a positive discount.
TEST(StoreItemUI, ShowsWhatMayStillBeBoughtWithItsDiscount) {
	// The price lookup reads the price cache of the data folder.
	const auto folder = QuillTest::TestFolderFor("quill-store-row-");
	const auto dataFolder = Engine::Device::PersistentDataPath();
	Engine::Device::SetPersistentDataPath(folder);
	Engine::App app(QuillTest::HeadlessOptions());
	StoreItemUI* row = StoreItemUI::Create("Row", QuillTest::MakeCanvas(), 880, 190);
	struct Case {
		ProductCagetory category;
		bool consumable;
		bool bought;
		int discount;
		bool shows;
	};
	const Case cases[] = {
	    {ProductCagetory::MultiTimes, true, true, 0, true},    {ProductCagetory::MultiTimes, true, false, 150, true},
	    {ProductCagetory::MultiTimes, false, false, 0, true},  {ProductCagetory::MultiTimes, false, true, 0, false},
	    {ProductCagetory::OnTime, true, false, 150, true},     {ProductCagetory::OnTime, true, true, 0, false},
	    {ProductCagetory::Subscribe, false, true, 150, false},
	};
	EXPECT_FALSE(row->EnableShow()) << "no product";
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << static_cast<int>(c.category) << c.consumable << c.bought << c.discount);
		auto product = std::make_shared<ProductEntity>();
		product->Id = product->ProductId = "offer";
		product->ProductCagetory = c.category;
		product->IsConsumable = c.consumable;
		product->Discount = c.discount;
		product->Price = *Engine::Decimal::Parse("1.99");
		UserInfo::Instance().PurchasedGoods().clear();
		if (c.bought)
			UserInfo::Instance().PurchasedGoods().insert("offer");
		row->gameObject()->SetActive(true);
		row->Initial(product, nullptr, "StorePopup");
		EXPECT_EQ(row->EnableShow(), c.shows);
		EXPECT_EQ(row->gameObject()->ActiveSelf(), c.shows);
		if (c.shows) {
			EXPECT_EQ(row->discountContainer->ActiveSelf(), c.discount > 0);
			if (c.discount > 0) {
				EXPECT_EQ(row->discountText->text(), "150%");
			}
			EXPECT_EQ(row->purchaseButtonText->text(), "$1.99");
		}
	}
	UserInfo::Instance().PurchasedGoods().clear();
	Engine::Device::SetPersistentDataPath(dataFolder);
	std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Gridwell
