#pragma once

#include "platform/base/Event.h"
#include "platform/scene/Ref.h"
#include "platform/ui/ScrollRect.h"

#include <deque>
#include <functional>
#include <vector>

namespace Engine {

class IScrollRectDataProvider;

// A vertical scroll view that makes views only for the rows in sight (plus a margin): rows come from
// the data provider as they scroll in and go back to it as they scroll out. Rows run top to bottom,
// or, with reverseDirection, bottom to top (row 0 at the bottom edge). The content holds only the rows
// present, and is shifted when rows are added or removed at its start so what is shown does not jump.
class LoopVerticalScrollRect : public ScrollRect {
public:
	LoopVerticalScrollRect();

	bool reverseDirection = false;
	// Room kept filled beyond the view's edges, in canvas units.
	float contentMargin = 100;
	float spacing = 0;
	// The row objects in view, raised after every change of that set.
	Event<std::vector<GameObject*>> onVisibleItemsChanged;

	void Initialize(IScrollRectDataProvider* provider);
	// Returns every row, puts row `index` at the start edge, fills the view from there, resets the scroll
	// position, then calls back with the content rectangle.
	void RefillCells(int index, const std::function<void(RectTransform*)>& done = {});
	// Scrolls the content by an offset in canvas units (positive moves it up), rubber-banded past the
	// ends when elastic, stopped there when clamped.
	void ScrollBy(float offset);
	void SetMovementType(MovementType type) { movementType = type; }

	// Rows present, in order, and the range of their indices [start, end).
	std::vector<GameObject*> Rows() const;
	int itemTypeStart() const { return start; }
	int itemTypeEnd() const { return end; }
	std::vector<GameObject*> VisibleRows();

	void SetContentAnchoredPosition(Vector2 position) override;

protected:
	void LateUpdate() override;
	// Only the list's real ends stop or pull back the content; the edge of the rows present is not one.
	Vector2 CalculateOffset(Vector2 delta) const override;

private:
	struct Row {
		Ref<GameObject> object;
		float height = 0;
	};

	void Fill();
	void ReturnAll();
	bool AddAtEnd();
	bool AddAtStart();
	void RemoveAtEnd();
	void RemoveAtStart();
	void PlaceRows();
	float StartOffset();
	float ViewHeight() const { return viewBounds.size().y; }
	float HeightOf(GameObject* row) const;
	void ReportVisible();

	IScrollRectDataProvider* provider = nullptr;
	std::deque<Row> rows;
	int start = 0;
	int end = 0;
	float length = 0;
	bool filling = false;
	std::vector<GameObject*> lastVisible;
};

} // namespace Engine
