/*
 * Shows a bought bundle as a thank-you card and turns it into a collection context when claimed.
 * The view is built and the claim listener attached once in Initialize; BeforeShow then stores the
 * incoming record and fills the title, the "NO ADS" badge and the reward row from it. Claim reads
 * that same record, so what is collected matches what was shown. The reward row is used twice: to
 * draw the counts and to supply the start point of each flight.
 */
#include "economy/rewards/ComboRewardPopup.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "economy/rewards/RewardItemUI.h"
#include "economy/rewards/RewardRecords.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);

} // namespace

void ComboRewardPopup::BuildView() {
	Engine::GameObject* panel = Kit::PopupFrame(this, {0, 0}, {960, 900});
	titleText = Kit::PanelTitle(panel, {0, -120}, {900, 140}, "", 60, TEXT_COLOR);
	Engine::GameObject* row = Kit::Rect("Row", panel, {0.5f, 0.5f}, {0, 40}, {900, 240});
	Kit::AddImage(row, Kit::Icon("shade"), Color::FromRgb(0x16203A));
	rewardItem = RewardItemUI::Build(row);
	removeAds = Kit::Rect("RemoveAds", panel, {1, 1}, {-120, -250}, {150, 80});
	Kit::AddImage(removeAds, Kit::Icon("button_gold"), Color::White());
	Kit::AddLabel(removeAds, "NO ADS", 30, TEXT_COLOR);
	// Hidden until BeforeShow finds RemoveAds set in the record.
	removeAds->SetActive(false);
	clamButton = Kit::MakeButton<KvButton>("ClaimButton", panel, {0.5f, 0}, {0, 140}, {420, 130},
	                                       Kit::Icon("button_green"), "CLAIM", 56);
}

// The view must exist before the listener is added, because the listener goes on the button
// BuildView may just have created.
void ComboRewardPopup::Initialize() {
	if (!clamButton)
		BuildView();
	Pelkan::Popup::Initialize();
	clamButton->AddListener([this] { Claim(); });
}

void ComboRewardPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// Claim disables the button, so it has to be enabled again for the next showing.
	clamButton->SetInteractable(true);
	Pelkan::AnimHelper::AnimShowByZoom(clamButton->gameObject());
	const auto* input = Engine::ArgAt<std::shared_ptr<MultiRewardEntity>>(inData, 0);
	entity = input ? *input : nullptr;
	// Without a record the title, badge and row keep their state, and Claim takes its logging
	// branch.
	if (!entity)
		return;
	titleText->SetText("Thank you for " + entity->Title + "!");
	removeAds->SetActive(entity->RemoveAds);
	rewardItem->Initial(entity->Rewards);
}

void ComboRewardPopup::Claim() {
	clamButton->SetInteractable(false);
	if (entity) {
		auto context = std::make_shared<CollectRewardContext>();
		context->Title = entity->Title;
		context->SubTitle = entity->SubTitle;
		context->Remark = entity->Remark;
		context->Credited = entity->Credited;
		context->OnCredited = entity->OnCredited;
		// One RewardEntity per key: an entry of "Coin" with 500 becomes Rewards["Coin"] with
		// RewardQuantity 500. Title and RemoveAds belong to the whole bundle and are repeated on
		// each.
		for (const auto& [key, count] : entity->Rewards) {
			auto reward = std::make_shared<RewardEntity>();
			reward->Title = entity->Title;
			reward->RewardType = key;
			reward->RewardQuantity = count;
			reward->CollectAnimTrans = rewardItem->GetAnimTransform(key);
			reward->RemoveAds = entity->RemoveAds;
			context->Rewards[key] = reward;
		}
		// Shown before Hide, since the context points at icons inside this popup's row.
		if (auto* popups = Pelkan::PopupManager::Instance())
			popups->Show("ToolsContainerPopup", Engine::MakeArgs(context));
	} else {
		Pelkan::Log::Error("ComboRewardPopup", "收集奖励为空");
	}
	Hide(false, {});
}

} // namespace Gridwell
