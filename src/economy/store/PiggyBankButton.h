#pragma once

#include "core/framework/ObjPool.h"
#include "core/themes/KvButton.h"
#include "economy/store/IPiggyBankButton.h"
#include "platform/routine/Routine.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Vector.h"

#include <memory>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

// The piggy bank's button on the level-complete page: animates a completed level's coins into the bank
// and opens "PiggyBankPopup" when pressed. It reads the bank's counts and changes them only through
// PiggyBankManager.AddCoins. Main thread only.
class PiggyBankButton : public KvButton, public IPiggyBankButton {
public:
	// Layout-set parts.
	Engine::GameObject* defaultContainer = nullptr;
	Engine::GameObject* fullContainer = nullptr;
	Engine::Text* coinText = nullptr;
	Engine::ObjectTemplate coinTemplate;
	Engine::GameObject* animationContainer = nullptr;
	Engine::GameObject* UiContainer = nullptr;

	// Builds the button with its parts under parent, anchored at its right end.
	static PiggyBankButton* Build(Engine::GameObject* parent);

	void Initial() override;
	void SetActive(bool isActive) override;
	using KvButton::SetActive;
	void SetInteractable(bool value) override { KvButton::SetInteractable(value); }
	// Adds the level's coins (unless the bank is full) before animating them.
	void AfterCompletedNewLevel(std::function<void(bool)> callBack);
	void AfterPaidLevel(std::optional<std::pair<int, int>> paidCoins, std::function<void(bool)> callBack) override;

	Engine::Routine PlayAnim(int coinFrom, int coinTo, std::function<void(bool)> callBack);
	Engine::Routine PlayMaxedOutAnim(std::function<void(bool)> callBack);
	Engine::Routine PlayAnim2(int coinFrom, int coinTo);

	bool _HasInitial = false;
	std::unique_ptr<Pelkan::ObjPool> piggyCoinPool;
	static constexpr int _AnimNum = 10;
	Engine::Vector2 _RectAnchorPos;

	static constexpr const char* _LogTag = "PiggyBankButton";

protected:
	void Awake() override;

private:
	void SlideIn();
	void LaunchCoins(std::function<void(Engine::GameObject*, int)> landed);
	void StartPulse();
	void EndAnimation(std::function<void()> beforeBack, std::function<void(bool)> callBack);

	int landing = 0;
	bool purchaseHooked = false;
};

} // namespace Gridwell
