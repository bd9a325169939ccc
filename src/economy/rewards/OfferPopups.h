#pragma once

#include "core/pages/Popup.h"

#include <memory>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Pelkan::Ads {
struct RewardInfo;
}

namespace Gridwell {

class KvButton;

// Free coins for a rewarded ad, offered when the store closes without a purchase. The coins are paid by
// the common reward path (thank-you card, then the collection). Input: optionally the count shown.
// Main thread only.
class FreeCoinCollectTipsPage : public Pelkan::Popup {
public:
	// Scene references.
	Engine::Text* coinText = nullptr;
	KvButton* collectButton = nullptr;

	void BuildView();

	std::string Id() const override { return "FreeCoinCollectTipsPopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;
	void RewardByWatchAd(std::shared_ptr<Pelkan::Ads::RewardInfo> reward);

private:
	bool _HasClick = false;
};

// One letters hint for a rewarded ad, after repeated wrong words; the game screen stays visible under
// it. Its close is cancelled exactly when no reward was earned, so the opener gives the hint only then.
// Main thread only.
class ContinousErrorTipWatchAd : public Pelkan::Popup {
public:
	// Scene references.
	KvButton* getHintButton = nullptr;
	Engine::GameObject* backGroundLight = nullptr;

	void BuildView();

	std::string Id() const override { return "ContinousErrorTipWatchAdPopup"; }
	bool HideActiveScreen() const override { return false; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;
	void RewardByWatachVideo(std::shared_ptr<Pelkan::Ads::RewardInfo> reward);

	static constexpr double LIGHT_TURN_SECONDS = 20;

protected:
	void Update() override;

private:
	bool turning = false;
};

// The one-time welcome gift of FreeRewardCoins; its claim puts the thank-you card first in the queue.
// Main thread only.
class FreeRewardPopup : public Pelkan::Popup {
public:
	// Scene references.
	Engine::Text* coinText = nullptr;
	Engine::Text* tipText = nullptr;
	KvButton* claimButton = nullptr;

	void BuildView();

	std::string Id() const override { return "FreeRewardPopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

private:
	void Claim();
};

} // namespace Gridwell
