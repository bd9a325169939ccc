#include "platform/ui/InputField.h"

#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"

#include <SDL.h>

namespace Engine {

namespace {

size_t CountCharacters(const std::string& text) {
	size_t count = 0;
	for (size_t i = 0; i < text.size(); i += Utf8SequenceLength(static_cast<unsigned char>(text[i]))) {
		++count;
	}
	return count;
}

} // namespace

void InputField::SetText(std::string text) {
	if (text == value) {
		return;
	}
	value = std::move(text);
	Show();
	onValueChanged.Invoke(value);
}

void InputField::SetTextComponent(Text* component) {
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
	focused = true;
	EventSystem::Current().SetSelectedGameObject(gameObject());
	if (SDL_WasInit(SDL_INIT_VIDEO)) {
		SDL_StartTextInput();
	}
}

void InputField::DeactivateInputField() {
	if (!focused) {
		return;
	}
	focused = false;
	if (EventSystem::Current().currentSelectedGameObject() == gameObject()) {
		EventSystem::Current().SetSelectedGameObject(nullptr);
	}
	if (SDL_WasInit(SDL_INIT_VIDEO)) {
		SDL_StopTextInput();
	}
	onEndEdit.Invoke(value);
}

void InputField::OnPointerClick(PointerEventData& data) {
	ActivateInputField();
}

void InputField::OnDisable() {
	Selectable::OnDisable();
	DeactivateInputField();
}

bool InputField::Accepts(const std::string& glyph) const {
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
	if (EventSystem::Current().currentSelectedGameObject() != gameObject()) {
		DeactivateInputField();
		return;
	}
	std::string next = value;
	bool ended = false;
	const std::string& typed = Input::inputString();
	for (size_t i = 0; i < typed.size() && !ended;) {
		const size_t n = Utf8SequenceLength(static_cast<unsigned char>(typed[i]));
		const std::string glyph = typed.substr(i, n);
		i += n;
		if (glyph == "\b") {
			size_t cut = next.empty() ? 0 : next.size() - 1;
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
	SetText(next);
	if (ended) {
		DeactivateInputField();
	}
}

} // namespace Engine
