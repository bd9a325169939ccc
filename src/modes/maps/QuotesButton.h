#pragma once

#include "core/themes/KvButton.h"

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

// Home's quotes button: a padlock and a toast until the regular mode reaches the unlock level, then the
// quotes map. Its first showing tells the map's sub-maps to leave their animated background off.
class QuotesButton : public KvButton {
public:
	Engine::GameObject* lockContainer = nullptr;
	Engine::Text* lockText = nullptr;
	Engine::GameObject* levelContainer = nullptr;
	Engine::Text* levelText = nullptr;
	bool _IsLevelMapInitialed = false;

	// Builds the button under parent, with its padlock badge.
	static QuotesButton* Build(Engine::GameObject* parent, Engine::Vector2 size);

	void Initial() override;
	void SetActive(bool show, bool playAnim) override;
	bool IsLock() const;

protected:
	void Start() override;

private:
	void OnClick();
};

} // namespace Gridwell
