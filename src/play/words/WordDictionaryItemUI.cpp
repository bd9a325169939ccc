/*
 * Builds a dictionary page and fills it with one entry's text. Build makes the tree once: a masked
 * vertical scroll view whose content is the label itself. Initial then swaps in the markup, links
 * the outer scroll view and returns to the top, so one page can serve many entries. Reset does the
 * same return later, through a short routine.
 */
#include "play/words/WordDictionaryItemUI.h"

#include "core/lists/VHScrollRect.h"
#include "core/pages/ViewKit.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

namespace {

constexpr float RESET_DELAY_SECONDS = 0.2f;
constexpr int DEFINITION_FONT_SIZE = 44;

} // namespace

GameObject* WordDictionaryItemUI::Build(GameObject* parent) {
	GameObject* page = Engine::RectTransform::Create("WordDictionaryItem", parent);
	auto* item = page->AddComponent<WordDictionaryItemUI>();
	GameObject* view = Kit::Fill("Scroll", page);
	Engine::RectTransform::Of(view)->SetOffsetMin({40, 0});
	Engine::RectTransform::Of(view)->SetOffsetMax({-40, 0});
	// A nearly clear backdrop, so drags anywhere on the page reach the scroll view.
	Kit::AddPanel(view, Color{1, 1, 1, 0.01f});
	view->AddComponent<Engine::RectMask2D>();
	item->scrollRect = view->AddComponent<Pelkan::VHScrollRect>();
	item->scrollRect->horizontal = false;
	GameObject* content = Engine::RectTransform::Create("Content", view);
	Engine::RectTransform* column = Engine::RectTransform::Of(content);
	// The column is anchored to the top edge at full width with its pivot at the top, so longer
	// text extends it downwards and the first line stays in place.
	column->SetAnchorMin({0, 1});
	column->SetAnchorMax({1, 1});
	column->SetPivot({0.5f, 1});
	column->SetSizeDelta({0, 0});
	content->AddComponent<Engine::ContentSizeFitter>()->SetVerticalFit(
	    Engine::ContentSizeFitter::FitMode::PreferredSize);
	// The label sits on the content itself, so the fitter grows the content with the text.
	item->wordDefinations = content->AddComponent<Engine::Text>();
	item->wordDefinations->SetFontSize(DEFINITION_FONT_SIZE);
	item->wordDefinations->SetColor(Color::FromRgb(0x3B2A1A));
	item->wordDefinations->SetAlignment(Engine::TextAnchor::UpperLeft);
	item->wordDefinations->SetRaycastTarget(false);
	item->wordDefinations->SetSupportRichText(true);
	item->scrollRect->SetContent(column);
	return page;
}

// The size tag is the only markup added here; the word and definitions are escaped. For "cat" with
// "a pet", "" and "an animal." the lines are the large word, "1.a pet." and "3.an animal.".
std::string WordDictionaryItemUI::Markup(const WordDictionaryEntity& entity) {
	std::string markup = "<size=60>" + Engine::RichText::Escape(entity.Word) + "</size>";
	if (!entity.Definations)
		return markup;
	for (size_t i = 0; i < entity.Definations->size(); ++i) {
		// A copy is taken because the full stop is appended to it, and the entity must stay
		// unchanged. The empty check has to precede back(), which is undefined on an empty string.
		std::string definition = (*entity.Definations)[i];
		if (definition.empty())
			continue;
		if (definition.back() != '.')
			definition += '.';
		markup += "\n" + Engine::Format::Fill("{0}.{1}", i + 1, Engine::RichText::Escape(definition));
	}
	return markup;
}

// The text is set even when there is no scroll view; only the scrolling steps are skipped then.
void WordDictionaryItemUI::Initial(const WordDictionaryEntity& entity, Engine::ScrollRect* parent) {
	parentScroll = parent;
	if (wordDefinations)
		wordDefinations->SetText(Markup(entity));
	if (!scrollRect)
		return;
	scrollRect->parentScroll = parent;
	ScrollToTop();
	// With top anchors and a top pivot, position 0 is the top whatever height the new text gives
	// the content.
	if (Engine::RectTransform* content = scrollRect->content())
		content->SetAnchoredPosition({0, 0});
}

void WordDictionaryItemUI::Reset() {
	StartCoroutine(ResetLater());
}

Engine::Routine WordDictionaryItemUI::ResetLater() {
	co_await Engine::Wait::Seconds(RESET_DELAY_SECONDS);
	ScrollToTop();
}

void WordDictionaryItemUI::ScrollToTop() {
	if (scrollRect)
		scrollRect->SetVerticalNormalizedPosition(1);
}

} // namespace Gridwell
