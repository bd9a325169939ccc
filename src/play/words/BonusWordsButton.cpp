/*
 * Keeps a count of bonus words on a tool button, lists the words in a panel and runs the reward
 * stages that span levels. A found word arrives over the event bus, passes CountsFor when that is
 * set, and starts FoundBonusWord. For a level that still counts, that routine books the word
 * through CountWord, waits, and then redraws with Renew and a pulse or, when the stage is full,
 * with a burst and Reward. Pulse and burst share _AnimFlag. The parts must exist before Initial,
 * either from the scene or from BuildView.
 */
#include "play/words/BonusWordsButton.h"

#include "core/controls/ProgressBar.h"
#include "core/controls/RadisProgressBar.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/GameContext.h"
#include "economy/rewards/IRewardCollection.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameViewHooks.h"

#include <algorithm>

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Engine::TransformTweens;
using Engine::UiTweens;
using Engine::Format::Fill;
using Pelkan::Log;
namespace Kit = ViewKit;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0xFFF4DC);
constexpr Engine::Vector2 CENTER{0.5f, 0.5f};
// The short header belongs to completed levels, where SetHeaderStatus hides the ring, the tip and
// the bar.
constexpr float COMPLETED_HEADER_HEIGHT = 150;
constexpr float PROGRESS_HEADER_HEIGHT = 256;

// Reuses the object's group or adds one on first need, so Show and Hide fade the same group and
// the scene need not supply it.
Engine::CanvasGroup* GroupOf(GameObject* object) {
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	return group ? group : object->AddComponent<Engine::CanvasGroup>();
}

} // namespace

int BonusWordsButton::GetCurrentDestionNum(int stage) {
	struct Band {
		int lastStage;
		int words;
	};
	// Bands must stay in ascending order of lastStage, because the first one that reaches the
	// stage wins. Stage 5 passes the bands ending at 0, 1, 2 and 3, stops at {8, 50} and needs 50
	// words.
	static constexpr Band BANDS[] = {{0, 10},  {1, 20},  {2, 30},   {3, 40},    {8, 50},   {15, 60},
	                                 {30, 70}, {50, 80}, {100, 90}, {150, 120}, {300, 150}};
	for (const Band& band : BANDS)
		if (stage <= band.lastStage)
			return band.words;
	// Stages from 301 on share one target.
	return 200;
}

// Builds the button's own parts under this object and the list panel under panelParent. The panel
// is left inactive and without rows; Initial makes the row pool from itemTemplate, so it has to
// run afterwards.
void BonusWordsButton::BuildView(GameObject* panelParent) {
	GameObject* self = gameObject();
	GameObject* number = Kit::Rect("CurrentText", self, {0.5f, 0}, {0, 10}, {120, 56});
	currentText = Kit::AddLabel(number, "0", 40, TEXT_COLOR);
	radisProgressBar =
	    Kit::Rect("RadisProgress", self, CENTER, {}, {170, 170})->AddComponent<Pelkan::RadisProgressBar>();
	bonusWordCompleteParticle = Kit::Rect("CompleteParticle", self, CENTER, {}, {260, 260});
	// The star is larger than the ring, 260 against 170, so it must not catch pointer input meant
	// for what lies under it.
	Kit::AddImage(bonusWordCompleteParticle, Kit::Icon("Star"), Color{1, 0.9f, 0.5f, 0.5f})->SetRaycastTarget(false);
	bonusWordCompleteParticle->SetActive(false);

	wordsContianer = Kit::Fill("BonusWordsPanel", panelParent);
	buttonMask = Kit::Fill("Mask", wordsContianer);
	Kit::AddPanel(buttonMask, Color{0, 0, 0, 0.6f});
	// The tap-anywhere-to-close area: clear over the dimming, which it fills.
	KvButton* maskButton = Kit::MakeButton<KvButton>("MaskButton", buttonMask, CENTER, {}, {1080, 1920}, "", "", 0);
	Engine::RectTransform::Of(maskButton->gameObject())->Stretch();
	maskButton->gameObject()->GetComponent<Engine::Image>()->SetColor(Color{1, 1, 1, 0.01f});
	maskButton->gameObject()->AddComponent<Kit::PlainPanel>();
	uiContainer = Kit::Rect("Body", wordsContianer, CENTER, {0, 80}, {900, 1000});
	Kit::AddImage(uiContainer, Kit::Icon("panel"), Color::FromRgb(0x243356));
	popupHeader = Kit::Rect("Header", uiContainer, {0.5f, 1}, {0, -128}, {900, PROGRESS_HEADER_HEIGHT});
	Kit::AddLabel(Kit::Rect("Title", popupHeader, {0.5f, 1}, {0, -50}, {800, 80}), "BONUS WORDS", 60, TEXT_COLOR);
	heightContainer = Kit::Rect("Progress", popupHeader, CENTER, {0, -20}, {800, 60});
	GameObject* back = Kit::Rect("Bar", heightContainer, CENTER, {-60, 0}, {600, 44});
	Kit::AddImage(back, Kit::Icon("shade"), Color::FromRgb(0x0E1528));
	Engine::Image* fill = Kit::AddPanel(Kit::Fill("Fill", back), Color::FromRgb(0x9ED27F));
	fill->SetType(Engine::Image::Type::Filled);
	fill->SetFillMethod(Engine::Image::FillMethod::Horizontal);
	progressBar = back->AddComponent<Pelkan::ProgressBar>();
	progressBar->fillImage = fill;
	// Stays empty until Initial writes the configured reward into it.
	coinNumber = Kit::AddLabel(Kit::Rect("Coins", heightContainer, CENTER, {350, 0}, {160, 60}), "", 44, TEXT_COLOR);
	tipText = Kit::Rect("Tip", popupHeader, {0.5f, 0}, {0, 30}, {800, 50});
	Kit::AddLabel(tipText, "Find bonus words to earn coins", 34, TEXT_COLOR, Engine::Text::FontStyle::Normal);
	scrollArea = Kit::Rect("ScrollArea", uiContainer, CENTER, {0, -120}, {820, 700});
	bounsWordsContainer = Kit::Fill("Rows", scrollArea);
	closeButton =
	    Kit::MakeButton<KvButton>("CloseButton", uiContainer, {1, 1}, {-60, -60}, {100, 100}, Kit::Icon("Back"), "", 0);
	// The row gets no position here, because Show places it anew each time it comes out of the
	// pool.
	itemTemplate = [](GameObject* parent) {
		GameObject* row = Kit::Rect("BonusWordRow", parent, {0.5f, 1}, {}, {800, 80});
		Kit::AddLabel(row, "", 48, TEXT_COLOR);
		return row;
	};
	wordsContianer->SetActive(false);
}

// May run more than once: the pool and the event handler are made a single time, while the
// counting callback and the coin label are renewed on each call. A null part is passed over.
void BonusWordsButton::Initial(std::function<int()> getCurrentBoundsWordsCount) {
	if (scrollArea && itemTemplate && !itemPool) {
		Engine::Transform* pool =
		    Pelkan::ObjPool::CreatePoolContainer(scrollArea->GetTransform(), "BonusWordsButtonPool");
		itemPool = std::make_unique<Pelkan::ObjPool>(itemTemplate, 1, pool);
	}
	FoundCount = std::move(getCurrentBoundsWordsCount);
	if (currentText)
		textContainer = Engine::RectTransform::Of(currentText->gameObject()->Parent());
	if (coinNumber)
		coinNumber->SetText(std::to_string(ConfigHelper::Instance().FoundBounsWordsRewardCoins));
	if (buttonMask) {
		auto* rect = Engine::RectTransform::Of(buttonMask);
		rect->SetOffsetMax({rect->offsetMax().x, Pelkan::Model::GameContext::Instance().ScreenHeight()});
	}
	// One registration per button, since a second handler would count the same word twice.
	if (!hooked) {
		for (KvButton* button : {buttonMask ? buttonMask->GetComponentInChildren<KvButton>() : nullptr, closeButton}) {
			if (!button)
				continue;
			button->RemoveAllListeners();
			button->AddListener([this] { Hide(); });
		}
		// The views hand every new bonus word to the bus; its stage step starts here.
		Pelkan::EventManager::Instance().RegisterEventHandler(
		    Pelkan::EventId::FoundBonusWord(),
		    Engine::Delegate<const Engine::Args&>(
		        std::function<void(const Engine::Args&)>([ref = Engine::Ref(this)](const Engine::Args& data) {
			        // The bus can still hold this handler when the button is gone, so the button
			        // is reached through a reference that may come back null.
			        BonusWordsButton* self = ref.Get();
			        const auto* level = Engine::ArgAt<std::shared_ptr<ActiveLevel>>(data, 1);
			        if (!self || !level || !*level)
				        return;
			        if (self->CountsFor && !self->CountsFor(**level))
				        return;
			        // Words of these levels only raise the number on the button; the stage does
			        // not move.
			        const bool completed = (*level)->IsCompleted() || (*level)->PlayMode == PlayMode::DailyChallenge;
			        // On the dispatcher's object: hiding the button must not cut a paid stage's burst short.
			        if (Pelkan::InvokeOnMainThread* host = Pelkan::InvokeOnMainThread::Instance())
				        host->StartCoroutine(self->FoundBonusWord(completed));
		        })));
		hooked = true;
	}
	Renew(false, false);
}

// Takes a share from 0 to 1 and puts the same value on the ring of the button and the bar of the
// panel.
void BonusWordsButton::ShowProgress(float progress) {
	if (radisProgressBar)
		radisProgressBar->SetValue(progress);
	if (progressBar)
		progressBar->SetValue(progress, false);
}

// Redraws from stored state and books no word itself. With initial set it first clears what the
// previous level left: the ring, both animation flags and _BonusWordsCount, which is read afresh
// from FoundCount. A completed level then shows that number alone and returns before the stage
// progress is touched.
void BonusWordsButton::Renew(bool levelCompleted, bool initial) {
	if (initial) {
		if (radisProgressBar) {
			radisProgressBar->Initial();
			radisProgressBar->SetCurrentProgressValue(0);
		}
		SetInteractable(true);
		_BonusWordsCount = FoundCount ? FoundCount() : 0;
		_AnimFlag = false;
		_ContainerShaking = false;
	}
	if (levelCompleted) {
		if (currentText)
			currentText->SetText(std::to_string(_BonusWordsCount));
		Log::Info(_LogTag, Fill("当前关卡已经完成过/每日挑战模式，找到奖励单词数量:{0}", _BonusWordsCount));
		return;
	}
	const ToolContext& context = UserInfo::Instance().ToolContext();
	const int target = GetCurrentDestionNum(context.CurrentBounsStage);
	// With 5 words in a stage of 20 this gives 0.25. The casts keep integer division from turning
	// that into 0, and the smallest target is 10, so the divisor is never zero.
	ShowProgress(static_cast<float>(context.CurrentBounsWordsCount) / static_cast<float>(target));
	if (currentText)
		currentText->SetText(std::to_string(FoundCount ? FoundCount() : 0));
	Log::Info(_LogTag, Fill("找到奖励单词总次数:{0},阶段:{1},目标数量:{2},当前数量:{3}", context.FoundBounsWordsTimes,
	                        context.CurrentBounsStage, target, context.CurrentBounsWordsCount));
}

// The header's height doubles as the record of the current mode, so a call for the mode already in
// place changes nothing. Switching to completed shrinks it from 256 to 150 and hides the parts
// that show stage progress.
void BonusWordsButton::SetHeaderStatus(bool completed) {
	if (!popupHeader)
		return;
	auto* rect = Engine::RectTransform::Of(popupHeader);
	const float height = completed ? COMPLETED_HEADER_HEIGHT : PROGRESS_HEADER_HEIGHT;
	if (rect->sizeDelta().y == height)
		return;
	rect->SetSizeDelta({rect->sizeDelta().x, height});
	for (GameObject* part : {radisProgressBar ? radisProgressBar->gameObject() : nullptr, tipText, heightContainer})
		if (part)
			part->SetActive(!completed);
}

// Hands back in target the size of the stage the word belonged to, read before the stage moves on,
// so that Reward can report it. At stage 0 the tenth word meets the target of 10: the count
// returns to 0, the stage becomes 1 and the next target is 20.
bool BonusWordsButton::CountWord(int& target) {
	ToolContext& context = UserInfo::Instance().ToolContext();
	context.FoundBounsWordsTimes += 1;
	target = GetCurrentDestionNum(context.CurrentBounsStage);
	context.CurrentBounsWordsCount += 1;
	if (context.CurrentBounsWordsCount < target)
		return false;
	// The stage moves on and pays in one step, saved before the burst.
	context.CurrentBounsWordsCount = 0;
	context.CurrentBounsStage += 1;
	if (GameViewHooks::GiveCoins)
		GameViewHooks::GiveCoins(ConfigHelper::Instance().FoundBounsWordsRewardCoins, false, false);
	Pelkan::SaveManager::Instance().Save();
	return true;
}

// For a level that counts, the stage is settled before the first wait and only drawn after it, so
// the animation never decides what was earned. A completed level has no stage to settle and just
// raises _BonusWordsCount.
Engine::Routine BonusWordsButton::FoundBonusWord(bool levelCompleted) {
	SetActive(true, true);
	if (levelCompleted) {
		co_await Engine::Wait::Seconds(0.55);
		_BonusWordsCount += 1;
		Renew(true, false);
		// Pulse takes the scale it finds as the rest scale, so starting one in the middle of
		// another animation would leave the button enlarged.
		if (!_AnimFlag)
			Run(Pulse());
		co_return;
	}
	// Counted with the word, so leaving in the next half second loses nothing.
	int target = 0;
	const bool stageCompleted = CountWord(target);
	CommHelper::PlayAudio("bonus_progress");
	co_await Engine::Wait::Seconds(0.55);
	if (!stageCompleted) {
		Renew(false, false);
		if (!_AnimFlag)
			Run(Pulse());
		co_return;
	}
	// CountWord has already put the stored count back to 0, so the full ring is set by hand; Renew
	// would show it empty at this point.
	ShowProgress(1);
	if (currentText)
		currentText->SetText(std::to_string(FoundCount ? FoundCount() : 0));
	_AnimFlag = true;
	SetInteractable(false);
	co_await Engine::Wait::Seconds(0.25);
	if (bonusWordCompleteParticle)
		bonusWordCompleteParticle->SetActive(true);
	Engine::Transform* at = gameObject()->GetTransform();
	const Engine::Vector3 scale = at->LocalScale();
	// Growing and returning take 1.35 + 0.1 = 1.45 seconds, which fits inside the 1.5 second wait
	// below. The button is thus back at its old scale before _AnimFlag is cleared and a pulse may
	// start.
	TransformTweens::Scale(at, scale * 1.5f, 1.35)->SetEase(Engine::Ease::Linear).OnComplete([at, scale] {
		TransformTweens::Scale(at, scale, 0.1);
	});
	CommHelper::PlayAudio("bonus_full");
	co_await Engine::Wait::Seconds(1.5);
	// The bars now move on to the new stage, including words that were counted while the burst
	// played.
	Renew(false, false);
	Reward(target);
	_AnimFlag = false;
	SetInteractable(true);
	// The star stays for another 0.8 seconds after the reward popup was asked for.
	co_await Engine::Wait::Seconds(0.8);
	SetParticleDown();
}

// Grows to 1.2 times the scale it finds and returns, 0.4 seconds in all. The flag stays up through
// both waits, so it covers the way back as well; callers check it before they start a pulse.
Engine::Routine BonusWordsButton::Pulse() {
	_AnimFlag = true;
	Engine::Transform* at = gameObject()->GetTransform();
	const Engine::Vector3 scale = at->LocalScale();
	TransformTweens::Scale(at, scale * 1.2f, 0.2);
	co_await Engine::Wait::Seconds(0.2);
	TransformTweens::Scale(at, scale, 0.2);
	co_await Engine::Wait::Seconds(0.2);
	_AnimFlag = false;
}

// Only presents the reward. The coins already went through GiveCoins in CountWord, which is why
// Credited is set; paying here again would double them. The button's own rectangle goes along for
// the collect animation.
void BonusWordsButton::Reward(int total) {
	Log::Info(_LogTag, Fill("累计收集了{0}个奖励单词,现阶段完成,发放奖励", total));
	CommHelper::PlayAudio("bonus_burst");
	const int coins = ConfigHelper::Instance().FoundBounsWordsRewardCoins;
	auto reward = std::make_shared<RewardEntity>();
	reward->RewardType = "Coin";
	reward->RewardQuantity = coins;
	reward->CollectAnimTrans = Engine::RectTransform::Of(gameObject());
	auto context = std::make_shared<CollectRewardContext>();
	context->Rewards["Coin"] = reward;
	context->Title = "CollectBounsWords";
	context->SubTitle = Fill("{0}:{1}", "Coin", coins);
	context->Remark = Fill("找到{0}个奖励单词", total);
	context->Credited = true;
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Show("ToolsContainerPopup", Engine::MakeArgs(context));
}

// Show works as a toggle, so the result compares isOpen before and after: a call on an open panel
// closes it and returns false.
bool BonusWordsButton::OpenList(const std::set<std::string>& words, bool levelCompleted) {
	const bool wasOpen = isOpen;
	Show(std::vector<std::string>(words.begin(), words.end()), levelCompleted);
	return !wasOpen && isOpen;
}

void BonusWordsButton::Show(const std::vector<std::string>& words, bool levelCompleted) {
	SetInteractable(false);
	if (isOpen || !wordsContianer) {
		Hide();
		return;
	}
	Renew(levelCompleted, false);
	if (itemPool) {
		// Rows of the last opening go back first, otherwise they would stay in the list beside the
		// new ones.
		itemPool->ReturnAllObjectsToPool();
		float y = -50;
		// Sorting a copy leaves the caller's list alone and puts the rows in ascending order
		// however the words came in.
		std::vector<std::string> sorted = words;
		std::sort(sorted.begin(), sorted.end());
		for (const std::string& word : sorted) {
			GameObject* row = itemPool->GetObject(bounsWordsContainer->GetTransform());
			// A row that cannot be had leaves no gap, because y moves on only after a row was
			// placed.
			if (!row)
				continue;
			Engine::RectTransform::Of(row)->SetAnchoredPosition({0, y});
			// Rows are 80 high, so steps of 90 leave 10 between them: -50, -140, -230 and so on.
			y -= 90;
			// The panel is still hidden here: the lookup must see inactive rows.
			if (auto* text = row->GetComponentInChildren<Engine::Text>(true))
				text->SetText(word);
		}
	}
	isOpen = true;
	Engine::CanvasGroup* body = GroupOf(uiContainer);
	Engine::CanvasGroup* mask = GroupOf(buttonMask);
	// Alpha and scale go to zero before the panel is activated, so it never appears at full size
	// ahead of its opening animation.
	body->alpha = 0;
	mask->alpha = 0;
	uiContainer->GetTransform()->SetLocalScale(Engine::Vector3{0, 0, 0});
	wordsContianer->SetActive(true);
	UiTweens::Fade(mask, 1, 0.3);
	TransformTweens::Scale(uiContainer->GetTransform(), 1.0f, 0.3)->SetEase(Engine::Ease::OutBack);
	// Input was switched off at the top of Show and returns once the body has fully faded in.
	UiTweens::Fade(body, 1, 0.3)->OnComplete([ref = Engine::Ref(this)] {
		if (BonusWordsButton* self = ref.Get())
			self->SetInteractable(true);
	});
}

// Closing takes effect at once but is seen later: isOpen drops and AfterHide runs during this
// call, while the objects stay active until the 0.3 second fade is over. Deactivating them sooner
// would cut the animation off.
void BonusWordsButton::Hide() {
	if (!wordsContianer)
		return;
	isOpen = false;
	TransformTweens::Scale(uiContainer->GetTransform(), 0.0f, 0.3);
	UiTweens::Fade(GroupOf(buttonMask), 0, 0.3);
	UiTweens::Fade(GroupOf(uiContainer), 0, 0.3)->OnComplete([ref = Engine::Ref(this)] {
		if (BonusWordsButton* self = ref.Get()) {
			self->wordsContianer->SetActive(false);
			self->SetInteractable(true);
		}
	});
	if (AfterHide)
		AfterHide();
}

void BonusWordsButton::Shake() {
	Run(ShakeRoutine());
}

// The wait for the next frame comes before the flag is tested, so of several shakes asked for in
// one frame the first to resume sets the flag and the others leave.
Engine::Routine BonusWordsButton::ShakeRoutine() {
	co_await Engine::Wait::NextFrame();
	if (_ContainerShaking)
		co_return;
	// Set as the shake starts: a second shake would take the moved place as its rest and drift the button.
	_ContainerShaking = true;
	Engine::RectTransform* rect = Engine::RectTransform::Of(gameObject());
	const float x0 = rect->anchoredPosition().x;
	// With x0 at 0 the stops are 10, -10, 10, -10 and 0. Each takes 0.05 seconds to reach and 0.05
	// to hold, half a second together, and the last one restores the starting place.
	for (float x : {x0 + 10, x0 - 10, x0 + 10, x0 - 10, x0}) {
		UiTweens::AnchorPosX(rect, x, 0.05);
		co_await Engine::Wait::Seconds(0.05);
		co_await Engine::Wait::Seconds(0.05);
	}
	_ContainerShaking = false;
}

// Chooses which object carries the routine: this button while it is active in the hierarchy,
// otherwise the dispatcher's object. With neither at hand the routine is dropped.
void BonusWordsButton::Run(Engine::Routine routine) {
	// A word found while the button is still hidden must count all the same.
	if (gameObject()->ActiveInHierarchy()) {
		StartCoroutine(std::move(routine));
	} else if (Pelkan::InvokeOnMainThread* host = Pelkan::InvokeOnMainThread::Instance()) {
		host->StartCoroutine(std::move(routine));
	}
}

// FoundBonusWord calls this at the end of a burst; being public, it also lets a view put the star
// away earlier.
void BonusWordsButton::SetParticleDown() {
	if (bonusWordCompleteParticle)
		bonusWordCompleteParticle->SetActive(false);
}

} // namespace Gridwell
