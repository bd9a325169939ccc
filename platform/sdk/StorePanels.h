#pragma once

#include "platform/scene/Component.h"
#include "platform/sdk/StoreSdk.h"

#include <functional>

namespace Engine {

class GameObject;
class Text;

// Draws the store stand-in's confirm panel on a canvas of its own above everything: what is bought,
// its price, and Buy and Cancel buttons. Registers itself with the store while it lives. Main thread.
class StorePanels : public Component, public StorePresenter {
public:
	void AskToConfirm(const std::string& productId, const std::string& priceText,
	                  std::function<void(bool)> answer) override;

	// The shown panel's buttons, or null.
	GameObject* BuyButton() const;
	GameObject* CancelButton() const;

protected:
	void Awake() override;
	void OnDestroy() override;

private:
	void Close(bool buy);

	GameObject* panel = nullptr;
	GameObject* buyButton = nullptr;
	GameObject* cancelButton = nullptr;
	Text* product = nullptr;
	Text* price = nullptr;
	std::function<void(bool)> answer;
};

} // namespace Engine
