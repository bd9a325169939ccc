#pragma once

#include "core/themes/KvButton.h"

#include <cstdint>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

class ISystemMessageInbox;

// Home's inbox button with the count of waiting rewards. Its set-up runs once, from Home: the click
// opens the inbox popup, and the badge is renewed when the inbox has loaded and after the popup closes.
class InnerBoxIconControl : public KvButton {
public:
	// Scene references.
	Engine::GameObject* numerContainer = nullptr;
	Engine::Text* numberText = nullptr;

	bool CanCollectReward = false;

	// The badge under the button, laid out in code.
	void BuildView();
	// Once: the inbox it shows (none: nothing pending) and the click.
	using KvButton::Initial;
	void Initial(ISystemMessageInbox* inbox);
	void Click();
	void Renew();
	void SetActive(bool show, bool playAnim) override;

protected:
	void OnDestroy() override;

private:
	ISystemMessageInbox* inbox = nullptr;
	uint64_t loadedToken = 0;
};

} // namespace Gridwell
