#pragma once

#include "core/framework/ObjPool.h"
#include "core/pages/UIComponentBase.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Vector.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class RectTransform;
class Sprite;
class VerticalLayoutGroup;
} // namespace Engine

namespace Gridwell {

class ActiveLevel;
class LevelData;
class WordContainer;
class WordLetterTile;

// One size class of the word list, chosen by the level's total letter count; sizes in canvas units.
struct TileSizeInfo {
	int lettersNum = 0;
	int tileSizeToUse = 0;
	int verticalSapce = 15;
	int spaceBetweenWords = 5;
	int letterspace = 1;
	std::shared_ptr<const Engine::Sprite> bkgImage;
	std::shared_ptr<const Engine::Sprite> borderImage;
};

// One letter of a target word: the placeholder that holds the tile, and the tile.
struct LetterCell {
	Engine::RectTransform* placementTile = nullptr;
	Engine::Ref<WordLetterTile> letterTile;
};

// The level's target words above the grid, in centred rows whose tile size follows the level's total
// letter count, and the answers the game needs about slots and tiles. Every Setup rebuilds the list from
// its pools; the maps then hold exactly the laid-out words, and a lookup of any other word answers empty
// with a log line. Main thread only.
class WordListHandler : public Pelkan::UIComponentBase {
public:
	static constexpr const char* _LogTag = "WordListHandler";

	// Set before Initialize.
	Engine::ObjectTemplate letterTileTemplate;
	Engine::ObjectTemplate wordStringTemplate;
	std::vector<TileSizeInfo> tileSizes;

	// Layout, in canvas units; maxWidth follows the game area when the component is created.
	float maxWidth = 1040;
	float spaceBetweenLetters = 1;
	float spaceBetweenWords = 8;
	float spaceBetweenRows = 15;

	std::unique_ptr<Pelkan::ObjPool> lettersPool;
	std::unique_ptr<Pelkan::ObjPool> letterPlacementPool;
	std::unique_ptr<Pelkan::ObjPool> rowPool;
	std::unique_ptr<Pelkan::ObjPool> wordStringPool;
	std::map<std::string, std::vector<LetterCell>> wordLetterCells;
	std::map<std::string, Engine::Ref<WordContainer>> wordListDic;
	Engine::Ref<Engine::VerticalLayoutGroup> _VerticalLayoutGroup;

	// Lifecycle.
	// Once, before the first level is shown.
	void Initialize();
	void Setup(const ActiveLevel& level);
	void Clear();

	// The size class for a level: the smallest that holds all its letters, else the largest.
	TileSizeInfo GetSize(const LevelData& level) const;

	// Reacting to play. A word that is not laid out is logged and ignored.
	void NotifyWordFound(const std::string& word);
	// With a tool rectangle the hint glow flies from it.
	void ShowLetterAsHint(const std::string& word, int letterIndex, Engine::RectTransform* hintToolRect);
	void SetAllLetterHintParticleDown();

	// Lookups; empty for a word that is not laid out.
	std::vector<WordLetterTile*> GetLetterTiles(const std::string& word) const;
	Engine::RectTransform* GetRectTransform(const std::string& word) const;
	std::optional<Engine::Vector2> GetPosition(const std::string& word) const;

protected:
	void Awake() override;

private:
	// The rows the words take at a size class in the given width.
	static int RowsNeeded(const LevelData& level, const TileSizeInfo& size, float available);
	TileSizeInfo FittingSize(const LevelData& level, TileSizeInfo size, float available) const;
	Engine::Transform* TakeRow(float spacing);
	void LayOutWord(const std::string& word, const TileSizeInfo& size, bool found, int hintedUpTo,
	                Engine::Transform* row, float width);
	WordContainer* SlotOf(const std::string& word, const char* asking) const;
};

} // namespace Gridwell
