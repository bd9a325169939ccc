/*
 * Builds a tip bubble and controls its size, place and fade. Show depends on its order: it sets
 * the texts and listener, resets the size, fits the message, then places the bubble by its final
 * height and starts the fade. Hide stops the fade and deactivates the object. The size the bubble
 * had at its first Show is the base for later ones.
 */
#include "play/guide/GuidWidget.h"

#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

namespace {

constexpr float NO_BUTTON_SHRINK = 100;
// The message's margins inside the bubble: the button's room below it, or a plain margin without one.
constexpr float MESSAGE_TOP = 20;
constexpr float MESSAGE_BOTTOM_WITH_BUTTON = 120;
constexpr float MESSAGE_BOTTOM = 20;
constexpr float ABOVE_POINT = 120;
constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);

// Exact comparison, as the marker positions are constants passed through unchanged.
bool Same(Engine::Vector3 a, Engine::Vector3 b) {
	return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

GuidWidget* GuidWidget::Build(GameObject* parent, const std::string& name, const std::string& text,
                              const std::string& buttonText, Engine::Vector2 size) {
	GameObject* object = Kit::Rect(name, parent, {0.5f, 0.5f}, {0, 0}, size);
	Kit::AddImage(object, Kit::Icon("panel"), Color::White());
	auto* widget = object->AddComponent<GuidWidget>();
	widget->uiContainer = Engine::RectTransform::Of(object);
	GameObject* body = Kit::Fill("Message", object);
	Engine::RectTransform::Of(body)->SetOffsetMin({30, MESSAGE_BOTTOM_WITH_BUTTON});
	Engine::RectTransform::Of(body)->SetOffsetMax({-30, -MESSAGE_TOP});
	widget->message = Kit::AddLabel(body, text, 44, TEXT_COLOR, Engine::Text::FontStyle::Normal);
	widget->button =
	    Kit::MakeButton<KvButton>("Button", object, {0.5f, 0}, {0, 70}, {300, 100}, Kit::Icon("button_green"), "", 0);
	widget->btnText = Kit::AddLabel(widget->button->gameObject(), buttonText, 44, Color::White());
	object->SetActive(false);
	return widget;
}

Engine::CanvasGroup* GuidWidget::Group() {
	auto* group = gameObject()->GetComponent<Engine::CanvasGroup>();
	return group ? group : gameObject()->AddComponent<Engine::CanvasGroup>();
}

void GuidWidget::Show(const std::string& text, std::function<void()> click, Engine::Vector3 position, bool showButton,
                      float delay, float fadeDuration, const std::string& buttonText) {
	// Read once, before the size is first changed; reading it again later would shrink a 320 high
	// bubble to 220, then to 120.
	if (!_Rect) {
		_Rect = uiContainer;
		if (_Rect) {
			_DefaultWidth = _Rect->sizeDelta().x;
			_DefaultHeight = _Rect->sizeDelta().y;
		}
	}
	if (message && !text.empty())
		message->SetText(text);
	// Replaces the listeners, so a bubble shown twice does not run the earlier click as well.
	if (button && click) {
		button->RemoveAllListeners();
		button->AddListener(std::move(click));
	}
	if (btnText && !buttonText.empty())
		btnText->SetText(buttonText);
	if (_Rect)
		_Rect->SetSizeDelta({_DefaultWidth, showButton ? _DefaultHeight : _DefaultHeight - NO_BUTTON_SHRINK});
	FitMessage(showButton);
	if (button)
		button->gameObject()->SetActive(showButton);

	Engine::Transform* transform = gameObject()->GetTransform();
	if (Same(position, CENTRE)) {
		transform->SetLocalPosition({0, 0, 0});
	} else if (!Same(position, {0, 0, 0})) {
		transform->SetPosition(position);
		// The height is final here because FitMessage has run. For a height of 220 the centre goes
		// 110 + 120 = 230 above the point, leaving a gap of 120 below the bubble.
		const float height = _Rect ? _Rect->sizeDelta().y : 0;
		transform->SetLocalPosition({0, transform->LocalPosition().y + height / 2 + ABOVE_POINT, 0});
	}

	// Transparent before it is activated, so nothing shows during the delay.
	Group()->alpha = 0;
	gameObject()->SetActive(true);
	if (fading.IsRunning())
		StopCoroutine(fading);
	fading = StartCoroutine(FadeIn(delay, fadeDuration));
}

void GuidWidget::FitMessage(bool showButton) {
	Engine::GameObject* holder = message ? message->gameObject()->Parent() : nullptr;
	Engine::RectTransform* body = holder ? Engine::RectTransform::Of(holder) : nullptr;
	if (!body || !_Rect)
		return;
	// Without a button the message takes the button's room; a text longer than the bubble grows it.
	const float bottom = showButton ? MESSAGE_BOTTOM_WITH_BUTTON : MESSAGE_BOTTOM;
	body->SetOffsetMin({body->offsetMin().x, bottom});
	// With a preferred height of 250 and no button, 250 + 20 + 20 = 290 exceeds 220 and the bubble
	// grows to 290.
	const float needed = message->preferredHeight() + bottom + MESSAGE_TOP;
	if (needed > _Rect->sizeDelta().y)
		_Rect->SetSizeDelta({_Rect->sizeDelta().x, needed});
}

Engine::Routine GuidWidget::FadeIn(float delay, float fadeDuration) {
	if (delay > 0)
		co_await Engine::Wait::Seconds(delay);
	Engine::CanvasGroup* group = Group();
	float elapsed = 0;
	// A duration of 0 skips the loop, which also avoids dividing by it. At 0.25 of 0.5 seconds the
	// opacity is 0.5.
	while (elapsed < fadeDuration) {
		group->alpha = std::clamp(elapsed / fadeDuration, 0.0f, 1.0f);
		co_await Engine::Wait::NextFrame();
		elapsed += static_cast<float>(Engine::Time::deltaTime());
	}
	group->alpha = 1;
}

void GuidWidget::Hide() {
	if (fading.IsRunning())
		StopCoroutine(fading);
	gameObject()->SetActive(false);
}

} // namespace Gridwell
