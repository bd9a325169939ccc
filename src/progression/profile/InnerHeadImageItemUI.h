#pragma once

#include "core/themes/KvButton.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class GameObject;
class Image;
class Sprite;
} // namespace Engine

namespace Gridwell {

// One avatar of the profile editor: the picture and, while chosen, a highlight behind it.
// ImageName is the avatar's name as the profile stores it. Main thread only.
class InnerHeadImageItemUI : public KvButton {
public:
	Engine::Image* headImage = nullptr;
	Engine::GameObject* selectedBackground = nullptr;

	static Engine::GameObject* Build(Engine::GameObject* parent);

	// Sets the picture under its stored name, unselects the item and makes a tap call onClick with it.
	void Initial(std::shared_ptr<const Engine::Sprite> sprite, std::string imageName,
	             std::function<void(InnerHeadImageItemUI*)> onClick);
	void SeStatus(bool selected);
	bool HasSelected() const { return hasSelected; }
	const std::string& ImageName() const { return imageName; }

private:
	bool hasSelected = false;
	std::string imageName;
};

} // namespace Gridwell
