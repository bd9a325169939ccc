#pragma once

#include "platform/scene/Vector.h"
#include "platform/ui/LayoutGroup.h"

namespace Engine {

// Places the children in cells of one size, filling rows (or columns) from a start corner. The number
// of columns follows the width unless a fixed column or row count is set.
class GridLayoutGroup : public LayoutGroup {
public:
	enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
	enum class Axis { Horizontal, Vertical };
	enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

	Vector2 cellSize() const { return cell; }
	void SetCellSize(Vector2 value);
	Vector2 spacing() const { return spacingValue; }
	void SetSpacing(Vector2 value);
	Corner startCorner() const { return corner; }
	void SetStartCorner(Corner value);
	Axis startAxis() const { return axis; }
	void SetStartAxis(Axis value);
	Constraint constraint() const { return constraintValue; }
	void SetConstraint(Constraint value);
	// At least 1.
	int constraintCount() const { return count; }
	void SetConstraintCount(int value);

	void CalculateLayoutInputHorizontal() override;
	void CalculateLayoutInputVertical() override;
	void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
	void SetLayoutVertical() override { SetCellsAlongAxis(1); }

private:
	void SetCellsAlongAxis(int along);

	Vector2 cell{100, 100};
	Vector2 spacingValue;
	Corner corner = Corner::UpperLeft;
	Axis axis = Axis::Horizontal;
	Constraint constraintValue = Constraint::Flexible;
	int count = 2;
};

} // namespace Engine
