/*
 * Puts together the how-to-play card in code: a black mask at 60 percent, then a panel with the
 * title, the instructions and a close button. Initialize builds this view if there is none yet and
 * then hands over to the base popup.
 */
#include "play/guide/PlayHelpPopup.h"

#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);
constexpr const char* HOW_TO_PLAY =
    "Swipe across the letters in a straight line to spell a word of the level's theme.\n\n"
    "Found words vanish and the letters above them fall.\n\n"
    "Other real words on the board are bonus words: they fill the jar for coins.\n\n"
    "Stuck? Shuffle the board, reveal a letter or search for a whole word.";

} // namespace

void PlayHelpPopup::BuildView() {
	GameObject* self = gameObject();
	maskLayer = Kit::Fill("Mask", self);
	Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.6f});
	GameObject* panel = Kit::Rect("Panel", self, {0.5f, 0.5f}, {0, 0}, {900, 1100});
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	// The container is the panel alone; the mask is a sibling, so moving or scaling the container
	// leaves it as it is.
	animContainer = Engine::RectTransform::Of(panel);
	GameObject* title = Kit::Rect("Title", panel, {0.5f, 1}, {0, -90}, {700, 110});
	Kit::AddLabel(title, "HOW TO PLAY", 70, TEXT_COLOR);
	GameObject* body = Kit::Rect("Text", panel, {0.5f, 0.5f}, {0, -60}, {780, 820});
	Engine::Text* text = Kit::AddLabel(body, HOW_TO_PLAY, 44, TEXT_COLOR, Engine::Text::FontStyle::Normal);
	text->SetAlignment(Engine::TextAnchor::UpperLeft);
	closeButton = Kit::MakeButton<KvButton>("Close", panel, {1, 1}, {-70, -70}, {100, 100}, Kit::Icon("Close"), "", 0)
	                  ->gameObject();
}

void PlayHelpPopup::Initialize() {
	// BuildView sets the close button last, so a non-null one means the view is complete and a
	// second set of objects must not be added.
	if (!closeButton)
		BuildView();
	Pelkan::Popup::Initialize();
}

} // namespace Gridwell
