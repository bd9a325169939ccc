/*
 * Reveals the new-quotes announcement in timed steps and accepts input only once they are over.
 * BeforeShow stores the two actions, puts the animated parts in their start state and starts the
 * Display coroutine, which brings in picture, remark, title and buttons in turn. BeforeHide
 * switches those parts off again, so the next Display can turn them on one by one. Interaction is
 * blocked through the popup's own CanvasGroup, while a second group on buttonContainer only fades
 * the buttons.
 */
#include "modes/maps/UnlockQuotesLevelPopup.h"

#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

namespace {

// Returns the object's CanvasGroup, adding one when it has none, so repeated calls for
// buttonContainer work on the same group.
Engine::CanvasGroup* GroupOf(GameObject* object) {
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	return group ? group : object->AddComponent<Engine::CanvasGroup>();
}

} // namespace

void UnlockQuotesLevelPopup::BuildView() {
	GameObject* self = gameObject();
	maskLayer = Kit::Fill("Mask", self);
	Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.7f});
	GameObject* panel = Kit::Rect("Panel", self, {0.5f, 0.5f}, {0, 0}, {900, 1100});
	// The title and the remark fade in white, so the panel is dark.
	Kit::AddImage(panel, Kit::Icon("panel"), Color::FromRgb(0x2F4B6E));
	animContainer = Engine::RectTransform::Of(panel);
	bgShiningParticle = Kit::Rect("BgShining", panel, {0.5f, 0.5f}, {0, 120}, {560, 560});
	Kit::AddImage(bgShiningParticle, Kit::Icon("Star"), Color{1, 0.9f, 0.5f, 0.5f})->SetRaycastTarget(false);
	titleContainer = Kit::Rect("Title", panel, {0.5f, 1}, {0, -110}, {800, 110});
	titleText = Kit::AddLabel(titleContainer, "NEW QUOTES", 76, Color::FromRgb(0x3B2A1A));
	titlePtcl = Kit::Rect("TitleParticles", titleContainer, {1, 0.5f}, {0, 0}, {80, 80});
	Kit::AddImage(titlePtcl, Kit::Icon("Star"), Color::FromRgb(0xFFE27A))->SetRaycastTarget(false);
	quotesImageContainer = Kit::Rect("QuotesImage", panel, {0.5f, 0.5f}, {0, 120}, {360, 360});
	quotesImage = Kit::Rect("Image", quotesImageContainer, {0.5f, 0.5f}, {}, {320, 320});
	Kit::AddImage(quotesImage, Kit::Icon("GiftGreen"), Color::White())->SetRaycastTarget(false);
	boomParticle = Kit::Rect("Boom", panel, {0.5f, 0.5f}, {0, 120}, {420, 420});
	Kit::AddImage(boomParticle, Kit::Icon("dot"), Color{1, 1, 1, 0.5f})->SetRaycastTarget(false);
	GameObject* remark = Kit::Rect("Remark", panel, {0.5f, 0.5f}, {0, -170}, {800, 120});
	quotesRemark = Kit::AddLabel(remark, "Five more quotes are waiting on the map", 42, Color::FromRgb(0x5A4630),
	                             Engine::Text::FontStyle::Normal);
	buttonContainer = Kit::Rect("Buttons", panel, {0.5f, 0}, {0, 150}, {860, 160});
	GroupOf(buttonContainer);
	okButton = Kit::MakeButton<KvButton>("OkButton", buttonContainer, {0.25f, 0.5f}, {}, {380, 150},
	                                     Kit::Icon("button_blue"), "OK", 60)
	               ->gameObject();
	goButton = Kit::MakeButton<KvButton>("GoButton", buttonContainer, {0.75f, 0.5f}, {}, {380, 150},
	                                     Kit::Icon("button_green"), "GO", 60)
	               ->gameObject();
}

void UnlockQuotesLevelPopup::Initialize() {
	// okButton serves as the mark that BuildView has run, whether the creator called it or this
	// method does.
	if (!okButton)
		BuildView();
	Pelkan::Popup::Initialize();
	if (auto* button = okButton->GetComponent<KvButton>())
		button->AddListener([this] { OnOk(); });
	if (auto* button = goButton->GetComponent<KvButton>())
		button->AddListener([this] { OnGo(); });
	SetInteractive(false);
}

// Both flags change together: blocksRaycasts decides whether the popup catches taps at all,
// interactable whether its controls respond.
void UnlockQuotesLevelPopup::SetInteractive(bool interactive) {
	Engine::CanvasGroup* group = CanvasGroup();
	group->blocksRaycasts = interactive;
	group->interactable = interactive;
}

// Hides first and then runs the action, the reverse of OnGo, so the caller's OK action starts with
// this popup already told to close.
void UnlockQuotesLevelPopup::OnOk() {
	Hide(false, {});
	if (_OkCallBack)
		_OkCallBack();
}

// The map is queued before Hide, so it is already in the queue when this popup closes.
void UnlockQuotesLevelPopup::OnGo() {
	if (_GoCallBack)
		_GoCallBack();
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Insert("QuotesLevelMapPopup");
	Hide(false, {});
}

void UnlockQuotesLevelPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// The warning does not stop the showing. Each action is read on its own, and one that is
	// absent is stored as an empty function, which also drops the action of an earlier showing;
	// OnOk and OnGo skip empty ones.
	if (inData.size() < 2)
		Pelkan::Log::Warn("UnlockQuotesLevelPopup", "Shown without its Go and OK actions.");
	const auto* go = Engine::ArgAt<std::function<void()>>(inData, 0);
	const auto* ok = Engine::ArgAt<std::function<void()>>(inData, 1);
	_GoCallBack = go ? *go : nullptr;
	_OkCallBack = ok ? *ok : nullptr;
	SetInteractive(false);
	// Display waits a frame before its first step, so the start state is set here; otherwise that
	// frame would show the buttons, remark and title as the last showing left them.
	GroupOf(buttonContainer)->alpha = 0;
	titleText->SetColor(Color{1, 1, 1, 0});
	quotesRemark->SetColor(Color{1, 1, 1, 0});
	titleContainer->GetTransform()->SetLocalScale({0, 0, 0});
	StartCoroutine(Display());
}

// The waits add up to one second after the first frame: 0.1 until the picture, 0.5 while it grows,
// 0.2 for the title's growth and 0.2 for its fade. The tween lengths fit these waits, so a change
// to one needs a look at the other.
Engine::Routine UnlockQuotesLevelPopup::Display() {
	// The popup can be destroyed while the coroutine is suspended, so this reference is tested
	// after each wait, before a member is touched.
	const Engine::Ref<UnlockQuotesLevelPopup> self(this);
	co_await Engine::Wait::NextFrame();
	if (!self)
		co_return;
	quotesImage->GetTransform()->SetLocalScale({0, 0, 0});
	quotesImageContainer->SetActive(true);
	boomParticle->SetActive(true);
	co_await Engine::Wait::Seconds(0.1);
	if (!self)
		co_return;
	quotesImage->SetActive(true);
	// OutBack runs a little past full size and settles back, which gives the picture its pop. The
	// remark fades in over the same half second.
	Engine::TransformTweens::Scale(quotesImage->GetTransform(), 1.0f, 0.5)->SetEase(Engine::Ease::OutBack);
	Engine::UiTweens::Fade(quotesRemark, 1.0f, 0.5);
	bgShiningParticle->SetActive(true);
	bgShiningParticle->GetTransform()->SetLocalScale({0, 0, 0});
	Engine::TransformTweens::Scale(bgShiningParticle->GetTransform(), 1.0f, 0.4);
	co_await Engine::Wait::Seconds(0.5);
	if (!self)
		co_return;
	titlePtcl->SetActive(true);
	// The label is still transparent while its container grows, so the star beside it, a child of
	// the container, appears first and the text fades in after.
	Engine::TransformTweens::Scale(titleContainer->GetTransform(), 1.0f, 0.2)->SetEase(Engine::Ease::OutBack);
	co_await Engine::Wait::Seconds(0.2);
	if (!self)
		co_return;
	Engine::UiTweens::Fade(titleText, 1.0f, 0.2);
	co_await Engine::Wait::Seconds(0.2);
	if (!self)
		co_return;
	ShowButton();
	// Input opens as the buttons begin their 0.2 second fade, not when it ends.
	SetInteractive(true);
	boomParticle->SetActive(false);
}

void UnlockQuotesLevelPopup::ShowButton() {
	okButton->SetActive(true);
	goButton->SetActive(true);
	Engine::UiTweens::Fade(GroupOf(buttonContainer), 1.0f, 0.2);
}

void UnlockQuotesLevelPopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	for (GameObject* part :
	     {boomParticle, bgShiningParticle, titlePtcl, quotesImage, quotesImageContainer, okButton, goButton})
		part->SetActive(false);
	// Blocks a second tap while the popup is closing.
	SetInteractive(false);
}

} // namespace Gridwell
