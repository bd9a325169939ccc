/*
 * Builds store rows in a headless app and checks their visibility, prices, reward icons, picture
 * and press animation. Both tests point the process-wide data folder at a temporary one before the
 * app starts and put it back at the end. A row takes its content from a product through Initial;
 * later changes to that product show only after UpdateButton. Animation is checked by stepping the
 * app by fixed amounts of time.
 */
#include "economy/store/StoreItemUI.h"

#include "data/cache/CacheHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ResPath.h"
#include "economy/rewards/RewardItemUI.h"
#include "economy/store/ProductEntity.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;

// A row shows a repeatable product always and a one-time or non-consumable product only until it is bought;
// the badge shows a positive discount.
TEST(StoreItemUI, ShowsWhatMayStillBeBoughtWithItsDiscount) {
	// The price lookup reads the price cache of the data folder.
	const auto folder = QuillTest::TestFolderFor("quill-store-row-");
	// Remembered because the path is shared by the whole process and has to be restored for the
	// tests that follow.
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
	// A bought product stays visible only when it is both MultiTimes and consumable. The second
	// row adds a discount, and the bought Subscribe row shows that a discount does not bring a
	// hidden product back.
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
		// An earlier case may have hidden the row, so it is switched on again; the active state
		// checked below then comes from this Initial.
		row->gameObject()->SetActive(true);
		row->Initial(product, nullptr, "StorePopup");
		EXPECT_EQ(row->EnableShow(), c.shows);
		EXPECT_EQ(row->gameObject()->ActiveSelf(), c.shows);
		// Texts are compared only for visible rows. 150 is the one positive discount in the table,
		// which is why a fixed "150%" is enough.
		if (c.shows) {
			EXPECT_EQ(row->discountContainer->ActiveSelf(), c.discount > 0);
			if (c.discount > 0) {
				EXPECT_EQ(row->discountText->text(), "150%");
			}
			// No store price is set up for this product, so the row shows the catalogue price in
			// dollars.
			EXPECT_EQ(row->purchaseButtonText->text(), "$1.99");
		}
	}
	UserInfo::Instance().PurchasedGoods().clear();
	Engine::Device::SetPersistentDataPath(dataFolder);
	std::filesystem::remove_all(folder);
}

// The rewards show as icons with their counts; the picture comes from the built-in store pictures or the
// download folder, where a missing or outside file is logged and the picture kept; a press pulses the row.
TEST(StoreItemUI, ShowsRewardIconsAndItsPictureAndPulsesWhenPressed) {
	const auto folder = QuillTest::TestFolderFor("quill-store-row-look-");
	const auto dataFolder = Engine::Device::PersistentDataPath();
	Engine::Device::SetPersistentDataPath(folder);
	{
		// The inner block destroys the app and its objects before the data path is restored and
		// the folder deleted.
		Engine::App app(QuillTest::HeadlessOptions());
		// The pulse at the end needs the tween system to be driven by the app's steps.
		Engine::Tweens::Install(app);
		Engine::GameObject::Create("Services")->AddComponent<CacheHelper>();
		StoreItemUI* row = StoreItemUI::Create("Row", QuillTest::MakeCanvas(), 880, 190);
		Engine::GameObject* header = Engine::RectTransform::Create("Header", row->gameObject());
		Engine::RectTransform::Of(header)->SetSizeDelta({170, 170});
		// The image is attached before Initial, which loads the product's picture into it.
		row->headerImage = header->AddComponent<Engine::Image>();
		auto product = std::make_shared<ProductEntity>();
		product->Id = product->ProductId = "pack";
		product->Coins = 250;
		product->Tools = {{"Shuffle", 2}};
		product->Price = *Engine::Decimal::Parse("1.99");
		product->ImageName = "Images/StoreImages/GiftPackage";
		row->Initial(product, nullptr, "StorePopup");
		Json shown = Json::object();
		// Only keys whose container's parent is active are collected, so comparing the whole
		// object also proves that every other reward icon is hidden.
		for (const char* key : RewardItemUI::KEYS)
			if (row->rewardItem->GetContainer(key)->Parent()->ActiveSelf())
				shown[key] = row->rewardItem->GetText(key)->text();
		EXPECT_EQ(shown, (Json{{"Coin", "250"}, {"Shuffle", "2"}}));
		const auto builtIn = row->headerImage->sprite();
		ASSERT_TRUE(builtIn);

		Engine::Console::Capture capture;
		// The first name stays inside the download folder but has no file yet; the second leaves
		// that folder. Either way the sprite loaded before must remain.
		for (const char* name : {"theme.png", "../theme.png"}) {
			SCOPED_TRACE(name);
			product->ImageName = name;
			row->UpdateButton(true);
			EXPECT_EQ(row->headerImage->sprite(), builtIn) << "kept";
			EXPECT_TRUE(capture.Contains("不存在"));
		}
		EXPECT_TRUE(capture.Contains("文件" + ResPath::DownloadImagePath() + "theme.png不存在"));
		// The download path is joined by plain concatenation, so it has to end with a separator. A
		// different picture from the built-in one is copied, so that the sprite change can be
		// seen.
		std::filesystem::copy_file(Engine::Resources::Root() / "Images/StoreImages/RemoveAds.png",
		                           ResPath::DownloadImagePath() + "theme.png");
		// The loop left the outside name in the product, so the valid one is set again before the
		// reload.
		product->ImageName = "theme.png";
		row->UpdateButton(true);
		EXPECT_TRUE(capture.Contains("正在从下载目录加载商品[pack]的图片"));
		EXPECT_TRUE(row->headerImage->sprite());
		EXPECT_NE(row->headerImage->sprite(), builtIn);

		auto scale = [row] { return row->gameObject()->GetTransform()->LocalScale().x; };
		Engine::PointerEventData press;
		// The flag is still off here, so 0.3 s after the press the scale must be unchanged.
		row->OnPointerDown(press);
		app.Step(0.3);
		EXPECT_FLOAT_EQ(scale(), 1) << "no pulse unless asked";
		row->ShowAnimWhenClick = true;
		row->OnPointerDown(press);
		// 18 steps of 1/60 s make 0.3 s, when the row is near its peak of 1.05. The 24 steps after
		// that add 0.4 s, by which time it has returned to 1.
		for (int i = 0; i < 18; ++i)
			app.Step(1.0 / 60);
		EXPECT_NEAR(scale(), 1.05f, 0.01f);
		for (int i = 0; i < 24; ++i)
			app.Step(1.0 / 60);
		EXPECT_NEAR(scale(), 1, 0.001f);

		row->SetBgImage(false);
		EXPECT_FALSE(row->backgroundImage->sprite()) << "a row above the last has no picture";
	}
	Engine::Device::SetPersistentDataPath(dataFolder);
	std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Gridwell
