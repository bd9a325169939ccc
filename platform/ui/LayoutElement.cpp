/*
 * Stores size overrides for one object and asks for a new layout when they change. It also answers
 * whether an object has opted out of its parent's layout.
 */
#include "platform/ui/LayoutElement.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

void LayoutElement::SetIgnoreLayout(bool value) {
	ignore = value;
	SetDirty();
}

void LayoutElement::Set(float& field, float value) {
	field = value;
	SetDirty();
}

void LayoutElement::SetDirty() {
	RectTransform* rect = RectTransform::Of(gameObject());
	if (!rect) {
		return;
	}
	// The parent's group lays this object out, so the parent is what must rebuild.
	auto* parent = dynamic_cast<RectTransform*>(rect->Parent());
	// Without a parent rectangle, the object itself is marked.
	LayoutRebuilder::MarkLayoutForRebuild(parent ? parent : rect);
}

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
	for (const auto& component : rect->gameObject()->Components()) {
		const auto* element = dynamic_cast<const LayoutElement*>(component.get());
		// A disabled element has no say, so switching it off returns the object to the layout.
		if (element && component->IsActiveAndEnabled() && element->ignoreLayout()) {
			return true;
		}
	}
	return false;
}

} // namespace Engine
