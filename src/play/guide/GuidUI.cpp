/*
 * Drives the nine bubbles through one switch: the public show and hide calls pick a bubble and its
 * fade, and Toggle passes them on to GuidWidget. Tool and tip bubbles stay where BuildView put
 * them and keep their built text, while the message bubbles take text and position from the
 * caller. Several can be up together, since showing one does not hide the others. Shown and Click
 * therefore scan them in a fixed order and act on the first that fits.
 */
#include "play/guide/GuidUI.h"

#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "play/guide/GuidWidget.h"

#include <utility>
#include <vector>

namespace Gridwell {

namespace {

// GuidWidget reads the zero vector as staying in place, so the offset given in BuildView holds.
constexpr Engine::Vector3 STAY = {0, 0, 0};
constexpr float TOOL_FADE = 0.5f;
constexpr float TIP_FADE = 0.3f;
constexpr float FIRST_LEVEL_FADE = 0.5f;
// The quotes view's first-level bubble sits at its holder's centre: over the quotation board's free lower
// part, clear of the letter wheel, whose top letter a bubble at the screen's centre would hide and catch.
constexpr Engine::Vector2 QUOTES_MSG_HOLDER = {0, 260};

} // namespace

void GuidUI::BuildView(Engine::GameObject* layer) {
	auto bubble = [layer](const char* name, const char* text, Engine::Vector2 offset) {
		GuidWidget* widget = GuidWidget::Build(layer, name, text, "OK", {760, 320});
		Engine::RectTransform::Of(widget->gameObject())->SetAnchoredPosition(offset);
		return widget;
	};
	commonMsgGuid = bubble("CommonMsgGuid", "", {0, 0});
	shuffleToolGuid = bubble("ShuffleToolGuid", "Stuck? Shuffle the letters for a fresh look.", {0, -560});
	lettersToolButtonGuid = bubble("LettersToolGuid", "Reveal a letter of a word you have not found.", {0, -560});
	searchToolGuid = bubble("SearchToolGuid", "Search lights up a whole word on the board.", {0, -560});
	extrawordGuid = bubble("ExtrawordGuid", "A bonus word! Bonus words fill the jar for coins.", {0, 300});
	watchAdGuid = bubble("WatchAdGuid", "Watch a video to earn free coins.", {0, -560});
	removeAdGuid = bubble("RemoveAdGuid", "Tired of ads? Remove them in the store.", {0, 600});
	// The bubble is centred on this zero-size holder, also when shown with GuidWidget::CENTRE. At
	// its built height of 320 it covers 100 to 420 above the layer's centre.
	Engine::GameObject* quotesMsgHolder =
	    ViewKit::Rect("QuotesCommonMsgHolder", layer, {0.5f, 0.5f}, QUOTES_MSG_HOLDER, {0, 0});
	quotesCommonMsgGuid = GuidWidget::Build(quotesMsgHolder, "QuotesCommonMsgGuid", "", "OK", {760, 320});
	quotesShuffleToolGuid = bubble("QuotesShuffleToolGuid", "Shuffle the wheel to see new words.", {0, -560});
}

void GuidUI::Toggle(GuidWidget* widget, bool show, const std::string& text, std::function<void()> click,
                    Engine::Vector3 position, bool showButton, float delay, float fade) {
	if (!widget)
		return;
	if (show)
		widget->Show(text, std::move(click), position, showButton, delay, fade);
	else
		widget->Hide();
}

// Shares the bubble of ShowCommonMsg, so either call replaces the other's message and
// HideCommonMsg hides both. Without animation the fade lasts 0 seconds, and FadeIn goes straight
// to full opacity.
void GuidUI::FirstLevelGuid(bool show, const std::string& text, Engine::Vector3 position, bool animate) {
	Toggle(commonMsgGuid, show, text, nullptr, position, false, 0, animate ? FIRST_LEVEL_FADE : 0);
}

// The built text stays, because Show ignores an empty one. A null click leaves the button with the
// listener of an earlier call.
void GuidUI::ShowShuffleToolGuid(bool show, std::function<void()> click) {
	Toggle(shuffleToolGuid, show, "", std::move(click), STAY, true, 0, TOOL_FADE);
}

void GuidUI::ShowLettersToolButtonGuid(bool show, std::function<void()> click) {
	Toggle(lettersToolButtonGuid, show, "", std::move(click), STAY, true, 0, TOOL_FADE);
}

void GuidUI::ShowSearchToolGuid(bool show, std::function<void()> click) {
	Toggle(searchToolGuid, show, "", std::move(click), STAY, true, 0, TOOL_FADE);
}

void GuidUI::ShowCommonMsg(const std::string& text, bool showButton, std::function<void()> click,
                           Engine::Vector3 position, float delay, float fade) {
	Toggle(commonMsgGuid, true, text, std::move(click), position, showButton, delay, fade);
}

void GuidUI::HideCommonMsg() {
	Toggle(commonMsgGuid, false, "", nullptr, STAY, false, 0, 0);
}

void GuidUI::ShowExtraWordTip(bool show, std::function<void()> click) {
	Toggle(extrawordGuid, show, "", std::move(click), STAY, true, 0, TIP_FADE);
}

void GuidUI::ShowWatchAdTip(bool show, std::function<void()> click) {
	Toggle(watchAdGuid, show, "", std::move(click), STAY, true, 0, TIP_FADE);
}

void GuidUI::ShowRemoveAdTip(bool show, std::function<void()> click) {
	Toggle(removeAdGuid, show, "", std::move(click), STAY, true, 0, TIP_FADE);
}

void GuidUI::QuotesFirstLevelGuid(bool show, const std::string& text, Engine::Vector3 position, float delay,
                                  bool animate) {
	Toggle(quotesCommonMsgGuid, show, text, nullptr, position, false, delay, animate ? FIRST_LEVEL_FADE : 0);
}

void GuidUI::QuotesShowShuffleToolGuid(bool show, std::function<void()> click, float delay) {
	Toggle(quotesShuffleToolGuid, show, "", std::move(click), STAY, true, delay, TOOL_FADE);
}

// Hiding also stops a pending delayed fade, so a bubble that is still transparent goes too. A new
// bubble field has to be added to this list and to those in Shown and Click.
void GuidUI::ClearAllTip() {
	for (GuidWidget* widget : {commonMsgGuid, shuffleToolGuid, lettersToolButtonGuid, extrawordGuid, watchAdGuid,
	                           removeAdGuid, searchToolGuid, quotesCommonMsgGuid, quotesShuffleToolGuid})
		Toggle(widget, false, "", nullptr, STAY, false, 0, 0);
}

// A bubble counts as up from the moment Show activates it, even while its delay leaves it
// transparent. With several up, the order of the list decides: the common message comes before the
// shuffle tip.
std::string GuidUI::Shown() const {
	const std::vector<std::pair<GuidWidget*, const char*>> bubbles = {{commonMsgGuid, "CommonMsg"},
	                                                                  {shuffleToolGuid, "ShuffleTool"},
	                                                                  {lettersToolButtonGuid, "LettersToolButton"},
	                                                                  {extrawordGuid, "ExtraWord"},
	                                                                  {watchAdGuid, "WatchAd"},
	                                                                  {removeAdGuid, "RemoveAd"},
	                                                                  {searchToolGuid, "SearchTool"},
	                                                                  {quotesCommonMsgGuid, "QuotesCommonMsg"},
	                                                                  {quotesShuffleToolGuid, "QuotesShuffleTool"}};
	for (const auto& bubble : bubbles)
		if (bubble.first && bubble.first->gameObject()->ActiveSelf())
			return bubble.second;
	return "";
}

// Skips bubbles without a visible button, so it may tap another bubble than the one Shown names:
// with a buttonless common message and the shuffle tip up, Shown gives CommonMsg and the shuffle
// button is tapped.
void GuidUI::Click() {
	for (GuidWidget* widget : {commonMsgGuid, shuffleToolGuid, lettersToolButtonGuid, extrawordGuid, watchAdGuid,
	                           removeAdGuid, searchToolGuid, quotesCommonMsgGuid, quotesShuffleToolGuid}) {
		if (widget && widget->gameObject()->ActiveSelf() && widget->button &&
		    widget->button->gameObject()->ActiveSelf()) {
			widget->button->InvokeClick();
			// One tap per call: the click may itself show or hide bubbles further down the list.
			return;
		}
	}
}

} // namespace Gridwell
