#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/profile/QuestEntity.h"
#include "data/save/ISaveable.h"
#include "platform/base/Args.h"
#include "platform/base/DateTime.h"
#include "platform/base/Event.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Engine {
class Sprite;
}

namespace Gridwell {

class ActiveLevel;

struct QuestsParameters {
	bool EnabledDailyQuest = true;
	int RenewInterval = 0;
	int StartLevel = 0;
};

// The quests: a permanent login quest counting chest days and a rotating daily word quest, issued at
// most every RenewInterval hours. Found words advance them; completed stages wait in the profile's list
// until the quests popup collects them. Its own record keeps only the rotation state. Main thread only.
class QuestsManager : public Pelkan::SingleInstanceBase<QuestsManager>, public Pelkan::ISaveable {
public:
	using QuestEntity = Pelkan::Model::QuestEntity;
	using QuestPtr = QuestEntity*;
	using Picture = std::shared_ptr<const Engine::Sprite>;

	struct QuestContext {
		Engine::DateTime LastTime = Engine::DateTime::MinValue();
		int LastIndex = -1;
	};

	// Start.
	// Registers with the save store; from the start level on, reads the rotation state, drops expired
	// quests, adds the login quest and, when due, the next daily quest.
	void Initial(const QuestsParameters& parameters);
	// From the settings; daily quests only while the tournament has not started.
	static QuestsParameters StartParameters();

	// Progress.
	// Adds progress to every open quest bound to the trigger; true when any quest is bound to it.
	bool AddProgress(int triggerId, int progressValue, std::function<void()> progressChanged);
	void QuestCompleted(QuestEntity& quest);
	// After the player collected a stage: a quest that is over leaves the list.
	void AfterCollectReward(QuestEntity& quest);
	void QuestExpired(const std::string& questId);

	// Reading.
	// The open quests, larger OrderIndex first, equal keys in list order.
	std::vector<QuestPtr> GetQuests();
	std::string GetContent(const QuestEntity& quest) const;
	Picture GetSprite(const QuestEntity& quest);
	std::pair<Picture, std::optional<std::string>> GetQuestInfo(const QuestEntity& quest);
	// Picture, timer flag, end time and text of the first open quest.
	std::tuple<Picture, bool, std::optional<Engine::DateTime>, std::optional<std::string>> GetInfoForQuestButton();
	bool CheckGlobalStageCompletedStatus() const;
	// The quest of that id in the profile's list, or null.
	static QuestPtr Find(const std::string& id);
	// The login quest's cumulative chest-day targets.
	static int CalculateStageNumber(int stage) { return QuestEntity::LoginStageTarget(stage); }

	std::string SaveId() const override { return "QuestsManager"; }
	nlohmann::ordered_json GetSaveData() override;

	bool HasStart() const { return hasStart; }
	// A fresh manager, as at the start of a run.
	void ResetForTests();
	QuestContext Context;
	QuestsParameters Parameters;
	Engine::Event<QuestEntity*> QuestExpiredAction;
	Engine::Event<QuestEntity*> QuestCompletedAction;
	bool QuestProgressChanged = false;

	static constexpr const char* _LogTag = "QuestsManager";
	static constexpr const char* TaskPrefix = "Manager_DailyQuest_";

private:
	void RemoveExpired();
	static QuestEntity CreateLoginQuest();
	QuestEntity SelectAQuest();
	void AddDeadlineTask(const QuestEntity& quest);
	void OnFoundLevelWord(const Engine::Args& args);
	void ShowMessage(const std::string& kind, const std::string& text, const QuestEntity& quest);
	void ReadContext();

	bool hasStart = false;
	bool isRegistered = false;
	// The saved state was read: until then a save writes back what the store holds.
	bool contextRead = false;
	uint64_t foundToken = 0;
	std::map<int, std::set<std::string>> _Mapping;
	static inline std::map<std::string, Picture> Sprites;
};

} // namespace Gridwell
