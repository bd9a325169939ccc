#pragma once

#include "platform/base/Event.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"

#include <string>

namespace Engine {

class Graphic;
class Text;

// A one-line text box: a tap focuses it, typing (from Input) edits it, Return or a tap elsewhere ends
// the edit. Its text shows in the text component, the placeholder only while empty. The content type
// filters what can be typed; the limit counts characters, not bytes (0 means none). While focused, a
// caret in the text's colour blinks where typing goes in, after the last character; typing shows it
// again at once.
class InputField : public Selectable, public IPointerClickHandler {
public:
	enum class ContentType { Standard, IntegerNumber, Alphanumeric };

	Event<std::string> onValueChanged;
	Event<std::string> onEndEdit;

	const std::string& text() const { return value; }
	void SetText(std::string text);
	Text* textComponent() const { return display.Get(); }
	void SetTextComponent(Text* component);
	Graphic* placeholder() const { return hint.Get(); }
	void SetPlaceholder(Graphic* graphic);
	int characterLimit = 0;
	ContentType contentType = ContentType::Standard;

	// Blinks per second; 0 keeps the caret lit. Its width is in canvas units.
	float caretBlinkRate = 0.85f;
	float caretWidth = 4;
	// The caret's bar, made under the text component at the first focus; none before.
	Graphic* caret() const { return bar.Get(); }

	bool isFocused() const { return focused; }
	void ActivateInputField();
	void DeactivateInputField();

	void OnPointerClick(PointerEventData& data) override;

protected:
	void Update() override;
	void OnDisable() override;

private:
	bool Accepts(const std::string& glyph) const;
	void Show();
	// Places the caret after the drawn text and lights it for the current phase of its blink.
	void RenewCaret();
	void HideCaret();

	std::string value;
	Ref<Text> display;
	Ref<Graphic> hint;
	Ref<Graphic> bar;
	bool focused = false;
	// Seconds since the caret was last restarted (focus or a change of the text).
	double blinkTime = 0;
};

} // namespace Engine
