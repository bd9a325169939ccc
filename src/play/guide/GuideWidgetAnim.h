#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "play/words/SelectableWords.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Gridwell {

class GridHandler;
class GridLetterTile;

// The animations the word-search tutorials run over the grid tiles: a finger gliding along a word's cells
// again and again, and a spyglass that passes over a bonus word and reveals the letters of level words
// lying on the same cells. The widget fades through its own canvas group. Main thread only.
class GuideWidgetAnim : public Pelkan::BaseBehaviour {
public:
	using CellPos = std::pair<int, int>;

	// Scene references.
	GridHandler* gridHandler = nullptr;
	Engine::GameObject* hintSelectOverlay = nullptr;
	Engine::GameObject* finger = nullptr;
	Engine::GameObject* spyglass = nullptr;

	// The tiles the running animation covers.
	std::vector<Engine::Ref<GridLetterTile>> gridLetterTileList;

	// The cells of a placed word in its letter order.
	static std::vector<CellPos> GetSelectableWordCellPos(const SelectableWord& word);

	Engine::Routine FingerGuideAnim(std::string word, std::vector<SelectableWord> words, float delay);
	Engine::Routine FingerGuideAnim(std::vector<CellPos> cells, bool selectable, float delay);
	// The callback runs when the spyglass has faded out; never for an empty cell list.
	Engine::Routine SpyglassTrigAnim(std::vector<CellPos> cells, std::vector<CellPos> hintCells,
	                                 std::function<void()> callback, bool guide, float delay);

	// A hidden widget under parent over the grid, with its finger, spyglass and the overlay given.
	template <class T>
	static T* Build(Engine::GameObject* parent, const std::string& name, GridHandler* grid,
	                Engine::GameObject* overlay) {
		T* widget = MakeObject(parent, name)->template AddComponent<T>();
		Wire(widget, grid, overlay);
		return widget;
	}

	static constexpr const char* _LogTag = "GuideWidgetAnim";

protected:
	void SetAlpha(float alpha);
	void Cover(const std::vector<CellPos>& cells);
	void PlaceOnFirstTile();

private:
	Engine::Routine FingerLoop();
	static Engine::GameObject* MakeObject(Engine::GameObject* parent, const std::string& name);
	static void Wire(GuideWidgetAnim* widget, GridHandler* grid, Engine::GameObject* overlay);
};

} // namespace Gridwell
