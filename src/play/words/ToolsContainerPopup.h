#pragma once

#include "core/framework/ObjPool.h"
#include "core/pages/Popup.h"
#include "economy/rewards/IRewardCollection.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Vector.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

// The popup every coin and tool reward ends in ("ToolsContainerPopup"). It credits the reward and saves at
// once, flies icons from where each reward showed to its counter, counts the counters up and, 1.7 s after
// the show, closes, saves again and pushes the game data to the cloud once the profile was checked against
// it. A request that finds it open is credited, saved and pushed at once, without icons. Only "Coin",
// "LettersHint", "Search" and "Shuffle" are credited; other keys only count as tools for the sound. It
// neither hides the screen nor holds back the queue. Main thread only.
class ToolsContainerPopup : public Pelkan::Popup {
public:
	// One credited key's flight: its icon pool, its counter text and its icon (template and target).
	struct RewardContext {
		std::unique_ptr<Pelkan::ObjPool> Pool;
		Engine::Text* NumberText = nullptr;
		Engine::GameObject* RewardImage = nullptr;
	};

	// Scene references.
	IRewardItemUI* rewardItems = nullptr;
	Engine::GameObject* coinIcon = nullptr;
	Engine::GameObject* lettersHintIcon = nullptr;
	Engine::GameObject* searchToolIcon = nullptr;
	Engine::GameObject* shuffleToolIcon = nullptr;
	// Where the icons move out to before they fly, by icon row.
	std::vector<Engine::Vector2> posBiasTemplate = {{55, 10},    {100, 5},  {-50, 50},  {160, -43}, {-15, -30},
	                                                {-110, -50}, {68, -60}, {-60, -60}, {0, -70}};

	// Builds the panel in code around a reward row made by the economy layer.
	void BuildView(IRewardItemUI* row, Engine::GameObject* rowObject);

	// Page.
	std::string Id() const override { return "ToolsContainerPopup"; }
	bool HideActiveScreen() const override { return false; }
	bool BlockInQueue() const override { return false; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;
	void ProcessWhenFailedDisplay(const Engine::Args& parameters) override;

	// Collection.
	void PlayAnim(const CollectRewardContext& context, std::function<void()> action);
	// The offset rows (0-based) the icons of a quantity use, in icon order.
	static std::vector<int> IconRows(int quantity);
	// The values a counter shows from one amount to another, one per 0.05 s.
	static std::vector<int> CountSteps(int from, int to);

	// Gives an object its own sorting canvas, so a flying icon draws over the popup.
	static void SetUIOrder(Engine::GameObject* obj);
	static void InactiveChild(Engine::GameObject* obj);

	bool _AnimRunCompleted = false;
	std::vector<std::pair<std::string, RewardContext>> _ContextDic;

	static constexpr const char* _LogTag = "ToolsContainerPopup";

private:
	RewardContext* Slot(const std::string& key);
	// Credits what the rewards hold (unless pay is off) and plays their sounds; the tools' sound plays once.
	void Credit(const CollectRewardContext& context, bool pay = true);
	void SaveAndPush();
	Engine::Routine CollectRewards(std::vector<std::pair<std::string, std::shared_ptr<RewardEntity>>> rewards);
	Engine::Routine CollectRewardAnim(std::string rewardType, std::shared_ptr<RewardEntity> reward);
	Engine::Routine AnimCompleted(std::function<void()> action);
	Engine::Routine PlayCollectCoinAudio(int coins);
	Engine::Routine DisplayToolNumber(int from, int to, Engine::Text* toolText, float delay);
	Engine::Routine DelayInactive(float delay, Engine::GameObject* obj);
	Engine::Routine WarmUp();

	Engine::RoutineHandle completion;
};

} // namespace Gridwell
