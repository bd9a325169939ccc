#pragma once

#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"

#include <functional>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

// Announces new quote levels. Input: [Go action, OK action]; OK closes it and runs its action, Go runs
// its action and opens the quotes map first in the popup queue. Inert until its entrance has played.
// Main thread only.
class UnlockQuotesLevelPopup : public Pelkan::Popup {
public:
	Engine::Text* titleText = nullptr;
	Engine::GameObject* titleContainer = nullptr;
	Engine::GameObject* quotesImageContainer = nullptr;
	Engine::GameObject* quotesImage = nullptr;
	Engine::Text* quotesRemark = nullptr;
	Engine::GameObject* goButton = nullptr;
	Engine::GameObject* okButton = nullptr;
	Engine::GameObject* buttonContainer = nullptr;
	Engine::GameObject* boomParticle = nullptr;
	Engine::GameObject* bgShiningParticle = nullptr;
	Engine::GameObject* titlePtcl = nullptr;
	std::function<void()> _GoCallBack;
	std::function<void()> _OkCallBack;

	void BuildView();

	std::string Id() const override { return "UnlockQuotesLevelPopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	Engine::Routine Display();

private:
	void ShowButton();
	void SetInteractive(bool interactive);
	void OnOk();
	void OnGo();
};

} // namespace Gridwell
