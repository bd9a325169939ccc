/*
 * Lays one reusable spinner layer over whichever rectangle is waiting. Awake builds the layer if
 * none was set, Start notes its home parent and starts the endless spin, Show moves the layer
 * under the target and fits it, and Hide switches it off and calls the stored callback. The layer
 * is moved rather than copied, so a new Show takes it from the earlier target.
 */
#include "core/pages/LoadingMaskLayer.h"

#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Pelkan {

namespace {

// Three turns in 6 s: one every 2 s.
constexpr float SPIN_DEGREES = -1080;
constexpr double SPIN_SECONDS = 6;
// How far beyond the target the mask reaches per pixel of notch height difference.
constexpr float NOTCH_REACH_FACTOR = 5;
constexpr float DIMMED_ALPHA = 0.5f;

} // namespace

void LoadingMaskLayer::Awake() {
	SingletonComponent<LoadingMaskLayer>::Awake();
	if (!loadRect) {
		BuildView();
	}
}

void LoadingMaskLayer::BuildView() {
	Engine::GameObject* layer = Engine::RectTransform::Create("LoadingMask", gameObject());
	loadRect = Engine::RectTransform::Of(layer);
	loadRect->Stretch();
	Gridwell::ViewKit::AddPanel(layer, Engine::Color{0, 0, 0, DIMMED_ALPHA});
	Engine::GameObject* spinner = Engine::RectTransform::Create("Spinner", layer);
	Engine::RectTransform::Of(spinner)->SetSizeDelta({160, 160});
	loadingImage = spinner->AddComponent<Engine::Image>();
	loadingImage->SetSprite(Engine::Resources::LoadSprite(Gridwell::ViewKit::Icon("Loading")));
	loadingImage->SetRaycastTarget(false);
	layer->SetActive(false);
}

void LoadingMaskLayer::Start() {
	defaultParent = Engine::RectTransform::Of(loadRect->gameObject()->Parent());
	if (loadingImage) {
		// Three whole turns end at the starting angle, so each restart is seamless; linear easing
		// keeps the speed even.
		Engine::TransformTweens::Rotate(loadingImage->transform(), SPIN_DEGREES, SPIN_SECONDS)
		    ->SetRelative()
		    .SetEase(Engine::Ease::Linear)
		    .SetLoops(-1, Engine::LoopType::Restart);
	}
	maskImage = loadRect->gameObject()->GetComponent<Engine::Image>();
}

void LoadingMaskLayer::Show() {
	Show(nullptr, true, nullptr);
}

void LoadingMaskLayer::Show(Engine::RectTransform* destionRect, bool showMask, std::function<void()> onClosedCallback) {
	// Show may come before Start, while the layer still sits under its first parent.
	if (!defaultParent && loadRect) {
		defaultParent = Engine::RectTransform::Of(loadRect->gameObject()->Parent());
	}
	Engine::RectTransform* target = destionRect ? destionRect : defaultParent;
	if (!loadRect || !target) {
		Log::Error("LoadingMaskLayer", "No rectangle to lay the loading mask over");
		return;
	}
	loadRect->gameObject()->SetParent(target->gameObject(), false);
	// Resets what an earlier Show or parent left, including the notch reach, so that the layer
	// fills the target exactly.
	loadRect->SetLocalScale(Engine::Vector3::One());
	loadRect->SetAnchorMin({0, 0});
	loadRect->SetAnchorMax({1, 1});
	loadRect->SetOffsetMin({0, 0});
	loadRect->SetOffsetMax({0, 0});
	ScreenFacts facts = screenFacts ? screenFacts() : ScreenFacts{};
	if (facts.isNotchScreen) {
		// A screen of 2400 with a game area of 2300 gives (2400 - 2300) * 5 = 500 more below and
		// 500 more above.
		float reach = (facts.screenHeight - facts.gameAreaHeight) * NOTCH_REACH_FACTOR;
		Engine::Vector2 low = loadRect->offsetMin();
		Engine::Vector2 high = loadRect->offsetMax();
		loadRect->SetOffsetMin({low.x, low.y - reach});
		loadRect->SetOffsetMax({high.x, high.y + reach});
	}
	loadRect->SetLocalPosition({0, 0, 0});
	loadRect->gameObject()->SetActive(true);
	if (maskImage) {
		Engine::Color color = maskImage->color();
		// A clear mask is still active: only the alpha changes, the colour stays.
		color.a = showMask ? DIMMED_ALPHA : 0.0f;
		maskImage->SetColor(color);
	}
	_OnClosedCallback = std::move(onClosedCallback);
}

void LoadingMaskLayer::Hide() {
	if (loadRect) {
		loadRect->gameObject()->SetActive(false);
	}
	// The layer is already off when the callback runs.
	if (_OnClosedCallback) {
		_OnClosedCallback();
	}
}

} // namespace Pelkan
