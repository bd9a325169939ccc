#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/ui/RectTransform.h"

#include <functional>

namespace Pelkan {

// The view of one row of an accordion list (ExpandableListHandler): made from the item template, taken
// from the handler's pool while its row is in sight and given back when it leaves. Derived views fill in
// the set-up, the showing of a record and the height they need when expanded; the handler sets the two
// actions when it binds the view to a row.
template <class T>
class ExpandableListItem : public BaseBehaviour {
public:
	int Index = 0;
	bool IsExpanded = false;
	// (item, autoScroll).
	std::function<void(ExpandableListItem*, bool)> ExpandAction;
	// (item, expandNewItem, playAnim).
	std::function<void(ExpandableListItem*, bool, bool)> CollapseAction;
	// (item): the open item's content changed height.
	std::function<void(ExpandableListItem*)> ResizeAction;

	Engine::RectTransform* RectT() const { return Engine::RectTransform::Of(gameObject()); }

	// A view made just now.
	virtual void Initialize(const T& dataObject) = 0;
	// A view back from the pool.
	virtual void Initialize() = 0;
	virtual void Renew(const T& dataObject) = 0;
	// The height needed beyond the normal row height when expanded.
	virtual float GetExpandHeigh() = 0;
	virtual void BeforeExpand() = 0;
	virtual void Removed() { IsExpanded = false; }
	virtual void Collapse(bool expandNewItem, bool playAnim) {
		if (CollapseAction) {
			CollapseAction(this, expandNewItem, playAnim);
		}
	}
	virtual void AfterCollapse() { IsExpanded = false; }
	virtual void AfterExpand() {}

	// An open item whose content changed asks for its new GetExpandHeigh; nothing while it is not open.
	void RenewHeight() {
		if (ResizeAction) {
			ResizeAction(this);
		}
	}

	void Expand(bool autoScroll) {
		BeforeExpand();
		if (ExpandAction) {
			ExpandAction(this, autoScroll);
		}
	}
};

} // namespace Pelkan
