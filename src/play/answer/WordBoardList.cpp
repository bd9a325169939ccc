/*
 * Lays a level's words out as columns of rows with one cell per letter, and keeps the map from
 * word to cells that the base board's reveals and highlights look up. Initialize has to run first,
 * as it makes the pools and the container the layout draws on. Each Setup then returns the old
 * objects to their pools, splits the words over columns and fills cells again. Since cells are
 * reused, the layout also undoes what earlier reveals left on them.
 */
#include "play/answer/WordBoardList.h"

#include "core/anim/UIAnimation.h"
#include "core/framework/Log.h"
#include "core/themes/ThemeManager.h"
#include "data/levels/LevelData.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/board/BoardData.h"
#include "play/sources/ActiveLevel.h"

#include <algorithm>

namespace Gridwell {

using Pelkan::Log;
using Pelkan::ObjPool;

namespace {

constexpr int POOL_SIZE = 10;
// The face of a cell when the theme has no quotes colour.
const Engine::Color DEFAULT_FACE{0.29f, 0.45f, 0.78f, 1};

// Rows pass false so that each holder keeps the size LayOutWord gives it; columns pass true and
// size their rows themselves.
void NoStretch(Engine::HorizontalOrVerticalLayoutGroup* layout, bool controlChildren) {
	layout->SetChildControlWidth(controlChildren);
	layout->SetChildControlHeight(controlChildren);
	layout->SetChildForceExpandWidth(false);
	layout->SetChildForceExpandHeight(false);
}

} // namespace

void WordBoardList::Initialize() {
	wordBoardCells.clear();
	Engine::Transform* root = transform();
	// The pools keep the builders below after this method returns, so the spacings are captured by
	// value; later changes to the settings do not reach new copies.
	const float rowSpacing = static_cast<float>(spaceBetweenRows);
	const float letterSpacing = static_cast<float>(spaceBetweenLetters);
	// The templates stay inactive under the board; the pools build their copies the same way.
	auto column = [rowSpacing](Engine::GameObject* parent) {
		Engine::GameObject* object = Engine::RectTransform::Create("column_container_template", parent);
		auto* layout = object->AddComponent<Engine::VerticalLayoutGroup>();
		layout->SetSpacing(rowSpacing);
		NoStretch(layout, true);
		return object;
	};
	auto row = [letterSpacing](Engine::GameObject* parent) {
		Engine::GameObject* object = Engine::RectTransform::Create("row_container_template", parent);
		auto* layout = object->AddComponent<Engine::HorizontalLayoutGroup>();
		layout->SetSpacing(letterSpacing);
		NoStretch(layout, false);
		return object;
	};
	auto holder = [](Engine::GameObject* parent) { return Engine::RectTransform::Create("cell_template", parent); };
	column(gameObject())->SetActive(false);
	row(gameObject())->SetActive(false);
	Engine::Transform* pools = ObjPool::CreatePoolContainer(root, "pool_container");
	holder(pools->gameObject());
	if (!wordBoardCellTemplate) {
		wordBoardCellTemplate = [](Engine::GameObject* parent) { return WordBoardCell::Create(parent); };
	}
	wordBoardCellPool = std::make_unique<ObjPool>(wordBoardCellTemplate, POOL_SIZE, pools);
	columnContainerPool = std::make_unique<ObjPool>(column, POOL_SIZE, pools);
	rowContainerPool = std::make_unique<ObjPool>(row, POOL_SIZE, pools);
	cellContainerPool = std::make_unique<ObjPool>(holder, POOL_SIZE, pools);

	Engine::GameObject* board = Engine::RectTransform::Create("board_container", gameObject());
	boardContainer = Engine::RectTransform::Of(board);
	auto* layout = board->AddComponent<Engine::HorizontalLayoutGroup>();
	layout->SetSpacing(static_cast<float>(spaceBetweenColumns));
	layout->SetChildControlWidth(true);
	layout->SetChildControlHeight(true);
	layout->SetChildForceExpandWidth(true);
	layout->SetChildForceExpandHeight(true);
	// The container takes its size from its columns, so it follows the words laid out.
	auto* fitter = board->AddComponent<Engine::ContentSizeFitter>();
	fitter->SetHorizontalFit(Engine::ContentSizeFitter::FitMode::PreferredSize);
	fitter->SetVerticalFit(Engine::ContentSizeFitter::FitMode::PreferredSize);
}

void WordBoardList::Setup(const std::shared_ptr<ActiveLevel>& level) {
	// Clearing first means that a missing level leaves an empty board, not the former one.
	Clear();
	if (!level || !level->levelData) {
		Log::Error(_LogTag, "No level to lay out on the answer board.");
		return;
	}
	LayOut(level->levelData->Words);
	ShowFoundWords(level);
}

// Rounds the number of columns up, caps it, and hands the remainder to the first ones, so the
// counts add up to wordCount. With 7 words, 3 wanted per column and at most 4 columns this gives
// 3, 2, 2; with at most 2 columns it gives 4, 3, so the cap wins over the wanted length.
std::vector<int> WordBoardList::ColumnSplit(int wordCount) const {
	const int perColumnWanted = std::max(1, preferredWordsPerColumn);
	const int columns = std::min(std::max(1, maxNumberOfColumns), (wordCount + perColumnWanted - 1) / perColumnWanted);
	// No words, no columns: there is nothing to divide.
	if (columns <= 0) {
		return {};
	}
	const int perColumn = wordCount / columns;
	int extra = wordCount - perColumn * columns;
	std::vector<int> split;
	for (int i = 0; i < columns; ++i) {
		split.push_back(perColumn + (extra > 0 ? 1 : 0));
		extra = std::max(0, extra - 1);
	}
	return split;
}

void WordBoardList::LayOut(const std::vector<std::string>& words) {
	// Runs on across the columns, so a word's index is its place in the whole list, not in its
	// column.
	size_t next = 0;
	for (int count : ColumnSplit(static_cast<int>(words.size()))) {
		Engine::GameObject* column = columnContainerPool->GetObject(boardContainer);
		for (int i = 0; i < count && next < words.size(); ++i, ++next) {
			LayOutWord(words[next], static_cast<int>(next), column->GetTransform());
		}
	}
}

void WordBoardList::LayOutWord(const std::string& word, int wordIndex, Engine::Transform* column) {
	Engine::Color face = DEFAULT_FACE;
	if (auto* themes = ThemeManager::Instance()) {
		if (std::shared_ptr<SkinElement> skin = themes->GetSkin("QuotesGameColor")) {
			face = skin->beginColor;
		}
	}
	Engine::GameObject* row = rowContainerPool->GetObject(column);
	Cells cells;
	const std::u16string letters = BoardData::ToBoardWord(word);
	for (size_t i = 0; i < letters.size(); ++i) {
		Engine::GameObject* holder = cellContainerPool->GetObject(row->GetTransform());
		auto* cell = wordBoardCellPool->GetObject<WordBoardCell>(holder->GetTransform());
		Engine::RectTransform::Of(holder)->SetSizeDelta(cell->RectT()->sizeDelta());
		// Each cell knows its (word, letter) place, so a tap can say which one it was.
		cell->Initial(wordIndex, static_cast<int>(i), false);
		cell->letterText->SetText(BoardData::ToUtf8(std::u16string(1, letters[i])));
		cell->SetColor(face, cell->normalTextColor);
		cell->SetState(WordBoardCell::State::Blank);
		// SetState hides the coin only when HasCoin is set, and Initial has just cleared that, so
		// a coin left showing by earlier use is hidden here.
		cell->coinObject->SetActive(false);
		// Tweens of an earlier reveal could still change colour or scale, so they go before the
		// scale is reset; a growing letter starts at 0 and may have been cut short.
		Pelkan::UIAnimation::DestroyAllAnimations(cell->letterText->gameObject());
		Pelkan::UIAnimation::DestroyAllAnimations(cell->backgroundImage->gameObject());
		Pelkan::UIAnimation::DestroyAllAnimations(cell->letterBackground->gameObject());
		cell->letterText->transform()->SetLocalScale({1, 1, 1});
		// The handler is copied, so one assigned after Setup takes effect at the next Setup.
		cell->OnCellClicked = OnWordBoardCellClicked;
		cells.push_back(cell);
	}
	// The key is the word as listed, not its board form, so lookups need the same spelling. For a
	// word listed twice the map keeps the later row's cells.
	wordBoardCells[word] = std::move(cells);
}

void WordBoardList::Clear() {
	// The innermost objects go back first, so cells are returned before the holders, rows and
	// columns around them. Pools not yet made are skipped.
	for (ObjPool* pool :
	     {wordBoardCellPool.get(), cellContainerPool.get(), rowContainerPool.get(), columnContainerPool.get()}) {
		if (pool) {
			pool->ReturnAllObjectsToPool();
		}
	}
	// The old entries would otherwise point to cells that the next layout gives to other words.
	wordBoardCells.clear();
}

WordBoard::Cells WordBoardList::GetWordGridCells(const std::string& word) {
	auto found = wordBoardCells.find(word);
	if (found == wordBoardCells.end()) {
		Log::Warn(_LogTag, "The word \"" + word + "\" is not on the answer board.");
		return {};
	}
	return found->second;
}

// Only active children count as columns in use; without a container the answer is 0.
int WordBoardList::ColumnCount() const {
	int count = 0;
	if (boardContainer) {
		for (Engine::GameObject* child : boardContainer->gameObject()->Children()) {
			count += child->ActiveSelf() ? 1 : 0;
		}
	}
	return count;
}

} // namespace Gridwell
