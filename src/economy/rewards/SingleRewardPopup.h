#pragma once

#include "core/pages/Popup.h"

#include <memory>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Gridwell {

class KvButton;
struct RewardEntity;

// The thank-you card for one reward (after a rewarded ad with the common reward, a one-item purchase or
// the welcome gift): "Thank you for <title>!", the reward's icon and "+count"; its claim hands the reward
// to the collection popup and closes. Input: [RewardEntity]; with none it shows nothing new.
// Main thread only.
class SingleRewardPopup : public Pelkan::Popup {
public:
	// Scene references.
	KvButton* button = nullptr;
	Engine::Text* coinText = nullptr;
	Engine::Text* titleText = nullptr;
	Engine::GameObject* collectCoinsRegion = nullptr;
	Engine::GameObject* removeAds = nullptr;
	Engine::Image* rewardImage = nullptr;
	Engine::GameObject* backGroundLight = nullptr;

	// Builds the view in code; called once by whoever creates the popup, or by Initialize.
	void BuildView();

	std::string Id() const override { return "SingleRewardPopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	static constexpr double LIGHT_TURN_SECONDS = 15;

protected:
	void Update() override;

private:
	void Claim();

	std::shared_ptr<RewardEntity> reward;
	bool turning = false;
};

} // namespace Gridwell
