/*
 * Runs the timed sequences of the quotes view: the celebration after a level, the entry and exit
 * of the board, wheel and side buttons, the bonus word's flight and the wave of the banner's
 * letters. CompleteLevelCore settles progress, gift and save first, then waits its way through the
 * celebration, starts ExitAnim and ends by inserting the map popup. The tweens run beside the
 * routine, so its waits have to match their lengths. Entry and exit share _QuotesToolButtons and
 * _BoarderContainerPos, the board's rest position.
 */
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "modes/quotes/QuotesGame.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "modes/quotes/QuotesMapParameters.h"
#include "modes/quotes/QuotesRules.h"
#include "platform/base/Format.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameViewHooks.h"
#include "play/view/ToolButtonUI.h"
#include "play/words/BonusWordsButton.h"
#include "play/words/SelectedWordHandler.h"

#include <algorithm>

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;

namespace {

// Side buttons rest at x 0; this is how far to the left or right of it they start on entry and end
// on exit.
constexpr float SIDE_OFFSET = 300;
constexpr float BOARD_RISE = 150;
constexpr float BOARD_DROP = 100;

// Adds the CanvasGroup on first use, so the fades need no group set up in the scene. The result is
// null only for a null object.
Engine::CanvasGroup* GroupOf(Engine::GameObject* object) {
	if (!object) {
		return nullptr;
	}
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	return group ? group : object->AddComponent<Engine::CanvasGroup>();
}

// Entry, exit and KillAnims all take a button's rect from here, so a kill hits the same target
// that the slides were started on.
Engine::RectTransform* HolderOf(ToolButtonUI* button) {
	return button ? Engine::RectTransform::Of(button->gameObject()) : nullptr;
}

} // namespace

Engine::Routine QuotesGame::CompleteLevelCore(std::shared_ptr<ActiveLevel> level, bool isFirstCompleted, bool) {
	UserInfo& user = UserInfo::Instance();
	// The maximum keeps a replay from lowering progress: with 12 passed, finishing level 5 again
	// leaves 12.
	user.SetPassedQuoteLevelNum(std::max(user.PassedQuoteLevelNum(), level->CurrentLevelNumber()));
	PayCategoryGift(*level, isFirstCompleted);
	GamePlay()->PlayOver(level);
	// The raised level and the gift are saved before anything can interrupt the celebration.
	Pelkan::SaveManager::Instance().Save();
	CommHelper::PlayAudio("game_win");
	AfterLevelCompleted(level, isFirstCompleted);
	if (Engine::CanvasGroup* banner = GroupOf(completedBanner)) {
		// Alpha goes to 0 before the object is activated, so the banner fades in instead of
		// showing at full strength for a moment.
		banner->alpha = 0;
		completedBanner->SetActive(true);
		Engine::UiTweens::Fade(banner, 1, 0.4)->SetEase(Engine::Ease::Linear);
	}
	co_await Engine::Wait::Seconds(0.8);

	// The mask runs 1.5 + 1 + 0.5 = 3 seconds on its own. The routine waits 0.5 + 2 + 0.6 = 3.1
	// seconds from here to the choice of the next level, so the mask is gone by then. Change these
	// times together.
	if (Engine::CanvasGroup* mask = GroupOf(fireworkMask)) {
		mask->alpha = 0;
		fireworkMask->SetActive(true);
		auto sequence = Engine::Tweens::MakeSequence();
		sequence->Append(Engine::UiTweens::Fade(mask, 0.5f, 1.5));
		sequence->AppendInterval(1);
		sequence->Append(Engine::UiTweens::Fade(mask, 0, 0.5));
	}
	if (fireWorkPtcl) {
		fireWorkPtcl->gameObject()->SetActive(true);
		fireWorkPtcl->Play();
	}
	CommHelper::PlayAudio("confetti");
	co_await Engine::Wait::Seconds(0.5);

	CommHelper::PlayAudio("well_played");
	StartCoroutine(BannerTextWave());
	co_await Engine::Wait::Seconds(2);

	ExitAnim();
	if (fireWorkPtcl) {
		fireWorkPtcl->Stop();
	}
	// Covers the longest exit tween, 0.5 seconds, and the 0.01 second return of the board that
	// follows it.
	co_await Engine::Wait::Seconds(0.6);

	// The next level is chosen from the passed quote level, so this has to come after the raise at
	// the top of the routine.
	GamePlay()->SetNextLevelIndices();
	co_await Engine::Wait::Seconds(DelaySceneChange ? 0.6 : 0);

	auto parameters = std::make_shared<QuotesMapParameters>();
	parameters->CompletedLevel = true;
	parameters->CompletedNewLevel = isFirstCompleted;
	if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance()) {
		popups->Insert("QuotesLevelMapPopup", Engine::MakeArgs(parameters));
	}
}

void QuotesGame::PayCategoryGift(const ActiveLevel& level, bool isFirstCompleted) {
	if (!level.levelData) {
		return;
	}
	const int coins = QuotesRules::CategoryGift(*level.levelData, isFirstCompleted, GamePlay()->MaxLevelNumber(),
	                                            ConfigHelper::Instance().RewardCoinsPerCategory);
	// 0 is the usual answer, for a replay or a level inside a category; nothing is logged or paid
	// then.
	if (coins <= 0) {
		return;
	}
	Log::Info(_LogTag(), Fill("Quote category {0} completed: its gift of {1} coins is credited",
	                          level.levelData->CategoryNumber, coins));
	if (GameViewHooks::GiveCoins) {
		GameViewHooks::GiveCoins(coins, true, false);
	} else {
		Log::Error(_LogTag(), "No game controller to credit the category gift to; it is not paid.");
	}
}

// Stops what entry and exit may still be moving, so that a new entry does not compete with old
// tweens for the same objects. Buttons and wheel stay where the kill caught them, as EntryAnim
// sets their start values itself.
void QuotesGame::KillAnims() {
	for (ToolButtonUI* button : _QuotesToolButtons) {
		if (button) {
			Engine::Tweens::Kill(HolderOf(button));
		}
	}
	if (letterWheelContainer) {
		Engine::Tweens::Kill(letterWheelContainer->GetTransform());
		Engine::Tweens::Kill(GroupOf(letterWheelContainer));
	}
	if (boardContainer) {
		Engine::Tweens::Kill(boardContainer);
		Engine::Tweens::Kill(GroupOf(boardContainer->gameObject()));
		// A board stopped halfway would stay off its place, so it is put back to its rest
		// position.
		boardContainer->SetAnchoredPosition(_BoarderContainerPos);
	}
	if (quoteSource) {
		Engine::Tweens::Kill(quoteSource);
	}
}

void QuotesGame::EntryAnim() {
	KillAnims();
	for (ToolButtonUI* button : _QuotesToolButtons) {
		Engine::RectTransform* rect = HolderOf(button);
		if (!rect) {
			continue;
		}
		// These two buttons belong to the left edge and start at x -300; the others start at 300.
		// Their y is kept, since only x is animated. ExitAnim uses the same split.
		const bool left = button == watchAd || button == bonusWordsButton;
		rect->SetAnchoredPosition({left ? -SIDE_OFFSET : SIDE_OFFSET, rect->anchoredPosition().y});
		Engine::UiTweens::AnchorPosX(rect, 0, 1);
	}
	HideWatchAdButton();
	if (letterWheelContainer) {
		letterWheelContainer->GetTransform()->SetLocalScale({0, 0, 1});
		// ExitAnim leaves the wheel at alpha 0 and scale 0, so both have to be restored; the scale
		// grows back over one second.
		GroupOf(letterWheelContainer)->alpha = 1;
		Engine::TransformTweens::Scale(letterWheelContainer->GetTransform(), 1, 1);
	}
	if (boardContainer) {
		Engine::CanvasGroup* group = GroupOf(boardContainer->gameObject());
		group->alpha = 0;
		boardContainer->SetAnchoredPosition({_BoarderContainerPos.x, _BoarderContainerPos.y + BOARD_RISE});
		Engine::UiTweens::AnchorPos(boardContainer, _BoarderContainerPos, 1);
		Engine::Ref<Engine::Text> source(quoteSource);
		// The author's text is taken out while the board fades in and set again when the fade
		// completes. The Ref is tested then, because the Text may be gone by that time.
		std::string text = quoteSource ? quoteSource->text() : std::string();
		if (quoteSource) {
			quoteSource->SetText("");
		}
		Engine::UiTweens::Fade(group, 1, 1)->OnComplete([source, text] {
			if (source) {
				source->SetText(text);
			}
		});
	}
}

void QuotesGame::ExitAnim() {
	if (Engine::CanvasGroup* banner = completedBanner ? GroupOf(completedBanner) : nullptr) {
		Engine::UiTweens::Fade(banner, 0, 0.3)->SetEase(Engine::Ease::Linear);
	}
	HideWatchAdButton();
	for (ToolButtonUI* button : _QuotesToolButtons) {
		if (Engine::RectTransform* rect = HolderOf(button)) {
			const bool left = button == watchAd || button == bonusWordsButton;
			Engine::UiTweens::AnchorPosX(rect, left ? -SIDE_OFFSET : SIDE_OFFSET, 0.5);
		}
	}
	if (letterWheelContainer) {
		Engine::UiTweens::Fade(GroupOf(letterWheelContainer), 0, 0.4);
		Engine::TransformTweens::Scale(letterWheelContainer->GetTransform(), 0, 0.5);
	}
	if (boardContainer) {
		Engine::RectTransform* board = boardContainer;
		const Engine::Vector2 back = _BoarderContainerPos;
		Engine::UiTweens::Fade(GroupOf(board->gameObject()), 0, 0.5);
		// The board sinks 100 units while it fades out, then returns to its rest position once it
		// is invisible. The callback holds copies of the pointer and position and reads no field
		// of the view.
		Engine::UiTweens::AnchorPosY(board, back.y - BOARD_DROP, 0.5)->OnComplete([board, back] {
			Engine::UiTweens::AnchorPos(board, back, 0.01);
		});
	}
}

Engine::Routine QuotesGame::BonusWordFlight() {
	if (!selectedWordHandler || !selectedWordHandler->AnimUi() || !bonusWordButton) {
		co_return;
	}
	Engine::GameObject* flying = Engine::RectTransform::Create("BonusWordFlight", bonusWordButton);
	auto* rect = Engine::RectTransform::Of(flying);
	rect->SetSizeDelta(Engine::RectTransform::Of(selectedWordHandler->AnimUi())->sizeDelta());
	rect->SetPosition(selectedWordHandler->AnimUi()->GetTransform()->Position());
	Engine::CanvasGroup* group = flying->AddComponent<Engine::CanvasGroup>();
	group->alpha = 0.5f;
	Engine::UiTweens::Fade(group, 1, 0.3);
	const Engine::Vector3 target = bonusWordButton->GetTransform()->Position();
	// The jump's height is half the vertical distance: a button 400 units away gives an arc of
	// 200.
	const float height = std::abs(target.y - rect->Position().y) / 2;
	Engine::TransformTweens::Jump(flying->GetTransform(), target, height, 1, 0.5)->SetEase(Engine::Ease::InSine);
	// Equals the jump's duration, so the burst starts as the word lands.
	co_await Engine::Wait::Seconds(0.5);
	// The burst is a scene object that may be destroyed during the waits, so it is held by a Ref
	// and tested again before it is switched off, one second after it was switched on.
	Engine::Ref<Engine::GameObject> burst(quotesBonusWordPtcl);
	if (burst) {
		burst->SetActive(true);
	}
	flying->SetActive(false);
	co_await Engine::Wait::Seconds(0.1);
	Engine::GameObject::Destroy(flying);
	co_await Engine::Wait::Seconds(0.9);
	if (burst) {
		burst->SetActive(false);
	}
}

Engine::Routine QuotesGame::BannerTextWave() {
	co_await Engine::Wait::NextFrame();
	// All rest positions are read before the first letter moves, and each jump ends on its own
	// letter's position. Entries of textList must not be null.
	std::vector<Engine::Vector3> positions;
	for (Engine::GameObject* letter : textList) {
		positions.push_back(letter->GetTransform()->LocalPosition());
	}
	for (size_t i = 0; i < textList.size(); ++i) {
		Engine::Transform* t = textList[i]->GetTransform();
		auto sequence = Engine::Tweens::MakeSequence();
		sequence->Append(Engine::TransformTweens::ScaleY(t, 0.7f, 0.2));
		sequence->Append(Engine::TransformTweens::ScaleY(t, 1.2f, 0.25));
		sequence->Append(Engine::TransformTweens::ScaleY(t, 1, 0.1));
		sequence->Append(Engine::TransformTweens::ScaleY(t, 0.7f, 0.1));
		sequence->Append(Engine::TransformTweens::ScaleY(t, 1, 0.1));
		sequence->Append(Engine::TransformTweens::ScaleY(t, 0.9f, 0.05));
		sequence->Append(Engine::TransformTweens::ScaleY(t, 1, 0.05));
		// The delay of 0.2 seconds lets the first squash to 0.7 finish, so the letter leaves the
		// ground as it stretches to 1.2.
		Engine::TransformTweens::LocalJump(t, positions[i], 60, 1, 0.4)->SetDelay(0.2).SetEase(Engine::Ease::Linear);
		// Staggers the letters into a wave: the tenth starts 9 × 0.04 = 0.36 seconds after the
		// first.
		co_await Engine::Wait::Seconds(0.04);
	}
}

} // namespace Gridwell
