/*
 * Builds a button of a chosen component type on a new rect object; the image is added before the
 * button because KvButton::Awake looks for one on its own object.
 */
#pragma once

#include "core/themes/KvButton.h"
#include "platform/scene/GameObject.h"

namespace Gridwell::ViewKit {

template <class T>
T* MakeButton(const std::string& name, Engine::GameObject* parent, Engine::Vector2 anchor, Engine::Vector2 offset,
              Engine::Vector2 size, const std::string& sprite, const std::string& caption, int fontSize) {
	Engine::GameObject* object = Rect(name, parent, anchor, offset, size);
	AddImage(object, sprite, Engine::Color::White());
	T* button = object->AddComponent<T>();
	if (!caption.empty())
		SetCaption(button, caption, fontSize, Engine::Color::White());
	return button;
}

} // namespace Gridwell::ViewKit
