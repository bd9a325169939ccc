#pragma once

#include "core/pages/Popup.h"

#include <functional>

namespace Engine {
class GameObject;
}

namespace Gridwell {

// Celebrates the opening of the quotes mode. Input: [OK action]; OK runs it, then the quotes map opens
// first in the popup queue. Main thread only.
class UnlockQuotesGamePopup : public Pelkan::Popup {
public:
	Engine::GameObject* giftBgLight = nullptr;
	Engine::GameObject* giftContainer = nullptr;
	Engine::GameObject* okButton = nullptr;
	Engine::GameObject* starPointPtcl = nullptr;
	Engine::GameObject* giftStarPointPtcl = nullptr;
	Engine::GameObject* bubblePtcl = nullptr;
	std::function<void()> _OkCallBack;

	void BuildView();

	std::string Id() const override { return "UnlockQuotesGamePopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

private:
	void OnOk();
};

} // namespace Gridwell
