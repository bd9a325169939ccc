#pragma once

#include "core/framework/BaseBehaviour.h"
#include "online/cloud/ISystemMessageInbox.h"

#include <functional>
#include <optional>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

class KvButton;
class RewardItemUI;

// One row of the inbox popup: a reward's title, description and badge, and its claim button, which
// takes one tap.
class InnerBoxItem : public Pelkan::BaseBehaviour {
public:
	// The row template, laid out in code.
	static Engine::GameObject* Build(Engine::GameObject* parent);

	void Initial(const SystemMessageEntity& reward, std::function<void(InnerBoxItem*)> claim);
	void UpdateUI();

	// Scene references.
	Engine::Text* title = nullptr;
	Engine::Text* describe = nullptr;
	RewardItemUI* rewardItem = nullptr;
	Engine::GameObject* clamButton = nullptr;
	KvButton* _ClamButton = nullptr;

	std::optional<SystemMessageEntity> Data;
};

} // namespace Gridwell
