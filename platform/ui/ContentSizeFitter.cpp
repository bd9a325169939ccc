/*
 * Changing a fit mode or the enabled state only queues a rebuild; the size is written later, when
 * the layout phase calls back for each axis. Without a RectTransform on the object, both steps do
 * nothing.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

void ContentSizeFitter::SetHorizontalFit(FitMode value) {
	fit[0] = value;
	SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode value) {
	fit[1] = value;
	SetDirty();
}

void ContentSizeFitter::SetDirty() {
	if (RectTransform* rect = RectTransform::Of(gameObject())) {
		LayoutRebuilder::MarkLayoutForRebuild(rect);
	}
}

void ContentSizeFitter::HandleSelfFitting(int axis) {
	RectTransform* rect = RectTransform::Of(gameObject());
	if (!rect || fit[axis] == FitMode::Unconstrained) {
		return;
	}
	// Unconstrained has returned above, so what is not MinSize here is PreferredSize.
	const float size = fit[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
	                                                 : LayoutUtility::GetPreferredSize(rect, axis);
	rect->SetSizeWithCurrentAnchors(axis, size);
}

} // namespace Engine
