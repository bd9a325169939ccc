#pragma once

#include "core/themes/SkinWidget.h"
#include "platform/scene/Ref.h"

#include <string>

namespace Engine {
class Text;
}

namespace Gridwell {

// A themed text: a gradient skin colours the text's mesh; object templates are built under it; sprites
// are refused.
class KvText : public SkinWidget {
public:
	// The text component of the same object.
	Engine::Ref<Engine::Text> txt;
	Engine::Ref<Engine::GameObject> instantiatedObj;

	std::string Text() const;
	void SetText(const std::string& value);

	void RenewBySprite(std::shared_ptr<const Engine::Sprite> sprite, bool playAnim) override;
	void RenewByPrefab(const Engine::ObjectTemplate& prefab) override;

protected:
	void Awake() override;
};

} // namespace Gridwell
