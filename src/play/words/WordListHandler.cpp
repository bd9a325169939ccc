/*
 * Lays out a level's words in centred rows and keeps a lookup from each word to its slot and
 * letter tiles. Initialize creates the four pools and must run before Setup. Setup returns the
 * previous level's objects, picks a size class by letter count and available height, then fills
 * rows from left to right. The nesting is row, slot, placeholder, tile, and each layer comes from
 * its own pool. The hint, found and position calls work through the two maps that Setup fills and
 * Clear empties.
 */
#include "play/words/WordListHandler.h"

#include "core/framework/Log.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/settings/GameContext.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardData.h"
#include "play/grid/WordLetterTile.h"
#include "play/sources/ActiveLevel.h"
#include "play/words/WordContainer.h"

#include <algorithm>

namespace Gridwell {

using Engine::Format::Fill;

namespace {

// Room kept free on both sides of the game area.
constexpr float SIDE_MARGIN = 40;

// Starts without a size; LayOutWord gives it the tile size. The slot's row arranges placeholders,
// so the tile inside can be scaled without changing the spacing.
Engine::GameObject* MakePlaceholder(Engine::GameObject* parent) {
	return Engine::RectTransform::Create("letter_placement", parent);
}

} // namespace

// Sets the upper limit for a row's width, which Setup combines with the list's own width. A game
// area of 1080 gives 1040.
void WordListHandler::Awake() {
	maxWidth = Pelkan::Model::GameContext::Instance().GameAreaWidth() - SIDE_MARGIN;
	Pelkan::Log::DebugLog(_LogTag, Fill("布局最大宽度:{0}", maxWidth));
}

void WordListHandler::Initialize() {
	Engine::Transform* self = transform();
	lettersPool = std::make_unique<Pelkan::ObjPool>(letterTileTemplate, 1,
	                                                Pelkan::ObjPool::CreatePoolContainer(self, "letter_pool"));
	wordStringPool = std::make_unique<Pelkan::ObjPool>(wordStringTemplate, 1,
	                                                   Pelkan::ObjPool::CreatePoolContainer(self, "word_string_pool"));

	// A column layout already on the object is reused, and its settings are overwritten either
	// way. The spacing set here lasts until Setup replaces it with the one of the chosen size
	// class.
	auto* column = gameObject()->GetComponent<Engine::VerticalLayoutGroup>();
	if (!column)
		column = gameObject()->AddComponent<Engine::VerticalLayoutGroup>();
	column->SetSpacing(spaceBetweenRows);
	column->SetChildAlignment(Engine::TextAnchor::MiddleCenter);
	column->SetChildControlWidth(true);
	column->SetChildForceExpandWidth(true);
	// Each row is as tall as its slots.
	column->SetChildControlHeight(true);
	column->SetChildForceExpandHeight(false);
	_VerticalLayoutGroup = column;

	letterPlacementPool = std::make_unique<Pelkan::ObjPool>(
	    MakePlaceholder, 1, Pelkan::ObjPool::CreatePoolContainer(self, "letter_placement_pool"));
	// Copied into a local so the row factory captures a plain number and not this handler. TakeRow
	// replaces the spacing whenever a row is handed out.
	const float letterSpacing = spaceBetweenLetters;
	rowPool = std::make_unique<Pelkan::ObjPool>(
	    [letterSpacing](Engine::GameObject* parent) {
		    Engine::GameObject* row = Engine::RectTransform::Create("row", parent);
		    auto* layout = row->AddComponent<Engine::HorizontalLayoutGroup>();
		    layout->SetChildAlignment(Engine::TextAnchor::MiddleCenter);
		    layout->SetSpacing(letterSpacing);
		    layout->SetChildControlWidth(false);
		    layout->SetChildControlHeight(false);
		    layout->SetChildForceExpandWidth(false);
		    layout->SetChildForceExpandHeight(false);
		    return row;
	    },
	    1, Pelkan::ObjPool::CreatePoolContainer(self, "row_pool"));
}

// Picks the class with the smallest letter limit that still covers the total. With limits 20, 40
// and 60, a total of 35 gets the 40 class, and 60 or more gets the 60 class. Letters are counted
// on the board form of each word, the same form that is laid out.
TileSizeInfo WordListHandler::GetSize(const LevelData& level) const {
	int total = 0;
	for (const std::string& word : level.Words)
		total += static_cast<int>(BoardData::ToBoardWord(word).size());
	Pelkan::Log::DebugLog(_LogTag, Fill("关卡:{0},单词数:{1},实际字母总数:{2},折算字母总数:{3}", level.GameLevelNumber,
	                                    level.Words.size(), total, total));
	if (tileSizes.empty()) {
		Pelkan::Log::Error(_LogTag, "The word list has no size classes; its letters are laid out unsized.");
		return {};
	}
	// Sorting works on a copy, so the order in tileSizes is kept. The largest limit comes first,
	// and the loop below walks backwards from the smallest.
	std::vector<TileSizeInfo> ordered = tileSizes;
	std::stable_sort(ordered.begin(), ordered.end(),
	                 [](const TileSizeInfo& a, const TileSizeInfo& b) { return a.lettersNum > b.lettersNum; });
	if (total >= ordered.front().lettersNum)
		return ordered.front();
	for (auto size = ordered.rbegin(); size != ordered.rend(); ++size)
		if (size->lettersNum >= total)
			return *size;
	return ordered.front();
}

// Counts rows with the same wrapping as Setup, so the two must be changed together. With tile 50,
// letter gap 5, word gap 20 and width 500, a four-letter word takes 215 and each later one 240.
// Two words use 455, and a third would reach 695, so it starts row two. An empty list still counts
// as one row.
int WordListHandler::RowsNeeded(const LevelData& level, const TileSizeInfo& size, float available) {
	int rows = 1;
	float used = 0;
	for (size_t i = 0; i < level.Words.size(); ++i) {
		const int length = static_cast<int>(BoardData::ToBoardWord(level.Words[i]).size());
		const float wordWidth =
		    static_cast<float>(length * size.tileSizeToUse + size.letterspace * std::max(0, length - 1));
		const float need =
		    wordWidth + (i == 0 ? 0.0f : static_cast<float>(size.letterspace + size.spaceBetweenWords));
		// The first word never wraps, however wide it is, since that would leave an empty row
		// above it.
		if (used + need > available && i > 0) {
			++rows;
			used = 0;
		}
		used += need;
	}
	return rows;
}

TileSizeInfo WordListHandler::FittingSize(const LevelData& level, TileSizeInfo size, float available) const {
	// The class the letter count picks, or a smaller one when its rows would run out of the list's height
	// onto the board.
	const float height = RectT()->rect().height;
	// A slot is 2 units taller than its tile, as LayOutWord sets it. Three rows of tile 50 with a
	// gap of 10 need 3 * 52 + 2 * 10 = 176. The 0.01 absorbs float rounding when the height
	// matches exactly.
	auto fits = [&](const TileSizeInfo& candidate) {
		const int rows = RowsNeeded(level, candidate, available);
		return rows * (candidate.tileSizeToUse + 2) + (rows - 1) * candidate.verticalSapce <= height + 0.01f;
	};
	// A height of zero or less gives nothing to measure against, so the class chosen by letter
	// count stands.
	if (height <= 0 || fits(size))
		return size;
	std::vector<TileSizeInfo> smaller;
	for (const TileSizeInfo& candidate : tileSizes)
		if (candidate.tileSizeToUse < size.tileSizeToUse)
			smaller.push_back(candidate);
	// Candidates are tried from the largest tile down, so the first that fits keeps the letters as
	// big as possible. If none fits, the smallest is used; if no smaller class exists, the
	// original size stays.
	std::stable_sort(smaller.begin(), smaller.end(), [](const TileSizeInfo& a, const TileSizeInfo& b) {
		return a.tileSizeToUse > b.tileSizeToUse;
	});
	for (const TileSizeInfo& candidate : smaller)
		if (fits(candidate))
			return candidate;
	return smaller.empty() ? size : smaller.back();
}

void WordListHandler::Setup(const ActiveLevel& level) {
	// Clearing comes before the checks, so a level that cannot be read leaves the list empty and
	// not showing the previous words.
	Clear();
	if (!level.levelData || !lettersPool) {
		Pelkan::Log::Error(_LogTag, "The word list was asked to lay out a level it cannot read; it stays empty.");
		return;
	}
	const LevelData& data = *level.levelData;
	// The narrower of the two widths counts, and the same value goes to the size choice and to the
	// wrapping below.
	const float available = std::min(RectT()->rect().width, maxWidth);
	const TileSizeInfo size = FittingSize(data, GetSize(data), available);
	_VerticalLayoutGroup->SetSpacing(static_cast<float>(size.verticalSapce));
	Pelkan::Log::DebugLog(_LogTag,
	                      Fill("关卡:{0},字母圆圈大小:{1},垂直间距:{2},单词间距:{3},字母间距:{4}", data.GameLevelNumber,
	                           size.tileSizeToUse, size.verticalSapce, size.spaceBetweenWords, size.letterspace));
	const float wordSpacing = static_cast<float>(size.spaceBetweenWords);
	Engine::Transform* row = TakeRow(wordSpacing);
	float used = 0;
	for (size_t i = 0; i < data.Words.size(); ++i) {
		const std::string& word = data.Words[i];
		const int length = static_cast<int>(BoardData::ToBoardWord(word).size());
		const float wordWidth =
		    static_cast<float>(length * size.tileSizeToUse + size.letterspace * std::max(0, length - 1));
		// This must stay the same sum as in RowsNeeded; otherwise the rows made here could
		// outnumber those the height check allowed for.
		const float need = wordWidth + (i == 0 ? 0.0f : static_cast<float>(size.letterspace) + wordSpacing);
		if (used + need > available) {
			// A later word that does not fit opens a new row. The first word has no earlier row to
			// leave, so it is logged and laid out in the row it has.
			if (i > 0) {
				row = TakeRow(wordSpacing);
				used = 0;
			} else {
				Pelkan::Log::Error(_LogTag,
				                   Fill("The word \"{0}\" is to large to fit in the tileContainer using a size "
				                        "of {1}",
				                        word, size.tileSizeToUse));
			}
		}
		// The saved value is the index of the last hinted letter: 2 shows letters 0, 1 and 2,
		// while -1 shows none.
		int hintedUpTo = -1;
		if (level.levelSaveData)
			if (auto hint = level.levelSaveData->letterHints.find(word); hint != level.levelSaveData->letterHints.end())
				hintedUpTo = hint->second;
		LayOutWord(word, size, level.IsFound(word), hintedUpTo, row, wordWidth);
		used += need;
	}
}

// Rows are reused between levels, so the word spacing is set on each one taken and not just when
// the row is built.
Engine::Transform* WordListHandler::TakeRow(float spacing) {
	Engine::GameObject* row = rowPool->GetObject(transform());
	// A row taken from the pool goes below the rows already placed.
	row->SetAsLastSibling();
	if (auto* layout = row->GetComponent<Engine::HorizontalLayoutGroup>())
		layout->SetSpacing(spacing);
	return row->GetTransform();
}

void WordListHandler::LayOutWord(const std::string& word, const TileSizeInfo& size, bool found, int hintedUpTo,
                                 Engine::Transform* row, float width) {
	auto* slot = wordStringPool->GetObject<WordContainer>(row);
	if (!slot) {
		Pelkan::Log::Error(_LogTag, "The word slot template made no slot; \"" + word + "\" is not shown.");
		return;
	}
	slot->gameObject()->SetAsLastSibling();
	const float tile = static_cast<float>(size.tileSizeToUse);
	// The extra 2 units of height are part of the calculation in FittingSize and must match it.
	slot->Initial(word, found, size.letterspace, width, tile + 2, size.bkgImage, size.borderImage);
	std::vector<LetterCell> cells;
	const std::u16string letters = BoardData::ToBoardWord(word);
	for (size_t i = 0; i < letters.size(); ++i) {
		Engine::GameObject* placeholder = letterPlacementPool->GetObject(slot->LettersContainer());
		placeholder->SetAsLastSibling();
		auto* letterTile = lettersPool->GetObject<WordLetterTile>(placeholder->GetTransform());
		Engine::RectTransform* placement = Engine::RectTransform::Of(placeholder);
		// The placeholder is sized before the tile is checked, so its place in the word keeps its
		// width even without a tile.
		placement->SetSizeDelta({tile, tile});
		if (!letterTile) {
			Pelkan::Log::Error(_LogTag, "The letter tile template made no tile; \"" + word + "\" shows no letters.");
			continue;
		}
		letterTile->Setup(letters[i]);
		// Tiles of a found word are set to shown although Initial has made their container
		// transparent. For an unfound word, hints from the save are restored without a tool
		// rectangle to start from, unlike in ShowLetterAsHint.
		if (found) {
			letterTile->SetShown();
		} else {
			letterTile->SetBlank();
			if (hintedUpTo >= static_cast<int>(i))
				letterTile->ShowAsHint(false, nullptr);
		}
		Engine::RectTransform* tileRect = letterTile->RectT();
		tileRect->SetAnchoredPosition({0, 0});
		// The tile is scaled evenly by the tighter side, so it fits the square undistorted. A
		// natural size of 100 by 80 in a tile of 50 gives min(0.5, 0.625) = 0.5. A side of zero
		// falls back to scale 1, which avoids dividing by it.
		const Engine::Vector2 natural = tileRect->sizeDelta();
		const float scale = natural.x > 0 && natural.y > 0 ? std::min(tile / natural.x, tile / natural.y) : 1;
		tileRect->SetLocalScale({scale, scale, 1});
		cells.push_back({placement, letterTile});
	}
	// Both maps use the word as the level spells it, not its board form, so callers must pass that
	// spelling. If a word repeats, lookups return the slot laid out last.
	wordLetterCells[word] = std::move(cells);
	wordListDic[word] = slot;
}

// Pools that do not exist yet are skipped, so this can run before Initialize. The maps are emptied
// too, because their entries refer to objects that are now back in the pools.
void WordListHandler::Clear() {
	// Tiles first: they sit inside placeholders, which sit inside slots, which sit in rows.
	for (Pelkan::ObjPool* pool : {lettersPool.get(), letterPlacementPool.get(), wordStringPool.get(), rowPool.get()})
		if (pool)
			pool->ReturnAllObjectsToPool();
	wordLetterCells.clear();
	wordListDic.clear();
}

// Common lookup for the calls that need a slot. The second argument names the caller in the
// warning, and null covers both an unknown word and a slot that no longer exists.
WordContainer* WordListHandler::SlotOf(const std::string& word, const char* asking) const {
	auto slot = wordListDic.find(word);
	if (slot == wordListDic.end() || !slot->second) {
		Pelkan::Log::Warn(_LogTag,
		                  Fill("{0}: \"{1}\" is not a word of the level laid out; nothing to show.", asking, word));
		return nullptr;
	}
	return slot->second.Get();
}

void WordListHandler::NotifyWordFound(const std::string& word) {
	if (WordContainer* slot = SlotOf(word, "NotifyWordFound"))
		slot->SetFound();
}

// An unknown word gives an empty list and was already logged by GetLetterTiles, so it returns
// quietly. The index counts from 0, so a five-letter word accepts 0 to 4; the range is checked
// before the cast to size_t.
void WordListHandler::ShowLetterAsHint(const std::string& word, int letterIndex, Engine::RectTransform* hintToolRect) {
	std::vector<WordLetterTile*> tiles = GetLetterTiles(word);
	if (tiles.empty())
		return;
	if (letterIndex < 0 || letterIndex >= static_cast<int>(tiles.size())) {
		Pelkan::Log::Warn(_LogTag,
		                  Fill("ShowLetterAsHint: \"{0}\" has no letter {1}; nothing to show.", word, letterIndex));
		return;
	}
	tiles[static_cast<size_t>(letterIndex)]->ShowAsHint(true, hintToolRect);
}

void WordListHandler::SetAllLetterHintParticleDown() {
	for (const auto& [word, cells] : wordLetterCells)
		for (const LetterCell& cell : cells)
			if (cell.letterTile)
				cell.letterTile->HideHint();
}

// Returns plain pointers in letter order, leaving out tiles that are gone. They are meant for
// immediate use, as the next Setup or Clear puts the tiles back in the pool.
std::vector<WordLetterTile*> WordListHandler::GetLetterTiles(const std::string& word) const {
	auto cells = wordLetterCells.find(word);
	if (cells == wordLetterCells.end()) {
		Pelkan::Log::Warn(_LogTag, Fill("GetLetterTiles: \"{0}\" is not a word of the level laid out.", word));
		return {};
	}
	std::vector<WordLetterTile*> tiles;
	for (const LetterCell& cell : cells->second)
		if (cell.letterTile)
			tiles.push_back(cell.letterTile.Get());
	return tiles;
}

Engine::RectTransform* WordListHandler::GetRectTransform(const std::string& word) const {
	WordContainer* slot = SlotOf(word, "GetRectTransform");
	return slot ? slot->Rect() : nullptr;
}

// An empty result means the word has no slot, which a zero vector could not express because it is
// a valid position. The value is the slot's anchored position, so it is relative to its row and
// not to the screen.
std::optional<Engine::Vector2> WordListHandler::GetPosition(const std::string& word) const {
	WordContainer* slot = SlotOf(word, "GetPosition");
	if (!slot)
		return std::nullopt;
	return slot->Center();
}

} // namespace Gridwell
