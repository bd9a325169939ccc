#pragma once

#include "core/framework/ObjPool.h"
#include "play/answer/WordBoard.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class RectTransform;
} // namespace Engine

namespace Gridwell {

// The answer board laid out as up to three columns of words, each word a row of cells; the first columns
// take one word more when the words do not split evenly. Rows, columns and cells come from its pools and
// go back to them at every Setup. Main thread only.
class WordBoardList : public WordBoard {
public:
	void Initialize() override;
	void Setup(const std::shared_ptr<ActiveLevel>& level) override;
	void Clear() override;
	Cells GetWordGridCells(const std::string& word) override;

	// Lays out these words, in order; Setup passes the level's words.
	void LayOut(const std::vector<std::string>& words);
	// How many words each column takes for n words.
	std::vector<int> ColumnSplit(int wordCount) const;
	int ColumnCount() const;

	// Settings.
	int maxNumberOfColumns = 3;
	int preferredWordsPerColumn = 5;
	int spaceBetweenLetters = 5;
	int spaceBetweenRows = 10;
	int spaceBetweenColumns = 20;
	// Makes one cell; the default cell when unset.
	Engine::ObjectTemplate wordBoardCellTemplate;

	Engine::RectTransform* boardContainer = nullptr;

private:
	void LayOutWord(const std::string& word, int wordIndex, Engine::Transform* column);

	std::unique_ptr<Pelkan::ObjPool> wordBoardCellPool;
	std::unique_ptr<Pelkan::ObjPool> columnContainerPool;
	std::unique_ptr<Pelkan::ObjPool> rowContainerPool;
	std::unique_ptr<Pelkan::ObjPool> cellContainerPool;
	std::map<std::string, Cells> wordBoardCells;
};

} // namespace Gridwell
