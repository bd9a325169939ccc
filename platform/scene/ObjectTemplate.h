#pragma once

#include <functional>

namespace Engine {

class GameObject;

// What an object is made from: a function that builds a new object tree under the given parent (null:
// the top of the active scene) and returns its root, or null when it cannot.
using ObjectTemplate = std::function<GameObject*(GameObject* parent)>;

} // namespace Engine
