#pragma once

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

class RectTransform;
class Component;

// What a component tells layout groups about its size; values below 0 mean "no opinion".
class ILayoutElement {
public:
	virtual ~ILayoutElement() = default;
	virtual void CalculateLayoutInputHorizontal() {}
	virtual void CalculateLayoutInputVertical() {}
	virtual float minWidth() const { return -1; }
	virtual float preferredWidth() const { return -1; }
	virtual float flexibleWidth() const { return -1; }
	virtual float minHeight() const { return -1; }
	virtual float preferredHeight() const { return -1; }
	virtual float flexibleHeight() const { return -1; }
	// The highest priority wins; equal priorities take the largest value.
	virtual int layoutPriority() const { return 0; }
};

// A component that sets rectangles: its children's (a group) or its own (a fitter).
class ILayoutController {
public:
	virtual ~ILayoutController() = default;
	virtual void SetLayoutHorizontal() = 0;
	virtual void SetLayoutVertical() = 0;
	// Self controllers run before the groups of the same object.
	virtual bool ControlsSelf() const { return false; }
};

// Size queries over the layout elements of one object.
class LayoutUtility {
public:
	static float GetMinSize(const RectTransform* rect, int axis);
	static float GetPreferredSize(const RectTransform* rect, int axis);
	static float GetFlexibleSize(const RectTransform* rect, int axis);
	// Whether a layout element of the object asks layout groups to skip it.
	static bool IgnoresLayout(const RectTransform* rect);
};

// Runs layout: measure bottom-up, then place top-down, the horizontal axis first because heights
// (of wrapped text) depend on widths. A mark is applied in the frame's layout phase; a forced rebuild
// applies at once. Main thread only.
class LayoutRebuilder {
public:
	static void MarkLayoutForRebuild(RectTransform* rect);
	static void ForceRebuildLayoutImmediate(RectTransform* rect);
	// The frame's layout phase: rebuilds every root marked since the last call.
	static void RebuildPending();
	static bool HasPending();

private:
	// The marks since the last layout phase, in order, with an index so a mark is found without a scan
	// (a start-up marks thousands). A mark holds its object's life token: a rect freed and a new one
	// made at the same address is a new mark.
	struct Marks {
		std::vector<std::pair<std::weak_ptr<const void>, RectTransform*>> inOrder;
		std::unordered_map<RectTransform*, std::size_t> at;
	};

	static void Rebuild(RectTransform* root);
	static Marks& Pending();
};

} // namespace Engine
