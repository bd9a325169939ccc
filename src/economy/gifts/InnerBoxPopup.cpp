/*
 * Shows the inbox as pooled rows and pays them out one at a time. BeforeShow starts two coroutines
 * side by side, one for the slide and one that waits behind the loading mask for the inbox and
 * then fills the list. A row's claim comes back to Collect, which credits, marks and saves before
 * it shows anything. Interaction is off from the claim until the collect popup closes, so claims
 * do not overlap.
 */
#include "economy/gifts/InnerBoxPopup.h"

#include "core/framework/Log.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/save/SaveManager.h"
#include "economy/gifts/InnerBoxItem.h"
#include "economy/rewards/RewardCredit.h"
#include "economy/rewards/RewardRecords.h"
#include "online/cloud/ISystemMessageInbox.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Engine::Format::Fill;
using Pelkan::Log;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0xFFF4DC);
constexpr Engine::Vector2 CENTER{0.5f, 0.5f};

// Looked up at each use rather than stored, because the inbox may not exist yet when the popup
// opens; Display waits for it.
ISystemMessageInbox* Inbox() {
	return ISystemMessageInbox::Current();
}

} // namespace

void InnerBoxPopup::BuildView() {
	maskButton = Kit::PopupMask(this, 0.6f);
	maskLayer->AddComponent<KvButton>()->soundId.clear();
	GameObject* panel = Kit::PopupPanel(this, {0, 0}, {940, 1400});
	Kit::PanelTitle(panel, {0, -100}, {800, 120}, "INBOX", 72, TEXT_COLOR);
	Kit::PopupCloseButton(this, panel);

	scrollRect = Kit::Rect("Scroll", panel, CENTER, {0, -60}, {880, 1120});
	Engine::RectTransform* column = Kit::ScrollColumn(scrollRect, 16);
	itemContianer = column;
	itemPrefab = &InnerBoxItem::Build;
	// Beside the list, not in it: the list is hidden while the mask shows.
	GameObject* maskArea = Kit::Rect("MaskArea", panel, CENTER, {0, -60}, {880, 1120});
	maskContainer = Engine::RectTransform::Of(maskArea);

	blankContiner = Kit::Rect("Blank", panel, CENTER, {0, 0}, {800, 400});
	GameObject* icon = Kit::Rect("Icon", blankContiner, CENTER, {0, 80}, {200, 200});
	Kit::AddImage(icon, Kit::Icon("Mail"), Color{1, 1, 1, 0.6f});
	GameObject* text = Kit::Rect("Text", blankContiner, CENTER, {0, -90}, {800, 80});
	Kit::AddLabel(text, "No gifts right now", 48, TEXT_COLOR);
	blankContiner->SetActive(false);
}

void InnerBoxPopup::Initialize() {
	if (!scrollRect)
		BuildView();
	Pelkan::Popup::Initialize();
	if (auto* button = maskButton->GetComponent<KvButton>())
		button->AddListener([this] { CloseButtonClick(); });
}

void InnerBoxPopup::BeforeFirstShow() {
	Pelkan::Popup::BeforeFirstShow();
	Engine::Transform* pool =
	    Pelkan::ObjPool::CreatePoolContainer(scrollRect->GetTransform(), std::string(Id()) + "Pool");
	// The pool makes rows by calling itemPrefab and keeps the returned ones under a container
	// inside the scroll area.
	itemPool = std::make_unique<Pelkan::ObjPool>(itemPrefab, 1, pool);
}

void InnerBoxPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// The popup is reused, so the mark left by the last close must be cleared or the close button
	// would do nothing.
	closing = false;
	CanvasGroup()->interactable = true;
	StartCoroutine(SlideIn());
	StartCoroutine(Display());
}

Engine::Routine InnerBoxPopup::SlideIn() {
	Engine::UiTweens::AnchorPosX(animContainer, SLIDE_X, 0.01);
	Engine::UiTweens::AnchorPosX(animContainer, 0, 0.3);
	// Nothing is awaited here; co_return is what makes this function a coroutine that
	// StartCoroutine can run.
	co_return;
}

Engine::Routine InnerBoxPopup::Display() {
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Show(maskContainer, true, nullptr);
	scrollRect->SetActive(false);
	blankContiner->SetActive(false);
	co_await Engine::Wait::NextFrame{};
	// Rows from the last opening go back first, or they would stand above the new ones with
	// rewards that may be collected by now.
	itemPool->ReturnAllObjectsToPool();
	// A read that failed or timed out ends the wait too: the inbox then shows nothing pending this run.
	while (!Inbox() || (!Inbox()->InboxContext().HasInitialized && !Inbox()->CloudReadEnded()))
		co_await Engine::Wait::Seconds(1);
	static const std::vector<SystemMessageEntity> NONE;
	const SystemMessageContext& context = Inbox()->InboxContext();
	// A list that never loaded is treated as an empty one, so the lines below show the blank note
	// with no case of their own.
	const auto& rewards = context.HasInitialized ? context.Rewards : NONE;
	if (!context.HasInitialized)
		Log::Info(_LogTag, "系统消息未能加载");
	for (const SystemMessageEntity& reward : rewards)
		if (auto* item = itemPool->GetObject<InnerBoxItem>(itemContianer))
			item->Initial(reward, [this](InnerBoxItem* row) { Collect(row); });
	blankContiner->SetActive(rewards.empty());
	scrollRect->SetActive(!rewards.empty());
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
}

void InnerBoxPopup::Collect(InnerBoxItem* item) {
	if (!item || !item->Data || !Inbox())
		return;
	CanvasGroup()->interactable = false;
	// A copy, because the row goes back to the pool on the next line and CollectReward then
	// changes the inbox the reward came from.
	const SystemMessageEntity reward = *item->Data;
	Pelkan::ObjPool::ReturnObjectToPool(item->gameObject());
	RewardBundle bundle;
	bundle[reward.RewardType] = reward.RewardQuantity;
	Log::Info(_LogTag, Fill("领取系统奖励[{0}({1})],内容:{2}个{3}", reward.Title, reward.Id, reward.RewardQuantity,
	                        reward.RewardType));
	// Paid and marked collected in one save: a stop after it can neither lose the gift nor pay it again.
	const bool paid = RewardCredit::Credit(reward.RewardType, reward.RewardQuantity);
	// Done even when Credit refused the reward: its row is already gone, and left in the inbox it
	// would return at the next opening with no way to pay it.
	Inbox()->CollectReward(reward);
	Pelkan::SaveManager::Instance().Save();
	if (paid) {
		auto entity = std::make_shared<MultiRewardEntity>();
		entity->Rewards[reward.RewardType] = reward.RewardQuantity;
		entity->Title = "InnerBox";
		entity->SubTitle = RewardText::SubTitle(bundle);
		entity->Remark = "系统奖励:" + reward.Title;
		// Tells the collect popup that the reward is already credited, so that it is shown and not
		// paid again.
		entity->Credited = true;
		if (auto* popups = Pelkan::PopupManager::Instance())
			popups->Show(
			    "CollectRewardPopup", [this](bool, const Engine::Args&) { CanvasGroup()->interactable = true; },
			    Engine::MakeArgs(entity));
	} else {
		Log::Warn(_LogTag, Fill("奖励[{0}({1})]无法发放({2}个{3}),已移除", reward.Title, reward.Id,
		                        reward.RewardQuantity, reward.RewardType));
		// No collect popup opens on this path, so its callback cannot give the taps back.
		CanvasGroup()->interactable = true;
	}
	// Read after CollectReward, so claiming the last reward swaps the list for the blank note at
	// once.
	if (Inbox()->InboxContext().Rewards.empty()) {
		scrollRect->SetActive(false);
		blankContiner->SetActive(true);
	}
}

void InnerBoxPopup::CloseButtonClick() {
	// The close button and the mask both lead here; a second tap during the slide would otherwise
	// start another SlideOut and hide the popup twice.
	if (closing)
		return;
	closing = true;
	StartCoroutine(SlideOut());
}

Engine::Routine InnerBoxPopup::SlideOut() {
	Engine::UiTweens::AnchorPosX(animContainer, SLIDE_X, 0.3);
	// As long as the slide above, so the popup is hidden once the panel has left.
	co_await Engine::Wait::Seconds(0.3);
	Hide(true, {});
}

// The popup can close while Display is still waiting for the inbox; the loading mask would then
// stay up without this.
void InnerBoxPopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
}

} // namespace Gridwell
