#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/base/Args.h"

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Pelkan {
class RadisProgressBar;
}

namespace Gridwell {

// A combo badge with a ring of the level's progress. A scene that carries it initialises it; it then
// follows "ShowComboEffects" and "FoundLevelWord" on its own. Main thread only.
class GameComboControl : public Pelkan::BaseBehaviour {
public:
	~GameComboControl() override;

	// Scene references; levelText may be absent.
	Engine::GameObject* comboNumContainer = nullptr;
	Engine::Text* comboNumText = nullptr;
	Engine::GameObject* scoreContainer = nullptr;
	Engine::Text* scoreText = nullptr;
	Pelkan::RadisProgressBar* radisProgressBar = nullptr;
	Engine::Text* levelText = nullptr;

	int _ComboNum = 0;

	void Initial();
	void SetActive(bool show);
	// 0 to 1.
	void SetProgress(float value);
	void FoundWordFailed();

private:
	void OnShowComboEffects(const Engine::Args& data);
	void OnFoundLevelWord(const Engine::Args& data);

	bool handlersAdded = false;
};

} // namespace Gridwell
