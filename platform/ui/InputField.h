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
// filters what can be typed; the limit counts characters, not bytes (0 means none).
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

	std::string value;
	Ref<Text> display;
	Ref<Graphic> hint;
	bool focused = false;
};

} // namespace Engine
