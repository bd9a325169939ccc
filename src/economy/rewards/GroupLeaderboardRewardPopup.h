#pragma once

#include "core/pages/Popup.h"

#include <memory>

namespace Engine {
class Text;
}

namespace Gridwell {

class KvButton;
struct MultiRewardEntity;

// The prize of a finished group tournament: the player's rank and the coins won; the claim queues the
// bundle into the collect popup. Input: [MultiRewardEntity, rank] or, for a prize the tournament has
// already credited and saved, [MultiRewardEntity, rank, true]: the claim then only closes.
// Main thread only.
class GroupLeaderboardRewardPopup : public Pelkan::Popup {
public:
	// Scene references.
	KvButton* claimButton = nullptr;
	Engine::Text* coinText = nullptr;
	Engine::Text* rankText = nullptr;
	Engine::Text* describeText = nullptr;

	// Builds the view in code; called by BeforeFirstShow when the scene gave none.
	void BuildView();

	std::string Id() const override { return "GroupLeaderboardRewardPopup"; }
	bool EnableShowAd() const override { return false; }
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;

private:
	void Claim();

	std::shared_ptr<MultiRewardEntity> entity;
	bool alreadyPaid = false;
};

} // namespace Gridwell
