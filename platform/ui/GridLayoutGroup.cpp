/*
 * Arranges children in equal cells over the steps of the layout phase. The two input passes report
 * how much room the grid wants, then the horizontal layout pass sets only the child sizes and the
 * vertical one places the children on both axes. The horizontal size must be settled before the
 * vertical input runs, because a flexible grid derives its rows from the current width. The same
 * column rule is used for measuring and for placing, so a change to one must be made in both.
 */
#include "platform/ui/GridLayoutGroup.h"

#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Engine {

void GridLayoutGroup::SetCellSize(Vector2 value) {
	cell = value;
	SetDirty();
}

void GridLayoutGroup::SetSpacing(Vector2 value) {
	spacingValue = value;
	SetDirty();
}

void GridLayoutGroup::SetStartCorner(Corner value) {
	corner = value;
	SetDirty();
}

void GridLayoutGroup::SetStartAxis(Axis value) {
	axis = value;
	SetDirty();
}

void GridLayoutGroup::SetConstraint(Constraint value) {
	constraintValue = value;
	SetDirty();
}

void GridLayoutGroup::SetConstraintCount(int value) {
	// Kept at 1 or more because the count is used as a divisor.
	count = std::max(1, value);
	SetDirty();
}

namespace {
// Rounds up without floating point: 7 children in rows of 3 give (7 + 2) / 3 = 3 rows, and 0
// children give 0. b must be positive.
int CeilDiv(int a, int b) {
	return (a + b - 1) / b;
}
} // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
	LayoutGroup::CalculateLayoutInputHorizontal();
	const int children = static_cast<int>(RectChildren().size());
	int minColumns = 0, preferredColumns = 0;
	if (constraintValue == Constraint::FixedColumnCount) {
		minColumns = preferredColumns = count;
	} else if (constraintValue == Constraint::FixedRowCount) {
		minColumns = preferredColumns = CeilDiv(children, count);
	} else {
		// A flexible grid can shrink to one column but prefers a nearly square shape: 10 children
		// ask for 4 columns, as the root 3.16 is rounded up.
		minColumns = 1;
		preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(children))));
	}
	const float pad = static_cast<float>(padding().horizontal());
	// Each column is counted with a gap and the last gap is taken off: 3 columns of 100 with
	// spacing 10 and padding 20 need 20 + 330 - 10 = 340.
	SetLayoutInputForAxis(pad + (cell.x + spacingValue.x) * minColumns - spacingValue.x,
	                      pad + (cell.x + spacingValue.x) * preferredColumns - spacingValue.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
	const int children = static_cast<int>(RectChildren().size());
	int minRows = 0;
	if (constraintValue == Constraint::FixedColumnCount) {
		minRows = CeilDiv(children, count);
	} else if (constraintValue == Constraint::FixedRowCount) {
		minRows = count;
	} else {
		const float width = Rect()->Size().x;
		// Adding one gap to the width makes up for the last column having none, and the 0.001
		// keeps an exact fit from being rounded down. For width 320, no padding, cells of 100 and
		// spacing 10, 330.001 / 110 gives 3 columns.
		const int columns =
		    std::max(1, static_cast<int>(std::floor((width - padding().horizontal() + spacingValue.x + 0.001f) /
		                                            (cell.x + spacingValue.x))));
		minRows = CeilDiv(children, columns);
	}
	const float height = padding().vertical() + (cell.y + spacingValue.y) * minRows - spacingValue.y;
	SetLayoutInputForAxis(height, height, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int along) {
	const auto& children = RectChildren();
	const int total = static_cast<int>(children.size());
	if (along == 0) {
		// Sizes first; positions need both axes and come with the vertical pass.
		for (RectTransform* child : children) {
			child->SetAnchorMin({0, 1});
			child->SetAnchorMax({0, 1});
			child->SetSizeDelta(cell);
		}
		return;
	}
	const Vector2 size = Rect()->Size();
	int cellCountX = 1, cellCountY = 1;
	if (constraintValue == Constraint::FixedColumnCount) {
		cellCountX = count;
		cellCountY = std::max(1, CeilDiv(total, cellCountX));
	} else if (constraintValue == Constraint::FixedRowCount) {
		cellCountY = count;
		cellCountX = std::max(1, CeilDiv(total, cellCountY));
	} else {
		cellCountX =
		    cell.x + spacingValue.x <= 0
		        ? INT_MAX
		        : std::max(1, static_cast<int>(std::floor((size.x - padding().horizontal() + spacingValue.x + 0.001f) /
		                                                  (cell.x + spacingValue.x))));
		cellCountY =
		    cell.y + spacingValue.y <= 0
		        ? INT_MAX
		        : std::max(1, static_cast<int>(std::floor((size.y - padding().vertical() + spacingValue.y + 0.001f) /
		                                                  (cell.y + spacingValue.y))));
	}
	// Relies on the order of the Corner values: odd ones are on the right, and the last two are at
	// the bottom. LowerLeft is 2, which gives cornerX 0 and cornerY 1.
	const int cornerX = static_cast<int>(corner) % 2, cornerY = static_cast<int>(corner) / 2;
	int cellsPerMainAxis, actualX, actualY;
	if (axis == Axis::Horizontal) {
		cellsPerMainAxis = cellCountX;
		// Limits the block to cells in use, so that alignment and mirroring ignore empty ones. 5
		// children where 8 columns fit give a block 5 wide and 1 high.
		actualX = std::clamp(cellCountX, 1, std::max(1, total));
		actualY = std::clamp(cellCountY, 1, std::max(1, CeilDiv(total, cellsPerMainAxis)));
	} else {
		cellsPerMainAxis = cellCountY;
		actualY = std::clamp(cellCountY, 1, std::max(1, total));
		actualX = std::clamp(cellCountX, 1, std::max(1, CeilDiv(total, cellsPerMainAxis)));
	}
	// n cells have n - 1 gaps between them; padding is not part of this size.
	const Vector2 required{actualX * cell.x + (actualX - 1) * spacingValue.x,
	                       actualY * cell.y + (actualY - 1) * spacingValue.y};
	const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
	for (int i = 0; i < total; ++i) {
		int x, y;
		// Filling along rows of 3, child 5 lands at x 2, y 1; filling down columns of 3, the same
		// child lands at x 1, y 2.
		if (axis == Axis::Horizontal) {
			x = i % cellsPerMainAxis;
			y = i / cellsPerMainAxis;
		} else {
			x = i / cellsPerMainAxis;
			y = i % cellsPerMainAxis;
		}
		// Mirrors within the block: with 3 columns, x 0 becomes 2, so a partly filled last row
		// keeps to the right edge.
		if (cornerX == 1) {
			x = actualX - 1 - x;
		}
		if (cornerY == 1) {
			y = actualY - 1 - y;
		}
		SetChildAlongAxis(children[i], 0, start.x + (cell.x + spacingValue.x) * x, cell.x);
		SetChildAlongAxis(children[i], 1, start.y + (cell.y + spacingValue.y) * y, cell.y);
	}
}

} // namespace Engine
