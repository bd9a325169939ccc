/*
 * Draws a line over a text by laying a second text on it, made of a repeated string. Awake finds
 * the source text, and Start builds the copy from its style and measured width.
 */
#include "core/controls/TextLine.h"

#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Pelkan {

void TextLine::Awake() {
	_Text = gameObject()->GetComponent<Engine::Text>();
}

void TextLine::Start() {
	if (_Text) {
		CreateLine();
	}
}

void TextLine::CreateLine() {
	Engine::Text* source = _Text.Get();
	if (!source) {
		return;
	}
	// A plain text copy: it does not carry this behaviour, so exactly one line is made.
	Engine::GameObject* copy = Engine::RectTransform::Create("DeleteLine", gameObject());
	Engine::RectTransform* rect = Engine::RectTransform::Of(copy);
	rect->Stretch();
	rect->SetAnchoredPosition({0, 0});
	auto* line = copy->AddComponent<Engine::Text>();
	line->SetFont(source->font());
	line->SetFontSize(source->fontSize());
	line->SetFontStyle(source->fontStyle());
	line->SetAlignment(source->alignment());
	line->SetColor(source->color());
	line->SetHorizontalOverflow(source->horizontalOverflow());
	line->SetVerticalOverflow(source->verticalOverflow());
	line->SetSupportRichText(source->supportRichText());
	line->SetRaycastTarget(false);
	// A single piece is set first to measure it, after the font and size are copied, since the
	// width depends on them.
	line->SetText(_Content);
	const float dash = line->preferredWidth();
	// A source 103 wide and a dash 10 wide give 10.3, so 10 copies. A dash without width gives 0
	// instead of a division by zero.
	const double n = dash > 0 ? Engine::Format::RoundHalfEven(static_cast<double>(source->preferredWidth() / dash)) : 0;
	// For 0 or 1 the single piece set above stays.
	if (n >= 2) {
		std::string repeated;
		for (int i = 0; i < static_cast<int>(n); ++i) {
			repeated += _Content;
		}
		line->SetText(repeated);
	}
}

} // namespace Pelkan
