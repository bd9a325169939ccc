#pragma once

#include "core/pages/Popup.h"

#include <memory>
#include <string>

namespace Engine {
class GameObject;
} // namespace Engine

namespace Pelkan::Ads {
struct RewardInfo;
} // namespace Pelkan::Ads

namespace Gridwell {

// Offers one free search tool for watching a rewarded ad, over the game screen. The reward itself is paid
// by the ad layer's common reward action; the popup only asks for the ad and closes when it ends. Closed
// without a press of collect, it asks the game view to look at its watch-ad button again. Main thread only.
class FreeToolTipPopup : public Pelkan::Popup {
public:
	static constexpr const char* _LogTag = "FreeToolTipPopup";

	// Scene references.
	Engine::GameObject* collectButton = nullptr;
	Engine::GameObject* backGroundLight = nullptr;

	bool _HasClick = false;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();

	std::string Id() const override { return "FreeToolTipPopup"; }
	bool HideActiveScreen() const override { return false; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;
	// The ad closed; reward is null when it was not watched to its end.
	void RewardAdClosed(std::shared_ptr<Pelkan::Ads::RewardInfo> reward);

private:
	void OnCollectClick();

	bool collectBound = false;
};

} // namespace Gridwell
