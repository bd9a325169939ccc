/*
 * Plays a looping gift animation until the player taps OK, then queues the quotes map popup.
 * BuildView creates the parts and Initialize wires the button; BeforeShow stores the caller's
 * action and starts two endless tweens, a turning light and a pulsing gift. Because those tweens
 * do not end by themselves, OnOk and BeforeHide stop them, and BeforeShow kills leftovers before
 * it starts new ones.
 */
#include "modes/maps/UnlockQuotesGamePopup.h"

#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

void UnlockQuotesGamePopup::BuildView() {
	GameObject* self = gameObject();
	maskLayer = Kit::Fill("Mask", self);
	Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.7f});
	GameObject* panel = Kit::Rect("Panel", self, {0.5f, 0.5f}, {0, 0}, {900, 1100});
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	animContainer = Engine::RectTransform::Of(panel);
	Kit::AddLabel(Kit::Rect("Title", panel, {0.5f, 1}, {0, -110}, {800, 110}), "QUOTES UNLOCKED", 70,
	              Color::FromRgb(0x3B2A1A));
	Kit::AddLabel(Kit::Rect("Remark", panel, {0.5f, 1}, {0, -230}, {800, 120}),
	              "Play famous quotes, one word at a time", 42, Color::FromRgb(0x5A4630),
	              Engine::Text::FontStyle::Normal);
	giftBgLight = Kit::Rect("GiftBgLight", panel, {0.5f, 0.5f}, {0, 20}, {520, 520});
	// The pictures laid over the panel take no raycasts, so they cannot catch a tap meant for the
	// button.
	Kit::AddImage(giftBgLight, Kit::Icon("Star"), Color{1, 0.9f, 0.5f, 0.6f})->SetRaycastTarget(false);
	giftContainer = Kit::Rect("Gift", panel, {0.5f, 0.5f}, {0, 20}, {300, 300});
	Kit::AddImage(giftContainer, Kit::Icon("Gift"), Color::White())->SetRaycastTarget(false);
	starPointPtcl = Kit::Rect("StarPoints", panel, {0.5f, 0.5f}, {-250, 200}, {80, 80});
	Kit::AddImage(starPointPtcl, Kit::Icon("Star"), Color::FromRgb(0xFFE27A))->SetRaycastTarget(false);
	giftStarPointPtcl = Kit::Rect("GiftStarPoints", panel, {0.5f, 0.5f}, {230, 160}, {60, 60});
	Kit::AddImage(giftStarPointPtcl, Kit::Icon("Star"), Color::FromRgb(0xFFE27A))->SetRaycastTarget(false);
	bubblePtcl = Kit::Rect("Bubbles", panel, {0.5f, 0.5f}, {200, -180}, {70, 70});
	Kit::AddImage(bubblePtcl, Kit::Icon("dot"), Color{1, 1, 1, 0.6f})->SetRaycastTarget(false);
	okButton = Kit::MakeButton<KvButton>("OkButton", panel, {0.5f, 0}, {0, 150}, {460, 150}, Kit::Icon("button_green"),
	                                     "OK", 64)
	               ->gameObject();
}

void UnlockQuotesGamePopup::Initialize() {
	// okButton is the last part BuildView creates, so a non-null value means the whole view is
	// there. Building comes before the base Initialize, so the inherited maskLayer and
	// animContainer are set by then.
	if (!okButton)
		BuildView();
	Pelkan::Popup::Initialize();
	if (auto* button = okButton->GetComponent<KvButton>())
		button->AddListener([this] { OnOk(); });
}

// The caller's action runs first, and the map is queued before Hide, so it is already waiting when
// this popup closes. The particles switched off here come back in BeforeShow.
void UnlockQuotesGamePopup::OnOk() {
	if (_OkCallBack)
		_OkCallBack();
	Engine::Tweens::Kill(giftBgLight->GetTransform());
	Engine::Tweens::Kill(giftContainer->GetTransform());
	for (GameObject* particles : {starPointPtcl, giftStarPointPtcl, bubblePtcl})
		particles->SetActive(false);
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Insert("QuotesLevelMapPopup");
	Hide(false, {});
}

void UnlockQuotesGamePopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// Cleared first, so a showing without a usable argument cannot run the action of an earlier
	// one.
	_OkCallBack = nullptr;
	if (inData.empty())
		Pelkan::Log::Warn("UnlockQuotesGamePopup", "Shown without its OK action.");
	else if (const auto* action = Engine::ArgAt<std::function<void()>>(inData, 0))
		_OkCallBack = *action;
	Engine::Transform* light = giftBgLight->GetTransform();
	Engine::Tweens::Kill(light);
	// One turn of 360 degrees takes 15 seconds, or 24 degrees a second. Linear easing and
	// incremental loops carry the turn on without a pause or a jump back between rounds.
	Engine::TransformTweens::LocalRotate(light, 360, 15)
	    ->SetRelative(true)
	    .SetEase(Engine::Ease::Linear)
	    .SetLoops(-1, Engine::LoopType::Incremental);
	for (GameObject* particles : {starPointPtcl, giftStarPointPtcl, bubblePtcl})
		particles->SetActive(true);
	Engine::Transform* gift = giftContainer->GetTransform();
	Engine::Tweens::Kill(gift);
	// The gift grows to 1.05 in 1.5 seconds and shrinks back in another 1.5, so a full pulse lasts
	// 3 seconds.
	Engine::TransformTweens::Scale(gift, 1.05f, 1.5)
	    ->SetEase(Engine::Ease::Linear)
	    .SetLoops(-1, Engine::LoopType::Yoyo);
}

void UnlockQuotesGamePopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	Engine::Tweens::Kill(giftContainer->GetTransform());
	// The tween may be stopped in mid-pulse. Without this reset the next pulse would start from,
	// say, 1.03 and swing only between 1.03 and 1.05.
	giftContainer->GetTransform()->SetLocalScale(Engine::Vector3::One());
}

} // namespace Gridwell
