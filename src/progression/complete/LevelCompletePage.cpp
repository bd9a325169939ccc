/*
 * Stages the level-completed screen as a chain of coroutines, from receiving the completion record
 * to offering the way onward. BeforeShow stores the record in _Data and starts Display, which
 * branches into the daily-puzzle animation, a short route for repeated levels, or Animate with
 * AnimTheme running beside it. The last of these passes through PiggyStep to DealPopup, while the
 * daily branch calls PlayNext itself. Animate and AnimTheme read _Paid, so PayEarnings has to run
 * before them. Initialize must come before the first showing, and BeforeHide stops the routines
 * and resets what they changed.
 */
#include "progression/complete/LevelCompletePage.h"

#include "core/controls/EdgeLightButton.h"
#include "core/controls/ProgressBar.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/framework/Utilities.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "core/themes/KvText.h"
#include "core/themes/ThemeManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "economy/rewards/IRewardCollection.h"
#include "economy/store/IPiggyBankButton.h"
#include "modes/hooks/ModesHooks.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/view/GameViewHooks.h"
#include "progression/hooks/ProgressionHooks.h"
#include "progression/quests/QuestsManager.h"
#include "progression/tournament/GroupLeaderboardManager.h"

#include <algorithm>

namespace Gridwell {

using Engine::GameObject;
using Engine::TransformTweens;
using Engine::UiTweens;
using Engine::Format::Fill;
using Pelkan::Log;

namespace {

// Clamping t keeps the result between the two ends; ProgressSweep depends on it when done is 0 and
// done - 1 turns negative.
float Lerp(float from, float to, float t) {
	return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

// Returns null for a null object alone, since a missing group is added; callers can therefore use
// the result as their null test.
Engine::CanvasGroup* GroupOf(GameObject* object) {
	if (!object)
		return nullptr;
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	return group ? group : object->AddComponent<Engine::CanvasGroup>();
}

void TakeInput(GameObject* object, bool take) {
	if (Engine::CanvasGroup* group = GroupOf(object)) {
		group->interactable = take;
		group->blocksRaycasts = take;
	}
}

// Needs a non-null object. Alpha drops to 0 before activation, so the object is not drawn at its
// old opacity first.
void FadeIn(GameObject* object, float to, double seconds, std::function<void()> done = nullptr) {
	Engine::CanvasGroup* group = GroupOf(object);
	group->alpha = 0;
	object->SetActive(true);
	auto tween = UiTweens::Fade(group, to, seconds);
	tween->SetEase(Engine::Ease::Linear);
	if (done)
		tween->OnComplete(std::move(done));
}

void Play(const std::string& clipId) {
	CommHelper::PlayAudio(clipId);
}

} // namespace

// Lifecycle.

void LevelCompletePage::Initialize() {
	// A view that already has its button is kept. This has to come first because the listener
	// below is attached to that button.
	if (!playNextButton)
		BuildView();
	Pelkan::Screen::Initialize();
	playNextButton->AddListener([this] { PlayNext(false); });
	if (!isRegistered) {
		// Listening here lets the earnings be paid on completion without waiting for the page to
		// be shown. The flag prevents a second registration and tells OnDestroy that there is one
		// to remove.
		Pelkan::EventManager::Instance().RegisterEventHandler(
		    Pelkan::EventId::LevelCompelted(), Engine::MakeDelegate(this, &LevelCompletePage::OnLevelCompelted));
		isRegistered = true;
	}
	if (dictionaryButton) {
		dictionaryButton->AddListener([this] {
			// No record exists until the first successful BeforeShow, so an earlier press does
			// nothing.
			if (!_Data)
				return;
			if (auto* popups = Pelkan::PopupManager::Instance())
				popups->Insert("DictionaryPopup", Engine::MakeArgs(_Data->FoundWords));
		});
	}
}

void LevelCompletePage::BeforeShow(const Engine::Args& inData) {
	Pelkan::Screen::BeforeShow(inData);
	CommHelper::ChangeBackgroundMusic(Id());
	// The record comes shared or as a copy.
	std::shared_ptr<LevelCompletedData> data;
	if (const auto* shared = Engine::ArgAt<std::shared_ptr<LevelCompletedData>>(inData, 0))
		data = *shared;
	else if (const auto* copy = Engine::ArgAt<LevelCompletedData>(inData, 0))
		data = std::make_shared<LevelCompletedData>(*copy);
	// Display and its followers use _Data and its level without further tests, so an incomplete
	// record must not get past this point.
	if (!data || !data->Level) {
		Log::Warn(_LogTag, "没有关卡完成数据");
		return;
	}
	_Data = std::move(data);
	// Both flags belong to one showing: clearing playedNext lets PlayNext act again, and clearing
	// navigating lets StopRoutines cancel a delayed start again.
	playedNext = false;
	navigating = false;
	StartRoutine(Display());
}

void LevelCompletePage::BeforeHide() {
	Pelkan::Screen::BeforeHide();
	// Stopped before the resets below, or a waiting coroutine could resume and switch a glow or
	// container back on.
	StopRoutines();
	if (completedAnimContainer)
		completedAnimContainer->SetActive(false);
	// The tween is killed before alpha is cleared; a fade still running would overwrite the 0 on
	// its next update.
	if (Engine::CanvasGroup* mask = GroupOf(fireWorkMask)) {
		Engine::Tweens::Kill(mask);
		mask->alpha = 0;
	}
	// Animate hides the lid after its jump and does not show it again, so it is brought back here
	// for the next showing.
	SetOn(lid, true);
	SetOn(getIcon, false);
	for (GameObject* glow : {ThemeBgParticle, BoxOpenedParticle, GiftBgParticle, btnInnerFlashParticle})
		SetOn(glow, false);
	if (Engine::CanvasGroup* top = GroupOf(topBtnContainer))
		top->blocksRaycasts = false;
	if (piggyBankButton)
		piggyBankButton->SetInteractable(false);
	ResumeDailyPuzzleUI();
}

// Keeps the handle so that StopRoutines can reach it; handles of finished routines stay in the
// list until then.
void LevelCompletePage::StartRoutine(Engine::Routine routine) {
	routines.push_back(StartCoroutine(std::move(routine)));
}

void LevelCompletePage::StopRoutines() {
	for (Engine::RoutineHandle& handle : routines)
		StopCoroutine(handle);
	routines.clear();
	// The delayed level start is what hides the page; it must not stop itself.
	if (!navigating)
		StopCoroutine(delayedShow);
}

// Derived values.

std::shared_ptr<ActiveLevel> LevelCompletePage::CurrentLevel() const {
	// Null until a record has arrived; the values derived below turn that into 0 or false.
	return _Data ? _Data->Level : nullptr;
}

int LevelCompletePage::LevelNumber() const {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	return level ? level->CurrentLevelNumber() : 0;
}

int LevelCompletePage::CategoryLevelNumber() const {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	return level && level->levelData ? level->levelData->CategoryLevelNumber : 0;
}

int LevelCompletePage::CategoryLevelCount() const {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	return level && level->categoryInfo ? static_cast<int>(level->categoryInfo->LevelDatas.size()) : 0;
}

bool LevelCompletePage::IsCategoryLastLevel() const {
	// The count is tested first because both numbers are 0 without data, and 0 == 0 would pass for
	// a finished category. Level 12 of 12 is the last, 11 of 12 is not.
	return CategoryLevelCount() > 0 && CategoryLevelNumber() == CategoryLevelCount();
}

bool LevelCompletePage::IsDaily() const {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	return level && level->PlayMode == PlayMode::DailyChallenge;
}

void LevelCompletePage::SetOn(GameObject* object, bool on) {
	if (object)
		object->SetActive(on);
}

void LevelCompletePage::SetNextInteractable(bool interactable) {
	if (playNextButton)
		playNextButton->SetInteractable(interactable);
}

void LevelCompletePage::SetTopButtonsEnabled(bool enabled) {
	if (Engine::CanvasGroup* top = GroupOf(topBtnContainer))
		top->blocksRaycasts = enabled;
	if (piggyBankButton)
		piggyBankButton->SetInteractable(enabled);
}

// The opening sequence.

Engine::Routine LevelCompletePage::Display() {
	// Whatever the sequence reveals later is hidden or disabled first, so a new showing does not
	// begin with the end state of the previous one.
	if (piggyBankButton)
		piggyBankButton->SetActive(false);
	playNextButton->SetActive(false, false);
	SetNextInteractable(false);
	SetOn(levelProgressContainer, false);
	SetOn(themeProgressContainer, false);
	SetTopButtonsEnabled(false);

	// Switches the parent of the first tile, so the tiles are expected to share one parent.
	if (!tileList.empty())
		tileList.front()->Parent()->SetActive(IsDaily());
	if (IsDaily()) {
		levelTitle->gameObject()->SetActive(false);
		playNextButton->SetText("NEXT");
	} else {
		levelTitle->gameObject()->SetActive(true);
		levelTitle->SetText(Fill("LEVEL {0}", LevelNumber()));
		playNextButton->SetText(_Data->IsLastLevel ? "HOME" : Fill("LEVEL {0}", LevelNumber() + 1));
	}
	// Covers a completion that the event handler did not pay; if it did, PayEarnings recognises
	// the level and returns.
	if (_Data->IsFirstCompleted && !IsDaily())
		PayEarnings(CurrentLevel());
	// Reusing the paid reward makes the amount on screen the amount that was given. The move
	// empties _Paid.categoryReward, but categoryRewardPaid stays set for Animate to read.
	if (_Paid.categoryReward && _Paid.level.lock() == CurrentLevel())
		_Reward = std::move(_Paid.categoryReward);
	else
		_Reward = RewardInCategoryCompletedFactory::Instance().Create(
		    IsDaily() ? PlayMode::DailyChallenge : PlayMode::Normal, *_Data);

	Play(ResPath::WellPlayed);
	// The mask rises to 0.25 over 2 seconds, holds for 1 and falls to 0 over 1 more. None of this
	// is awaited, so the sequence below runs on meanwhile.
	if (Engine::CanvasGroup* mask = GroupOf(fireWorkMask)) {
		fireWorkMask->SetActive(true);
		// Light enough that the themed "WELL DONE!" and title still read over it.
		UiTweens::Fade(mask, 0.25f, 2)->OnComplete([mask] { UiTweens::Fade(mask, 0, 1)->SetDelay(1); });
	}
	SetOn(completedAnimContainer, true);
	Play(ResPath::Confetti);
	if (ProgressionHooks::DisableTopButton)
		ProgressionHooks::DisableTopButton(true, false);

	// Relies on the child order background, hint, word list. With fewer than three children the
	// whole slide is skipped, including its half-second wait.
	if (wordsContainer && wordsContainer->ChildCount() > 2) {
		GameObject* background = wordsContainer->GetChild(0);
		GameObject* hint = wordsContainer->GetChild(1);
		GameObject* wordList = wordsContainer->GetChild(2);
		TakeInput(wordList, false);
		auto* from = Engine::RectTransform::Of(wordList);
		auto* to = Engine::RectTransform::Of(background);
		// Anchors are copied first because sizeDelta is measured against them, and changing them
		// afterwards could shift a rect already placed.
		to->SetAnchorMin(from->anchorMin());
		to->SetAnchorMax(from->anchorMax());
		to->SetLocalPosition(from->LocalPosition());
		// The background stands 50 taller than the list: a list height of 400 sets 450.
		to->SetSizeDelta({from->sizeDelta().x, from->rect().height + 50});
		co_await Engine::Wait::Seconds(0.5);
		FadeIn(background, 0.8f, 0.3);
		// SetRelative turns the targets into offsets: a list at y 300 ends at 100. List and
		// background share the same offset and stay aligned, while the hint moves half as far.
		TransformTweens::LocalMoveY(background->GetTransform(), -200, 0.3)->SetRelative();
		TransformTweens::LocalMoveY(wordList->GetTransform(), -200, 0.3)->SetRelative();
		TransformTweens::LocalMoveY(hint->GetTransform(), -100, 0.3)->SetRelative();
	}

	// The daily branch leaves through PlayNext on its own and does not show the Next button; the
	// other two end in DealPopup, which enables it.
	if (IsDaily()) {
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::DailyPuzzleCompleted(), {});
		StartRoutine(DailyPuzzleAnimate());
	} else if (!_Data->IsFirstCompleted) {
		// A repeated level has no progress to sweep, so it goes straight to the button. DealPopup
		// still runs because it also gives back the input disabled above.
		co_await Engine::Wait::Seconds(0.5);
		Play(ResPath::WinAndToNextLevelAudio);
		SetNextInteractable(false);
		co_await Engine::Wait::Seconds(0.1);
		StartRoutine(DealPopup());
		playNextButton->SetActive(true, true);
		SetOn(btnInnerFlashParticle, true);
		if (piggyBankButton)
			piggyBankButton->SetActive(true);
	} else {
		StartRoutine(Animate());
	}
}

// Moves the bar from the previous step to the current one in half a second: 3 of 10 runs from
// about 0.2 to about 0.3. A missing bar or a total of 0 returns at once, without the sound.
Engine::Routine LevelCompletePage::ProgressSweep(Pelkan::ProgressBar* bar, int done, int total) {
	if (!bar || total <= 0)
		co_return;
	// The lower end is 0.001 instead of 0, so the first step of a bar starts there.
	const float from = Lerp(0.001f, 1, static_cast<float>(done - 1) / static_cast<float>(total));
	const float to = Lerp(0.001f, 1, static_cast<float>(done) / static_cast<float>(total));
	constexpr double SWEEP_MILLISECONDS = 500;
	const double begin = Pelkan::Utilities::SystemTimeInMilliseconds();
	while (true) {
		// The position follows elapsed time, not a frame count, so a slow frame makes a larger
		// step and the sweep does not take longer.
		const double elapsed = Pelkan::Utilities::SystemTimeInMilliseconds() - begin;
		if (elapsed >= SWEEP_MILLISECONDS)
			break;
		bar->SetValue(Lerp(from, to, static_cast<float>(elapsed / SWEEP_MILLISECONDS)), false);
		co_await Engine::Wait::NextFrame();
	}
	Play(ResPath::CompletedNewLevelAudio);
	// The loop ends before it draws the final position, so the exact count is set here.
	bar->SetValue(done, total);
}

Engine::Routine LevelCompletePage::Animate() {
	const int done = CategoryLevelNumber();
	const int total = CategoryLevelCount();
	if (progressBar)
		progressBar->SetValue(done - 1, total);
	co_await Engine::Wait::Seconds(1);
	FadeIn(levelProgressContainer, 1, 0.2, [this] { SetOn(GiftBgParticle, true); });
	const bool isCategoryCompleted = done == total;
	// Runs beside this routine and decides who continues. In an unfinished category AnimTheme goes
	// on to PiggyStep and this routine ends after its sweep. In a finished one AnimTheme stops
	// once its bar is shown, and closing the reward below starts it again.
	StartRoutine(AnimTheme(isCategoryCompleted, 0.8, true));
	co_await Engine::Wait::Seconds(0.3);
	co_await ProgressSweep(progressBar, done, total);
	if (!isCategoryCompleted)
		co_return;
	progressBar->SetText("Completed!");
	co_await Engine::Wait::Seconds(0.4);

	Log::Info(_LogTag, Fill("完成新的小节,获得奖励,奖励类型:{0},奖励数量:{1}", _Reward->RewardName(),
	                        _Reward->RewardQuantity()));
	if (rewardBoxContianer) {
		Engine::Transform* box = rewardBoxContianer->GetTransform();
		box->SetLocalRotation(-8);
		// Ten swings of 0.1 seconds between -8 and 8 degrees last one second. The wait below is
		// 0.6, so the box is still shaking when the lid flies off.
		TransformTweens::LocalRotate(box, 8, 0.1)
		    ->SetEase(Engine::Ease::InOutQuad)
		    .SetLoops(10, Engine::LoopType::Yoyo)
		    .OnComplete([box] { TransformTweens::LocalRotate(box, 0, 0.1); });
	}
	co_await Engine::Wait::Seconds(0.6);

	Play(ResPath::BonusBurst);
	SetOn(giftBoxParticle, true);
	Engine::Transform* lidAt = lid ? lid->GetTransform() : nullptr;
	// Saved before the jump carries the lid 120 units to the left; the end of this routine puts it
	// back here.
	const Engine::Vector3 lidPlace = lidAt ? lidAt->LocalPosition() : Engine::Vector3{};
	if (lidAt) {
		TransformTweens::LocalRotate(lidAt, 60, 0.4);
		TransformTweens::LocalJump(lidAt, lidPlace + Engine::Vector3{-120, 0, 0}, 10, 1, 0.4)->OnComplete([this] {
			SetOn(lid, false);
		});
	}
	co_await Engine::Wait::Seconds(0.6);

	SetOn(GiftBgParticle, false);
	SetOn(ThemeBgParticle, false);
	Play(ResPath::GetRewardAudio);
	auto entity = std::make_shared<SingRewardEntity>();
	entity->Title = "CompletedCategory";
	entity->RewardType = _Reward->RewardName();
	entity->RewardQuantity = _Reward->RewardQuantity();
	entity->EnableDouble = _Reward->EnableRewardDouble();
	entity->Remark = Fill("完成第{0}小节", CurrentLevel()->levelData->CategoryNumber);
	entity->DoubleRewrdInstruction = "小节奖励翻倍";
	// Carries the amount PayEarnings has already given: 50 for a paid reward of 50, 0 when none
	// was paid.
	entity->PaidQuantity = _Paid.categoryRewardPaid ? entity->RewardQuantity : 0;
	// Resumes the theme step that stopped for this reward. Passing false lets it run through to
	// PiggyStep, and it needs no fade because its container is already on screen.
	ShowReward(entity, [this] {
		SetOn(BoxOpenedParticle, true);
		SetOn(GiftBgParticle, true);
		StartRoutine(AnimTheme(false, 0.01, false));
	});
	// ShowReward does not wait for the popup to close, so the box is reset as soon as that call
	// returns.
	SetOn(giftBoxParticle, false);
	if (lidAt) {
		TransformTweens::LocalRotate(lidAt, 0, 0.01);
		TransformTweens::LocalMove(lidAt, lidPlace, 0.01);
	}
}

Engine::Routine LevelCompletePage::AnimTheme(bool isCategoryCompleted, double delay, bool fade) {
	const ThemeContext& context = _Paid.themeContext;
	// With no theme to advance, the routine still waits and moves on to PiggyStep, unless a
	// category reward has yet to be shown.
	if (!context.HasSelectedTheme || !context.CurrentTheme) {
		co_await Engine::Wait::Seconds(0.5);
		if (isCategoryCompleted)
			co_return;
		co_await Engine::Wait::Seconds(delay);
		PiggyStep(false);
		co_return;
	}
	// This shared pointer keeps the theme alive across the waits below, up to the use of its name
	// in the reward.
	const std::shared_ptr<Theme> theme = context.CurrentTheme;
	const ThemeProgress progress = context.Progress(_Paid.passedLevel);
	if (themeProgressBar)
		themeProgressBar->SetValue(progress.Done - 1, progress.Total);
	if (themeBoxImage)
		themeBoxImage->SetSprite(theme->Thumbnail);
	co_await Engine::Wait::Seconds(delay);
	if (fade) {
		FadeIn(themeProgressContainer, 1, 0.2, [this] { SetOn(ThemeBgParticle, true); });
	} else {
		GroupOf(themeProgressContainer)->alpha = 1;
		SetOn(themeProgressContainer, true);
		SetOn(ThemeBgParticle, true);
	}
	if (isCategoryCompleted)
		co_return;
	co_await Engine::Wait::Seconds(0.5);
	co_await ProgressSweep(themeProgressBar, progress.Done, progress.Total);
	co_await Engine::Wait::Seconds(0.4);
	// The same equality as in PayEarnings, so the celebration matches the level that won the
	// theme.
	if (_Paid.passedLevel != context.UnlockLevel()) {
		PiggyStep(false);
		co_return;
	}

	themeProgressBar->SetText("Completed!");
	SetOn(themeParticle, true);
	if (themeBoxContainer) {
		Engine::Transform* box = themeBoxContainer->GetTransform();
		// Jumping to its own position makes the box hop 25 units and land where it stood.
		TransformTweens::LocalJump(box, box->LocalPosition(), 25, 1, 0.5);
	}
	Play(ResPath::BonusBurst);
	co_await Engine::Wait::Seconds(0.5);
	if (getIcon) {
		FadeIn(getIcon, 1, 0.2);
	}
	co_await Engine::Wait::Seconds(0.4);

	Play(ResPath::GetThemeAudio);
	for (GameObject* glow : {ThemeBgParticle, GiftBgParticle, BoxOpenedParticle})
		SetOn(glow, false);
	auto entity = std::make_shared<SingRewardEntity>();
	entity->Title = "ThemeBonus";
	entity->RewardType = "Theme";
	entity->RewardQuantity = 1;
	entity->Remark = "解锁主题" + theme->Name;
	// Applying the theme and continuing the sequence are separate callbacks: CollectTheme does the
	// first, AfterThemeClosed the second.
	entity->CollectAction = [this] { CollectTheme(); };
	ShowReward(entity, [this] { AfterThemeClosed(); });
	SetOn(themeParticle, false);
}

void LevelCompletePage::AfterThemeClosed() {
	SetOn(GiftBgParticle, true);
	SetOn(ThemeBgParticle, true);
	// This glow belongs to the opened category box, so it returns only after a category's last
	// level.
	SetOn(BoxOpenedParticle, IsCategoryLastLevel());
	PiggyStep(true);
}

void LevelCompletePage::PiggyStep(bool afterThemeReward) {
	const bool running = ProgressionHooks::PiggyBankHasValid && ProgressionHooks::PiggyBankHasValid();
	// Next comes up quietly only after a theme reward when no bank is running or there is no
	// button. Otherwise it arrives through DelayAudio, called directly without a button. With one,
	// AfterPaidLevel has to call delayAudio back, because nothing else on this path shows Next.
	if (!afterThemeReward || (running && piggyBankButton)) {
		auto delayAudio = [this](bool pigShow) { StartRoutine(DelayAudio(pigShow)); };
		if (piggyBankButton)
			piggyBankButton->AfterPaidLevel(_Paid.piggyCoins, delayAudio);
		else
			delayAudio(false);
		return;
	}
	// After the theme's reward without a running bank: Next comes quietly.
	SetNextInteractable(false);
	playNextButton->SetActive(true, false);
	StartRoutine(DealPopup());
}

Engine::Routine LevelCompletePage::DelayAudio(bool pigShow) {
	if (pigShow)
		co_await Engine::Wait::Seconds(0.3);
	Play(ResPath::WinAndToNextLevelAudio);
	// The button becomes visible below but stays disabled until DealPopup has finished.
	SetNextInteractable(false);
	co_await Engine::Wait::Seconds(0.1);
	SetOn(btnInnerFlashParticle, true);
	playNextButton->SetActive(true, true);
	StartRoutine(DealPopup());
}

void LevelCompletePage::CollectTheme() {
	const ThemeContext& context = _Paid.themeContext;
	if (context.HasSelectedTheme && context.CurrentTheme && ModesHooks::ChangeTheme)
		ModesHooks::ChangeTheme(context.CurrentTheme);
}

void LevelCompletePage::ShowReward(const std::shared_ptr<SingRewardEntity>& entity, std::function<void()> closed) {
	auto* popups = Pelkan::PopupManager::Instance();
	Pelkan::Popup* popup = popups ? popups->GetPopupById("CollectSingleRewardPopup") : nullptr;
	if (popup) {
		// Called once, however the popup closes.
		auto once = std::make_shared<std::function<void()>>(closed);
		popups->Show(
		    "CollectSingleRewardPopup",
		    [once](bool, const Engine::Args&) {
			    // The shared function is emptied before it runs, so a second close call, even one
			    // made from inside the first, finds nothing to do.
			    if (auto run = std::exchange(*once, nullptr))
				    run();
		    },
		    Engine::MakeArgs(entity));
		// IsActive decides whether the popup really came up. If it did not, the stored callback is
		// cleared, so that a late call cannot run closed again after the direct call below.
		if (popup->IsActive)
			return;
		*once = nullptr;
	}
	// The reward was paid with the completion; without its popup the sequence goes on.
	Log::Warn(_LogTag, "奖励弹窗无法展示,继续流程");
	// Without a popup to collect from, the action runs here, ahead of closed, so a theme is
	// applied before the sequence continues.
	if (entity->CollectAction)
		entity->CollectAction();
	closed();
}

// Daily puzzle.

Engine::Routine LevelCompletePage::DailyPuzzleAnimate() {
	co_await Engine::Wait::Seconds(1.5);
	if (GameViewHooks::DailyPuzzleDate) {
		// Without a hook or a date the labels keep their text and the animation runs all the same.
		if (std::optional<Engine::DateTime> date = GameViewHooks::DailyPuzzleDate()) {
			dailyPuzzleMonthText->SetText(CommHelper::GetMonthShortName(date->Month()));
			dailyPuzzleDayText->SetText(std::to_string(date->Day()));
		}
	}
	// The three objects must be set, as they are used untested. Each turns transparent before it
	// is activated, so it stays unseen until its own fade.
	for (GameObject* part : {dailyPuzzleDateContainer, dailyPuzzleRemarkContainer, dailyPuzzleLightStar}) {
		GroupOf(part)->alpha = 0;
		part->SetActive(true);
	}
	auto slideIn = [](GameObject* part, double seconds) {
		Engine::Transform* at = part->GetTransform();
		// The resting place is read before the part is lifted, so the slide ends where the part
		// was: y 40 starts at 140 and returns to 40.
		const Engine::Vector3 place = at->LocalPosition();
		at->SetLocalPosition(place + Engine::Vector3{0, 100, 0});
		TransformTweens::LocalMove(at, place, seconds);
		UiTweens::Fade(GroupOf(part), 1, seconds);
	};
	slideIn(dailyPuzzleDateContainer, 1);
	co_await Engine::Wait::Seconds(1);
	UiTweens::Fade(GroupOf(dailyPuzzleLightStar), 1, 0.5);
	Play(ResPath::CompletedNewLevelAudio);
	co_await Engine::Wait::Seconds(0.5);
	slideIn(dailyPuzzleRemarkContainer, 0.5);
	co_await Engine::Wait::Seconds(0.5);
	Play(ResPath::WinAndToNextLevelAudio);
	// The wave is not awaited; the 1.5 seconds below leave room for it. A tile takes 0.9 seconds
	// and starts 0.04 after its neighbour, so 11 tiles finish after about 1.3.
	StartRoutine(TilesWaveAnim());
	co_await Engine::Wait::Seconds(1.5);
	PlayNext(false);
}

Engine::Routine LevelCompletePage::TilesWaveAnim() {
	co_await Engine::Wait::NextFrame();
	if (tileList.empty())
		co_return;
	// The first tile's scale serves as the base for the whole row: at 0.8, the 1.2 step peaks at
	// 0.96.
	const float height = tileList.front()->GetTransform()->LocalScale().y;
	double start = 0;
	for (GameObject* tile : tileList) {
		Engine::Transform* at = tile->GetTransform();
		const Engine::Vector3 place = at->LocalPosition();
		struct Step {
			double delay;
			float scale;
			double seconds;
		};
		// No step starts before the previous one has ended (0.2 + 0.25 = 0.45), so the scale
		// tweens of a tile do not compete, and the last factor of 1 restores its height.
		for (const Step& step : {Step{0, 0.7f, 0.2}, Step{0.2, 1.2f, 0.25}, Step{0.45, 1, 0.1}, Step{0.6, 0.7f, 0.1},
		                         Step{0.7, 1, 0.1}, Step{0.8, 0.9f, 0.05}, Step{0.85, 1, 0.05}})
			TransformTweens::ScaleY(at, step.scale * height, step.seconds)->SetDelay(start + step.delay);
		// Starts together with the stretch at 0.2 and lands on the tile's own place.
		TransformTweens::LocalJump(at, place, 100, 1, 0.4)->SetEase(Engine::Ease::Linear).SetDelay(start + 0.2);
		start += 0.04;
	}
}

void LevelCompletePage::ResumeDailyPuzzleUI() {
	for (GameObject* part : {dailyPuzzleDateContainer, dailyPuzzleRemarkContainer, dailyPuzzleLightStar})
		SetOn(part, false);
	// The star does not slide, so it needs no reset. For the other two, local zero is the place
	// slideIn will read as their resting position next time, even if a slide was cut short.
	for (GameObject* part : {dailyPuzzleDateContainer, dailyPuzzleRemarkContainer})
		if (part)
			part->GetTransform()->SetLocalPosition({});
}

} // namespace Gridwell
