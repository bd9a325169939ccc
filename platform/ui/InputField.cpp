/*
 * Edits a string from the frame's typed input while the field has focus. Activation selects the
 * object and starts SDL text input; Update then applies the typed characters to a copy, stores it
 * through SetText and redraws the caret. Return, a selection that moved elsewhere, or being
 * disabled all lead to DeactivateInputField, which reports the final text.
 */
#include "platform/ui/InputField.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

size_t CountCharacters(const std::string& text) {
	size_t count = 0;
	// Steps from lead byte to lead byte, so a two-byte letter counts once.
	for (size_t i = 0; i < text.size(); i += Utf8SequenceLength(static_cast<unsigned char>(text[i]))) {
		++count;
	}
	return count;
}

} // namespace

void InputField::SetText(std::string text) {
	// Unchanged text raises no event, which also stops a listener that sets the same text again
	// from looping.
	if (text == value) {
		return;
	}
	value = std::move(text);
	blinkTime = 0;
	Show();
	onValueChanged.Invoke(value);
}

void InputField::SetTextComponent(Text* component) {
	// The caret is a child of the old text component, so it goes too; RenewCaret makes a new one
	// under the new component.
	if (GameObject* old = bar ? bar->gameObject() : nullptr) {
		GameObject::Destroy(old);
		bar = nullptr;
	}
	display = component;
	if (component) {
		// Typed text is shown as written, never read as markup.
		component->SetSupportRichText(false);
	}
	Show();
}

void InputField::SetPlaceholder(Graphic* graphic) {
	hint = graphic;
	Show();
}

void InputField::Show() {
	if (Text* t = display.Get()) {
		t->SetText(value);
	}
	if (Graphic* g = hint.Get()) {
		g->SetEnabled(value.empty());
	}
}

void InputField::ActivateInputField() {
	if (focused || !IsInteractable()) {
		return;
	}
	// Set before the calls below, so a call that comes back in here returns at once.
	focused = true;
	blinkTime = 0;
	EventSystem::Current().SetSelectedGameObject(gameObject());
	if (SDL_WasInit(SDL_INIT_VIDEO)) {
		SDL_StartTextInput();
	}
	RenewCaret();
}

void InputField::DeactivateInputField() {
	if (!focused) {
		return;
	}
	focused = false;
	HideCaret();
	// Selection is cleared only if it is still this object; when another object was tapped, its
	// selection must stay.
	if (EventSystem::Current().currentSelectedGameObject() == gameObject()) {
		EventSystem::Current().SetSelectedGameObject(nullptr);
	}
	if (SDL_WasInit(SDL_INIT_VIDEO)) {
		SDL_StopTextInput();
	}
	// Raised last, when the field is fully out of focus, so a listener may activate it again.
	onEndEdit.Invoke(value);
}

void InputField::OnPointerClick(PointerEventData& data) {
	ActivateInputField();
}

void InputField::OnDisable() {
	// Disabling a focused field ends its edit, so onEndEdit fires in this case too.
	Selectable::OnDisable();
	DeactivateInputField();
}

void InputField::HideCaret() {
	if (Graphic* caret = bar.Get()) {
		caret->SetEnabled(false);
	}
}

void InputField::RenewCaret() {
	Text* text = display.Get();
	RectTransform* area = text ? text->rectTransform() : nullptr;
	if (!area) {
		return;
	}
	if (!bar) {
		GameObject* object = RectTransform::Create("Caret", text->gameObject());
		auto* image = object->AddComponent<Image>();
		// The bar must not catch taps meant for what lies beneath it.
		image->SetRaycastTarget(false);
		bar = image;
	}
	Graphic* caret = bar.Get();
	caret->SetColor(text->color());
	// The bar stands after the last drawn run; an empty text puts it where its alignment starts a line.
	const RectF r = area->rect();
	float x = 0;
	float bottom = 0;
	float top = 0;
	const VertexHelper& mesh = text->Mesh();
	// The last four vertices are the last quad: its third gives the right edge, its first two the
	// lower and upper ends.
	if (!value.empty() && mesh.vertices.size() >= 4) {
		const auto last = mesh.vertices.end() - 4;
		x = (last + 2)->position.x;
		bottom = std::min(last->position.y, (last + 1)->position.y);
		top = std::max(last->position.y, (last + 1)->position.y);
	} else {
		const int size = text->ActualFontSize();
		const float glyphHeight = text->font() ? static_cast<float>(text->font()->LineHeight(size)) : size;
		const float lineHeight = glyphHeight * text->lineSpacing();
		x = r.x + r.width * AlignmentOnAxis(text->alignment(), 0);
		// In a rectangle 50 high with a line and glyph height of 20, an alignment factor of 0.5
		// puts the top at 35 and the bottom at 15 above the lower edge.
		top = r.y + r.height - (r.height - lineHeight) * AlignmentOnAxis(text->alignment(), 1);
		bottom = top - glyphHeight;
	}
	RectTransform* place = caret->rectTransform();
	// With both anchors in the corner, the position counts from the area's bottom-left, hence the
	// subtraction of r.x and r.y. The pivot centres the bar on x and lets it rise from its bottom.
	place->SetAnchorMin({0, 0});
	place->SetAnchorMax({0, 0});
	place->SetPivot({0.5f, 0});
	place->SetAnchoredPosition({x - r.x, bottom - r.y});
	place->SetSizeDelta({caretWidth, top - bottom});
	// At 0.85 blinks a second the period is about 1.18 seconds, lit for the first half, so
	// resetting blinkTime to 0 shows the caret at once. A period of 0 must be tested before fmod.
	const double period = caretBlinkRate > 0 ? 1.0 / caretBlinkRate : 0;
	caret->SetEnabled(period <= 0 || std::fmod(blinkTime, period) < period / 2);
}

bool InputField::Accepts(const std::string& glyph) const {
	// Characters longer than one byte are not ASCII, so the number and alphanumeric types refuse
	// them.
	if (glyph.size() != 1) {
		return contentType == ContentType::Standard;
	}
	const char c = glyph[0];
	if (c < 0x20) {
		return false;
	}
	switch (contentType) {
	case ContentType::IntegerNumber:
		return (c >= '0' && c <= '9') || (c == '-' && value.empty());
	case ContentType::Alphanumeric:
		return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
	case ContentType::Standard:
		break;
	}
	return true;
}

void InputField::Update() {
	Selectable::Update();
	if (!focused) {
		return;
	}
	// Checked before the input is read, so what was typed in this frame no longer reaches a field
	// that lost the selection.
	if (EventSystem::Current().currentSelectedGameObject() != gameObject()) {
		DeactivateInputField();
		return;
	}
	// Edits gather in a copy, so a frame with several characters raises onValueChanged once at
	// most.
	std::string next = value;
	bool ended = false;
	const std::string& typed = Input::inputString();
	for (size_t i = 0; i < typed.size() && !ended;) {
		const size_t n = Utf8SequenceLength(static_cast<unsigned char>(typed[i]));
		const std::string glyph = typed.substr(i, n);
		i += n;
		if (glyph == "\b") {
			size_t cut = next.empty() ? 0 : next.size() - 1;
			// Backs up over UTF-8 continuation bytes (binary 10xxxxxx) to the lead byte, so a
			// whole character goes. On empty text the erase does nothing.
			while (cut > 0 && (static_cast<unsigned char>(next[cut]) & 0xC0) == 0x80) {
				--cut;
			}
			next.erase(cut);
		} else if (glyph == "\n") {
			ended = true;
		} else if ((characterLimit <= 0 || CountCharacters(next) < static_cast<size_t>(characterLimit)) &&
		           Accepts(glyph)) {
			next += glyph;
		}
	}
	// Stored before the edit ends, so onEndEdit receives the characters typed ahead of Return.
	SetText(next);
	if (ended) {
		DeactivateInputField();
		return;
	}
	// Unscaled time keeps the caret blinking while game time is slowed or paused.
	blinkTime += Time::unscaledDeltaTime();
	RenewCaret();
}

} // namespace Engine
