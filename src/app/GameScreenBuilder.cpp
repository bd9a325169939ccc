/*
 * Builds the playing screen with its page, word-search view and buttons, builds the popups that
 * belong to play, and connects the play views to the controllers above them. BuildScreen assembles
 * the tree from the inside out, handing each part's pointer to the view that uses it, then
 * registers the finished page with the screen manager and adds the coin flights and score button
 * to the shared top bar. BuildPopups builds, hides and registers each popup in turn. InstallHooks
 * fills the GameViewHooks slots with lambdas that look up their target at the moment of the call,
 * so the hooks can be set before those objects exist.
 */
#include "app/GameScreenBuilder.h"

#include "app/CloudCheck.h"
#include "app/GameController.h"
#include "app/QuotesGameBuilder.h"
#include "modes/quotes/QuotesGame.h"
#include "app/UIController.h"
#include "core/controls/RadisProgressBar.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvText.h"
#include "data/profile/UserInfo.h"
#include "economy/ads/MobileAdsHelper.h"
#include "economy/rewards/CoinController.h"
#include "economy/rewards/RewardItemUI.h"
#include "economy/rewards/ScoreButton.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "modes/maps/MapButon.h"
#include "online/cloud/FireBaseManager.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/grid/GridTemplates.h"
#include "play/grid/TileTunables.h"
#include "play/guide/DailyPuzzleGuideWidget.h"
#include "play/guide/FirstLevelGuideWidget.h"
#include "play/view/BackToCrushGameTipPopup.h"
#include "play/view/ConnectGame.h"
#include "play/view/CrossGame.h"
#include "play/view/CrushGame.h"
#include "play/view/FreeToolTipPopup.h"
#include "play/view/GamePage.h"
#include "play/view/GameViewHooks.h"
#include "play/view/GameComboControl.h"
#include "play/view/LevelBeginHint.h"
#include "play/view/ToolButtonUI.h"
#include "play/words/BonusWordsButton.h"
#include "play/words/FoundSecretWordPopup.h"
#include "play/words/TipFindingSecretWordPopup.h"
#include "play/words/SelectedWordHandler.h"
#include "play/words/ToolsContainerPopup.h"
#include "play/words/WordContainer.h"
#include "play/words/WordListHandler.h"
#include "progression/quests/QuestButton.h"
#include "progression/quests/QuestsManager.h"
#include "progression/tournament/GroupLeaderboardButton.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
namespace Kit = ViewKit;

namespace {

constexpr Color PANEL_COLOR = Color::FromRgb(0x243356);
constexpr Color AREA_COLOR = Color::FromRgb(0x1B2744);
constexpr Color TEXT_COLOR = Color::FromRgb(0xFFF4DC);
constexpr Color BANNER_TEXT_COLOR = Color::FromRgb(0x3B2A1A);
// Anchors are fractions of the parent with y pointing up, and offsets count from the anchor point.
// Under TOP a negative y therefore moves down into the parent, and under BOTTOM a positive y moves
// up into it.
constexpr Vector2 TOP{0.5f, 1};
constexpr Vector2 BOTTOM{0.5f, 0};
constexpr Vector2 CENTER{0.5f, 0.5f};
constexpr Color BADGE_COLOR = Color::FromRgb(0x2E7D32);
constexpr Color PREVIEW_COLOR = Color::FromRgb(0x3A4F7A);
constexpr Color LIGHT_COLOR{1, 0.9f, 0.5f, 0.7f};
constexpr Vector2 TOOL_SIZE{160, 160};
// The board panel keeps its size whatever the screen; the grid lays its tiles inside it.
constexpr Vector2 BOARD_PANEL_SIZE{900, 900};

KvText* Label(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 offset, Vector2 size,
              const std::string& text, int fontSize, Color color) {
	// The caption goes through Kit, then a KvText is added to the object that holds the
	// Engine::Text. Callers get the KvText; one that needs the Engine::Text fetches it from the
	// same object, as BuildBanner does.
	GameObject* object = Kit::Rect(name, parent, anchor, offset, size);
	Engine::Text* label = Kit::AddLabel(object, text, fontSize, color);
	return label->gameObject()->AddComponent<KvText>();
}

// Returns its argument so that hiding and storing fit in one assignment. It is called once the
// object's images and labels are attached, so the parts are complete before they go inactive.
GameObject* Hidden(GameObject* object) {
	object->SetActive(false);
	return object;
}

// The badges, lock, tip mask and light of a tool button, all hidden until the button's own calls show them.
void AddToolParts(ToolButtonUI* button, GameObject* holder) {
	// The parts go under two parents: the two light images join the holder, beside the button, so
	// they can lie behind it, while the mask, lock, price and count are children of the button and
	// lie over its face.
	GameObject* self = button->gameObject();
	GameObject* lightBg = Kit::Rect("RotateLightBg", holder, CENTER, {}, {210, 210});
	Kit::AddImage(lightBg, Kit::Icon("button_gold"), Color::White())->SetRaycastTarget(false);
	GameObject* light = Kit::Rect("RotateLight", holder, CENTER, {}, {250, 250});
	Kit::AddImage(light, Kit::Icon("Star"), LIGHT_COLOR)->SetRaycastTarget(false);
	// These two moves put both lights behind the button, and their order matters. The holder
	// starts as button, lightBg, light; the first move gives lightBg, button, light and the second
	// lightBg, light, button. Done the other way round, the star would end up over the button.
	lightBg->SetAsFirstSibling();
	light->SetSiblingIndex(1);
	button->rotateLightBg = Hidden(lightBg);
	button->rotateLight = Hidden(light);

	// Added before the lock, price and count, so the half-transparent black darkens the icon but
	// lies under those badges.
	GameObject* mask = Kit::Fill("MaskLayer", self);
	Kit::AddImage(mask, Kit::Icon("button_blue"), Color{0, 0, 0, 0.5f})->SetRaycastTarget(false);
	button->maskLayer = Hidden(mask);
	GameObject* lock = Kit::Rect("Lock", self, CENTER, {0, 0}, {90, 90});
	Kit::AddImage(lock, Kit::Icon("Lock"), Color::White())->SetRaycastTarget(false);
	lock->AddComponent<Engine::CanvasGroup>();
	button->lockObj = Hidden(lock);

	// Taking the offset as the rectangle's centre, the price strip runs from 98 to 46 below the
	// button's middle. The button ends at 80, so the strip hangs 18 over its lower edge.
	GameObject* coins = Kit::Rect("CoinContainer", self, CENTER, {0, -72}, {140, 52});
	Kit::AddImage(coins, Kit::Icon("shade"), BADGE_COLOR)->SetRaycastTarget(false);
	GameObject* coinIcon = Kit::Rect("CoinIcon", coins, {0, 0.5f}, {26, 0}, {40, 40});
	Kit::AddImage(coinIcon, Kit::Icon("Coin"), Color::White())->SetRaycastTarget(false);
	GameObject* price = Kit::Rect("Price", coins, CENTER, {18, 0}, {96, 52});
	Kit::AddLabel(price, "", 38, TEXT_COLOR)->SetRaycastTarget(false);
	button->coinContainer = Hidden(coins);

	// A corner badge: centred 56 right and 56 up with a size of 64, it reaches 88 from the middle
	// and sticks out 8 past the button's top and right edges.
	GameObject* count = Kit::Rect("NumberContainer", self, CENTER, {56, 56}, {64, 64});
	Kit::AddImage(count, Kit::Icon("button_red"), Color::White())->SetRaycastTarget(false);
	Kit::AddLabel(count, "", 40, TEXT_COLOR)->SetRaycastTarget(false);
	button->numberContainer = Hidden(count);
}

// A tool button in a holder of its own: the tip mask reorders holders, not buttons.
template <class T>
GameObject* ToolButton(const std::string& name, GameObject* bar, float x, const std::string& icon) {
	GameObject* holder = Kit::Rect(name + "Holder", bar, CENTER, {x, 0}, TOOL_SIZE);
	T* button = Kit::MakeButton<T>(name, holder, CENTER, {}, TOOL_SIZE, Kit::Icon(icon), "", 0);
	// The word template is needed because button's type depends on T; without it the compiler
	// would read the following angle bracket as a less-than sign.
	button->gameObject()->template AddComponent<Engine::CanvasGroup>();
	AddToolParts(button, holder);
	// Callers get the button, not its holder. Whoever needs the holder takes Parent(), as the
	// watch-ad particle does.
	return button->gameObject();
}

// The size classes of the word list: the more letters a level has, the smaller its tiles.
std::vector<TileSizeInfo> WordListSizes() {
	// Each pair is a letter count and the tile size that goes with it: {16, 92} links 16 letters
	// to tiles of 92, {90, 42} links 90 letters to tiles of 42. Keep the sizes falling as the
	// counts rise.
	const std::pair<int, int> classes[] = {{16, 92}, {24, 80}, {32, 70}, {42, 62}, {55, 54}, {70, 48}, {90, 42}};
	std::vector<TileSizeInfo> sizes;
	for (const auto& entry : classes) {
		TileSizeInfo size;
		size.lettersNum = entry.first;
		size.tileSizeToUse = entry.second;
		// The gaps are the same in every class, so only the tile size makes a crowded list more
		// compact.
		size.verticalSapce = 10;
		size.spaceBetweenWords = 24;
		size.letterspace = 4;
		sizes.push_back(size);
	}
	return sizes;
}

// The target words above the board: a list that lays out its rows inside its own rectangle, left of the
// column the cup and map buttons stand in.
void BuildWordList(CrushGame* view, GameObject* object) {
	// On a 1080-wide parent the list's centre is at 470, so it covers 20 to 920. The cup and map
	// buttons start at 930, which leaves 10 between them; widening the list or moving it right
	// would put it under those buttons.
	view->wordListContainer = Kit::Rect("WordList", object, TOP, {-70, -450}, {900, 270});
	Kit::AddImage(view->wordListContainer, Kit::Icon("shade"), AREA_COLOR);
	view->wordListContainer->AddComponent<Engine::CanvasGroup>();
	auto* list = view->wordListContainer->AddComponent<WordListHandler>();
	if (auto tile = Engine::Resources::LoadTemplate(TileTunables::WORD_TILE_TEMPLATE))
		list->letterTileTemplate = *tile;
	// The function itself is stored, not its result, so no row is made here.
	list->wordStringTemplate = WordContainer::MakeTemplate;
	list->tileSizes = WordListSizes();
	view->wordListHandler = list;
}

// The preview of the letters being swiped, between the board and the hint line.
void BuildSelectedWord(CrushGame* view, GameObject* bottom) {
	// The handler sits on the holder while the CanvasGroup it controls sits on the child, so a
	// change to the preview's own object leaves the handler's object alone.
	GameObject* holder = Kit::Rect("SelectedWord", bottom, BOTTOM, {0, 300}, {1000, 60});
	GameObject* preview = Kit::Rect("Preview", holder, CENTER, {}, {520, 60});
	auto* group = preview->AddComponent<Engine::CanvasGroup>();
	Kit::AddImage(preview, Kit::Icon("shade"), PREVIEW_COLOR)->SetRaycastTarget(false);
	Engine::Text* letters = Kit::AddLabel(preview, "", 52, TEXT_COLOR);
	letters->SetRaycastTarget(false);
	GameObject* anim = Kit::Rect("AnimUi", preview, CENTER, {}, {60, 60});
	Kit::AddImage(anim, Kit::Icon("Star"), Color::White())->SetRaycastTarget(false);
	auto* handler = holder->AddComponent<SelectedWordHandler>();
	handler->container = group;
	handler->selectedLettersText = letters;
	handler->animUi = Hidden(anim);
	view->selectedWordHandler = handler;
}

LevelBeginHint* BuildBanner(GameObject* parent) {
	GameObject* object = Kit::Rect("LevelBeginHint", parent, CENTER, {}, {860, 620});
	object->AddComponent<Engine::CanvasGroup>();
	Kit::AddImage(object, Kit::Icon("panel"), Color::White());
	auto* banner = object->AddComponent<LevelBeginHint>();
	// The hint is set at size 160 with best fit on and a minimum of 40, so a long text shrinks to
	// stay inside 800 by 580. The Engine::Text has to be fetched for this because Label returns
	// the KvText.
	banner->beginHintText = Label(object, "BeginHint", CENTER, {}, {800, 580}, "", 160, BANNER_TEXT_COLOR);
	if (auto* text = banner->beginHintText->gameObject()->GetComponent<Engine::Text>()) {
		text->SetResizeTextForBestFit(true);
		text->SetResizeTextMinSize(40);
	}
	// The date uses the same area as the hint text, so the two are alternatives and the date
	// starts hidden. Inside it the month covers 50 to 210 above the middle and the day 20 above to
	// 240 below, which keeps them apart.
	GameObject* date = Kit::Rect("Date", object, CENTER, {}, {800, 580});
	banner->dateGroup = date;
	banner->monthText = Label(date, "Month", CENTER, {0, 130}, {800, 160}, "", 120, BANNER_TEXT_COLOR);
	banner->dayText = Label(date, "Day", CENTER, {0, -110}, {800, 260}, "", 220, BANNER_TEXT_COLOR);
	banner->beginHintText->gameObject()->Parent()->SetActive(true);
	date->SetActive(false);
	// Comes last so that nothing above can leave the banner switched on.
	object->SetActive(false);
	return banner;
}

// The combo badge with the level's progress ring: initialised with the screen, it follows the combos and
// found words on its own; nothing shows it, the view's own combo effects are what the player sees.
GameComboControl* BuildComboControl(GameObject* parent) {
	GameObject* object = Kit::Rect("GameComboControl", parent, TOP, {0, -420}, {600, 180});
	auto* combo = object->AddComponent<GameComboControl>();
	combo->radisProgressBar =
	    Kit::Rect("RadisProgress", object, {0, 0.5f}, {90, 0}, {160, 160})->AddComponent<Pelkan::RadisProgressBar>();
	combo->levelText = Kit::AddLabel(Kit::Rect("Level", object, CENTER, {0, 60}, {300, 60}), "", 40, TEXT_COLOR);
	combo->comboNumContainer = Kit::Rect("ComboNum", object, CENTER, {0, -30}, {200, 90});
	combo->comboNumText = Kit::AddLabel(combo->comboNumContainer, "", 60, TEXT_COLOR);
	combo->scoreContainer = Kit::Rect("Score", object, {1, 0.5f}, {-90, 0}, {160, 90});
	combo->scoreText = Kit::AddLabel(combo->scoreContainer, "", 50, TEXT_COLOR);
	// Called after the ring, texts and containers are assigned, so Initial finds them all in
	// place, and before the object is made inactive. A new part has to be assigned above this
	// line.
	combo->Initial();
	object->SetActive(false);
	return combo;
}

// Sibling order is drawing order here: each child added to the view lies over the earlier ones.
// Board, word list, tool bar and top buttons come first, then the overlay, the guides, the combo
// banner and the bonus words' panel. Moving a block changes what covers what.
CrushGame* BuildCrushGame(GameObject* page) {
	GameObject* object = Kit::Fill("CrushGame", page);
	auto* view = object->AddComponent<CrushGame>();

	// The board area runs from the word list down to the letter preview; its lower edge follows the layout.
	GameObject* board = Kit::Fill("BoardContainer", object);
	view->boardContainer = Engine::RectTransform::Of(board);
	// The two offsets inset the area by 430 from the bottom and 590 from the top; the second is
	// negative because it pulls the upper edge down. With a parent 1920 high this leaves 900,
	// exactly the panel's height. The 430 is also the top of the letter preview: the tool bar
	// starts at 100 and the preview ends 330 above that.
	view->boardContainer->SetOffsetMin({0, 430});
	view->boardContainer->SetOffsetMax({0, -590});
	// Centred in the board area rather than in the view, so the panel follows when the area's
	// lower edge is moved.
	view->boardPanel = Kit::Rect("BoardPanel", board, CENTER, {}, BOARD_PANEL_SIZE);
	Kit::AddImage(view->boardPanel, Kit::Icon("shade"), PANEL_COLOR);

	BuildWordList(view, object);
	view->bonusWordsListContainer = Kit::Rect("BonusWordsList", object, CENTER, {0, 100}, {900, 700});
	view->bonusWordsListContainer->SetActive(false);

	// The tool bar along the bottom, clear of the banner ad's height, with the hint line and the letter
	// preview above it: they move together when the area is lowered (ads removed) or raised (a tall screen).
	view->bottomCotainer = Kit::Rect("BottomContainer", object, BOTTOM, {0, 205}, {1080, 210});
	// Inside the bottom container the hint covers 205 to 265 and the letter preview 270 to 330, so
	// the two lines stay 5 apart. Change one offset and the other has to follow.
	GameObject* hint = Kit::Rect("HintContainer", view->bottomCotainer, BOTTOM, {0, 235}, {1000, 60});
	view->levelHintText = Kit::AddThemedLabel(hint, "", 60, "TitleText")->gameObject()->GetComponent<Engine::Text>();
	hint->SetActive(false);
	BuildSelectedWord(view, view->bottomCotainer);
	view->toolButtonsContainer = Kit::Fill("ToolButtons", view->bottomCotainer);
	view->toolButtonsContainer->AddComponent<Engine::CanvasGroup>();
	// The five tool buttons stand 210 apart and are 160 wide, which leaves gaps of 50. The outer
	// ones reach 500 from the middle, inside the 540 that half the container offers.
	view->watchAdButton = ToolButton<ToolButtonUI>("WatchAd", view->toolButtonsContainer, -420, "Video");
	// The particles go in the holder as a sibling added after the button, so they play over it and
	// are not part of the button's own object.
	view->watchAdButtonPartical = Kit::Rect("WatchAdParticle", view->watchAdButton->Parent(), CENTER, {}, TOOL_SIZE)
	                                  ->AddComponent<Engine::ParticleSystem>();
	// This one needs the BonusWordsButton type: the code further down looks that component up on
	// this object to build and raise the words' panel.
	view->bonusWordButton = ToolButton<BonusWordsButton>("BonusWords", view->toolButtonsContainer, -210, "BonusWords");
	view->shuffleButton = ToolButton<ToolButtonUI>("Shuffle", view->toolButtonsContainer, 0, "Shuffle");
	view->lettersHintButton = ToolButton<ToolButtonUI>("LettersHint", view->toolButtonsContainer, 210, "LettersHint");
	view->searchButton = ToolButton<ToolButtonUI>("Search", view->toolButtonsContainer, 420, "Search");

	// The view's buttons under the top bar, and the level number between them.
	view->topButtonContainer = Kit::Rect("TopButtons", object, TOP, {0, -235}, {1080, 140});
	view->topButtonContainer->AddComponent<Engine::CanvasGroup>();
	view->backButton = Kit::MakeButton<KvButton>("BackButton", view->topButtonContainer, {0, 0.5f}, {90, 0}, {120, 120},
	                                             Kit::Icon("Back"), "", 0)
	                       ->gameObject();
	GameObject* level = Kit::Rect("LevelText", view->topButtonContainer, CENTER, {}, {600, 100});
	view->topBarLevelText = Kit::AddThemedLabel(level, "", 64, "TitleText")->gameObject()->GetComponent<Engine::Text>();

	// The banner is a child of the board area and comes after the panel, so it is drawn over the
	// tiles' panel and moves with the area.
	view->levelBeginHintContainer = BuildBanner(board);
	BuildComboControl(object);
	// Has to exist before the two guides, which both receive it. Being added here, it dims the
	// board, word list, tool bar and top buttons together.
	view->hintSelectOverlay = Kit::Fill("HintSelectOverlay", object);
	// Light enough that the level title and hint drawn over it still read.
	Kit::AddPanel(view->hintSelectOverlay, Color{0, 0, 0, 0.3f});
	view->hintSelectOverlay->SetActive(false);
	// The tutorials' finger and spyglass, over the overlay; their grid is made at the first show.
	view->firstLevelGuid =
	    GuideWidgetAnim::Build<FirstLevelGuideWidget>(object, "FirstLevelGuid", nullptr, view->hintSelectOverlay);
	// Shares the one overlay with the first-level guide, so hiding it for one guide hides it for
	// the other too.
	view->dailyPuzzleGuide =
	    GuideWidgetAnim::Build<DailyPuzzleGuideWidget>(object, "DailyPuzzleGuide", nullptr, view->hintSelectOverlay);
	GameObject* combo = Kit::Rect("ComboImage", object, CENTER, {0, 250}, {620, 220});
	view->comboImage = Kit::AddImage(combo, Kit::Icon("panel"), Color::White());
	view->comboImage->SetRaycastTarget(false);
	// The banner lies over the board: it must never take a swipe.
	Label(combo, "ComboText", CENTER, {}, {600, 200}, "GREAT!", 110, BANNER_TEXT_COLOR)
	    ->gameObject()
	    ->GetComponent<Engine::Text>()
	    ->SetRaycastTarget(false);
	combo->SetActive(false);
	// The bonus words' panel lies over the whole view.
	if (auto* bonus = view->bonusWordButton->GetComponent<BonusWordsButton>())
		bonus->BuildView(object);
	return view;
}

template <class T>
T* Placeholder(GameObject* page, const std::string& name) {
	// Just a full-size object carrying the component, with no content of its own, so the page's
	// pointer to that game is set.
	return Kit::Fill(name, page)->AddComponent<T>();
}

} // namespace

void GameScreenBuilder::BuildScreen(GameObject* screens, Pelkan::ScreenManager& manager, UIController& ui) {
	// The word-search view takes its grid's tile and shadow from these at its first show.
	GridTemplates::Register();
	GameObject* object = Kit::Fill("Game", screens);
	auto* page = object->AddComponent<GamePage>();
	page->crushGame = BuildCrushGame(object);
	// The cup and the map button get the same place, 90 from the right edge and 420 below the top,
	// and both start hidden. Showing both at once would stack one on the other.
	auto* cup = Kit::MakeButton<GroupLeaderboardCupButton>("GroupLeaderboardCupButton", page->crushGame->gameObject(),
	                                                       {1, 1}, {-90, -420}, {120, 120}, Kit::Icon("Cup"), "", 0);
	cup->BuildView();
	cup->gameObject()->SetActive(false);
	page->crushGame->cupButton = cup->gameObject();
	auto* map = Kit::MakeButton<MapButon>("MapButton", page->crushGame->gameObject(), {1, 1}, {-90, -420}, {120, 120},
	                                      Kit::Icon("Play"), "", 0);
	page->crushGame->mapButton = map->gameObject();
	map->gameObject()->SetActive(false);
	// In the top row, right of the level number: below it the cup's column and then the board.
	auto* quest = Kit::MakeButton<QuestButton>("InGameQuestButton", page->crushGame->gameObject(), {1, 1},
	                                           {-90, -235}, {120, 120}, Kit::Icon("Quest"), "", 0);
	// Set before BuildView, so the flag already holds when the button's view is built.
	quest->inGame = true;
	quest->BuildView();
	page->crushGame->questButton = quest->gameObject();
	// Stays hidden until the ShowQuestButton hook, given the level, decides whether it appears.
	quest->gameObject()->SetActive(false);
	// The bonus words' panel covers these buttons too, so its own close button is never under them.
	if (auto* bonus = page->crushGame->bonusWordButton->GetComponent<BonusWordsButton>(); bonus && bonus->wordsContianer)
		bonus->wordsContianer->SetAsLastSibling();
	page->crossGame = Placeholder<CrossGame>(object, "CrossGame");
	page->connectGame = Placeholder<ConnectGame>(object, "ConnectGame");
	page->quotesGame = QuotesGameBuilder::Build(object);
	// The page is registered once its games and buttons are in place, so the manager never holds a
	// half-built page.
	manager.screens.push_back(page);

	// The coin counter's flights: from where coins were earned to its icon, over every page.
	if (CoinController* coins = ui.coinController) {
		// The icon is found by its object name. If that object is renamed where it is built, this
		// lookup returns null and the flights are quietly left out.
		if (GameObject* icon = coins->gameObject()->Find("CoinIcon")) {
			coins->animateTo = Engine::RectTransform::Of(icon);
			// Made as a sibling of the top bar and added after it, so the flying coins are drawn
			// over the bar as well as the pages.
			GameObject* flights = Kit::Fill("CoinFlights", ui.topContainer->Parent());
			coins->animationContainer = Engine::RectTransform::Of(flights);
			// A factory rather than a ready object: each call makes a new coin under the parent it
			// is given. It captures nothing, so it stays valid after this method returns.
			coins->coinTemplate = [](GameObject* parent) {
				GameObject* coin = Kit::Rect("FlyingCoin", parent, CENTER, {}, {96, 96});
				Kit::AddImage(coin, Kit::Icon("Coin"), Color::White())->SetRaycastTarget(false);
				return coin;
			};
		}
	}
	if (ui.topContainer) {
		auto* score = Kit::MakeButton<ScoreButton>("ScoreButton", ui.topContainer, {0, 0.5f}, {530, 0}, {200, 100},
		                                           Kit::Icon("shade"), "", 0);
		GameObject* star = Kit::Rect("Star", score->gameObject(), {0, 0.5f}, {40, 0}, {70, 70});
		Kit::AddImage(star, Kit::Icon("Star"), Color::White());
		score->scoreText = Label(score->gameObject(), "Score", CENTER, {30, 0}, {130, 100}, "0", 46, TEXT_COLOR);
		// Comes after scoreText is assigned, because the starting "0" is only a filler until the
		// score is renewed.
		score->RenewScoreToUI();
	}
}

// Each popup follows the same steps: a full-size object, its component, its view, then inactive,
// then registered. Building before hiding and registering last means the manager receives finished
// popups that are not yet on screen. A new popup should keep this order.
void GameScreenBuilder::BuildPopups(GameObject* popups, Pelkan::PopupManager& manager) {
	GameObject* tools = Kit::Fill("ToolsContainerPopup", popups);
	auto* collect = tools->AddComponent<ToolsContainerPopup>();
	// The reward row is built first because BuildView takes it, once as the component and once as
	// its object.
	RewardItemUI* row = RewardItemUI::Build(tools);
	collect->BuildView(row, row->gameObject());
	tools->SetActive(false);
	manager.popupInfos.push_back({collect});

	GameObject* freeTool = Kit::Fill("FreeToolTipPopup", popups);
	auto* freeToolTip = freeTool->AddComponent<FreeToolTipPopup>();
	freeToolTip->BuildView();
	freeTool->SetActive(false);
	manager.popupInfos.push_back({freeToolTip});

	GameObject* secretTip = Kit::Fill("TipFindingSecretWordPopup", popups);
	auto* secretTipPopup = secretTip->AddComponent<TipFindingSecretWordPopup>();
	// Passes the dark brown text colour, where the tools popup above leaves the row its default.
	RewardItemUI* secretTipRow = RewardItemUI::Build(secretTip, BANNER_TEXT_COLOR);
	secretTipPopup->BuildView(secretTipRow, secretTipRow->gameObject());
	secretTip->SetActive(false);
	manager.popupInfos.push_back({secretTipPopup});

	GameObject* secretFound = Kit::Fill("FoundSecretWordPopup", popups);
	auto* secretFoundPopup = secretFound->AddComponent<FoundSecretWordPopup>();
	RewardItemUI* secretFoundRow = RewardItemUI::Build(secretFound, BANNER_TEXT_COLOR);
	secretFoundPopup->BuildView(secretFoundRow, secretFoundRow->gameObject());
	secretFound->SetActive(false);
	manager.popupInfos.push_back({secretFoundPopup});

	GameObject* back = Kit::Fill("BackToCrushGameTipPopup", popups);
	auto* tip = back->AddComponent<BackToCrushGameTipPopup>();
	tip->BuildView();
	back->SetActive(false);
	manager.popupInfos.push_back({tip});
}

GameObject* GameScreenBuilder::MakeToolButton(const std::string& name, GameObject* bar, float x,
                                              const std::string& icon, bool bonusWords) {
	// The button template is private to this source file, so this is how other code reaches it.
	// The flag picks the component type at run time: true gives a BonusWordsButton, false a plain
	// ToolButtonUI, with the same holder and badges either way.
	return bonusWords ? ToolButton<BonusWordsButton>(name, bar, x, icon) : ToolButton<ToolButtonUI>(name, bar, x, icon);
}

void GameScreenBuilder::InstallHooks() {
	// Hands out a copy of the list, so a caller may loop over it while the controller's own list
	// changes. Without a controller it is empty rather than an error.
	GameViewHooks::Games = [] {
		GameController* controller = GameController::Instance();
		return controller ? controller->Games : std::vector<IGamePlay*>{};
	};
	GameViewHooks::SetGamePlay = [](IGamePlay* source) {
		if (GameController* controller = GameController::Instance())
			controller->GamePlay = source;
	};
	GameViewHooks::CurrentActiveLevel = []() -> std::shared_ptr<ActiveLevel> {
		GameController* controller = GameController::Instance();
		return controller ? controller->CurrentActiveLevel() : nullptr;
	};
	// CurrentDate gives a plain date, which is wrapped here, so this hook's result always holds a
	// value. A caller can't use an empty result to tell that no daily puzzle is set up.
	GameViewHooks::DailyPuzzleDate = []() -> std::optional<Engine::DateTime> {
		return CrushGameDailyPuzzleHandler::Instance().CurrentDate();
	};
	GameViewHooks::ReInitialDailyPuzzleAfterMerge = [] {
		CrushGameDailyPuzzleHandler& daily = CrushGameDailyPuzzleHandler::Instance();
		const std::optional<Engine::DateTime>& net = UserInfo::Instance().NetDate;
		// The puzzle is rebuilt only if it was already initialised, the network date is known and
		// both fall on the same day. Date() drops the time, so 09:00 and 14:30 of one day match,
		// while the next day leaves the puzzle as it is.
		if (daily.IsInitialized() && net && net->Date() == daily.CurrentDate().Date())
			daily.ReInitial(*net);
	};
	GameViewHooks::SetCoinsText = [](int coins, bool playAnimation) {
		if (UIController* ui = UIController::Instance())
			ui->SetCoinsText(coins, playAnimation);
	};
	GameViewHooks::DisableTopButton = [](bool isDisable, bool setFirstIndex) {
		if (UIController* ui = UIController::Instance())
			ui->DisableTopButton(isDisable, setFirstIndex);
	};
	GameViewHooks::GiveCoins = [](int coins, bool renewToUI, bool playAudio) {
		if (GameController* controller = GameController::Instance())
			controller->GiveCoins(coins, renewToUI, playAudio);
	};
	GameViewHooks::SetFreeToolTimes = [](const std::string& type, int count) {
		GameController* controller = GameController::Instance();
		if (!controller)
			return;
		// The names are compared exactly and match the tool buttons' names in BuildCrushGame. Any
		// other name, such as "WatchAd", changes nothing.
		if (type == "Shuffle")
			controller->SetFreeShuffleTimes(count);
		else if (type == "Search")
			controller->SetFreeSearchTimes(count);
		else if (type == "LettersHint")
			controller->SetFreeLettersHintTimes(count);
	};
	GameViewHooks::CupShown = [](const ActiveLevel* level) { return GroupLeaderboardCupButton::EnableShow(level); };
	GameViewHooks::CupIcon = [](GameObject* cup) -> GameObject* {
		auto* button = cup->GetComponent<GroupLeaderboardCupButton>();
		// Null comes back both when the object has no cup component and when the cup has no icon,
		// so the caller has one case to check.
		Engine::Transform* icon = button ? button->IconTran() : nullptr;
		return icon ? icon->gameObject() : nullptr;
	};
	GameViewHooks::CupScoreIncrease = [](GameObject* cup) {
		if (auto* button = cup->GetComponent<GroupLeaderboardCupButton>())
			button->ScoreIncrease();
	};
	GameViewHooks::CupRenew = [](GameObject* cup) {
		if (auto* button = cup->GetComponent<GroupLeaderboardCupButton>())
			button->Renew();
	};
	GameViewHooks::ShowQuestButton = [](GameObject* button, const ActiveLevel* level) {
		auto* quest = button->GetComponent<QuestButton>();
		if (!quest)
			return false;
		quest->SetActive(quest->EnableShow(level), false);
		// Reports the object's own active flag after the call, not the wish passed to it, so the
		// caller learns what really happened. The flag says nothing about hidden parents.
		return quest->gameObject()->ActiveSelf();
	};
	GameViewHooks::QuestProgressChanged = [] { return QuestsManager::Instance().QuestProgressChanged; };
	GameViewHooks::SpendCoins = [](int coins, const std::string& reason) {
		GameController* controller = GameController::Instance();
		// False means nothing was paid, either because there is no controller or because the
		// controller refused. The caller must hold back the purchase in both cases.
		return controller && controller->SpendCoins(coins, reason);
	};
	GameViewHooks::AddScore = [](int score) {
		if (GameController* controller = GameController::Instance())
			controller->AddScore(score);
	};
	GameViewHooks::SetPassedLevel = [](int passedLevel) {
		if (GameController* controller = GameController::Instance())
			controller->SetPassedLevel(passedLevel);
	};
	// No null check here: this Instance() returns a reference, unlike those of the controller and
	// the UI, which return pointers that may be null.
	GameViewHooks::DailyPuzzleScore = [] { return CrushGameDailyPuzzleHandler::Instance().GetCurrentScore(); };
	GameViewHooks::LevelCompletePageWordsContainer = []() -> GameObject* {
		UIController* ui = UIController::Instance();
		return ui ? ui->LevelCompletePageWordsContainer() : nullptr;
	};
	GameViewHooks::UpdateGameData = [](const Pelkan::FirebaseEntity& entity) {
		FireBaseManager::Instance().UpdateGameData(entity);
	};
	GameViewHooks::OfferCloudChoice = [] { return CloudCheck::OfferAtLevelStart(); };
	GameViewHooks::BannerHeightInPixels = [] {
		return Pelkan::Ads::MobileAdsHelper::Instance().GetBannerHeightInPixels();
	};
}

} // namespace Gridwell
