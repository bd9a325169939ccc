/*
 * Asks for a star rating and sends the player on to a feedback mail or to the store. BeforeShow
 * either restores the stored rating or starts a demo in which a hand points at the last star and
 * the stars light up. Taps and the demo both go through SetStar, which keeps a single star routine
 * running and leaves the choice in startNum. GoToRate reads startNum, saves it and picks the way
 * out. showSerial ties a late in-app completion to the show that asked for it.
 */
#include "progression/social/RatePopup.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "core/themes/KvText.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "platform/base/Format.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <functional>

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
namespace Kit = ViewKit;

namespace {

constexpr Color INK = Color::FromRgb(0x3B2A1A);
constexpr float STAR_SPACING = 160;
constexpr double STAR_STEP_SECONDS = 0.1;

// A scale tween that a later one on the same object replaces.
void ScaleOwned(GameObject* object, float scale, double seconds, std::function<void()> done) {
	auto tween = Engine::TransformTweens::Scale(object->GetTransform(), scale, seconds);
	tween->SetTarget(object);
	tween->SetEase(Engine::Ease::Linear);
	if (done)
		tween->OnComplete(std::move(done));
}

} // namespace

void RatePopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, 0}, {920, 820});
	content = panel->AddComponent<Engine::CanvasGroup>();
	Kit::PanelTitle(panel, {0, -100}, {760, 110}, "RATE QUILLMOOR", 60, INK);
	GameObject* line = Kit::Rect("Line", panel, {0.5f, 1}, {0, -210}, {760, 90});
	Kit::AddLabel(line, "Tap a star to rate us", 44, INK, Engine::Text::FontStyle::Normal);
	Kit::PopupCloseButton(this, panel);

	selectedSprite = Engine::Resources::LoadSprite(Kit::Icon("Star"));
	unSelectedSprite = Engine::Resources::LoadSprite(Kit::Icon("StarEmpty"));
	for (int i = 0; i < STAR_COUNT; ++i) {
		// Centres the row on the middle star: with five stars the positions are -320, -160, 0, 160
		// and 320.
		const float x = STAR_SPACING * static_cast<float>(i - STAR_COUNT / 2);
		auto* star = Kit::MakeButton<KvButton>("Star" + std::to_string(i + 1), panel, {0.5f, 0.5f}, {x, 20}, {140, 140},
		                                       Kit::Icon("StarEmpty"), "", 0);
		// The stars answer at once; the press bounce would fight the demo's scale.
		star->SetAnimationType(KvButton::AnimType::None);
		starList.push_back(star);
	}
	// Slightly right of and below the star at twice the spacing, so the hand appears to point at
	// it.
	GameObject* hand = Kit::Rect("Hand", panel, {0.5f, 0.5f}, {STAR_SPACING * 2 + 40, -90}, {120, 120});
	handlImage = Kit::AddImage(hand, Kit::Icon("Hand"), Color::White());
	// The hand lies over the star area and must not swallow taps meant for the stars.
	handlImage->SetRaycastTarget(false);
	hand->SetActive(false);
	rateButton = Kit::MakeButton<KvButton>("RateButton", panel, {0.5f, 0}, {0, 150}, {460, 130},
	                                       Kit::Icon("button_green"), "RATE", 52);
	rateButton->gameObject()->SetActive(false);
}

void RatePopup::Initialize() {
	// A view with rateButton already assigned is kept. It must then also supply content,
	// handlImage and at least one star, because StopRoutines uses them on every show.
	if (!rateButton)
		BuildView();
	Pelkan::Popup::Initialize();
	rateButton->AddListener([this] { GoToRate(); });
	for (int i = 0; i < static_cast<int>(starList.size()); ++i)
		starList[static_cast<size_t>(i)]->AddListener([this, i] { SetStar(i + 1, false); });
}

void RatePopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// Has to come before the stars are set below, or a demo left from the last show could go on to
	// light them.
	StopRoutines();
	++showSerial;
	_HasClickRate = false;
	rateButton->gameObject()->SetActive(false);
	const int rateStar = UserInfo::Instance().RateStar();
	Log::Info(_LogTag, Engine::Format::Fill("我的当前评分:{0}", rateStar));
	// The demo is only for players without a rating; a stored rating of 4 comes back as four lit
	// stars and a visible button.
	if (startNum > 0 || rateStar > 0)
		SetStar(rateStar, false);
	else
		demoRoutine = StartCoroutine(PlayAnim());
	// Without a flag from the opener, _InApp keeps its previous value.
	if (const bool* inApp = Engine::ArgAt<bool>(inData, 0))
		_InApp = *inApp;
}

void RatePopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	// The demo itself sets startNum to the full count. Clearing it when the player never pressed
	// the button lets the demo play again next time, as long as no rating is stored.
	if (!_HasClickRate)
		startNum = 0;
}

void RatePopup::SetStar(int num, bool playAnim) {
	// Two routines at once would light and clear the same stars, so the latest choice replaces the
	// running one.
	if (starRoutine)
		StopCoroutine(starRoutine);
	starRoutine = StartCoroutine(SetStarRoutine(num, playAnim));
}

Engine::Routine RatePopup::SetStarRoutine(int num, bool playAnim) {
	// The number of lit stars, not an index: 3 lights indexes 0 to 2 and clears the rest.
	startNum = std::clamp(num, 0, STAR_COUNT);
	for (int i = startNum; i < STAR_COUNT; ++i)
		SetLit(i, false);
	if (!playAnim) {
		for (int i = 0; i < startNum; ++i)
			SetLit(i, true);
		UpdateButton(startNum);
		co_await Engine::Wait::NextFrame();
		co_return;
	}
	// The first star lights without delay and the others 0.1 s apart. Five stars are lit after 0.4
	// s, and the button follows at 0.5 s.
	for (int i = 0; i < startNum; ++i) {
		if (i > 0)
			co_await Engine::Wait::Seconds(STAR_STEP_SECONDS);
		SetLit(i, true);
	}
	co_await Engine::Wait::Seconds(STAR_STEP_SECONDS);
	UpdateButton(startNum);
}

void RatePopup::SetLit(int index, bool lit) {
	if (index < 0 || index >= static_cast<int>(starList.size()))
		return;
	if (Engine::Image* image = starList[static_cast<size_t>(index)]->gameObject()->GetComponent<Engine::Image>())
		image->SetSprite(lit ? selectedSprite : unSelectedSprite);
}

void RatePopup::UpdateButton(int stars) {
	// The label follows the same split as GoToRate: below the full count the button opens a mail,
	// at the full count the store.
	if (KvText* text = rateButton->Text())
		text->SetText(stars < STAR_COUNT ? "EMAIL US" : "RATE");
	GameObject* button = rateButton->gameObject();
	if (stars == 0) {
		button->SetActive(false);
		return;
	}
	button->SetActive(true);
	// ScaleOwned targets its tweens at the object, so this ends a pulse left from an earlier tap
	// before a new one begins.
	Engine::Tweens::Kill(button);
	// The completion runs 0.2 s later, when the button may be gone, so it holds a Ref and checks
	// it instead of a bare pointer.
	Engine::Ref<GameObject> ref(button);
	ScaleOwned(button, 1.1f, 0.2, [ref] {
		if (GameObject* live = ref.Get())
			ScaleOwned(live, 1.0f, 0.1, nullptr);
	});
}

// Runs for about 2.8 s: a 0.5 s pause, 0.5 s for the hand to fade in, 0.8 s for the last star to
// grow and shrink, then 1 s while the stars light up.
Engine::Routine RatePopup::PlayAnim() {
	SetStar(0, false);
	co_await Engine::Wait::Seconds(0.5);
	// The demo's hand and star would be cut short by a tap.
	content->interactable = false;
	Engine::Color faded = handlImage->color();
	faded.a = 0;
	handlImage->SetColor(faded);
	handlImage->gameObject()->SetActive(true);
	Engine::UiTweens::Fade(handlImage, 1.0f, 0.5);
	co_await Engine::Wait::Seconds(0.5);
	GameObject* fifth = starList.back()->gameObject();
	ScaleOwned(fifth, 1.3f, 0.5, nullptr);
	co_await Engine::Wait::Seconds(0.5);
	ScaleOwned(fifth, 1.0f, 0.3, nullptr);
	co_await Engine::Wait::Seconds(0.3);
	// PlayAnim2: the stars light one by one and the hand leaves.
	SetStar(STAR_COUNT, true);
	handlImage->gameObject()->SetActive(false);
	// Longer than the roughly 0.5 s the stars and button need, so input returns only after the
	// full rating is on display.
	co_await Engine::Wait::Seconds(1);
	content->interactable = true;
}

void RatePopup::StopRoutines() {
	if (starRoutine)
		StopCoroutine(starRoutine);
	if (demoRoutine)
		StopCoroutine(demoRoutine);
	// A demo cut short by a close must not leave the next show without input.
	content->interactable = true;
	handlImage->gameObject()->SetActive(false);
	// Undoes the demo's enlargement of the last star, which reaches 1.3 and may not have shrunk
	// back.
	starList.back()->gameObject()->GetTransform()->SetLocalScale({1, 1, 1});
}

void RatePopup::GoToRate() {
	_HasClickRate = true;
	Log::Info(_LogTag, "评分");
	if (startNum == 0)
		return;
	// Stored and saved before the mail or the store takes over, so the rating is kept even if the
	// player does not come back.
	UserInfo::Instance().SetRateStar(startNum);
	Pelkan::SaveManager::Instance().Save();
	auto entity = CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Mark, std::to_string(startNum), "",
	                                            "用户评分", Pelkan::EventPriority::Normal);
	Pelkan::EventLog::Instance().Info(entity);
	// A lower rating opens the mail and leaves the popup open, so the player can still change the
	// stars.
	if (startNum < STAR_COUNT) {
		CommHelper::SendEmial("评分反馈", "");
		return;
	}
	if (_InApp) {
		Engine::Ref<RatePopup> self(this);
		// Captured by value: if the button is pressed in show 3 and the popup is reopened as show
		// 4, the late completion still carries 3 and closes nothing.
		const uint64_t show = showSerial;
		CommHelper::OpenAppMarket(true, [self, show] {
			if (RatePopup* popup = self.Get())
				popup->CloseAfterRating(show);
		});
		return;
	}
	CommHelper::OpenAppMarket(false, nullptr);
	Hide(false, {});
}

void RatePopup::CloseAfterRating(uint64_t show) {
	// The player may have closed this show, or opened a new one, before the review ended.
	if (!IsActive || show != showSerial) {
		Log::Info(_LogTag, "评分结束时弹窗已关闭");
		return;
	}
	Hide(false, {});
}

} // namespace Gridwell
