#pragma once

#include "core/framework/BaseBehaviour.h"
#include "economy/rewards/IRewardCollection.h"

#include <memory>

namespace Engine {
class GameObject;
class Image;
class Sprite;
} // namespace Engine

namespace Gridwell {

class RewardItemUI;

// A gift picture beside the row of what it holds, for the offers of the store, gifts, quests and inbox.
class RewardInstructionItem : public Pelkan::BaseBehaviour {
public:
	// An item with its picture and reward row under parent, laid out in code.
	static RewardInstructionItem* Build(Engine::GameObject* parent);

	void Initial(const std::shared_ptr<const Engine::Sprite>& sprite, const IRewardItemUI::Counts& rewards);

	Engine::Image* giftImage = nullptr;
	RewardItemUI* rewardItem = nullptr;
};

} // namespace Gridwell
