/*
 * Lays a quotation out as rows of pooled tiles and keeps the focus on the first word still to be
 * found. Initial creates the pools and the measuring text; Setup then tokenizes the level, wraps
 * the tokens by measured width and fills rows, spacers and tiles. _AnswerList maps a word to its
 * tile for focus, hints and shaking, while tiles holds them all in sentence order. _CurrentWord is
 * a cache that RenewCurrentWord refreshes after a set-up or a found word.
 */
#include "modes/quotes/QuoteSentenceHandler.h"

#include "core/framework/Log.h"
#include "data/settings/GameContext.h"
#include "modes/quotes/SentenceTile.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/sources/ActiveLevel.h"

#include <algorithm>
#include <exception>

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;

namespace {

// Widths of this or less mean the rectangle has not been laid out yet.
constexpr float MIN_ROW_WIDTH = 100;

Engine::GameObject* MakeRow(Engine::GameObject* parent, float spacing) {
	Engine::GameObject* row = Engine::RectTransform::Create("row_template", parent);
	auto* layout = row->AddComponent<Engine::HorizontalLayoutGroup>();
	layout->SetChildAlignment(Engine::TextAnchor::MiddleLeft);
	layout->SetSpacing(spacing);
	// The row neither sizes nor stretches its children, so tiles keep the widths that Wrap
	// computed for them.
	layout->SetChildControlWidth(false);
	layout->SetChildControlHeight(false);
	layout->SetChildForceExpandWidth(false);
	layout->SetChildForceExpandHeight(false);
	return row;
}

} // namespace

void QuoteSentenceHandler::Awake() {
	// Leaves 40 units free of the game area: an area 1080 wide allows rows of 1040.
	maxWidth = Pelkan::Model::GameContext::Instance().GameAreaWidth() - 40;
	Log::DebugLog(_LogTag, Fill("布局最大宽度:{0}", maxWidth));
}

// Must run before the board is measured or filled, since it creates testText and the pools. The
// factories copy spaceBetweenWords and spacerWidth, so a later change to these fields reaches Wrap
// but not the rows and spacers the pools build.
void QuoteSentenceHandler::Initial() {
	auto* layout = gameObject()->AddComponent<Engine::VerticalLayoutGroup>();
	layout->SetSpacing(spaceBetweenRows);
	layout->SetChildControlWidth(true);
	layout->SetChildControlHeight(false);
	layout->SetChildForceExpandWidth(true);
	layout->SetChildForceExpandHeight(false);
	Engine::Transform* root = transform();
	itemPool =
	    std::make_unique<Pelkan::ObjPool>([](Engine::GameObject* parent) { return SentenceTile::Create(parent); }, 3,
	                                      Pelkan::ObjPool::CreatePoolContainer(root, "QuoteSentencePool"));
	const float spacing = spaceBetweenWords;
	rowPool =
	    std::make_unique<Pelkan::ObjPool>([spacing](Engine::GameObject* parent) { return MakeRow(parent, spacing); }, 1,
	                                      Pelkan::ObjPool::CreatePoolContainer(root, "row_pool"));
	const float width = spacerWidth;
	spacerPool = std::make_unique<Pelkan::ObjPool>(
	    [width](Engine::GameObject* parent) {
		    Engine::GameObject* spacer = Engine::RectTransform::Create("word_space_tempalte", parent);
		    Engine::RectTransform::Of(spacer)->SetSizeDelta({width, 0});
		    return spacer;
	    },
	    1, Pelkan::ObjPool::CreatePoolContainer(root, "tile_spacer_pool"));
	if (!testText) {
		// The measuring text never shows; it carries the tiles' font and size.
		Engine::GameObject* measure = Engine::RectTransform::Create("testText", gameObject());
		// Keeps the measuring text from taking a place among the rows of the vertical group.
		measure->AddComponent<Engine::LayoutElement>()->SetIgnoreLayout(true);
		testText = measure->AddComponent<Engine::Text>();
		testText->SetFontSize(52);
		testText->SetFontStyle(Engine::Text::FontStyle::Bold);
		measure->SetActive(false);
	}
}

float QuoteSentenceHandler::Measure(const std::string& text) {
	testText->SetText(text);
	return testText->preferredWidth();
}

float QuoteSentenceHandler::RowWidth() {
	// Once a real width has been measured it is kept, so later set-ups wrap to the same width even
	// if the parent is resized.
	if (_Width > MIN_ROW_WIDTH) {
		return _Width;
	}
	// Tries the parent's width first, capped at maxWidth: with a cap of 1040, a parent of 1200
	// gives 1040 and one of 900 gives 900. A missing UI parent is logged and leaves 0, which leads
	// on to the board's own width.
	float width = 0;
	try {
		auto* parent = dynamic_cast<Engine::RectTransform*>(transform()->Parent());
		if (!parent) {
			throw std::runtime_error("the board has no UI parent");
		}
		width = std::min(parent->rect().width, maxWidth);
	} catch (const std::exception& error) {
		Log::Error(_LogTag, error.what());
	}
	if (width <= MIN_ROW_WIDTH) {
		width = std::min(RectT()->rect().width, maxWidth);
	}
	if (width <= MIN_ROW_WIDTH) {
		// Not laid out yet: the widest row for now, measured again at the next set-up.
		return maxWidth;
	}
	_Width = width;
	return width;
}

float QuoteSentenceHandler::ScaleFactor() const {
	// Text::preferredWidth measures in canvas units already, whatever the window's size, so the widths need
	// no compensation for a screen smaller than the reference.
	return 1;
}

// Rebuilds the whole board for level. The old board is cleared before the level is checked, so a
// null level or one without data leaves an empty board.
void QuoteSentenceHandler::Setup(const std::shared_ptr<ActiveLevel>& level) {
	if (!itemPool) {
		Log::Warn(_LogTag, "Setup came before Initial; building the board now.");
		Initial();
	}
	const float rowWidth = RowWidth();
	Clear();
	_CurrentWord.clear();
	_Level = level;
	if (!level || !level->levelData) {
		Log::Error(_LogTag, "No quote level to lay out.");
		return;
	}
	_Sentences = QuoteSentenceEntity::Tokenize(*level->levelData, level->levelSaveData.get());
	const float scale = ScaleFactor();
	Log::Info(_LogTag, Fill("宽度缩放比例:{0}", scale));
	const std::vector<QuoteSentenceLayout::Place> places =
	    QuoteSentenceLayout::Wrap(_Sentences, rowWidth, scale, spacerWidth, spaceBetweenWords,
	                              [this](const std::string& text) { return Measure(text); });
	Engine::Transform* root = transform();
	for (size_t i = 0; i < _Sentences.size(); ++i) {
		// Wrap raises the row number by at most one from token to token, so this adds a row just
		// when the first token of that row arrives.
		while (static_cast<int>(rows.size()) <= places[i].row) {
			Engine::GameObject* row = rowPool->GetObject(root);
			rows.push_back(row);
		}
		Engine::Transform* row = rows[static_cast<size_t>(places[i].row)]->GetTransform();
		if (places[i].spaceBefore) {
			// Taking a copy into a row puts it last there.
			spacerPool->GetObject(row);
		}
		auto* tile = itemPool->GetObject<SentenceTile>(row);
		tile->Initial(_Sentences[i], places[i].width);
		tiles.push_back(tile);
		// A blank slot gets a tile but no entry, so TileOf finds nothing for the empty word that
		// CurrentWord returns when no word is left to find. A word that fills two slots keeps only
		// its later tile here.
		if (_Sentences[i].IsAnswer && !_Sentences[i].Content.empty()) {
			_AnswerList[_Sentences[i].Content] = tile;
		}
	}
	// The argument is worked out first: GetSelectedLetters finds the current word through
	// CurrentWord, as the cache was emptied above, and the outer call then sets the focus again
	// with the letters already hinted.
	RenewCurrentWord(GetSelectedLetters());
}

void QuoteSentenceHandler::Clear() {
	if (itemPool) {
		// Tiles and spacers sit inside the rows, so they are returned before the rows are.
		itemPool->ReturnAllObjectsToPool();
		spacerPool->ReturnAllObjectsToPool();
		rowPool->ReturnAllObjectsToPool();
	}
	rows.clear();
	tiles.clear();
	_Sentences.clear();
	_AnswerList.clear();
}

// Fills the cache when it is empty, which also moves the focus. The result refers to _CurrentWord
// itself, so it changes with the next renewal.
const std::string& QuoteSentenceHandler::CurrentWord() {
	if (_CurrentWord.empty()) {
		RenewCurrentWord(std::nullopt);
	}
	return _CurrentWord;
}

void QuoteSentenceHandler::RenewCurrentWord(const std::optional<std::string>& letters) {
	_CurrentWord.clear();
	if (!_Level || !_Level->levelData) {
		return;
	}
	// Words are in slot order, so the first one not found is also the earliest open slot in the
	// sentence.
	for (const std::string& word : _Level->levelData->Words) {
		if (!_Level->IsFound(word)) {
			_CurrentWord = word;
			break;
		}
	}
	const int number = _Level->CurrentLevelNumber();
	if (_CurrentWord.empty()) {
		Log::Info(_LogTag, Fill("名言关卡{0}所有单词已找到", number));
		return;
	}
	Log::Info(_LogTag, Fill("名言关卡{0},答案单词数:{1},当前激活单词:{2}", number, _AnswerList.size(), _CurrentWord));
	// Focus is taken from all answer tiles first, so just the tile of the current word has it
	// afterwards.
	for (auto& [word, tile] : _AnswerList) {
		tile->LostFocus();
	}
	if (SentenceTile* tile = TileOf(_CurrentWord)) {
		tile->SetFocus(letters);
	}
}

std::optional<std::string> QuoteSentenceHandler::GetSelectedLetters() {
	if (!_Level || !_Level->levelSaveData) {
		return std::nullopt;
	}
	const std::string& word = CurrentWord();
	SentenceTile* tile = TileOf(word);
	const auto& hints = _Level->levelSaveData->letterHints;
	auto hint = hints.find(word);
	// The stored hint is the index of the last revealed letter, so one more than it is shown: a
	// hint of 2 on "HELLO" gives "HEL". A negative hint counts as none, and an index past the end
	// gives the whole word.
	if (!tile || hint == hints.end() || hint->second < 0) {
		return std::nullopt;
	}
	const std::string& display = tile->Data().DisplayText;
	return display.substr(0, std::min(static_cast<size_t>(hint->second) + 1, display.size()));
}

// Goes through tiles rather than _AnswerList, so a word that stands in several slots is marked in
// each. The level must already count the word as found, or RenewCurrentWord can pick it again.
void QuoteSentenceHandler::FoundWord(const std::string& word, Engine::Vector3 source) {
	for (SentenceTile* tile : tiles) {
		if (tile->Data().IsAnswer && tile->Data().Content == word) {
			tile->SetFoundStatus(source);
		}
	}
	RenewCurrentWord(std::nullopt);
}

// Shows letters newly revealed for the current word without choosing another word.
void QuoteSentenceHandler::AfterUseTool() {
	if (SentenceTile* tile = TileOf(CurrentWord())) {
		tile->SetFocus(GetSelectedLetters());
	}
}

// The animation runs as a coroutine of this board and takes over completed. When the word has no
// tile, nothing starts and completed is not run.
void QuoteSentenceHandler::HintLetterAnim(const std::string& word, Engine::GameObject* burst,
                                          Engine::GameObject* moving, std::function<void()> completed) {
	if (SentenceTile* tile = TileOf(word)) {
		StartCoroutine(tile->DealHintAnim(burst, moving, std::move(completed)));
	}
}

void QuoteSentenceHandler::Shake(const std::string& word) {
	if (SentenceTile* tile = TileOf(word)) {
		tile->Shake();
	}
}

// Gives null for a word without a tile, which the callers test before use.
SentenceTile* QuoteSentenceHandler::TileOf(const std::string& word) const {
	auto found = _AnswerList.find(word);
	return found == _AnswerList.end() ? nullptr : found->second;
}

} // namespace Gridwell
