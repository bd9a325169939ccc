#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/cache/CacheHelper.h"
#include "data/save/ISaveable.h"
#include "platform/base/DateTime.h"
#include "platform/base/Event.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Gridwell {

class ActiveLevel;
struct GroupLeaderboardDTO;

enum class GroupLeaderBoardStatus : int32_t { Unopened = 0, Initialized = 1, Started = 2, Completed = 3, Over = 4 };

struct GroupLeaderboardParameters {
	int StartLevel = 0;
	int ValidTime = 0;
	int TotalUsers = 0;
	int RenewInterval = 0;
};

// The saved state of the player's one run.
struct GroupLeaderboardContext {
	GroupLeaderBoardStatus Status = GroupLeaderBoardStatus::Unopened;
	int BeginLevel = 0;
	int Score = 0;
	int MyRank = 1;
	Engine::DateTime BeginTime{0, Engine::DateTimeKind::Utc};
	Engine::DateTime EndTime{0, Engine::DateTimeKind::Utc};
	Engine::DateTime LasRenewTime{0, Engine::DateTimeKind::Utc};
	bool HasPopup = false;
};

// One row of the board.
struct GroupLeaderBoardEntity {
	int Rank = 0;
	std::string Id;
	std::string Name;
	std::string Image;
	int Score = 0;
	bool IsVirtual = false;
};

// The timed group tournament: each player runs it once. From the start level a run opens (begin popup,
// a window of ValidTime hours); every word of a new main-game level in the window earns a point; the
// player is ranked against the newest cloud members and ten virtual rivals; once the window has ended
// and the network time confirms it, ranks 1 to 10 are paid. Saved as "GroupLeaderboardManager".
// Main thread only; the cloud answers come back through the dispatcher.
class GroupLeaderboardManager : public Pelkan::SingleInstanceBase<GroupLeaderboardManager>, public Pelkan::ISaveable {
public:
	using LoadingStatus = Gridwell::LoadingStatus;

	// Run.
	void Initial(const GroupLeaderboardParameters& parameters);
	// From the settings.
	static GroupLeaderboardParameters StartParameters();
	// Opens a run when there is none (true), or queues the board once while ranking.
	bool CheckHasPopup(std::function<void()> callBack);
	bool IsRunning() const;

	// Board.
	void RenewData();
	bool CheckNeedRenew();
	void Order();
	std::vector<GroupLeaderBoardEntity>& GetData();
	GroupLeaderBoardEntity& Mine();
	void SaveToCloud();
	bool NeedReloadUserList() const { return LeaderBoardList.size() < 12; }
	std::string DataPath() const { return "GroupLeaderboard/" + Path + "/Data"; }
	std::string UserPath() const { return "GroupLeaderboard/" + Path + "/Users"; }

	// Scoring and the window; run by the event handlers and the timed task.
	void AfterFoundWord(const std::string& word, const std::shared_ptr<ActiveLevel>& level, bool isLevelWord);
	void OnLevelCompleted(const std::shared_ptr<ActiveLevel>& level, bool firstCompletion);
	void LeaderboardCompleted();
	void OnLogin();
	// The cloud database has become ready: a refresh that failed before it could answer runs again.
	void OnCloudReady();

	// The rivals' random source; a test seeds it.
	void SeedRandom(unsigned seed) { random.seed(seed); }
	// A fresh run of the app for tests: forgets the registration, the record read and the run's state;
	// the event handlers joined once stay.
	void ResetForTests();

	bool HasStart = false;
	GroupLeaderboardContext Context;
	GroupLeaderboardParameters Parameters;
	std::string Path;
	LoadingStatus LoadDataStatus = LoadingStatus::Initial;
	std::vector<std::map<std::string, int>> RewardList;
	std::vector<GroupLeaderBoardEntity> LeaderBoardList;
	Engine::Event<> OverAction;
	Engine::Event<> AfterRenewData;

	static constexpr int VirtualUserCount = 10;
	// The ten rivals: ids "vu_1" to "vu_10" and their display names.
	static const std::vector<std::pair<std::string, std::string>>& VirtualUsers();
	// The saved record's parts, for the tests of stored forms.
	static nlohmann::ordered_json ContextJson(const GroupLeaderboardContext& context);
	static GroupLeaderboardContext ParseContext(const nlohmann::ordered_json& json);

	std::string SaveId() const override { return "GroupLeaderboardManager"; }
	nlohmann::ordered_json GetSaveData() override;

	static constexpr const char* _LogTag = "GroupLeaderboardManager";

private:
	void ReadRecord();
	void Begin();
	void StartTask();
	void LeaderboardOver();
	void ConfirmEnd();
	void SetStatusOver();
	void QueryUsers();
	void OnUsers(std::shared_ptr<std::vector<GroupLeaderboardDTO>> users);
	void QueryDataFromCloud(bool withInfo);
	void AddVirtualUser(int count);
	void AdvanceVirtualUsers();
	void RenewDataCompleted();
	int Uniform(int low, int high);
	bool InWindow() const;

	bool isRegistered = false;
	bool handlersJoined = false;
	bool _HasSave = false;
	bool hasParameters = false;
	std::optional<size_t> mineIndex;
	std::string mineKey;
	std::mt19937 random{std::random_device{}()};
};

} // namespace Gridwell
