/*
 * Collects rectangles whose layout needs redoing and rebuilds each affected root once per layout
 * phase. MarkLayoutForRebuild stores the marks, RebuildPending reduces them to distinct roots, and
 * Rebuild runs Calculate and then Control over a root's tree, once for each axis. The size queries
 * read the values that the layout elements report after Calculate has run on them. The pending
 * marks and the rebuilding flag are static state shared by all calls, and while the flag is set
 * new marks are dropped.
 */
#include "platform/ui/LayoutRebuilder.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace Engine {

namespace {

// T is an interface that Component need not derive from, so the cast finds it through the
// component's real class. The pointers are borrowed from the object's components.
template <class T>
std::vector<T*> Live(const GameObject* object) {
	std::vector<T*> found;
	for (const auto& component : object->Components()) {
		if (T* typed = dynamic_cast<T*>(component.get()); typed && component->IsActiveAndEnabled()) {
			found.push_back(typed);
		}
	}
	return found;
}

// Elements given as (priority, value) of (0, 40), (1, 25) and (1, 30) yield 30: priority 1
// replaces the 40, then the tie takes the larger. A negative value is skipped before its priority
// counts, so it cannot hide the answer of a lower element.
float Query(const RectTransform* rect, const std::function<float(const ILayoutElement&)>& value, float fallback) {
	if (!rect || !rect->gameObject()) {
		return fallback;
	}
	float result = fallback;
	int priority = INT32_MIN;
	for (ILayoutElement* element : Live<ILayoutElement>(rect->gameObject())) {
		const float v = value(*element);
		if (v < 0) {
			continue;
		}
		const int p = element->layoutPriority();
		if (p > priority) {
			priority = p;
			result = v;
		} else if (p == priority) {
			result = std::max(result, v);
		}
	}
	return result;
}

bool HasGroup(const GameObject* object) {
	for (ILayoutController* controller : Live<ILayoutController>(object)) {
		if (!controller->ControlsSelf()) {
			return true;
		}
	}
	return false;
}

void Calculate(RectTransform* rect, bool horizontal) {
	GameObject* object = rect->gameObject();
	if (!object->ActiveInHierarchy()) {
		return;
	}
	for (GameObject* child : object->Children()) {
		if (RectTransform* childRect = RectTransform::Of(child)) {
			Calculate(childRect, horizontal);
		}
	}
	for (ILayoutElement* element : Live<ILayoutElement>(object)) {
		horizontal ? element->CalculateLayoutInputHorizontal() : element->CalculateLayoutInputVertical();
	}
}

void Control(RectTransform* rect, bool horizontal) {
	GameObject* object = rect->gameObject();
	if (!object->ActiveInHierarchy()) {
		return;
	}
	std::vector<ILayoutController*> controllers = Live<ILayoutController>(object);
	// Being stable, the partition keeps component order within the self controllers and within the
	// groups.
	std::stable_partition(controllers.begin(), controllers.end(),
	                      [](ILayoutController* c) { return c->ControlsSelf(); });
	for (ILayoutController* controller : controllers) {
		horizontal ? controller->SetLayoutHorizontal() : controller->SetLayoutVertical();
	}
	for (GameObject* child : object->Children()) {
		if (RectTransform* childRect = RectTransform::Of(child)) {
			Control(childRect, horizontal);
		}
	}
}

} // namespace

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
	return Query(
	    rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.minWidth() : e.minHeight(); }, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
	const float preferred = Query(
	    rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.preferredWidth() : e.preferredHeight(); }, 0);
	// The preferred size is never below the minimum: a minimum of 50 with a preferred 30 gives 50.
	return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
	return Query(
	    rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.flexibleWidth() : e.flexibleHeight(); }, 0);
}

LayoutRebuilder::Marks& LayoutRebuilder::Pending() {
	static Marks pending;
	return pending;
}

namespace {
// Sizes set by a rebuild are its own results, not new work.
bool rebuilding = false;
} // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
	if (rebuilding || !rect || !rect->gameObject()) {
		return;
	}
	Marks& pending = Pending();
	const auto [found, added] = pending.at.try_emplace(rect, pending.inOrder.size());
	if (added) {
		pending.inOrder.emplace_back(rect->gameObject()->LifeToken(), rect);
	} else if (pending.inOrder[found->second].first.expired()) {
		pending.inOrder[found->second].first = rect->gameObject()->LifeToken();
	}
}

bool LayoutRebuilder::HasPending() {
	return !Pending().inOrder.empty();
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
	if (rect && rect->gameObject()) {
		Rebuild(rect);
	}
}

void LayoutRebuilder::RebuildPending() {
	// The list and its index are emptied together, because an index entry left behind would point
	// past the end of the emptied list.
	const auto marked = std::move(Pending().inOrder);
	Pending().inOrder.clear();
	Pending().at.clear();
	std::vector<RectTransform*> roots;
	std::unordered_set<RectTransform*> seen;
	for (const auto& [life, rect] : marked) {
		// The token is tested first: once it has expired, rect must not be dereferenced.
		if (life.expired() || rect->gameObject()->IsDestroyed()) {
			continue;
		}
		// The root is the highest ancestor in an unbroken chain of layout groups.
		RectTransform* root = rect;
		while (auto* parent = dynamic_cast<RectTransform*>(root->Parent())) {
			if (!HasGroup(parent->gameObject())) {
				break;
			}
			root = parent;
		}
		// Two marked children of one group climb to the same root, which is then rebuilt once.
		if (seen.insert(root).second) {
			roots.push_back(root);
		}
	}
	for (RectTransform* root : roots) {
		Rebuild(root);
	}
}

void LayoutRebuilder::Rebuild(RectTransform* root) {
	const bool outer = !rebuilding;
	rebuilding = true;
	Calculate(root, true);
	Control(root, true);
	Calculate(root, false);
	Control(root, false);
	// A rebuild started inside another one leaves the flag set, so marks stay blocked until the
	// outermost call ends.
	rebuilding = !outer;
}

} // namespace Engine
