/*
 * Presents one reward with an entrance animation, lets the player claim it or double it through an
 * ad, and passes the result on. BeforeShow stores the reward in `entity` and sets the starting
 * look, Display animates it, and ShowButton then picks the buttons. A plain claim and an earned ad
 * both lead to CollectReward, which either runs the reward's own CollectAction or opens
 * ToolsContainerPopup with a context. Touches stay off until Display has finished and go off again
 * once collecting starts, while `collecting` keeps a reward from being collected twice.
 */
#include "economy/rewards/CollectSingleRewardPopup.h"


#include "core/anim/AnimHelper.h"
#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "economy/ads/IAd.h"
#include "economy/rewards/RewardRecords.h"
#include "modes/maps/ThemeListItem.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/view/GameViewHooks.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Engine::TransformTweens;
using Engine::UiTweens;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0xFFF4DC);
constexpr Engine::Vector2 CENTER{0.5f, 0.5f};

// Effects ignore raycasts so that these large images don't take taps meant for the buttons, and
// they start inactive until an animation step switches them on.
GameObject* Effect(const std::string& name, GameObject* parent, Engine::Vector2 offset, float size) {
	GameObject* effect = Kit::Rect(name, parent, CENTER, offset, {size, size});
	Kit::AddImage(effect, Kit::Icon("Star"), Color{1, 0.9f, 0.5f, 0.4f})->SetRaycastTarget(false);
	effect->SetActive(false);
	return effect;
}

} // namespace

void CollectSingleRewardPopup::BuildView() {
	Kit::PopupMask(this, 0.75f);
	GameObject* panel = Kit::PopupPanel(this, {0, 0}, {900, 1300});
	titleContainer = Kit::Rect("TitleContainer", panel, {0.5f, 1}, {0, -160}, {860, 160});
	titlePtcl = Effect("TitleParticle", titleContainer, {}, 300);
	titleText = Kit::AddLabel(titleContainer, "", 72, TEXT_COLOR);

	rewardContainer = Kit::Rect("RewardContainer", panel, CENTER, {0, 80}, {600, 600});
	boomParticle = Effect("Boom", rewardContainer, {0, 60}, 520);
	shiningParticle = Effect("Shining", rewardContainer, {0, 60}, 460);
	GameObject* image = Kit::Rect("RewardImage", rewardContainer, CENTER, {0, 60}, {260, 260});
	rewardImage = Kit::AddImage(image, "", Color::White());
	collectRewardFeedbackPtcl = Effect("CollectFeedback", rewardContainer, {0, 60}, 360);
	GameObject* number = Kit::Rect("Number", rewardContainer, CENTER, {0, -170}, {600, 120});
	rewarNumber = Kit::AddLabel(number, "", 96, TEXT_COLOR);

	// Takes the same place in the panel as rewardContainer; BeforeShow activates one of the two
	// and deactivates the other.
	themeContainer = Kit::Rect("ThemeContainer", panel, CENTER, {0, 80}, {700, 600});
	themeBoomParticle = Effect("ThemeBoom", themeContainer, {0, 60}, 560);
	themeShiningParticle = Effect("ThemeShining", themeContainer, {0, 60}, 500);
	themeItem = ThemeListItem::Build(themeContainer);
	Engine::RectTransform::Of(themeItem)->SetAnchoredPosition({0, 60});
	themeListItem = themeItem->GetComponent<ThemeListItem>();
	collectThemeFeedbackPtcl = Effect("ThemeFeedback", themeContainer, {0, 60}, 400);
	GameObject* remark = Kit::Rect("ThemeRemark", themeContainer, CENTER, {0, -170}, {700, 100});
	themeRemark = Kit::AddLabel(remark, "New theme unlocked", 48, TEXT_COLOR);
	themeContainer->SetActive(false);

	// The claim and double buttons share one position, so they must not be visible together;
	// ShowButton chooses between them. The direct claim sits below, for use beside the double
	// button.
	claimButton = Kit::MakeButton<KvButton>("ClaimButton", panel, {0.5f, 0}, {0, 200}, {440, 140},
	                                        Kit::Icon("button_green"), "CLAIM", 60);
	doubleButton = Kit::MakeButton<KvButton>("DoubleButton", panel, {0.5f, 0}, {0, 200}, {520, 140},
	                                         Kit::Icon("button_gold"), "DOUBLE", 60);
	directClaimButton = Kit::MakeButton<KvButton>("DirectClaimButton", panel, {0.5f, 0}, {0, 60}, {320, 96},
	                                              Kit::Icon("button_blue"), "CLAIM", 44);
	for (KvButton* button : {claimButton, doubleButton, directClaimButton})
		button->gameObject()->SetActive(false);
}

void CollectSingleRewardPopup::Initialize() {
	if (!claimButton)
		BuildView();
	Pelkan::Popup::Initialize();
	// The button hides before collecting, so it can't be tapped again during the closing
	// animation.
	claimButton->AddListener([this] {
		claimButton->gameObject()->SetActive(false);
		CollectReward();
	});
	directClaimButton->AddListener([this] {
		doubleButton->gameObject()->SetActive(false);
		directClaimButton->gameObject()->SetActive(false);
		CollectReward();
	});
	doubleButton->AddListener([this] { DoubleByAd(); });
	TakeTouches(false);
}

void CollectSingleRewardPopup::TakeTouches(bool take) {
	Engine::CanvasGroup* group = CanvasGroup();
	group->blocksRaycasts = take;
	group->interactable = take;
}

void CollectSingleRewardPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	const auto* input = Engine::ArgAt<std::shared_ptr<SingRewardEntity>>(inData, 0);
	if (!input || !*input) {
		Pelkan::Log::Error("CollectSingleRewardPopup", "没有奖励可展示");
		return;
	}
	entity = *input;
	// The popup object is reused, so the flag left by the last claim has to be cleared or the next
	// reward could not be collected.
	collecting = false;
	TakeTouches(false);
	titleText->SetText(entity->Message);
	// Transparent and scaled to nothing, the title stays unseen until Display scales it up and
	// then fades it in.
	titleText->SetColor(Color{1, 1, 1, 0});
	titleContainer->GetTransform()->SetLocalScale(Engine::Vector3{0, 0, 0});
	if (entity->RewardType == "Theme") {
		Kit::SetAlpha(themeRemark, 0);
		themeContainer->SetActive(true);
		rewardContainer->SetActive(false);
		if (themeListItem)
			themeListItem->Initial(UserInfo::Instance().ThemeContext().CurrentTheme, false, false, std::nullopt,
			                       nullptr);
		themeItem->SetActive(false);
	} else {
		Kit::SetAlpha(rewarNumber, 0);
		rewardContainer->SetActive(true);
		themeContainer->SetActive(false);
		rewardImage->SetSprite(CommHelper::GetRewardSprite(entity->RewardType));
		rewarNumber->SetText(Engine::Format::Fill("{0}{1}", "+", entity->RewardQuantity));
	}
	StartCoroutine(Display());
}

Engine::Routine CollectSingleRewardPopup::Display() {
	co_await Engine::Wait::NextFrame{};
	// The container BeforeShow left active decides which entrance plays.
	if (rewardContainer->ActiveSelf()) {
		GameObject* image = rewardImage->gameObject();
		// The alpha goes to 0 before the image is activated, so it doesn't flash at full strength
		// ahead of the fade.
		Kit::SetAlpha(rewardImage, 0);
		image->SetActive(true);
		boomParticle->SetActive(true);
		UiTweens::Fade(rewardImage, 1, 0.4)->SetEase(Engine::Ease::Linear);
		Engine::Transform* at = image->GetTransform();
		// The jump's target is the image's own position, so it hops and lands where it began.
		TransformTweens::LocalJump(at, at->LocalPosition(), 100, 1, 0.4);
		co_await Engine::Wait::Seconds(0.1);
		UiTweens::Fade(rewarNumber, 1, 0.4);
		shiningParticle->GetTransform()->SetLocalScale(Engine::Vector3{0, 0, 0});
		shiningParticle->SetActive(true);
		TransformTweens::Scale(shiningParticle->GetTransform(), 1.0f, 0.4)->SetDelay(0.1);
		// Covers the shine's 0.1 s delay and 0.4 s growth. Either entrance waits 0.6 s in all, and
		// the title adds 0.4 s, so the buttons come about one second in.
		co_await Engine::Wait::Seconds(0.5);
	} else {
		Engine::Transform* item = themeItem->GetTransform();
		// Read before the scale is zeroed, because it is the size the item grows back to.
		const Engine::Vector3 scale = item->LocalScale();
		item->SetLocalScale(Engine::Vector3{0, 0, 0});
		themeBoomParticle->SetActive(true);
		co_await Engine::Wait::Seconds(0.1);
		themeItem->SetActive(true);
		TransformTweens::Scale(item, scale, 0.5)->SetEase(Engine::Ease::OutBack);
		UiTweens::Fade(themeRemark, 1, 0.5);
		themeShiningParticle->GetTransform()->SetLocalScale(Engine::Vector3{0, 0, 0});
		themeShiningParticle->SetActive(true);
		TransformTweens::Scale(themeShiningParticle->GetTransform(), 1.0f, 0.4);
		co_await Engine::Wait::Seconds(0.5);
	}
	titlePtcl->SetActive(true);
	TransformTweens::Scale(titleContainer->GetTransform(), 1.0f, 0.2)->SetEase(Engine::Ease::OutBack);
	co_await Engine::Wait::Seconds(0.2);
	UiTweens::Fade(titleText, 1, 0.2);
	co_await Engine::Wait::Seconds(0.2);
	// Buttons are chosen before touches are let through, so no tap can arrive while the choice is
	// still open.
	ShowButton();
	boomParticle->SetActive(false);
	themeBoomParticle->SetActive(false);
	TakeTouches(true);
}

void CollectSingleRewardPopup::ShowButton() {
	if (entity->EnableDouble && CommHelper::EnabledShowRewardAd()) {
		claimButton->gameObject()->SetActive(false);
		Pelkan::AnimHelper::AnimShowByFade(doubleButton->gameObject(), 0, 0.2f);
		// The handle is kept so that starting an ad or hiding the popup can cancel the direct
		// claim before it appears.
		delayedClaim = StartCoroutine(DelayShowDirectClaim());
	} else {
		Pelkan::AnimHelper::AnimShowByFade(claimButton->gameObject(), 0, 0.2f);
		doubleButton->gameObject()->SetActive(false);
		directClaimButton->gameObject()->SetActive(false);
	}
	if (doubleButton->gameObject()->ActiveSelf())
		LogFeedback("ShowWatchAdButton", "展示激励视频入口");
}

Engine::Routine CollectSingleRewardPopup::DelayShowDirectClaim() {
	co_await Engine::Wait::Seconds(DIRECT_CLAIM_DELAY);
	directClaimButton->gameObject()->SetActive(true);
}

void CollectSingleRewardPopup::DoubleByAd() {
	if (!entity)
		return;
	auto reward = std::make_shared<Pelkan::Ads::RewardInfo>();
	reward->Source = Id();
	reward->RewardType = entity->RewardType;
	// The ad is worth the quantity on display, so earning it doubles the reward: 20 becomes 40.
	reward->RewardAmount = entity->RewardQuantity;
	const CommHelper::RewardHandler closed(
	    [this](std::shared_ptr<Pelkan::Ads::RewardInfo> earned) { RewardByWatchAd(std::move(earned)); });
	// When no ad starts, the buttons and the pending direct claim stay as they are, and the player
	// can still claim.
	if (!CommHelper::WatchRewardAd(Id(), false, reward, closed))
		return;
	StopCoroutine(delayedClaim);
	doubleButton->gameObject()->SetActive(false);
	directClaimButton->gameObject()->SetActive(false);
}

void CollectSingleRewardPopup::RewardByWatchAd(std::shared_ptr<Pelkan::Ads::RewardInfo> reward) {
	// WatchRewardAd keeps exactly one caller handler per ad and drops it before the next one.
	if (!entity)
		return;
	// A null reward means the ad earned nothing. Both buttons return at once, since DoubleByAd
	// cancelled the routine that would have shown the direct claim.
	if (!reward) {
		doubleButton->gameObject()->SetActive(true);
		directClaimButton->gameObject()->SetActive(true);
		return;
	}
	// A reward its opener paid already gets the extra paid and saved now, before any animation.
	if (entity->PaidQuantity > 0) {
		if (entity->RewardType == "Coin") {
			if (GameViewHooks::GiveCoins)
				GameViewHooks::GiveCoins(reward->RewardAmount, false, false);
		} else if (GameViewHooks::SetFreeToolTimes) {
			// The hook takes the new total and not the increase: with 3 uses held and 1 earned it
			// is given 4.
			GameViewHooks::SetFreeToolTimes(
			    entity->RewardType, UserInfo::Instance().FreeToolsTimes()[entity->RewardType] + reward->RewardAmount);
		}
		// PaidQuantity rises with RewardQuantity, so a reward of 20 paid in advance ends at 40 of
		// 40 and CollectReward still marks it as credited. It is raised only for rewards paid
		// beforehand; for others it stays 0 and the doubled quantity goes on uncredited.
		entity->PaidQuantity += reward->RewardAmount;
		Pelkan::SaveManager::Instance().Save();
	}
	entity->RewardQuantity += reward->RewardAmount;
	rewarNumber->SetText(Engine::Format::Fill("{0}{1}", "+", entity->RewardQuantity));
	StartCoroutine(CollectAfterDouble());
	LogFeedback("DoubleRewardByWatchAd", entity->DoubleRewrdInstruction);
}

Engine::Routine CollectSingleRewardPopup::CollectAfterDouble() {
	// Leaves the doubled number on display for a moment before the collection starts.
	co_await Engine::Wait::Seconds(0.3);
	CollectReward();
}

void CollectSingleRewardPopup::CollectReward() {
	// A claim and an earned ad can both end here; the reward goes once.
	if (!entity || collecting)
		return;
	collecting = true;
	TakeTouches(false);
	// A reward with its own action is handed over by that action alone: no context is built and
	// ToolsContainerPopup isn't opened. The action runs after the item has swelled to 1.2 times
	// its size and shrunk back, and the popup hides after it.
	if (entity->CollectAction) {
		CommHelper::PlayAudio("group_transition");
		collectThemeFeedbackPtcl->SetActive(true);
		Engine::Transform* item = themeItem->GetTransform();
		const Engine::Vector3 scale = item->LocalScale();
		TransformTweens::Scale(item, scale * 1.2f, COLLECT_STEP_SECONDS)->OnComplete([this, item, scale] {
			TransformTweens::Scale(item, scale, COLLECT_STEP_SECONDS)->OnComplete([this] {
				// The local copy keeps the callable alive even if `entity` is replaced while it
				// runs.
				auto action = entity->CollectAction;
				action();
				Hide(false, {});
			});
		});
		return;
	}
	auto collected = std::make_shared<RewardEntity>();
	collected->Title = entity->Title;
	collected->RewardType = entity->RewardType;
	collected->RewardQuantity = entity->RewardQuantity;
	collected->CollectAnimTrans = Engine::RectTransform::Of(rewardImage->gameObject());
	collectRewardFeedbackPtcl->SetActive(true);
	Engine::Transform* image = rewardImage->gameObject()->GetTransform();
	// Nothing waits for this pulse: the next popup opens and this one starts to hide while it
	// plays.
	TransformTweens::Scale(image, 1.2f, COLLECT_STEP_SECONDS)->OnComplete([image] {
		TransformTweens::Scale(image, 1.0f, COLLECT_STEP_SECONDS);
	});
	auto context = std::make_shared<CollectRewardContext>();
	context->Title = entity->Title;
	context->SubTitle = RewardText::SubTitle(entity->RewardType, entity->RewardQuantity);
	context->Remark = entity->Remark;
	context->Rewards[entity->RewardType] = collected;
	// True only when something was paid in advance and it covers the full quantity: 20 of 20 or,
	// after doubling, 40 of 40. With 0 paid it is false, even for a quantity of 0.
	context->Credited = entity->PaidQuantity > 0 && entity->PaidQuantity >= entity->RewardQuantity;
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Show("ToolsContainerPopup", Engine::MakeArgs(context));
	Hide(false, {});
}

// Reads the title from `entity`, so it may be called only once a reward has been stored.
void CollectSingleRewardPopup::LogFeedback(const std::string& subCategory, const std::string& remark) {
	Pelkan::EventLog::Instance().Info(
	    CommHelper::CreateEventEntity("CollectSingleRewardPopup", Pelkan::EventCategory::Feedback, subCategory,
	                                  entity->Title, remark, Pelkan::EventPriority::Normal));
}

void CollectSingleRewardPopup::BeforeHide() {
	// Stopped first, or the direct claim button could appear after the popup has closed and still
	// be there at the next showing.
	StopCoroutine(delayedClaim);
	themeItem->SetActive(false);
	// Display turns the image and the theme item on again at their own moment, so the next reward
	// doesn't show before its entrance.
	rewardImage->gameObject()->SetActive(false);
	for (GameObject* effect : {boomParticle, shiningParticle, themeBoomParticle, themeShiningParticle, titlePtcl,
	                           collectRewardFeedbackPtcl, collectThemeFeedbackPtcl})
		effect->SetActive(false);
	TakeTouches(false);
	Pelkan::Popup::BeforeHide();
}

} // namespace Gridwell
