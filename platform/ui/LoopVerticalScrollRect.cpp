/*
 * Keeps a short run of row objects around the view and moves the content so that the run looks
 * like the full list. Scrolling, refilling and each LateUpdate lead to Fill, which repeats three
 * steps: place the rows, measure where the content starts, then add or remove one row at an end.
 * The deque of rows, the index range [start, end) and length describe the same run, so the methods
 * that add or remove a row update all three. Fill is also the gate for the removal methods, which
 * rely on its checks for a provider and for more than one row.
 */
#include "platform/ui/LoopVerticalScrollRect.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/IScrollRectDataProvider.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

LoopVerticalScrollRect::LoopVerticalScrollRect() {
	horizontal = false;
	vertical = true;
}

void LoopVerticalScrollRect::Initialize(IScrollRectDataProvider* value) {
	provider = value;
	RefillCells(0);
}

// Rows whose object no longer resolves are left out, so an entry's position matches its index
// minus start only while every object is alive.
std::vector<GameObject*> LoopVerticalScrollRect::Rows() const {
	std::vector<GameObject*> out;
	for (const Row& row : rows) {
		if (GameObject* object = row.object.Get()) {
			out.push_back(object);
		}
	}
	return out;
}

float LoopVerticalScrollRect::HeightOf(GameObject* row) const {
	RectTransform* rect = RectTransform::Of(row);
	if (!rect) {
		return 0;
	}
	// The layout must run first, because the preferred height is read from values that the rebuild
	// calculates. A row without a positive preferred height falls back to its rectangle's own
	// height.
	LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
	const float preferred = LayoutUtility::GetPreferredSize(rect, 1);
	return preferred > 0 ? preferred : rect->Size().y;
}

void LoopVerticalScrollRect::ReturnAll() {
	for (Row& row : rows) {
		if (GameObject* object = row.object.Get(); object && provider) {
			provider->ReturnObject(object->GetTransform());
		}
	}
	rows.clear();
	length = 0;
}

void LoopVerticalScrollRect::RefillCells(int index, const std::function<void(RectTransform*)>& done) {
	RectTransform* body = content();
	if (!body) {
		return;
	}
	ReturnAll();
	const int total = provider ? provider->GetTotalCount() : 0;
	// An index past the end becomes the total, for example 12 of 10 rows becomes 10, and Fill can
	// then only add rows before it. The inner max keeps the clamp's upper bound from falling below
	// 0.
	start = end = std::clamp(index, 0, std::max(0, total));
	// Anchors and pivot sit on the start edge, so a later change of the content's length grows or
	// shrinks it at the far end and leaves the start edge where it is.
	body->SetAnchorMin({0, reverseDirection ? 0.0f : 1.0f});
	body->SetAnchorMax({1, reverseDirection ? 0.0f : 1.0f});
	body->SetPivot({0.5f, reverseDirection ? 0.0f : 1.0f});
	body->SetAnchoredPosition({body->anchoredPosition().x, 0});
	body->SetSizeDelta({body->sizeDelta().x, 0});
	StopMovement();
	Fill();
	if (done) {
		done(body);
	}
}

float LoopVerticalScrollRect::StartOffset() {
	// How far the content's start edge lies inside (positive) or beyond (negative) the view's start edge.
	UpdateBounds();
	RectTransform* body = content();
	Vector3 corners[4];
	body->GetWorldCorners(corners);
	const Vector3 bottom = viewport()->InverseTransformPoint(corners[0]);
	const Vector3 top = viewport()->InverseTransformPoint(corners[1]);
	return reverseDirection ? bottom.y - viewBounds.min.y : viewBounds.max.y - top.y;
}

// Rows of 40 and 60 with a spacing of 5 get offsets 0 and 45, and the content length is 105. The
// offsets are negated when rows run down from the top. Fill calls this on every pass, and the size
// and anchor setters ignore equal values, so rows already in place cause no new layout marks.
void LoopVerticalScrollRect::PlaceRows() {
	RectTransform* body = content();
	float offset = 0;
	for (const Row& row : rows) {
		RectTransform* rect = RectTransform::Of(row.object.Get());
		if (!rect) {
			continue;
		}
		rect->SetAnchorMin({0, reverseDirection ? 0.0f : 1.0f});
		rect->SetAnchorMax({1, reverseDirection ? 0.0f : 1.0f});
		rect->SetPivot({0.5f, reverseDirection ? 0.0f : 1.0f});
		// The anchors span the content's width, so a width delta of 0 makes the row exactly as
		// wide as the content.
		rect->SetSizeDelta({0, row.height});
		rect->SetAnchoredPosition({0, reverseDirection ? offset : -offset});
		offset += row.height + spacing;
	}
	body->SetSizeDelta({body->sizeDelta().x, length});
}

bool LoopVerticalScrollRect::AddAtEnd() {
	if (!provider || end >= provider->GetTotalCount()) {
		return false;
	}
	GameObject* object = provider->GetObject(end);
	if (!object) {
		return false;
	}
	// The row gets its parent before it is measured, since its size is worked out from its anchors
	// and the parent's rectangle.
	object->SetParent(content()->gameObject(), false);
	const float height = HeightOf(object);
	// Spacing lies only between rows, so the first one adds none. Heights 50 and 60 with a spacing
	// of 10 take length to 50 and then 120.
	length += height + (rows.empty() ? 0 : spacing);
	rows.push_back({object, height});
	++end;
	return true;
}

bool LoopVerticalScrollRect::AddAtStart() {
	if (!provider || start <= 0) {
		return false;
	}
	GameObject* object = provider->GetObject(start - 1);
	if (!object) {
		return false;
	}
	object->SetParent(content()->gameObject(), false);
	object->SetAsFirstSibling();
	const float height = HeightOf(object);
	const float grown = height + (rows.empty() ? 0 : spacing);
	length += grown;
	rows.push_front({object, height});
	--start;
	// The rows already there must not move on screen: the content goes back by what was added.
	ShiftContent({0, reverseDirection ? -grown : grown});
	return true;
}

void LoopVerticalScrollRect::RemoveAtEnd() {
	Row row = rows.back();
	rows.pop_back();
	// The test comes after the pop, mirroring the add: the spacing goes only if another row
	// remains, and removing the last row takes off just its height.
	length -= row.height + (rows.empty() ? 0 : spacing);
	--end;
	if (GameObject* object = row.object.Get()) {
		provider->ReturnObject(object->GetTransform());
	}
}

void LoopVerticalScrollRect::RemoveAtStart() {
	Row row = rows.front();
	rows.pop_front();
	const float shrunk = row.height + (rows.empty() ? 0 : spacing);
	length -= shrunk;
	++start;
	if (GameObject* object = row.object.Get()) {
		provider->ReturnObject(object->GetTransform());
	}
	// The remaining rows move toward the start edge by the removed row and its spacing, so the
	// content is shifted the other way by the same amount.
	ShiftContent({0, reverseDirection ? shrunk : -shrunk});
}

void LoopVerticalScrollRect::Fill() {
	if (filling || !content() || !provider) {
		return;
	}
	// While this is set, a position change made inside the loop moves the content but does not
	// start a nested fill.
	filling = true;
	// Bounded: every pass adds or removes a row, and there are at most the provider's rows.
	for (int guard = 0; guard < 10000; ++guard) {
		PlaceRows();
		const float startOffset = StartOffset();
		const float view = ViewHeight();
		bool changed = false;
		// Rows cover startOffset to startOffset + length, measured from the view's start edge.
		// With a view of 300 and a margin of 100, rows are added at the end while they stop short
		// of 400, and at the start while they begin after -100.
		if (startOffset + length < view + contentMargin) {
			changed = AddAtEnd();
		}
		if (!changed && startOffset > -contentMargin) {
			changed = AddAtStart();
		}
		if (!changed && rows.size() > 1) {
			const float lastStart = startOffset + length - rows.back().height;
			if (lastStart > view + contentMargin) {
				RemoveAtEnd();
				changed = true;
			} else if (startOffset + rows.front().height + spacing < -contentMargin) {
				RemoveAtStart();
				changed = true;
			}
		}
		if (!changed) {
			break;
		}
	}
	PlaceRows();
	UpdateBounds();
	// Cleared before the report, so that a listener which scrolls or refills gets a complete fill.
	filling = false;
	ReportVisible();
}

std::vector<GameObject*> LoopVerticalScrollRect::VisibleRows() {
	std::vector<GameObject*> visible;
	UpdateBounds();
	for (const Row& row : rows) {
		RectTransform* rect = RectTransform::Of(row.object.Get());
		if (!rect) {
			continue;
		}
		Vector3 corners[4];
		rect->GetWorldCorners(corners);
		const float bottom = viewport()->InverseTransformPoint(corners[0]).y;
		const float top = viewport()->InverseTransformPoint(corners[1]).y;
		// The comparisons are strict, so a row that only touches the view's edge is not visible.
		if (top > viewBounds.min.y && bottom < viewBounds.max.y) {
			visible.push_back(row.object.Get());
		}
	}
	return visible;
}

void LoopVerticalScrollRect::ReportVisible() {
	std::vector<GameObject*> visible = VisibleRows();
	if (visible != lastVisible) {
		// Stored before the event, so that a fill started by a listener compares against the set
		// being reported.
		lastVisible = visible;
		onVisibleItemsChanged.Invoke(visible);
	}
}

void LoopVerticalScrollRect::SetContentAnchoredPosition(Vector2 position) {
	ScrollRect::SetContentAnchoredPosition(position);
	Fill();
}

void LoopVerticalScrollRect::ScrollBy(float offset) {
	RectTransform* body = content();
	if (!body) {
		return;
	}
	UpdateBounds();
	Vector2 position = body->anchoredPosition() + Vector2{0, offset};
	const Vector2 overshoot = CalculateOffset({0, offset});
	if (movementType == MovementType::Clamped) {
		position = position + overshoot;
	} else if (movementType == MovementType::Elastic && overshoot.y != 0) {
		// Elastic movement cancels the whole overshoot and then gives back the part that
		// RubberDelta allows.
		position.y += overshoot.y - RubberDelta(overshoot.y, ViewHeight());
	}
	SetContentAnchoredPosition(position);
	// Rows added by the move may have brought a real end into view.
	if (movementType == MovementType::Clamped) {
		UpdateBounds();
		const Vector2 back = CalculateOffset({});
		if (back.y != 0) {
			// The position is read again because the fill may have shifted the content since it
			// was set.
			SetContentAnchoredPosition(body->anchoredPosition() + back);
		}
	}
}

// With rows 20 to 29 of 100 present, neither edge is a real end and the vertical offset becomes 0.
// Once end reaches 100, the far edge starts to hold the content. The horizontal offset is passed
// through unchanged.
Vector2 LoopVerticalScrollRect::CalculateOffset(Vector2 delta) const {
	Vector2 offset = ScrollRect::CalculateOffset(delta);
	const int total = provider ? provider->GetTotalCount() : 0;
	// Content below its place (offset up) is the top edge's doing, above its place the bottom edge's.
	const bool topIsReal = reverseDirection ? end >= total : start <= 0;
	const bool bottomIsReal = reverseDirection ? start <= 0 : end >= total;
	if ((offset.y > 0 && !topIsReal) || (offset.y < 0 && !bottomIsReal)) {
		offset.y = 0;
	}
	return offset;
}

void LoopVerticalScrollRect::LateUpdate() {
	// The base class goes first, so that rows are filled for the position it leaves this frame.
	ScrollRect::LateUpdate();
	Fill();
}

} // namespace Engine
