/*
 * Builds one letter cell and drives its looks. Create assembles the parts, and Initial must run
 * before each use, since it resets the state and hooks up the tap. SetState decides what can be
 * read, through text alpha, plate and coin, while the highlights work separately on the frame and
 * mask. The glow is a coroutine that loops while _ShowAnim is set and moves animRect by tweens.
 */
#include "play/answer/WordBoardCell.h"

#include "core/anim/UIAnimation.h"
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

namespace {

constexpr float CELL_SIZE = 96;
const Engine::Color GLOW{0.301f, 0.863f, 1, 1};
const Engine::Color LIGHT_INNER{0.391f, 1, 0.781f, 1};
const Engine::Color LIGHT_BORDER{0.074f, 0.777f, 0.609f, 1};
const Engine::Color LAST_WORD_BORDER{0.343f, 0.684f, 0.883f, 1};

// On an object stretched over its parent the size delta is added to the parent's size, so an inset
// of 10 in a 96 wide cell leaves 86. Raycasts are off so that the image does not take taps meant
// for the button.
Engine::Image* Inset(const char* name, Engine::GameObject* parent, float inset, Engine::Color color) {
	Engine::GameObject* object = ViewKit::Fill(name, parent);
	Engine::RectTransform::Of(object)->SetSizeDelta({-inset, -inset});
	Engine::Image* image = ViewKit::AddImage(object, ViewKit::Icon("panel"), color);
	image->SetRaycastTarget(false);
	return image;
}

} // namespace

Engine::GameObject* WordBoardCell::Create(Engine::GameObject* parent) {
	Engine::GameObject* root = Engine::RectTransform::Create("WordBoardCell", parent);
	Engine::RectTransform::Of(root)->SetSizeDelta({CELL_SIZE, CELL_SIZE});
	auto* cell = root->AddComponent<WordBoardCell>();

	Engine::RectTransform* glow = Engine::RectTransform::Of(ViewKit::Fill("animRect", root));
	glow->SetSizeDelta({24, 24});
	ViewKit::AddImage(glow->gameObject(), ViewKit::Icon("panel"), GLOW)->SetRaycastTarget(false);
	glow->gameObject()->AddComponent<Engine::CanvasGroup>()->alpha = 0;
	cell->animRect = glow;

	cell->edgeContainer = ViewKit::Fill("edgeContainer", root);
	Engine::RectTransform::Of(cell->edgeContainer)->SetSizeDelta({12, 12});
	cell->border = Inset("border", cell->edgeContainer, 0, LIGHT_BORDER);
	cell->innerEdge = Inset("innerEdge", cell->edgeContainer, 6, LIGHT_INNER);
	cell->edgeContainer->SetActive(false);

	cell->button = ViewKit::Fill("button", root);
	cell->backgroundImage = ViewKit::AddImage(cell->button, ViewKit::Icon("panel"), Engine::Color::White());
	cell->button->AddComponent<KvButton>()->backgroundImage = cell->backgroundImage;

	cell->butterFlyBG = ViewKit::Fill("butterFlyBG", root);
	cell->butterFlyBG->SetActive(false);
	cell->letterBackground = Inset("letterBackground", root, 10, Engine::Color{1, 1, 1, 0.35f});
	cell->letterBackground->gameObject()->SetActive(false);
	cell->letterText = ViewKit::AddLabel(root, "", 64, Engine::Color::White());
	cell->letterText->SetRaycastTarget(false);
	cell->coinObject = ViewKit::Rect("coinObject", root, {1, 1}, {-18, -18}, {36, 36});
	ViewKit::AddImage(cell->coinObject, ViewKit::Icon("Coin"), Engine::Color::White())->SetRaycastTarget(false);
	cell->coinObject->SetActive(false);
	cell->specialImage = ViewKit::Fill("specialImage", root);
	cell->specialImage->SetActive(false);
	cell->mask = ViewKit::Fill("mask", root);
	ViewKit::AddImage(cell->mask, ViewKit::Icon("panel"), Engine::Color{0, 0, 0, 0.45f})->SetRaycastTarget(false);
	cell->mask->SetActive(false);
	return root;
}

void WordBoardCell::Initial(int rowIndex, int colIndex, bool hasCoin) {
	row = rowIndex;
	col = colIndex;
	HasCoin = hasCoin;
	specialImage->SetActive(false);
	SetState(State::Blank);
	animRect->SetLocalScale({0, 0, 1});
	animRect->gameObject()->SetActive(true);
	_AnimCanvasGroup = animRect->gameObject()->GetComponent<Engine::CanvasGroup>();
	if (auto* glow = animRect->gameObject()->GetComponent<Engine::Image>()) {
		glow->SetColor(GLOW);
	}
	_ShowAnim = false;
	KillGlow();
	// Cells are reused, so the listener is added on the first call only; a second one would report
	// each tap twice. OnClick reads row and col at the tap, so a new place needs no new listener.
	if (!_Button) {
		_Button = button->GetComponent<KvButton>();
		_Button->RemoveAllListeners();
		_Button->AddListener([this] { OnClick(); });
	}
}

// The alpha of rgb is ignored: a blank cell already holds its letter, and alpha 0 is what hides
// it.
void WordBoardCell::ApplyTextColor(Engine::Color rgb) {
	const float alpha = currentState == State::Blank ? 0.0f : 1.0f;
	letterText->SetColor({rgb.r, rgb.g, rgb.b, alpha});
}

void WordBoardCell::SetState(State state) {
	// Must be stored first, because ApplyTextColor takes the alpha from it.
	currentState = state;
	letterBackground->gameObject()->SetActive(state == State::Found);
	ApplyTextColor(state == State::Found ? foundTextColor : normalTextColor);
	// The coin is only hidden here; going back to Blank does not bring it out again.
	if (state != State::Blank && HasCoin) {
		coinObject->SetActive(false);
	}
}

void WordBoardCell::SetColor(Engine::Color face, Engine::Color text) {
	backgroundImage->SetColor(face);
	// Only the normal text colour is replaced; a found cell goes on showing foundTextColor.
	normalTextColor = text;
	ApplyTextColor(currentState == State::Found ? foundTextColor : text);
}

void WordBoardCell::OnClick() {
	if (OnCellClicked) {
		OnCellClicked(row, col);
	}
}

void WordBoardCell::SetLight() {
	// SetLightLastWord recolours the same frame, so both colours are set again on each call.
	innerEdge->SetColor(LIGHT_INNER);
	border->SetColor(LIGHT_BORDER);
	mask->SetActive(false);
	edgeContainer->SetActive(true);
}

void WordBoardCell::SetLightLastWord(int index) {
	innerEdge->SetColor(GLOW);
	border->SetColor(LAST_WORD_BORDER);
	edgeContainer->SetActive(true);
	// A glow that is already on keeps its rhythm instead of getting a second loop on the same
	// rectangle.
	if (_ShowAnim) {
		return;
	}
	KillGlow();
	_ShowAnim = true;
	// Letters start in turn: with the default interval of 0.15, index 2 waits 0.3 + 0.5 = 0.8 s.
	glowing = StartCoroutine(Glow(animInterval * static_cast<float>(index) + 0.5f));
}

void WordBoardCell::SetFade(bool showMask) {
	edgeContainer->SetActive(false);
	mask->SetActive(showMask);
}

void WordBoardCell::ClearLightInLastWord() {
	_ShowAnim = false;
	// Must come before the scale reset, or a scale tween in flight would overwrite it.
	KillGlow();
	animRect->SetLocalScale({0, 0, 1});
	SetFade(false);
}

// Stops the tweens but not the coroutine, which leaves its loop when it next finds _ShowAnim
// cleared.
void WordBoardCell::KillGlow() {
	Engine::Tweens::Kill(animRect);
	if (_AnimCanvasGroup) {
		Engine::Tweens::Kill(_AnimCanvasGroup);
	}
}

// One round takes 3.5 s: the glow grows for 0.5 s, starts to fade out after 0.3 s so that both end
// together, then rests for 3 s. The rounds are equally long, so the staggered starts of the
// letters are kept. The flag is tested once per round, so a round under way still runs through
// after it is cleared.
Engine::Routine WordBoardCell::Glow(float delay) {
	co_await Engine::Wait::Seconds(delay);
	while (_ShowAnim) {
		if (_AnimCanvasGroup) {
			Engine::UiTweens::Fade(_AnimCanvasGroup, 1, 0.1);
		}
		Engine::TransformTweens::Scale(animRect, 1.0f, 0.5)->SetEase(animEaseType);
		co_await Engine::Wait::Seconds(0.3);
		if (_AnimCanvasGroup) {
			Engine::UiTweens::Fade(_AnimCanvasGroup, 0, 0.2);
		}
		co_await Engine::Wait::Seconds(0.2);
		animRect->SetLocalScale({0, 0, 1});
		co_await Engine::Wait::Seconds(3);
	}
}

void WordBoardCell::SetupAndPlay(Pelkan::UIAnimation* animation, const std::function<float(float)>& curve,
                                 float delay) {
	animation->style = Pelkan::UIAnimation::Style::Custom;
	animation->animationCurve = curve;
	animation->startDelay = delay;
	animation->startOnFirstFrame = true;
	animation->Play();
}

} // namespace Gridwell
