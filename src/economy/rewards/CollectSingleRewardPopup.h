#pragma once

#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"
#include "platform/routine/RoutineScheduler.h"

#include <memory>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Pelkan::Ads {
struct RewardInfo;
}

namespace Gridwell {

class ThemeListItem;

class KvButton;
struct SingRewardEntity;

// Reveals one reward (or a theme) and, when the record allows it and a rewarded ad is ready, offers to
// double it by watching an ad; the plain claim then shows up only after DIRECT_CLAIM_DELAY. A reward
// ends in the collection popup, a theme in its own collect action. Input: [SingRewardEntity].
// Main thread only.
class CollectSingleRewardPopup : public Pelkan::Popup {
public:
	// Scene references.
	Engine::Text* titleText = nullptr;
	Engine::GameObject* rewardContainer = nullptr;
	Engine::Image* rewardImage = nullptr;
	Engine::Text* rewarNumber = nullptr;
	Engine::GameObject* themeContainer = nullptr;
	Engine::GameObject* themeItem = nullptr;
	// The pending theme's row, as the theme chooser shows it.
	ThemeListItem* themeListItem = nullptr;
	Engine::Text* themeRemark = nullptr;
	KvButton* claimButton = nullptr;
	KvButton* doubleButton = nullptr;
	KvButton* directClaimButton = nullptr;
	Engine::GameObject* titleContainer = nullptr;
	Engine::GameObject* boomParticle = nullptr;
	Engine::GameObject* shiningParticle = nullptr;
	Engine::GameObject* themeBoomParticle = nullptr;
	Engine::GameObject* themeShiningParticle = nullptr;
	Engine::GameObject* titlePtcl = nullptr;
	Engine::GameObject* collectRewardFeedbackPtcl = nullptr;
	Engine::GameObject* collectThemeFeedbackPtcl = nullptr;

	// Builds the view in code; called by Initialize when the scene gave none.
	void BuildView();

	std::string Id() const override { return "CollectSingleRewardPopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	static constexpr double DIRECT_CLAIM_DELAY = 1.8;
	static constexpr double COLLECT_STEP_SECONDS = 0.3;

private:
	Engine::Routine Display();
	Engine::Routine DelayShowDirectClaim();
	Engine::Routine CollectAfterDouble();
	void ShowButton();
	void DoubleByAd();
	void CollectReward();
	void RewardByWatchAd(std::shared_ptr<Pelkan::Ads::RewardInfo> reward);
	void TakeTouches(bool take);
	void LogFeedback(const std::string& subCategory, const std::string& remark);

	std::shared_ptr<SingRewardEntity> entity;
	Engine::RoutineHandle delayedClaim;
	bool collecting = false;
};

} // namespace Gridwell
