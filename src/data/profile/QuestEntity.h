#pragma once

#include "platform/base/DateTime.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace Pelkan::Model {

enum class QuestType { Daily = 0, Common = 1 };

// A goal of the quests with one or more stages; each completed stage earns its Reward, collected by
// hand. Targets are cumulative: stage s completes when CurrentValue reaches target(s), which is
// Benchmark × (s + 1) by default, else a named formula. The profile owns the live quests and saves
// them under "Quests". Main thread only.
class QuestEntity {
public:
	class QuestStage {
	public:
		QuestStage() = default;
		QuestStage(int total, int benchmark, int value);
		QuestStage(int total, std::string assemblyName, std::string methodName);

		// Targets.
		int Target(int stage) const;
		// The named formula at a stage index; 0, with an error line, when it cannot be resolved.
		int Calculate(int stage) const;
		int CurrentStageTotal() const { return Target(CurrentStage); }
		int DisplayTotal() const { return Target(CollectIndex); }
		int DisplayValue() const { return CollectIndex >= CurrentStage ? CurrentValue : Target(CollectIndex); }
		bool IsEnableCollect() const { return CollectIndex < CurrentStage; }
		bool IsCompleted() const { return CurrentStage >= TotalStage; }

		// The reward of the first completed stage not yet collected, which then counts as collected;
		// empty when none waits.
		std::map<std::string, int> Collect();

		int TotalStage = 0;
		int CurrentStage = 0;
		int CollectIndex = 0;
		int CurrentValue = 0;
		std::map<std::string, int> Reward;
		bool UseDefaultFormula = true;
		int Benchmark = 0;
		std::string AssemblyName;
		std::string MethodName;

	private:
		mutable std::function<int(int)> formula;
	};

	// Progress.
	// True when the call completed at least one stage. A stage whose target is not above the value
	// reached takes no progress, so a broken target never completes every stage at once.
	bool AddProgress(int n);
	bool IsOver() const;
	bool CanCollect() const { return StageDetail && StageDetail->IsEnableCollect(); }
	std::map<std::string, int> Collect();

	// What screens show: the description with its target, and the stage.
	std::optional<std::pair<std::string, QuestStage*>> GetCurrentQuestsStage();
	std::optional<std::pair<std::string, std::map<std::string, int>>> GetLatestCompletedStage() const;

	// Saved form: members by name, dates as "yyyy-MM-ddTHH:mm:ssZ"; missing members keep their defaults.
	nlohmann::ordered_json ToJson() const;
	// Throws std::invalid_argument for a member of the wrong kind.
	static QuestEntity FromJson(const nlohmann::ordered_json& json);

	// The named formulas a stage may use, by type and function name.
	static std::function<int(int)> FindFormula(const std::string& assemblyName, const std::string& methodName);
	// The login quest's chest-day targets: 1, 3, 5, 7, 10, 15, 20, then s × 10 − 40.
	static int LoginStageTarget(int stage);

	Pelkan::Model::QuestType QuestType = QuestType::Common;
	std::string Id;
	std::string Name;
	std::string Title;
	int TrigerId = 0;
	std::string HeadImageName;
	std::optional<QuestStage> StageDetail;
	std::string Describe;
	int ValidTime = 2;
	std::optional<Engine::DateTime> BeginTime;
	std::optional<Engine::DateTime> EndTime;
	bool EnableTimer = false;
	bool ShowInGame = true;
	int OrderIndex = 0;

	static constexpr const char* _LogTag = "QuestsEntity";
};

} // namespace Pelkan::Model
