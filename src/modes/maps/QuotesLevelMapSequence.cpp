/*
 * Plays the quotes map's progress animation as one routine, from the passed level P to the current
 * level C. It scrolls to P, where a callback collects the slot parts and redraws the old state,
 * then opens the gift if one was found, moves the lotus from P to C and raises the level click
 * event. Callback and routine share the parts, and a step whose parts are missing is skipped. A
 * member flag makes the routine wait until the reward popup has closed.
 */
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "economy/rewards/IRewardCollection.h"
#include "modes/maps/QuotesLevelItemUI.h"
#include "modes/maps/QuotesLevelMapPopup.h"
#include "modes/maps/QuotesLevelMapUI.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"

#include <memory>
#include <optional>

namespace Gridwell {

using Engine::GameObject;
using Engine::TransformTweens;
using Engine::UiTweens;

namespace {

void SetShown(GameObject* object, bool show) {
	if (object)
		object->SetActive(show);
}

Engine::CanvasGroup* GroupOf(GameObject* object) {
	if (!object)
		return nullptr;
	// Fading needs a group, so one is added on first use and found again later.
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	return group ? group : object->AddComponent<Engine::CanvasGroup>();
}

// The first slot of the sub-maps whose parts answer for the level; its pulse starts again.
std::optional<QuotesLevelAnimItemUI> FindBundle(const std::vector<QuotesLevelMapUI*>& subMaps, int level, bool gift) {
	for (QuotesLevelMapUI* map : subMaps)
		for (QuotesLevelItemUI* slot : map->slots)
			if (auto bundle = slot->GetDataForAnim(level, gift)) {
				if (!gift)
					slot->ActiveLevelIndicatorAnim();
				return bundle;
			}
	// The search covers just the sub-maps passed in, so a level scrolled out of the list's content
	// has no bundle.
	return std::nullopt;
}

// A ripple that grows while it fades in and out, then hides and resets.
void Ripple(GameObject* wave, double grow, double fade) {
	Engine::CanvasGroup* group = GroupOf(wave);
	if (!group)
		return;
	// Alpha goes to zero before the wave is shown, so that it doesn't flash at full strength.
	group->alpha = 0;
	wave->SetActive(true);
	TransformTweens::Scale(wave->GetTransform(), 1.2f, grow);
	// The two fades decide when the reset runs: with grow 0.5 and fade 0.3, scaling ends at 0.5 s
	// and the wave hides at 0.6 s. A grow longer than both fades would still be scaling after the
	// reset.
	auto seq = Engine::Tweens::MakeSequence();
	seq->Append(UiTweens::Fade(group, 1.0f, fade));
	seq->Append(UiTweens::Fade(group, 0.0f, fade));
	seq->SetTarget(group);
	seq->OnComplete([ref = Engine::Ref<GameObject>(wave), group] {
		if (GameObject* object = ref.Get()) {
			object->SetActive(false);
			object->GetTransform()->SetLocalScale(Engine::Vector3::One());
			group->alpha = 1;
		}
	});
}

} // namespace

// The popup may be destroyed during a wait, so the reference is tested after each one before
// members are touched. An early return restores nothing, because that state has gone with the
// popup.
Engine::Routine QuotesLevelMapPopup::LevelChangeAnim() {
	const Engine::Ref<QuotesLevelMapPopup> self(this);
	sequenceRunning = true;
	CanvasGroup()->blocksRaycasts = false;
	QuotesGameHandler& quotes = QuotesGameHandler::Instance();
	const int P = UserInfo::Instance().PassedQuoteLevelNum();
	const int C = quotes.GetCurrentLevel();
	Pelkan::Log::Info(_LogTag, Engine::Format::Fill("关卡进度动画:{0}->{1}", P, C));
	struct Bundles {
		std::optional<QuotesLevelAnimItemUI> gift, previous, current;
	};
	// Shared ownership keeps the bundles alive for the callback even if this routine ends first.
	// The references below see each value once the callback has stored it.
	const auto bundles = std::make_shared<Bundles>();
	std::optional<QuotesLevelAnimItemUI>& gift = bundles->gift;
	std::optional<QuotesLevelAnimItemUI>& previous = bundles->previous;
	std::optional<QuotesLevelAnimItemUI>& current = bundles->current;
	// The bundles are taken once the rows have been re-filled with the new progress; the reset then draws
	// the map as it was before the completion.
	auto reset = [this, P, C, bundles] {
		const auto subMaps = SubMapsInContent();
		bundles->gift = FindBundle(subMaps, P, true);
		bundles->previous = FindBundle(subMaps, P, false);
		bundles->current = FindBundle(subMaps, C, false);
		const auto& gift = bundles->gift;
		const auto& previous = bundles->previous;
		const auto& current = bundles->current;
		// With P equal to C, that slot just loses its lotus and indicator. With P 14 and C 15,
		// slot 15 is masked and bare, slot 14 wears both marks, and a gift is shown closed under
		// its mask.
		if (P == C) {
			if (current) {
				SetShown(current->lotus, false);
				SetShown(current->activeLevelIndicator, false);
			}
		} else if (previous && current) {
			SetShown(current->lotus, false);
			SetShown(current->activeLevelIndicator, false);
			SetShown(current->maskImage, true);
			SetShown(previous->activeLevelIndicator, true);
			SetShown(previous->lotus, true);
			if (gift) {
				SetShown(gift->maskImage, true);
				SetShown(gift->giftImageOpened, false);
				SetShown(gift->giftImage, true);
			}
		}
		ShowSubMapAnimBg(true);
		_ScrollShowAnimBgFlag = true;
	};
	StartCoroutine(GotoSpecialLevel(P, reset, false), true);
	co_await Engine::Wait::Seconds(0.5);
	if (!self)
		co_return;

	if (!gift) {
		// Without a gift there is no popup to wait for, so the wait loop further down passes at
		// once.
		_QuotesCategoryRewardFlag = true;
	} else {
		Engine::CanvasGroup* mask = GroupOf(gift->maskImage);
		if (mask)
			UiTweens::Fade(mask, 0.0f, 0.5);
		if (Engine::CanvasGroup* light = GroupOf(gift->giftImageEdgeLight)) {
			light->alpha = 0;
			gift->giftImageEdgeLight->SetActive(true);
			UiTweens::Fade(light, 1.0f, 0.5);
		}
		co_await Engine::Wait::Seconds(0.5);
		if (!self)
			co_return;
		// The mask is hidden once its fade is over, and its alpha goes back to 1 so that it is
		// opaque when next shown.
		SetShown(gift->maskImage, false);
		if (mask)
			mask->alpha = 1;
		co_await Engine::Wait::Seconds(0.3);
		if (!self)
			co_return;
		if (gift->giftImage) {
			Engine::Transform* box = gift->giftImage->GetTransform();
			// Starting at -4, four yoyo loops of 0.1 s end at -4 again after 0.4 s; the completion
			// then turns the box upright.
			box->SetLocalRotation(-4);
			auto shake = TransformTweens::LocalRotate(box, 4, 0.1);
			shake->SetLoops(4, Engine::LoopType::Yoyo).SetEase(Engine::Ease::InOutQuad);
			shake->OnComplete([box] { TransformTweens::LocalRotate(box, 0, 0.1); });
		}
		co_await Engine::Wait::Seconds(0.4);
		if (!self)
			co_return;
		CommHelper::PlayAudio("bonus_burst");
		if (GameObject* lid = gift->giftLid) {
			Engine::Transform* t = lid->GetTransform();
			TransformTweens::LocalRotate(t, 60, 0.4);
			// The rest place is kept so that the lid can be hidden and put back after its 0.4 s
			// jump. The waits before the popup add up to 0.5 s, so this is done before the
			// callback shows the lid again.
			const Engine::Vector3 from = t->LocalPosition();
			auto jump = TransformTweens::LocalJump(t, from + Engine::Vector3{-150, 0, 0}, 10, 1, 0.4);
			jump->OnComplete([ref = Engine::Ref<GameObject>(lid), from] {
				if (GameObject* object = ref.Get()) {
					object->SetActive(false);
					object->GetTransform()->SetLocalPosition(from);
					TransformTweens::LocalRotate(object->GetTransform(), 0, 0.01);
				}
			});
		}
		co_await Engine::Wait::Seconds(0.2);
		if (!self)
			co_return;
		SetShown(gift->openBoxParticle, true);
		co_await Engine::Wait::Seconds(0.3);
		if (!self)
			co_return;
		CommHelper::PlayAudio("reward_coins");
		ShowSubMapAnimBg(false);
		// Quotes play paid the category reward with the completion: the popup only shows it, and a
		// doubling pays the extra through the rewarded ad.
		auto entity = std::make_shared<SingRewardEntity>();
		entity->Title = "CompletedCategory";
		entity->RewardType = "Coin";
		entity->EnableDouble = true;
		entity->RewardQuantity = ConfigHelper::Instance().RewardCoinsPerCategory;
		entity->PaidQuantity = entity->RewardQuantity;
		entity->Remark = Engine::Format::Fill("完成名言游戏第{0}关", P);
		entity->DoubleRewrdInstruction = "小节奖励翻倍";
		// The popup can close after this routine has ended, so the callback owns a copy of the
		// bundle and reaches the map through a reference that it tests.
		const QuotesLevelAnimItemUI parts = *gift;
		auto closed = [ref = self, parts](bool, const Engine::Args&) {
			QuotesLevelMapPopup* map = ref.Get();
			if (!map)
				return;
			map->ShowSubMapAnimBg(true);
			SetShown(parts.giftImageEdgeLight, false);
			SetShown(parts.giftImageOpened, true);
			SetShown(parts.giftImage, false);
			SetShown(parts.giftLid, true);
			SetShown(parts.openBoxParticle, false);
			map->_QuotesCategoryRewardFlag = true;
		};
		auto* popups = Pelkan::PopupManager::Instance();
		// This is read before Show, which may itself make the popup active. A missing manager, an
		// unknown popup or one already active gives false.
		const bool canShow = popups && popups->GetPopupById("CollectSingleRewardPopup") &&
		                     !popups->CheckPopupIsActive("CollectSingleRewardPopup");
		if (popups)
			popups->Show("CollectSingleRewardPopup", closed, Engine::MakeArgs(entity));
		// A popup that could not open never calls back: the sequence must not wait for it.
		if (!canShow)
			closed(true, {});
	}

	// The reference is tested first, because the flag is a member and can't be read once the popup
	// is gone.
	while (self && !_QuotesCategoryRewardFlag)
		co_await Engine::Wait::NextFrame();
	if (!self)
		co_return;
	co_await Engine::Wait::Seconds(gift ? 1.5 : 0.5);
	if (!self)
		co_return;

	if (P != C && previous && current) {
		// With P 14 and a limit of 20 on the current slot the lotus travels; with a limit of 14
		// the old slot ripples instead and loses its marks.
		if (P < current->maxUnlockLevel) {
			co_await Engine::Wait::Seconds(0.2);
			if (!self)
				co_return;
			if (current->lotus && previous->lotus) {
				Engine::Transform* lotus = current->lotus->GetTransform();
				// The new slot's own lotus makes the trip: its place is saved as the goal, and it
				// is set on the old lotus before it is shown.
				const Engine::Vector3 target = lotus->Position();
				lotus->SetPosition(previous->lotus->GetTransform()->Position());
				current->lotus->SetActive(true);
				SetShown(previous->activeLevelIndicator, false);
				SetShown(previous->lotus, false);
				TransformTweens::Move(lotus, target, 0.7);
			}
			co_await Engine::Wait::Seconds(0.7);
			if (!self)
				co_return;
			SetShown(current->activeLevelIndicator, true);
			SetShown(current->maskImage, false);
			co_await Engine::Wait::Seconds(0.2);
		} else {
			Ripple(previous->wave, 0.5, 0.3);
			SetShown(previous->activeLevelIndicator, false);
			SetShown(previous->lotus, false);
			co_await Engine::Wait::Seconds(0.6);
		}
		if (!self)
			co_return;
	}

	if (current) {
		// The limit is tested first, so it wins even when P equals C. With C 15, a limit of 14
		// requests the next level without a ripple. Otherwise P equal to C sends a null level, and
		// a real advance ripples for 0.8 s, two fades of 0.4 s, before its request.
		if (current->maxUnlockLevel < C) {
			QuotesLevelMapUI::OnLevelItemClicked.Invoke(quotes.GetNextLevel());
			co_await Engine::Wait::Seconds(0.2);
		} else if (P == C) {
			QuotesLevelMapUI::OnLevelItemClicked.Invoke(nullptr);
			co_await Engine::Wait::Seconds(0.2);
		} else {
			Ripple(current->wave, 0.7, 0.4);
			CommHelper::PlayAudio("attaboy_02");
			co_await Engine::Wait::Seconds(0.8);
			if (!self)
				co_return;
			QuotesLevelMapUI::OnLevelItemClicked.Invoke(quotes.GetNextLevel());
			co_await Engine::Wait::Seconds(0.2);
		}
		if (!self)
			co_return;
	}
	// This is also reached when no slot was found for C, so touches come back even though no
	// request was sent. The reward flag must be lowered, or the next gift would not wait for its
	// popup.
	CanvasGroup()->blocksRaycasts = true;
	_QuotesCategoryRewardFlag = false;
	sequenceRunning = false;
}

} // namespace Gridwell
