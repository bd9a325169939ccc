#pragma once

#include "core/pages/Popup.h"
#include "platform/scene/Vector.h"

#include <random>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Image;
} // namespace Engine

namespace Gridwell {

class DailyRewardButton;

// Home's once-a-day popup of three chests: the chosen chest opens on coins or one tool. The reward is
// paid, the day marked claimed and the login quest advanced in one step, saved at once, before the
// single-reward popup shows the paid reward (an ad there pays only what it adds). Main thread only.
class DailyRewardPopup : public Pelkan::Popup {
public:
	// Scene references.
	DailyRewardButton* box1Button = nullptr;
	DailyRewardButton* box2Button = nullptr;
	DailyRewardButton* box3Button = nullptr;
	Engine::GameObject* boxContainer = nullptr;
	Engine::Image* rewardImage = nullptr;

	// State.
	std::vector<int> coinList;
	std::string _RewardType;
	int _RewardCount = 0;
	bool _EnableDoubleByWatchAd = true;
	bool _IsInitialed = false;
	// The draws; a test seeds it.
	std::mt19937 random{std::random_device{}()};

	// Builds the view in code.
	void BuildView();

	std::string Id() const override { return "DailyRewardPopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

	// The chest's draw, its payment and the opening; public for the popup's buttons and tests.
	void SelectGift(DailyRewardButton* chest);
	// Automatic doubling: first run, or three days since the last claim while nothing else helps the player.
	bool Multi() const;
	// The amounts of the setting that read as integers above 0; the default list when none does.
	static std::vector<int> ParseCoinList(const std::string& setting);

	// The reward of draw a (0 to 9) into _RewardType and _RewardCount.
	void Draw(int a, bool doubled);

	static constexpr const char* _LogTag = "DailyRewardPopup";
	static constexpr const char* DEFAULT_COIN_LIST = "10,15,20,25,30";

private:
	void Initial();
	void Pay();
	void Open(DailyRewardButton* chest, Engine::Vector3 place);
	void ShowReward();

	bool opening = false;
};

} // namespace Gridwell
