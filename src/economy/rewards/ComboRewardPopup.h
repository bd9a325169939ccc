#pragma once

#include "core/pages/Popup.h"

#include <memory>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

class KvButton;
class RewardItemUI;
struct MultiRewardEntity;

// The thank-you card for a bundle bought in one purchase: "Thank you for <title>!" over the bundle's row;
// its claim hands every reward to the collection popup, each flying from its own icon. Input:
// [MultiRewardEntity].
// Main thread only.
class ComboRewardPopup : public Pelkan::Popup {
public:
	// Scene references.
	KvButton* clamButton = nullptr;
	RewardItemUI* rewardItem = nullptr;
	Engine::Text* titleText = nullptr;
	Engine::GameObject* removeAds = nullptr;

	// Builds the view in code; called by Initialize when the scene gave none.
	void BuildView();

	std::string Id() const override { return "ComboRewardPopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

private:
	void Claim();

	std::shared_ptr<MultiRewardEntity> entity;
};

} // namespace Gridwell
