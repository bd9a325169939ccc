/*
 * Shows one reward on a card and passes it on when claimed. Initialize builds the view if needed
 * and attaches the claim, BeforeShow stores the reward and fills the card, and Update turns the
 * light until BeforeHide stops it. Claim repacks the stored reward as a one-entry context for
 * ToolsContainerPopup, then hides the card.
 */
#include "economy/rewards/SingleRewardPopup.h"

#include "core/anim/AnimHelper.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "economy/rewards/RewardRecords.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);

} // namespace

void SingleRewardPopup::BuildView() {
	Engine::GameObject* panel = Kit::PopupFrame(this, {0, 0}, {860, 980});
	titleText = Kit::PanelTitle(panel, {0, -120}, {800, 140}, "", 60, TEXT_COLOR);
	backGroundLight = Kit::Rect("Light", panel, {0.5f, 0.5f}, {0, 60}, {420, 420});
	Kit::AddImage(backGroundLight, Kit::Icon("Star"), Color{1, 0.85f, 0.4f, 0.35f})->SetRaycastTarget(false);
	// This region holds the reward's picture and is also the start transform that Claim passes to
	// the collection.
	collectCoinsRegion = Kit::Rect("CollectRegion", panel, {0.5f, 0.5f}, {0, 60}, {220, 220});
	rewardImage = Kit::AddImage(collectCoinsRegion, "", Color::White());
	Engine::GameObject* count = Kit::Rect("Count", panel, {0.5f, 0.5f}, {0, -130}, {600, 110});
	coinText = Kit::AddLabel(count, "", 84, TEXT_COLOR);
	removeAds = Kit::Rect("RemoveAds", panel, {1, 1}, {-120, -250}, {150, 80});
	Kit::AddImage(removeAds, Kit::Icon("button_gold"), Color::White());
	Kit::AddLabel(removeAds, "NO ADS", 30, TEXT_COLOR);
	removeAds->SetActive(false);
	button = Kit::MakeButton<KvButton>("ClaimButton", panel, {0.5f, 0}, {0, 140}, {420, 130}, Kit::Icon("button_green"),
	                                   "CLAIM", 56);
}

void SingleRewardPopup::Initialize() {
	// The button doubles as the sign that the view exists, so a view already built by the popup's
	// creator is not built twice.
	if (!button)
		BuildView();
	Pelkan::Popup::Initialize();
	button->AddListener([this] { Claim(); });
}

void SingleRewardPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	const auto* entity = Engine::ArgAt<std::shared_ptr<RewardEntity>>(inData, 0);
	// Both the argument and the pointer in it can be missing; the card then keeps its earlier
	// content and the light is not started.
	if (!entity || !*entity)
		return;
	reward = *entity;
	titleText->SetText("Thank you for " + reward->Title + "!");
	// A quantity of 50 reads "+50".
	coinText->SetText(Engine::Format::Fill("{0}{1}", "+", reward->RewardQuantity));
	// Claim switches the button off, so each new reward has to switch it on again.
	button->SetInteractable(true);
	Pelkan::AnimHelper::AnimShowByZoom(button->gameObject());
	removeAds->SetActive(reward->RemoveAds);
	rewardImage->SetSprite(CommHelper::GetRewardSprite(reward->RewardType));
	turning = true;
}

void SingleRewardPopup::Update() {
	if (!turning || !backGroundLight)
		return;
	// One full turn about the view axis every LIGHT_TURN_SECONDS, for as long as the card is up.
	auto* rect = Engine::RectTransform::Of(backGroundLight);
	// At 60 frames a second a step is 360 / 60 / 15 = 0.4 degrees. Unscaled time keeps the light
	// turning while game time is slowed or stopped.
	const double step = 360.0 * Engine::Time::unscaledDeltaTime() / LIGHT_TURN_SECONDS;
	// The remainder keeps the angle between -360 and 360, so it does not grow and lose float
	// precision.
	rect->SetLocalRotation(static_cast<float>(std::fmod(rect->LocalRotation() - step, 360.0)));
}

void SingleRewardPopup::Claim() {
	if (!reward)
		return;
	// Switched off before anything is handed over, so a second tap cannot claim the same reward
	// again.
	button->SetInteractable(false);
	// A fresh entity carries just the type, quantity and start transform; title, analytics text
	// and callback travel in the context.
	auto collected = std::make_shared<RewardEntity>();
	collected->RewardType = reward->RewardType;
	collected->RewardQuantity = reward->RewardQuantity;
	collected->CollectAnimTrans = Engine::RectTransform::Of(collectCoinsRegion);
	auto context = std::make_shared<CollectRewardContext>();
	context->Title = reward->Title;
	context->SubTitle = RewardText::SubTitle(reward->RewardType, reward->RewardQuantity);
	context->Remark = "单项奖励";
	context->Rewards[reward->RewardType] = collected;
	// Passed on so that whoever opened this card learns of the credit, as a purchase does to drop
	// its pending grant.
	context->OnCredited = reward->OnCredited;
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Show("ToolsContainerPopup", Engine::MakeArgs(context));
	Hide(false, {});
}

void SingleRewardPopup::BeforeHide() {
	turning = false;
	Pelkan::Popup::BeforeHide();
}

} // namespace Gridwell
