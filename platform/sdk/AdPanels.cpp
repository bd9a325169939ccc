/*
 * Draws the banner and the full-screen ad panel, and reports how a panel ended. Awake builds both
 * once, hidden, and registers with AdSdk; later calls place, relabel and toggle the same objects.
 * ShowPanel keeps the callback and sets the countdown, Update runs it down, and Close hides the
 * panel and tells the callback whether the countdown had reached zero.
 */
#include "platform/sdk/AdPanels.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

#include <cmath>

namespace Engine {

namespace {

constexpr Color SHADE = Color::FromRgb(0x101522);
constexpr Color STRIP = Color::FromRgb(0x2E3B55);
constexpr Color INK = Color::FromRgb(0xF2F4FA);

RectTransform* Box(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                   Vector2 size) {
	RectTransform* rect = RectTransform::Of(RectTransform::Create(name, parent));
	rect->SetAnchorMin(anchorMin);
	rect->SetAnchorMax(anchorMax);
	rect->SetPivot({0.5f, 0.5f});
	rect->SetAnchoredPosition(position);
	rect->SetSizeDelta(size);
	return rect;
}

Text* Label(GameObject* parent, const std::string& text, int size) {
	RectTransform* rect = Box("Text", parent, {0, 0}, {1, 1}, {}, {});
	auto* label = rect->gameObject()->AddComponent<Text>();
	label->SetFontSize(size);
	// The panels work in screen pixels, so on a small window a caption shrinks to its box.
	label->SetResizeTextForBestFit(true);
	label->SetResizeTextMinSize(8);
	label->SetResizeTextMaxSize(size);
	label->SetColor(INK);
	label->SetAlignment(TextAnchor::MiddleCenter);
	// The caption covers its parent box, so it must let taps through to the close button beneath
	// it.
	label->SetRaycastTarget(false);
	label->SetText(text);
	return label;
}

// The panels are laid out for a 1080 x 1920 screen and shrink or grow with the window, as the game's
// popups do; a box keeps its place relative to its anchor.
void FitToScreen(GameObject* canvasObject, RectTransform* box, Vector2 position) {
	// In a 540 x 1920 window the ratios are 0.5 and 1, so the scale is 0.5 and a title offset of
	// 200 becomes 100. The offset needs its own scaling because the local scale affects only the
	// box itself.
	const RectF screen = RectTransform::Of(canvasObject)->rect();
	const float scale = std::min(screen.width / 1080, screen.height / 1920);
	box->SetLocalScale({scale, scale, 1});
	box->SetAnchoredPosition(position * scale);
}

constexpr Vector2 TITLE_AT{0, 200};
constexpr Vector2 COUNTDOWN_AT{0, 0};
// Measured from the top right corner to the button's centre: half of its 140 is 70, which leaves a
// margin of 40.
constexpr Vector2 CLOSE_AT{-110, -110};

} // namespace

void AdPanels::Awake() {
	// No scaler: the canvas works in screen pixels, the SDK's unit.
	auto* canvas = gameObject()->AddComponent<Canvas>();
	canvas->SetOverrideSorting(true);
	canvas->SetSortingOrder(1000);
	Build();
	// Registered last, since ShowPanel and ShowBanner use the built objects without a null check.
	AdSdk::Instance().SetPresenter(this);
}

void AdPanels::OnDestroy() {
	// Another presenter may have registered since; its registration must stay.
	if (AdSdk::Instance().Presenter() == this)
		AdSdk::Instance().SetPresenter(nullptr);
}

void AdPanels::Build() {
	// The height of 100 is provisional: ShowBanner sets the real one before it activates the
	// strip.
	RectTransform* strip = Box("AdBanner", gameObject(), {0, 0}, {1, 0}, {}, {0, 100});
	strip->gameObject()->AddComponent<Image>()->SetColor(STRIP);
	Label(strip->gameObject(), "Ad · Quillmoor banner", 34);
	banner = strip->gameObject();
	banner->SetActive(false);

	RectTransform* shade = Box("AdPanel", gameObject(), {0, 0}, {1, 1}, {}, {});
	shade->gameObject()->AddComponent<Image>()->SetColor(SHADE);
	panel = shade->gameObject();
	RectTransform* title = Box("Title", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, TITLE_AT, {900, 120});
	Label(title->gameObject(), "Advertisement", 80);
	RectTransform* count = Box("Countdown", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, COUNTDOWN_AT, {900, 100});
	countdown = Label(count->gameObject(), "", 50);
	RectTransform* close = Box("AdCloseButton", panel, {1, 1}, {1, 1}, CLOSE_AT, {140, 140});
	close->gameObject()->AddComponent<Image>()->SetColor(STRIP);
	Label(close->gameObject(), "X", 70);
	close->gameObject()->AddComponent<Button>()->onClick.Add([this] { Close(); });
	closeButton = close->gameObject();
	panel->SetActive(false);
}

void AdPanels::ShowPanel(bool isRewarded, std::function<void(bool)> onClosed) {
	// A callback still held means an earlier ad has not been answered. Closing it first delivers
	// that answer, false if its countdown was still running.
	if (closed)
		Close();
	rewarded = isRewarded;
	remaining = rewarded ? REWARDED_SECONDS : INTERSTITIAL_SECONDS;
	closed = std::move(onClosed);
	FitToScreen(gameObject(), RectTransform::Of(panel->Find("Title")), TITLE_AT);
	// The label fills the Countdown box, so the box is what gets placed and scaled.
	FitToScreen(gameObject(), RectTransform::Of(countdown->gameObject()->Parent()), COUNTDOWN_AT);
	FitToScreen(gameObject(), RectTransform::Of(closeButton), CLOSE_AT);
	panel->SetActive(true);
	// Writes the caption now; otherwise the previous ad's text could show until the next frame.
	Update();
}

void AdPanels::Update() {
	if (!panel || !panel->ActiveSelf())
		return;
	// Unscaled time keeps the countdown going when the game's time scale is zero. The clamp stops
	// it at exactly 0.
	remaining = std::max(0.0, remaining - Time::unscaledDeltaTime());
	// Rounded up, so 4.2 seconds left reads as 5 and the finished text appears only once nothing
	// remains.
	const int seconds = static_cast<int>(std::ceil(remaining));
	if (rewarded)
		countdown->SetText(seconds > 0 ? "Reward in " + std::to_string(seconds) + " s" : "Reward earned");
	else
		countdown->SetText(seconds > 0 ? "Ad ends in " + std::to_string(seconds) + " s" : "Tap X to close");
}

void AdPanels::Close() {
	panel->SetActive(false);
	// The member is emptied before the call because the callback may show another ad, and
	// ShowPanel would take a leftover callback for an open panel. A moved-from function has no
	// guaranteed state, hence the explicit null.
	auto done = std::move(closed);
	closed = nullptr;
	if (done)
		done(remaining <= 0);
}

GameObject* AdPanels::CloseButton() const {
	return panel && panel->ActiveSelf() ? closeButton : nullptr;
}

void AdPanels::ShowBanner(int heightInPixels, bool top) {
	RectTransform* rect = RectTransform::Of(banner);
	rect->SetAnchorMin({0, top ? 1.0f : 0.0f});
	rect->SetAnchorMax({1, top ? 1.0f : 0.0f});
	// The pivot lies on the same edge as the anchors, so the strip grows inward from it; a centred
	// pivot would push half of it off the screen.
	rect->SetPivot({0.5f, top ? 1.0f : 0.0f});
	rect->SetAnchoredPosition({0, 0});
	// A width of 0 adds nothing to the anchors' span from 0 to 1, which is the full screen width.
	rect->SetSizeDelta({0, static_cast<float>(heightInPixels)});
	banner->SetActive(true);
}

void AdPanels::HideBanner() {
	// Null until Awake has built the strip.
	if (banner)
		banner->SetActive(false);
}

int AdPanels::ScreenWidth() const {
	return static_cast<int>(RectTransform::Of(gameObject())->rect().width);
}

int AdPanels::ScreenHeight() const {
	return static_cast<int>(RectTransform::Of(gameObject())->rect().height);
}

} // namespace Engine
