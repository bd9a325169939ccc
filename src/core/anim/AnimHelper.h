#pragma once

#include "platform/scene/Vector.h"

#include <memory>

namespace Engine {
class GameObject;
class Image;
class RectTransform;
class Sprite;
} // namespace Engine

namespace Pelkan {

// Show and hide helpers on the tweening library: zoom in, fade in, fade out, shrink away. They run in
// real time (the zoom's first 0.01 s step excepted) and are kept per object: a new show or hide of an
// object replaces one still running on it, so a quick hide-then-show never ends hidden.
class AnimHelper {
public:
	// From a 0.7 scale over 0.2 s.
	static void AnimShowByZoom(Engine::GameObject* obj);
	static void AnimShowByZoom(Engine::GameObject* obj, Engine::Vector3 begin, float duration, float delay);
	// Needs a canvas group on the object; without one it is only activated.
	static void AnimShowByFade(Engine::GameObject* obj, float beginValue, float duration);
	// Needs a canvas group on the object; without one it is only deactivated.
	static void AnimHideByFade(Engine::GameObject* obj, float duration);
	// Shrinks to nothing, deactivates, and restores the scale; nothing for an inactive object.
	static void AnimHide(Engine::GameObject* obj, float duration);
	// Cross-fades backgroundImage to sprite through a temporary copy "cloneBG" (removed when done); swaps
	// at once when both the image's object and its parent are laid out by a row or column group.
	static void FadeSkinAnim(Engine::RectTransform* transform, Engine::Image* backgroundImage,
	                         std::shared_ptr<const Engine::Sprite> sprite);
};

} // namespace Pelkan
