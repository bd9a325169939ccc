/*
 * Builds one wheel letter in code and switches its look between selected and unselected. The
 * objects on screen hold the state: the label's text is the letter, and the indicator's active
 * flag is the selection, which Content and IsSelected read back. Create sets both pointers, and
 * the other methods use them unchecked.
 */
#include "play/wheel/LetterUI.h"

#include "core/pages/ViewKit.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/board/BoardData.h"

namespace Gridwell {

namespace {

constexpr float LETTER_SIZE = 300;

} // namespace

// Returns the root object, not the component. The canvas group is there for LetterWheel, which
// fades letters through it.
Engine::GameObject* LetterUI::Create(Engine::GameObject* parent) {
	Engine::GameObject* root = Engine::RectTransform::Create("LetterUI", parent);
	Engine::RectTransform::Of(root)->SetSizeDelta({LETTER_SIZE, LETTER_SIZE});
	root->AddComponent<Engine::CanvasGroup>();
	auto* letter = root->AddComponent<LetterUI>();
	Engine::GameObject* indicator = ViewKit::Fill("selectedIndicator", root);
	letter->selectedIndicator = ViewKit::AddImage(indicator, ViewKit::Icon("panel"), Engine::Color::White());
	letter->selectedIndicator->SetRaycastTarget(false);
	letter->letterText = ViewKit::AddLabel(root, "", 250, Engine::Color::Black());
	// The letters stand on the wheel's rim, half outside its rectangle: a press on any part of a letter
	// must reach the wheel, or the whole drag goes to whatever lies behind it.
	letter->letterText->SetRaycastTarget(true);
	indicator->SetActive(false);
	return root;
}

// Sets text, size, colours, selection and scale together, so a pooled letter keeps nothing of its
// last use. Alpha is not among them; LetterWheel resets that. A scale of 0.5 draws the 300-unit
// square at 150.
void LetterUI::Initial(char16_t letter, int fontSize, float scale, Engine::Color textColour,
                       Engine::Color indicatorColour) {
	letterText->SetText(BoardData::ToUtf8(std::u16string(1, letter)));
	letterText->SetFontSize(fontSize);
	letterText->SetColor(textColour);
	selectedIndicator->SetColor(indicatorColour);
	selectedIndicator->gameObject()->SetActive(false);
	transform()->SetLocalScale({scale, scale, 1});
}

// The letter does not remember its normal colour, so the caller passes the fitting one on every
// change.
void LetterUI::SetSelected(Engine::Color textColour) {
	letterText->SetColor(textColour);
	selectedIndicator->gameObject()->SetActive(true);
}

void LetterUI::SetUnselected(Engine::Color textColour) {
	letterText->SetColor(textColour);
	selectedIndicator->gameObject()->SetActive(false);
}

const std::string& LetterUI::Content() const {
	return letterText->text();
}

bool LetterUI::IsSelected() const {
	return selectedIndicator->gameObject()->ActiveSelf();
}

} // namespace Gridwell
