/*
 * Builds the object tree of the quotes view in code and wires its parts into the QuotesGame
 * component. Build creates the root and passes it, with the component, to one helper per area; the
 * helpers add child objects and store pointers to them in the view's fields. Siblings are drawn in
 * order of creation, so the order of the helper calls, and of the lines inside them, decides what
 * covers what. Several parts start inactive and wait to be switched on, and decorative images have
 * raycasts turned off so that they do not take touches.
 */
#include "app/QuotesGameBuilder.h"

#include "app/GameScreenBuilder.h"
#include "core/controls/UILine.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "core/themes/KvText.h"
#include "modes/quotes/QuoteSentenceHandler.h"
#include "modes/quotes/QuotesFirstLevelGuide.h"
#include "modes/quotes/QuotesGame.h"
#include "modes/quotes/QuotesTunables.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/view/ToolButtonUI.h"
#include "play/wheel/LetterWheel.h"
#include "play/words/BonusWordsButton.h"
#include "play/words/FounWordButton.h"
#include "play/words/SelectedWordHandler.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
namespace Kit = ViewKit;

namespace {

constexpr Color PANEL_COLOR = Color::FromRgb(0xFFF4DC);
constexpr Color TEXT_COLOR = Color::FromRgb(0xFFF4DC);
constexpr Color SOURCE_COLOR = Color::FromRgb(0x434B5C);
constexpr Color WHEEL_COLOR = Color{1, 1, 1, 0.92f};
constexpr Color PREVIEW_COLOR = Color::FromRgb(0x3A4F7A);
constexpr Color BANNER_COLOR = Color::FromRgb(0xFFB300);
constexpr Color MASK_COLOR = Color{0, 0, 0, 0.5f};
// Anchors are fractions of the parent, with y growing upwards. Offsets from TOP are therefore
// negative to move into the screen, and offsets from BOTTOM positive.
constexpr Vector2 TOP{0.5f, 1};
constexpr Vector2 BOTTOM{0.5f, 0};
constexpr Vector2 CENTER{0.5f, 0.5f};
constexpr const char* BANNER_TEXT = "WELL DONE";

// Returns the object it was given, so that a part can be created, switched off and stored in one
// expression.
GameObject* Hidden(GameObject* object) {
	object->SetActive(false);
	return object;
}

// Makes a square star with its own canvas group, so it can be faded as a whole, and leaves it
// inactive until an effect needs it.
GameObject* Effect(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 offset, float size) {
	GameObject* object = Kit::Rect(name, parent, anchor, offset, {size, size});
	Kit::AddImage(object, Kit::Icon("Star"), Color{1, 0.9f, 0.4f, 1})->SetRaycastTarget(false);
	object->AddComponent<Engine::CanvasGroup>();
	return Hidden(object);
}

void BuildBoard(QuotesGame* view, GameObject* object) {
	GameObject* board = Kit::Rect("BoardContainer", object, TOP, {0, -600}, {1040, 540});
	board->AddComponent<Engine::CanvasGroup>();
	view->boardContainer = Engine::RectTransform::Of(board);
	// The panel fills the board and is created first, so the sentence and the author line are
	// drawn over it.
	GameObject* panel = Kit::Fill("BoardPanel", board);
	Kit::AddImage(panel, Kit::Icon("panel"), PANEL_COLOR)->SetRaycastTarget(false);
	GameObject* sentence = Kit::Rect("Sentence", board, TOP, {0, -230}, {QuotesTunables::SENTENCE_MAX_WIDTH, 420});
	// The handler's maxWidth and the width of the rect it sits in come from the same constant.
	// Change them together, or the rows would be laid out for a width other than that of their
	// container.
	auto* handler = sentence->AddComponent<QuoteSentenceHandler>();
	handler->spaceBetweenWords = QuotesTunables::SPACE_BETWEEN_WORDS;
	handler->spacerWidth = QuotesTunables::SPACER_WIDTH;
	handler->spaceBetweenRows = QuotesTunables::SPACE_BETWEEN_ROWS;
	handler->maxWidth = QuotesTunables::SENTENCE_MAX_WIDTH;
	view->sentenceHandler = handler;
	GameObject* source = Kit::Rect("QuoteSource", board, BOTTOM, {0, 45}, {1000, 70});
	view->quoteSource = Kit::AddLabel(source, "", 44, SOURCE_COLOR, Engine::Text::FontStyle::Normal);
	view->quoteSource->SetRaycastTarget(false);
}

// The handler sits on the holder, while the canvas group it controls sits on the preview below it.
// Fading or hiding the preview thus leaves the object that carries the handler untouched.
void BuildPreview(QuotesGame* view, GameObject* object) {
	GameObject* holder = Kit::Rect("SelectedWord", object, BOTTOM, {0, 985}, {1000, 70});
	GameObject* preview = Kit::Rect("Preview", holder, CENTER, {}, {520, 80});
	auto* group = preview->AddComponent<Engine::CanvasGroup>();
	Kit::AddImage(preview, Kit::Icon("shade"), PREVIEW_COLOR)->SetRaycastTarget(false);
	Engine::Text* letters = Kit::AddLabel(preview, "", 56, TEXT_COLOR);
	letters->SetRaycastTarget(false);
	GameObject* anim = Kit::Rect("AnimUi", preview, CENTER, {}, {60, 60});
	Kit::AddImage(anim, Kit::Icon("Star"), Color::White())->SetRaycastTarget(false);
	auto* handler = holder->AddComponent<SelectedWordHandler>();
	handler->container = group;
	handler->selectedLettersText = letters;
	handler->animUi = Hidden(anim);
	view->selectedWordHandler = handler;
}

void BuildWheel(QuotesGame* view, GameObject* object) {
	// The wheel container's parent carries the canvas group that stops input after a completion.
	GameObject* area = Kit::Rect("WheelArea", object, BOTTOM, {0, 575}, {640, 640});
	area->AddComponent<Engine::CanvasGroup>();
	// This group is separate from the one on the area, so the container can be faded without
	// touching the input switch on its parent.
	GameObject* container = Kit::Fill("LetterWheelContainer", area);
	container->AddComponent<Engine::CanvasGroup>();
	// Created before the wheel, so the disc lies behind it; the touches pass through to what is
	// underneath because its raycast is off.
	GameObject* disc = Kit::Rect("WheelDisc", container, CENTER, {}, {640, 640});
	Engine::Image* round = Kit::AddImage(disc, Kit::Icon("dot"), WHEEL_COLOR);
	round->SetType(Engine::Image::Type::Simple);
	round->SetRaycastTarget(false);
	GameObject* wheelObject = Kit::Rect("LetterWheel", container, CENTER, {}, {600, 600});
	auto* wheel = wheelObject->AddComponent<LetterWheel>();
	wheel->selectThreshold = QuotesTunables::SELECT_THRESHOLD;
	wheel->scaleInfos = QuotesTunables::WheelScaleInfos();
	// As a child of the wheel object, the line moves and scales together with the wheel.
	GameObject* line = Engine::RectTransform::Create("uiLine", wheelObject);
	Engine::RectTransform::Of(line)->SetSizeDelta({0, 0});
	wheel->uiLine = line->AddComponent<Pelkan::UILine>();
	wheel->uiLine->thickness = QuotesTunables::WHEEL_LINE_THICKNESS;
	view->letterWheel = wheel;
	view->letterWheelContainer = container;

	// The guide is the last child of the container, so its points and finger are drawn over the
	// disc and the wheel. It works on the same wheel the view uses.
	GameObject* guideObject = Kit::Fill("QuotesFirstLevelGuide", container);
	auto* guide = guideObject->AddComponent<QuotesFirstLevelGuide>();
	guide->letterWheel = wheel;
	view->quotesFirstLevelGuide = guide;
	guide->_LineNum = QuotesTunables::GUIDE_LINES;
	guide->_PointNumPerLine = QuotesTunables::GUIDE_POINTS_PER_LINE;
	guide->linePointContainer = Kit::Fill("LinePoints", guideObject);
	// This is a factory rather than a ready object: each call makes a new dot under the given
	// parent. It captures nothing, so the guide can go on calling it after this function has
	// returned.
	guide->linePointTemplate = [](GameObject* parent) {
		GameObject* point = Kit::Rect("LinePoint", parent, CENTER, {}, {26, 26});
		Kit::AddImage(point, Kit::Icon("dot"), Color::FromRgb(0xFF481B))->SetRaycastTarget(false);
		point->AddComponent<Engine::CanvasGroup>();
		return point;
	};
	// The guide moves this point from letter to letter; the hand hangs below it with its fingertip on the
	// point, so the letter it points at stays in sight.
	GameObject* finger = Kit::Rect("Finger", guideObject, CENTER, {}, {120, 120});
	GameObject* hand = Kit::Rect("Hand", finger, CENTER, {20, -125}, {110, 110});
	Kit::AddImage(hand, Kit::Icon("Hand"), Color::White())->SetRaycastTarget(false);
	// The finger is hidden by its alpha and not by being inactive, so it stays invisible after the
	// guide object is switched on, until something raises the alpha.
	finger->AddComponent<Engine::CanvasGroup>()->alpha = 0;
	guide->finger = finger;
	Hidden(guideObject);
}

void BuildTools(QuotesGame* view, GameObject* object) {
	// The buttons go into a container of their own inside the bottom one. That lets the tip mask
	// be a sibling of the whole group of buttons and lie behind all of them at once.
	view->bottomCotainer = Kit::Rect("BottomContainer", object, BOTTOM, {0, 190}, {1080, 200});
	view->toolButtonsContainer = Kit::Fill("ToolButtons", view->bottomCotainer);
	view->toolButtonsContainer->AddComponent<Engine::CanvasGroup>();
	GameObject* bar = view->toolButtonsContainer;
	view->watchAdButton = GameScreenBuilder::MakeToolButton("WatchAd", bar, -420, "Video", false);
	// The particles hang on the button's parent, not on the button, so hiding or scaling the
	// button itself does not affect them.
	view->watchAdButtonPartical = Kit::Rect("WatchAdParticle", view->watchAdButton->Parent(), CENTER, {}, {160, 160})
	                                  ->AddComponent<Engine::ParticleSystem>();
	view->bonusWordButton = GameScreenBuilder::MakeToolButton("BonusWords", bar, -210, "BonusWords", true);
	view->shuffleButton = GameScreenBuilder::MakeToolButton("Shuffle", bar, 210, "Shuffle", false);
	GameObject* hint = GameScreenBuilder::MakeToolButton("LettersHint", bar, 420, "LettersHint", false);
	view->lettersHintTool = hint->GetComponent<ToolButtonUI>();
	// Drawn under the tools: the tip mask over the rest of the bar.
	view->toolContainerMaskLayer = Hidden(Kit::Fill("ToolContainerMaskLayer", view->bottomCotainer));
	Kit::AddPanel(view->toolContainerMaskLayer, MASK_COLOR)->SetRaycastTarget(false);
	// The mask is created after the buttons and would cover them if it were not moved to the front
	// of the sibling list.
	view->toolContainerMaskLayer->SetAsFirstSibling();
}

void BuildTop(QuotesGame* view, GameObject* object) {
	view->topButtonContainer = Kit::Rect("TopButtons", object, TOP, {0, -235}, {1080, 140});
	view->topButtonContainer->AddComponent<Engine::CanvasGroup>();
	// Back is anchored to the left edge and the dictionary button to the right, each 90 units
	// inwards, so both keep their distance from the edge if the bar's width changes.
	view->backButton = Kit::MakeButton<KvButton>("BackButton", view->topButtonContainer, {0, 0.5f}, {90, 0}, {120, 120},
	                                             Kit::Icon("Back"), "", 0)
	                       ->gameObject();
	GameObject* level = Kit::Rect("LevelText", view->topButtonContainer, CENTER, {}, {600, 100});
	view->topBarLevelText = Kit::AddThemedLabel(level, "", 64, "TitleText")->gameObject()->GetComponent<Engine::Text>();
	view->dictionaryButton = Kit::MakeButton<DictionaryButton>("DictionaryButton", view->topButtonContainer, {1, 0.5f},
	                                                           {-90, 0}, {120, 120}, Kit::Icon("Dictionary"), "", 0);
}

void BuildEffects(QuotesGame* view, GameObject* object) {
	view->guideContainer = Kit::Rect("GuideContainer", object, TOP, {0, -400}, {1000, 200});
	view->guideMiddleContainer = Kit::Rect("GuideMiddleContainer", object, CENTER, {}, {1000, 200});

	// The panel itself is opaque black; how dark the mask looks is set through the alpha of its
	// canvas group.
	view->fireworkMask = Hidden(Kit::Fill("FireworkMask", object));
	Kit::AddPanel(view->fireworkMask, Color{0, 0, 0, 1})->SetRaycastTarget(false);
	view->fireworkMask->AddComponent<Engine::CanvasGroup>();
	auto* fireworks =
	    Kit::Rect("Fireworks", object, CENTER, {0, 300}, {900, 600})->AddComponent<Engine::ParticleSystem>();
	fireworks->loop = false;
	fireworks->emitFromRect = true;
	view->fireWorkPtcl = fireworks;
	Hidden(fireworks->gameObject());

	GameObject* banner = Kit::Rect("CompletedBanner", object, CENTER, {0, 200}, {900, 220});
	banner->AddComponent<Engine::CanvasGroup>();
	Kit::AddImage(banner, Kit::Icon("panel"), Color::White())->SetRaycastTarget(false);
	const std::string text = BANNER_TEXT;
	const float step = 84;
	// Centres the row of letters on the banner. BANNER_TEXT has 9 characters, so the first stands
	// at -84 * 8 / 2 = -336, the space at 0 and the last at 336.
	float x = -step * static_cast<float>(text.size() - 1) / 2;
	for (char letter : text) {
		// Object names repeat for repeated letters, here L and E, so a letter cannot be told apart
		// by its name; use textList instead.
		GameObject* glyph = Kit::Rect(std::string("Letter") + letter, banner, CENTER, {x, 0}, {80, 160});
		Kit::AddLabel(glyph, std::string(1, letter), 110, BANNER_COLOR)->SetRaycastTarget(false);
		// A space takes up a step of the row but stays out of textList, which ends up with the 8
		// visible letters in reading order.
		if (letter != ' ') {
			view->textList.push_back(glyph);
		}
		x += step;
	}
	view->completedBanner = Hidden(banner);

	view->quotesHintParticleContainer = Kit::Fill("QuotesHintParticles", object);
	view->quotesHintMoveParticleContainer = Kit::Fill("QuotesHintMoveParticles", object);
	// The x offsets repeat those of the tools in BuildTools: 420 for the letters hint and -210 for
	// the bonus words. Moving a tool means moving its effect as well.
	view->quotesHintParticle = Effect("QuotesHintParticle", object, BOTTOM, {420, 150}, 140);
	view->quotesHintMoveParticle = Effect("QuotesHintMoveParticle", object, BOTTOM, {420, 150}, 70);
	view->quotesBonusWordPtcl = Effect("QuotesBonusWordPtcl", object, BOTTOM, {-210, 150}, 160);
}

} // namespace

QuotesGame* QuotesGameBuilder::Build(GameObject* page) {
	GameObject* object = Kit::Fill("QuotesGame", page);
	object->AddComponent<Engine::CanvasGroup>();
	// The component exists before its references are set, so the view should not be used until
	// Build has returned.
	auto* view = object->AddComponent<QuotesGame>();
	// Under everything else: a tip dims the screen around the board and the wheel it speaks of.
	view->hintSelectOverlay = Hidden(Kit::Fill("HintSelectOverlay", object));
	// Light enough that the level title drawn over it still reads.
	Kit::AddPanel(view->hintSelectOverlay, Color{0, 0, 0, 0.3f})->SetRaycastTarget(false);
	BuildTop(view, object);
	BuildBoard(view, object);
	BuildPreview(view, object);
	BuildWheel(view, object);
	BuildTools(view, object);
	BuildEffects(view, object);
	view->bonusWordsListContainer = Hidden(Kit::Rect("BonusWordsList", object, CENTER, {0, 100}, {900, 700}));
	// Runs after all the helpers, since bonusWordButton is set in BuildTools. The button builds
	// its own view under the root, and whatever it adds there is drawn over the parts made before.
	if (auto* bonus = view->bonusWordButton->GetComponent<BonusWordsButton>()) {
		bonus->BuildView(object);
	}
	return view;
}

} // namespace Gridwell
