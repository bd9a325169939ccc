/*
 * Runs one tournament from opening to prize: the saved Context moves from Unopened through
 * Initialized and Started to Completed and Over. CheckHasPopup opens the run, found words raise
 * the score, the first completed level starts the ranking, and a timed task ends it. A refresh
 * loads the group if needed, then scores, advances the virtual rivals, sorts, and reports through
 * AfterRenewData. Once Completed, a finished refresh also asks for internet time, and only an
 * answer at or past the end time leads to the prize. LoadDataStatus admits one refresh at a time,
 * and the player's row always takes its score from Context.
 */
#include "progression/tournament/GroupLeaderboardManager.h"

#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/tasks/TaskManager.h"
#include "online/cloud/IGroupLeaderboardCloud.h"
#include "platform/base/Format.h"
#include "play/game/ExtensionMethod.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameViewHooks.h"
#include "progression/hooks/ProgressionHooks.h"

#include <algorithm>
#include <cmath>

namespace Gridwell {

using Engine::DateTime;
using Pelkan::Log;
namespace Format = Engine::Format;

namespace {

// These names are written into the save and read back by StatusOf, so renaming one makes existing
// records unreadable. The last return covers values outside the enum.
const char* StatusName(GroupLeaderBoardStatus status) {
	switch (status) {
	case GroupLeaderBoardStatus::Unopened:
		return "Unopened";
	case GroupLeaderBoardStatus::Initialized:
		return "Initialized";
	case GroupLeaderBoardStatus::Started:
		return "Started";
	case GroupLeaderBoardStatus::Completed:
		return "Completed";
	case GroupLeaderBoardStatus::Over:
		return "Over";
	}
	return "Unopened";
}

// Inverts StatusName by trying the values 0 to 4, so a further status needs a higher bound here.
// An unknown name throws, and Initial catches and reports it.
GroupLeaderBoardStatus StatusOf(const std::string& name) {
	for (int i = 0; i <= 4; ++i)
		if (name == StatusName(static_cast<GroupLeaderBoardStatus>(i)))
			return static_cast<GroupLeaderBoardStatus>(i);
	throw std::invalid_argument("unknown tournament status " + name);
}

std::string TimeText(const DateTime& time) {
	return Format::DateTimeText(time);
}

// Keeps the ticks and only marks them as UTC; no time zone offset is applied.
DateTime Utc(const DateTime& time) {
	return DateTime(time.Ticks(), Engine::DateTimeKind::Utc);
}

IGroupLeaderboardCloud* Cloud() {
	return IGroupLeaderboardCloud::Current();
}

// Worked out at each use and not cached, because the player's key can change with a login; see
// OnLogin.
std::string MyKey() {
	return UserInfoEx::GetKey(UserInfo::Instance());
}

nlohmann::ordered_json RowJson(const GroupLeaderBoardEntity& row) {
	return {{"Rank", row.Rank},   {"Id", row.Id},       {"Name", row.Name},
	        {"Image", row.Image}, {"Score", row.Score}, {"IsVirtual", row.IsVirtual}};
}

} // namespace

// AddVirtualUser takes entries from the front and gives the first three higher opening scores, so
// the order of this table matters.
const std::vector<std::pair<std::string, std::string>>& GroupLeaderboardManager::VirtualUsers() {
	static const std::vector<std::pair<std::string, std::string>> users = {
	    {"vu_1", "Marlow"}, {"vu_2", "Tansy Reed"}, {"vu_3", "Oskar"},      {"vu_4", "Bryony"}, {"vu_5", "Caspian"},
	    {"vu_6", "Wren"},   {"vu_7", "Juniper"},    {"vu_8", "Ferris Ode"}, {"vu_9", "Linnea"}, {"vu_10", "Hollis"}};
	return users;
}

nlohmann::ordered_json GroupLeaderboardManager::ContextJson(const GroupLeaderboardContext& c) {
	return {{"Status", StatusName(c.Status)},
	        {"BeginLevel", c.BeginLevel},
	        {"Score", c.Score},
	        {"MyRank", c.MyRank},
	        {"BeginTime", c.BeginTime},
	        {"EndTime", c.EndTime},
	        {"LasRenewTime", c.LasRenewTime},
	        {"HasPopup", c.HasPopup}};
}

GroupLeaderboardContext GroupLeaderboardManager::ParseContext(const nlohmann::ordered_json& j) {
	GroupLeaderboardContext c;
	if (!j.is_object())
		throw std::invalid_argument("the tournament context is not a JSON object");
	// Status and the three times are required and throw when missing; the other fields fall back
	// to defaults, such as rank 1.
	c.Status = StatusOf(j.at("Status").get<std::string>());
	c.BeginLevel = j.value("BeginLevel", 0);
	c.Score = j.value("Score", 0);
	c.MyRank = j.value("MyRank", 1);
	c.BeginTime = Utc(j.at("BeginTime").get<DateTime>());
	c.EndTime = Utc(j.at("EndTime").get<DateTime>());
	c.LasRenewTime = Utc(j.at("LasRenewTime").get<DateTime>());
	c.HasPopup = j.value("HasPopup", false);
	return c;
}

nlohmann::ordered_json GroupLeaderboardManager::GetSaveData() {
	nlohmann::ordered_json rows = nlohmann::ordered_json::array();
	for (const auto& row : LeaderBoardList)
		rows.push_back(RowJson(row));
	nlohmann::ordered_json record;
	// Context and rows are stored as JSON text inside the record, not as nested objects, which is
	// why ReadRecord checks for strings and parses them a second time.
	record["Context"] = Pelkan::Json::JSon::Serialize(ContextJson(Context));
	record["Entities"] = Pelkan::Json::JSon::Serialize(rows);
	return record;
}

// A record without "Context" (the form saved before runs existed) reads as no run.
void GroupLeaderboardManager::ReadRecord() {
	const auto& record = Pelkan::SaveManager::Instance().LoadSave(this);
	// Cleared first, so each early return below leaves a consistent state: no run, or a run with
	// an empty board.
	Context = GroupLeaderboardContext{};
	LeaderBoardList.clear();
	mineIndex.reset();
	auto context = record.find("Context");
	if (context == record.end() || !context->is_string())
		return;
	Context = ParseContext(Pelkan::Json::JSon::Parse(context->get<std::string>()));
	auto entities = record.find("Entities");
	if (entities == record.end() || !entities->is_string())
		return;
	auto rows = Pelkan::Json::JSon::Parse(entities->get<std::string>());
	if (!rows.is_array())
		return;
	// Entries that are not objects are skipped, and missing fields take defaults, so a partly
	// filled row does not lose the rest of the board.
	for (const auto& item : rows) {
		if (!item.is_object())
			continue;
		GroupLeaderBoardEntity row;
		row.Rank = item.value("Rank", 0);
		row.Id = item.value("Id", "");
		row.Name = item.value("Name", "");
		row.Image = item.value("Image", "");
		row.Score = item.value("Score", 0);
		row.IsVirtual = item.value("IsVirtual", false);
		LeaderBoardList.push_back(std::move(row));
	}
}

GroupLeaderboardParameters GroupLeaderboardManager::StartParameters() {
	const ConfigHelper& config = ConfigHelper::Instance();
	return GroupLeaderboardParameters{config.GroupLeaderboardStartLevel, config.GroupLeaderboardValidTime,
	                                  config.GroupLeaderboardTotalUsers, config.GroupLeaderboardRenewInterval};
}

// May be called repeatedly: registration and reading happen once, and a call that stops at a gate
// leaves HasStart false, so a later call can try again when the player has passed more levels.
void GroupLeaderboardManager::Initial(const GroupLeaderboardParameters& parameters) {
	try {
		Parameters = parameters;
		hasParameters = true;
		if (!isRegistered) {
			Pelkan::SaveManager::Instance().Register(this);
			isRegistered = true;
			// Read at registration: a save before the gates pass writes back what was read.
			ReadRecord();
		}
		// With a run already started, a further call only replaces Parameters.
		if (HasStart)
			return;
		const int passed = UserInfo::Instance().PassedLevel();
		if (passed < Parameters.StartLevel) {
			Log::Info(_LogTag, "未达到分组排行榜开启条件");
			return;
		}
		// Over is final: no branch here leads from it to a new run, and the board of the old one
		// is dropped.
		if (Context.Status == GroupLeaderBoardStatus::Over) {
			LeaderBoardList.clear();
			mineIndex.reset();
			Log::Info(_LogTag, "分组排行榜已结束");
			return;
		}
		// This bound applies only to opening a run. A player at level 450 whose saved run is
		// already Initialized or Started carries on with it.
		if (Context.Status == GroupLeaderBoardStatus::Unopened && passed >= 450) {
			Log::Info(_LogTag, "不满足分组排行榜开启条件");
			return;
		}
		// Prizes are indexed by rank - 1: rank 1 gets 2000, rank 4 gets 500 and rank 10 gets 200.
		// The length of the list is also the last prized rank in LeaderboardOver. Clearing first
		// keeps a repeated call from appending ten more.
		RewardList.clear();
		for (int coins : {2000, 1000, 800, 500, 500, 200, 200, 200, 200, 200})
			RewardList.push_back({{"Coin", coins}});
		// ResetForTests leaves this flag alone, so another Initial does not join the handlers
		// twice; with two sets each word would score two points.
		if (!handlersJoined) {
			handlersJoined = true;
			auto& bus = Pelkan::EventManager::Instance();
			bus.RegisterEventHandler(Pelkan::EventId::LevelCompelted(), [this](const Engine::Args& args) {
				const auto* level = Engine::ArgAt<std::shared_ptr<ActiveLevel>>(args, 0);
				const bool* first = Engine::ArgAt<bool>(args, 1);
				// A missing second argument counts as not a first completion.
				if (level && *level)
					OnLevelCompleted(*level, first && *first);
			});
			// Makes the handler for both word events. They differ only in the flag passed on; a
			// bonus word earns the same one point as a level word.
			auto found = [this](bool isLevelWord) {
				return [this, isLevelWord](const Engine::Args& args) {
					const auto* word = Engine::ArgAt<std::string>(args, 0);
					const auto* level = Engine::ArgAt<std::shared_ptr<ActiveLevel>>(args, 1);
					if (word && level && *level)
						AfterFoundWord(*word, *level, isLevelWord);
				};
			};
			bus.RegisterEventHandler(Pelkan::EventId::FoundLevelWord(), found(true));
			bus.RegisterEventHandler(Pelkan::EventId::FoundBonusWord(), found(false));
			bus.RegisterEventHandler("EditProfile", [this](const Engine::Args&) {
				if (HasStart)
					SaveToCloud();
			});
			if (ProgressionHooks::JoinLoginSuccess)
				ProgressionHooks::JoinLoginSuccess([this] { OnLogin(); });
		}
		HasStart = true;
		Path = "NewUser";
		Log::Info(_LogTag, Format::Fill("状态:{0},路径:{1},我的名次:{2},有效时长:{3}h,起始:{4},结束:{5}",
		                                StatusName(Context.Status), Path, Context.MyRank, Parameters.ValidTime,
		                                TimeText(Context.BeginTime), TimeText(Context.EndTime)));
		const DateTime now = CommHelper::Now();
		// Picks up a saved run where it stopped. Unopened does nothing here and waits for
		// CheckHasPopup.
		switch (Context.Status) {
		case GroupLeaderBoardStatus::Initialized:
			// The window closed before any level was completed, so LeaderboardCompleted sets the
			// run Over without a prize.
			if (Context.EndTime <= now) {
				LeaderboardCompleted();
			} else {
				StartTask();
				RenewData();
			}
			break;
		case GroupLeaderBoardStatus::Started:
			if (Context.EndTime <= now) {
				// The end passed while the game was not running. After 9 days the prize is still
				// worked out; from 10 full days on the run is closed without one.
				if ((now - Context.EndTime).TotalDays() >= 10) {
					Log::Info(_LogTag, "排行榜结束时间距离当前超出10天,数据视为无效");
					SetStatusOver();
				} else {
					LeaderboardCompleted();
				}
			} else {
				StartTask();
				RenewData();
			}
			break;
		case GroupLeaderBoardStatus::Completed:
			Log::Info(_LogTag, "排行榜计时结束,等待获取最新数据计算排名后发放奖励");
			// The window is already closed, so no timer is needed; the finished refresh leads to
			// ConfirmEnd and from there to the prize.
			RenewData();
			break;
		default:
			break;
		}
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "初始化分组排行榜", std::current_exception());
	}
}

void GroupLeaderboardManager::ResetForTests() {
	isRegistered = false;
	HasStart = false;
	_HasSave = false;
	Context = GroupLeaderboardContext{};
	LeaderBoardList.clear();
	RewardList.clear();
	mineIndex.reset();
	LoadDataStatus = LoadingStatus::Initial;
	OverAction = {};
	AfterRenewData = {};
}

bool GroupLeaderboardManager::IsRunning() const {
	return HasStart &&
	       (Context.Status == GroupLeaderBoardStatus::Initialized || Context.Status == GroupLeaderBoardStatus::Started);
}

// Unlike IsRunning it leaves out HasStart, which the callers here test separately.
bool GroupLeaderboardManager::InWindow() const {
	return Context.Status == GroupLeaderBoardStatus::Initialized || Context.Status == GroupLeaderBoardStatus::Started;
}

// Returns true only when this call opens a new run. Queueing the board for a started run still
// returns false.
bool GroupLeaderboardManager::CheckHasPopup(std::function<void()> callBack) {
	if (!HasStart)
		return false;
	auto* popups = Pelkan::PopupManager::Instance();
	if (Context.Status == GroupLeaderBoardStatus::Started) {
		// The board is queued once per run and only after its data has loaded. The flag sits in
		// Context, so it is saved with the run and the popup does not return at the next launch.
		if (!Context.HasPopup && LoadDataStatus == LoadingStatus::LoadCompleted && popups) {
			Context.HasPopup = true;
			popups->Enqueue("GroupLeaderboardPopup");
		}
		return false;
	}
	if (Context.Status != GroupLeaderBoardStatus::Unopened)
		return false;
	const DateTime now = CommHelper::Now();
	// The status and times are set before the calls below, because StartTask copies both times and
	// SaveToCloud sends the begin time. With ValidTime 48, a run opened on Monday at 10:00 ends on
	// Wednesday at 10:00.
	Context.Status = GroupLeaderBoardStatus::Initialized;
	Context.Score = 0;
	Context.BeginTime = now;
	Context.EndTime = now.AddHours(Parameters.ValidTime);
	Log::Info(_LogTag, "开始倒计时,起始:" + TimeText(Context.BeginTime) + ",结束:" + TimeText(Context.EndTime));
	StartTask();
	if (popups)
		popups->Enqueue("GroupLeaderboardBeginPopup", Engine::MakeArgs(callBack));
	SaveToCloud();
	RenewData();
	return true;
}

void GroupLeaderboardManager::OnLevelCompleted(const std::shared_ptr<ActiveLevel>& level, bool firstCompletion) {
	if (!HasStart || !firstCompletion || !ExtensionMethod::IsMainGame(*level) || level->PlayMode != PlayMode::Normal)
		return;
	// The first new main-game level finished in the window turns the opened run into a ranked one.
	// Words found in it have already scored, since AfterFoundWord also counts while Initialized.
	if (Context.Status == GroupLeaderBoardStatus::Initialized)
		Begin();
	// Tested after Begin, on the status as it is now; a Completed run sends no further scores.
	if (!HasStart || !InWindow()) {
		Log::Info(_LogTag, "当前状态不可更新分数信息到后台");
		return;
	}
	if (Cloud())
		Cloud()->RenewGroupLeaderboardScore(DataPath(), MyKey(), Context.Score);
	// _HasSave stays false while the player's row has not been stored in the cloud, so each
	// completed level tries again.
	if (!_HasSave)
		SaveToCloud();
}

void GroupLeaderboardManager::AfterFoundWord(const std::string& word, const std::shared_ptr<ActiveLevel>& level,
                                             bool isLevelWord) {
	if (level->IsCompleted() || !ExtensionMethod::IsMainGame(*level) || level->PlayMode != PlayMode::Normal ||
	    !HasStart || !InWindow())
		return;
	// Raised before the event is sent, because listeners such as the Home button read
	// Context.Score and not the arguments.
	Context.Score += 1;
	Log::Info(_LogTag, Format::Fill("找到单词:{0},分数-->{1}", word, Context.Score));
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::GroupLeaderboardScoreChanged(),
	                                           Engine::MakeArgs(word, isLevelWord));
}

void GroupLeaderboardManager::Begin() {
	Log::Info(_LogTag, "排行榜排名开始");
	// Set before CheckNeedRenew, since a refresh also asks for names and pictures only when the
	// status is Started.
	Context.Status = GroupLeaderBoardStatus::Started;
	Context.BeginLevel = UserInfo::Instance().PassedLevel();
	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
	    _LogTag, Pelkan::EventCategory::Feedback, "ShowGroupLeaderboard", std::to_string(Context.BeginLevel),
	    "开启分组排行榜", Pelkan::EventPriority::Normal));
	CheckNeedRenew();
}

void GroupLeaderboardManager::StartTask() {
	auto* tasks = Pelkan::TimeTask::TaskManager::Instance();
	// Without a task manager there is no timer, and the end is noticed when Initial next resumes
	// the run.
	if (!tasks)
		return;
	auto task = std::make_shared<Pelkan::TimeTask::TaskEntity>();
	task->TaskType = Pelkan::TimeTask::TaskType::MultiTimes;
	task->Name = _LogTag;
	task->BeginTime = Context.BeginTime;
	task->EndTime = Context.EndTime;
	task->TaskCompleted = [this] { LeaderboardCompleted(); };
	tasks->Add(task);
}

// Reached from the timer and from Initial. The first call leaves the status at Completed or Over,
// so a second one falls through without effect.
void GroupLeaderboardManager::LeaderboardCompleted() {
	if (Context.Status == GroupLeaderBoardStatus::Initialized) {
		Log::Info(_LogTag, "分组排行榜结束,用户未开启排名,无任何奖励");
		SetStatusOver();
		return;
	}
	if (Context.Status != GroupLeaderBoardStatus::Started)
		return;
	// Too short a member list gives no meaningful rank, so the run closes without a prize.
	if (NeedReloadUserList()) {
		Log::Info(_LogTag, "当前状态为计时结束但是排行榜列表数据太少,数据视为无效");
		SetStatusOver();
		return;
	}
	Log::Info(_LogTag, "排行榜计时结束");
	// Set before the refresh, because RenewDataCompleted goes on to ConfirmEnd only in this
	// status. If a refresh is already loading, RenewData returns at once and that earlier refresh
	// finds Completed when it finishes.
	Context.Status = GroupLeaderBoardStatus::Completed;
	RenewData();
}

// The device clock alone does not release a prize. When no internet time arrives, the status stays
// Completed and the next successful refresh asks again.
void GroupLeaderboardManager::ConfirmEnd() {
	Log::Info(_LogTag, "正在获取网络时间检测排行榜是否结束");
	if (!ProgressionHooks::GetInternetTime) {
		Log::Error(_LogTag, "获取网络时间失败,无法判断排行榜是否结束");
		return;
	}
	ProgressionHooks::GetInternetTime([this](std::optional<DateTime> time) {
		// The answer can come late or for more than one request; once one has set the run Over,
		// the others stop here and pay nothing.
		if (Context.Status != GroupLeaderBoardStatus::Completed)
			return;
		if (!time) {
			Log::Error(_LogTag, "获取网络时间失败,无法判断排行榜是否结束");
			return;
		}
		const DateTime utc = time->ToUniversalTime();
		if (utc >= Context.EndTime) {
			LeaderboardOver();
		} else {
			Log::Error(_LogTag,
			           "检测到时间存在问题,网络时间:" + TimeText(utc) + ",结束时间:" + TimeText(Context.EndTime));
		}
	});
}

// The prize is credited, the run set Over and both saved in one step, before the popup shows: a kill
// after this step loses nothing and pays nothing twice.
void GroupLeaderboardManager::LeaderboardOver() {
	const int rank = Context.MyRank;
	// MyRank comes from the sort in the refresh that led here. With ten prizes, rank 10 is paid
	// and rank 11 closes the run without one.
	if (rank < 1 || rank > static_cast<int>(RewardList.size())) {
		Log::Info(_LogTag, "分组排行榜结束,不在指定名次内,无奖励");
		SetStatusOver();
		Pelkan::SaveManager::Instance().Save();
		return;
	}
	// A copy, so the popup call below does not depend on RewardList after the coins hook and the
	// OverAction listeners have run.
	const auto bundle = RewardList[rank - 1];
	std::vector<std::string> pairs;
	for (const auto& [key, count] : bundle)
		pairs.push_back(key + ":" + std::to_string(count));
	const std::string text = Format::Join(pairs, ",");
	Log::Info(_LogTag, "分组排行榜结束,获得奖励:" + text);
	auto coins = bundle.find("Coin");
	if (coins != bundle.end() && GameViewHooks::GiveCoins)
		GameViewHooks::GiveCoins(coins->second, true, false);
	SetStatusOver();
	Pelkan::SaveManager::Instance().Save();
	if (ProgressionHooks::ShowGroupPrize)
		ProgressionHooks::ShowGroupPrize(std::vector<std::pair<std::string, int>>(bundle.begin(), bundle.end()), rank,
		                                 text, Format::Fill("第{0}名", rank));
}

void GroupLeaderboardManager::SetStatusOver() {
	// Listeners of OverAction already see Over but still see HasStart as true, since that is
	// cleared after them. IsRunning is false for them either way.
	Context.Status = GroupLeaderBoardStatus::Over;
	if (!OverAction.Empty())
		OverAction.Invoke();
	HasStart = false;
}

void GroupLeaderboardManager::OnLogin() {
	Log::Info(_LogTag, "登录Facebook需要处理排行榜数据");
	const std::string& plainId = UserInfo::Instance().UserId();
	// Removes the row kept under the plain user id. SaveToCloud then calls Mine, which finds or
	// adds the row for the current key, and the score is sent again so that this key has one in
	// the cloud.
	std::erase_if(LeaderBoardList, [&](const GroupLeaderBoardEntity& row) { return row.Id == plainId; });
	// Erasing shifts the rows behind it, so the cached position may no longer be right.
	mineIndex.reset();
	SaveToCloud();
	if (Cloud())
		Cloud()->RenewGroupLeaderboardScore(DataPath(), Mine().Id, Context.Score);
}

// A run resumed at start-up asks for its board before the database is ready, so that refresh fails
// without a request; without this one the prize of a finished run would wait for the player to open
// the board half an hour later.
void GroupLeaderboardManager::OnCloudReady() {
	// Only a failed load is repeated: one that is loading will finish by itself, and a completed
	// one already has its data.
	if (HasStart && Context.Status != GroupLeaderBoardStatus::Unopened && LoadDataStatus == LoadingStatus::Error) {
		Log::Info(_LogTag, "后台已就绪,重新更新分组排行榜数据");
		RenewData();
	}
}

// Board.

void GroupLeaderboardManager::RenewData() {
	// Lets one load run at a time. Each path that ends a load must therefore set Error or
	// LoadCompleted; one that stayed at Loading would block later refreshes.
	if (LoadDataStatus == LoadingStatus::Loading) {
		Log::Info(_LogTag, "数据正在加载中");
		return;
	}
	LoadDataStatus = LoadingStatus::Loading;
	Log::Info(_LogTag, "正在更新分组排行榜数据...");
	// A list that needs reloading fetches the members first and their scores after that. Otherwise
	// only scores are asked for, plus names and pictures while the run is Started; freshly fetched
	// members already bring theirs.
	if (NeedReloadUserList())
		QueryUsers();
	else
		QueryDataFromCloud(Context.Status == GroupLeaderBoardStatus::Started);
}

void GroupLeaderboardManager::QueryUsers() {
	Log::Info(_LogTag, "正在从后台加载符合要求的用户...");
	if (!Cloud()) {
		// Null takes the same failure path as an unsuccessful query.
		OnUsers(nullptr);
		return;
	}
	Cloud()->GetGroudLeaderboardUsers(
	    UserPath(), [this](std::shared_ptr<std::vector<GroupLeaderboardDTO>> users) { OnUsers(std::move(users)); });
}

void GroupLeaderboardManager::OnUsers(std::shared_ptr<std::vector<GroupLeaderboardDTO>> users) {
	if (!users || users->empty()) {
		LoadDataStatus = LoadingStatus::Error;
		return;
	}
	LeaderBoardList.clear();
	mineIndex.reset();
	// Newest start first, so the limit below keeps the members who began most recently. Members
	// with equal start times keep the order in which they arrived.
	std::stable_sort(users->begin(), users->end(), [](const GroupLeaderboardDTO& a, const GroupLeaderboardDTO& b) {
		return a.StartTime > b.StartTime;
	});
	// Both forms of the player's id are left out below, because Mine adds the player's own row;
	// otherwise the player could appear twice.
	const std::string key = MyKey();
	const std::string& plainId = UserInfo::Instance().UserId();
	// With TotalUsers 50 at most 39 members are taken. A total of 11 or less gives 0; without the
	// max, a negative result would turn into a huge size_t.
	const size_t limit = static_cast<size_t>(std::max(0, Parameters.TotalUsers - 11));
	for (const auto& user : *users) {
		if (LeaderBoardList.size() >= limit)
			break;
		// An id that is not one plain path segment and file name stays off the board.
		if (user.Id == key || user.Id == plainId || !Cloud() || !Cloud()->IsSafeKey(user.Id))
			continue;
		GroupLeaderBoardEntity row;
		row.Id = user.Id;
		row.Name = user.Name;
		row.Image = user.Image;
		LeaderBoardList.push_back(std::move(row));
	}
	Log::Info(_LogTag,
	          Format::Fill("从后台获取分组排行榜列表找到满足条件用户数:{0},上限:{1}", LeaderBoardList.size(), limit));
	AddVirtualUser(VirtualUserCount);
	QueryDataFromCloud(false);
}

// Both ends are included: Uniform(1, 9) can return 1 as well as 9.
int GroupLeaderboardManager::Uniform(int low, int high) {
	return std::uniform_int_distribution<int>(low, high)(random);
}

void GroupLeaderboardManager::AddVirtualUser(int count) {
	std::vector<std::string> images =
	    UserInfoEx::InnerHeadImages ? UserInfoEx::InnerHeadImages() : std::vector<std::string>{};
	const auto& table = VirtualUsers();
	int added = 0;
	// Bounded by the table too, so a larger count adds no more rows than there are names. Pictures
	// are reused in turn when there are fewer of them than rows.
	for (int i = 0; i < count && i < static_cast<int>(table.size()); ++i) {
		GroupLeaderBoardEntity row;
		row.Id = table[i].first;
		row.Name = table[i].second;
		row.Image = images.empty() ? std::string() : images[i % images.size()];
		row.IsVirtual = true;
		// The first three start between 20 and 180 in steps of 20. For the rest, the 11 draws from
		// -10 to 0 out of 20 give 0, and the others give 5 to 45 in steps of 5.
		row.Score = i < 3 ? 20 * Uniform(1, 9) : 5 * std::max(0, Uniform(-10, 9));
		LeaderBoardList.push_back(std::move(row));
		++added;
	}
	Log::Info(_LogTag, Format::Fill("增加了{0}个虚拟用户", added));
}

void GroupLeaderboardManager::QueryDataFromCloud(bool withInfo) {
	const std::string key = MyKey();
	std::vector<std::string> ids;
	// Virtual rows have no cloud score, and the player's own comes from Context, so neither is
	// asked for.
	for (const auto& row : LeaderBoardList)
		if (!row.IsVirtual && row.Id != key)
			ids.push_back(row.Id);
	Log::Info(_LogTag,
	          Format::Fill("正在从后台加载用户分数,用户数:{0},用户Id:{1}", ids.size(), Format::Join(ids, ",")));
	if (ids.empty()) {
		// A group without other members is no board to rank on.
		Log::Error(_LogTag, "从后台加载用户分数失败");
		LoadDataStatus = LoadingStatus::Error;
		return;
	}
	if (!Cloud()) {
		LoadDataStatus = LoadingStatus::Error;
		return;
	}
	// The ids are captured by value because the answer can arrive after this function has
	// returned.
	Cloud()->QueryGroupLeaderboardScore(
	    DataPath(), ids, [this, ids, withInfo](std::shared_ptr<std::map<std::string, int>> scores) {
		    if (!scores) {
			    Log::Error(_LogTag, "从后台加载用户分数失败");
			    LoadDataStatus = LoadingStatus::Error;
			    return;
		    }
		    Log::Info(_LogTag, Format::Fill("从后台加载用户分数返回了{0}条记录", scores->size()));
		    for (auto& row : LeaderBoardList) {
			    if (row.IsVirtual)
				    continue;
			    // A member missing from the answer keeps the score it had.
			    auto it = scores->find(row.Id);
			    if (it != scores->end())
				    row.Score = it->second;
		    }
		    AdvanceVirtualUsers();
		    // A separate request that the ranking does not wait for. Its answer only updates names
		    // and pictures, skipping empty ones, and its failure leaves LoadDataStatus alone.
		    if (withInfo) {
			    Cloud()->QueryUserInfo(
			        ids, [this](std::map<std::string, std::shared_ptr<Pelkan::FirebaseEntity>> records) {
				        if (records.empty()) {
					        Log::Error(_LogTag, "从后台加载用户基础信息失败");
					        return;
				        }
				        Log::Info(_LogTag, Format::Fill("从后台加载用户基础信息返回了{0}条记录", records.size()));
				        for (auto& row : LeaderBoardList) {
					        auto it = records.find(row.Id);
					        if (it == records.end() || !it->second)
						        continue;
					        if (!it->second->Name.empty())
						        row.Name = it->second->Name;
					        if (!it->second->HeadImage.empty())
						        row.Image = it->second->HeadImage;
				        }
			        });
		    }
		    // Must come before RenewDataCompleted, which can lead to the prize for MyRank; the
		    // rank has to reflect the scores just received.
		    Order();
		    RenewDataCompleted();
	    });
}

void GroupLeaderboardManager::AdvanceVirtualUsers() {
	const float hoursLeft = static_cast<float>((Context.EndTime - CommHelper::Now()).TotalHours());
	// Hours used up, with a started hour of the remaining time counted as still left: ValidTime 48
	// with 30.5 hours left gives 48 - 31 = 17.
	const int h = Parameters.ValidTime - static_cast<int>(std::ceil(hoursLeft));
	// Points into LeaderBoardList, so sorting here leaves the board's own order alone; the list
	// must not grow or be sorted while these pointers are in use.
	std::vector<GroupLeaderBoardEntity*> rivals;
	for (auto& row : LeaderBoardList)
		if (row.IsVirtual)
			rivals.push_back(&row);
	std::stable_sort(
	    rivals.begin(), rivals.end(),
	    [](const GroupLeaderBoardEntity* a, const GroupLeaderBoardEntity* b) { return a->Score > b->Score; });
	const int n = static_cast<int>(rivals.size());
	// The number of leading rivals that move: 10 rivals give 5, 4 give 3, and 2 give 2.
	const int k = std::min(n, std::max(3, n / 2));
	const int floors[4] = {30, 20, 15, 10};
	const int rates[4] = {11, 9, 8, 5};
	for (int place = 0; place < k; ++place) {
		int& score = rivals[place]->Score;
		// The first four are lifted to a minimum that grows with time and are never lowered: at h
		// = 17 the leader has at least max(30, 11 * 17) = 187 and the second 153. Any further
		// place gains 0 to 4 points per refresh while below 150, and half of the draws give 0.
		if (place < 4)
			score = std::max({floors[place], score, rates[place] * h});
		else if (score < 150)
			score += std::max(0, Uniform(-3, 4));
	}
}

void GroupLeaderboardManager::Order() {
	// Puts the player's row on the board with the current score before sorting; without it the
	// player would be ranked on an old score or not at all.
	Mine();
	std::stable_sort(
	    LeaderBoardList.begin(), LeaderBoardList.end(),
	    [](const GroupLeaderBoardEntity& a, const GroupLeaderBoardEntity& b) { return a.Score > b.Score; });
	const std::string key = MyKey();
	// The sort moves rows, so the position is looked up again. Ranks simply follow position and
	// ties share none: scores 40, 25, 25 become ranks 1, 2, 3, with the tied rows in their earlier
	// order.
	mineIndex.reset();
	for (size_t i = 0; i < LeaderBoardList.size(); ++i) {
		LeaderBoardList[i].Rank = static_cast<int>(i) + 1;
		if (LeaderBoardList[i].Id == key) {
			mineIndex = i;
			Context.MyRank = LeaderBoardList[i].Rank;
			Log::Info(_LogTag, Format::Fill("我的图像:{0},排名:{1}", LeaderBoardList[i].Image, Context.MyRank));
		}
	}
	Log::Info(_LogTag, Format::Fill("排行榜总人数:{0},我的当前排名:{1},起始关卡:{2},当前分数:{3}",
	                                LeaderBoardList.size(), Context.MyRank, Context.BeginLevel, Context.Score));
}

// Sorts on each call and returns the live list, not a copy; a later refresh or sort changes what
// the caller is holding.
std::vector<GroupLeaderBoardEntity>& GroupLeaderboardManager::GetData() {
	Order();
	return LeaderBoardList;
}

// Finds the player's row or appends one, then overwrites its name, picture and score from the
// profile and Context. The rank is left for Order. The reference holds only until the list grows
// or is reordered.
GroupLeaderBoardEntity& GroupLeaderboardManager::Mine() {
	const std::string key = MyKey();
	// The cached position is used only if it is in range and still holds the player's key, so a
	// sort, a reload or a changed key leads to a new search.
	if (!mineIndex || *mineIndex >= LeaderBoardList.size() || LeaderBoardList[*mineIndex].Id != key) {
		mineIndex.reset();
		for (size_t i = 0; i < LeaderBoardList.size(); ++i)
			if (LeaderBoardList[i].Id == key) {
				mineIndex = i;
				break;
			}
		if (!mineIndex) {
			Log::Info(_LogTag, "添加我的信息");
			GroupLeaderBoardEntity row;
			row.Id = key;
			LeaderBoardList.push_back(std::move(row));
			mineIndex = LeaderBoardList.size() - 1;
		}
	}
	GroupLeaderBoardEntity& mine = LeaderBoardList[*mineIndex];
	const UserInfo& user = UserInfo::Instance();
	mine.Name = user.Name();
	mine.Image = user.HeadImage();
	mine.Score = Context.Score;
	return mine;
}

void GroupLeaderboardManager::SaveToCloud() {
	const GroupLeaderBoardEntity& mine = Mine();
	GroupLeaderboardDTO dto{mine.Id, mine.Name, mine.Image, Context.BeginTime};
	// Also false when there is no cloud, which makes OnLevelCompleted try again later.
	_HasSave = Cloud() && Cloud()->SaveGroupLeaderboard(UserPath(), dto);
}

// An empty board is refreshed at once; otherwise the interval must have passed. With RenewInterval
// 30, a refresh 29 minutes ago returns false. True means a refresh was requested, not that its
// data has arrived.
bool GroupLeaderboardManager::CheckNeedRenew() {
	if (!LeaderBoardList.empty() &&
	    (CommHelper::Now() - Context.LasRenewTime).TotalMinutes() < static_cast<double>(Parameters.RenewInterval))
		return false;
	RenewData();
	return true;
}

void GroupLeaderboardManager::RenewDataCompleted() {
	Context.LasRenewTime = CommHelper::Now();
	// Set before ConfirmEnd and the listeners, so both see a finished load and a listener may
	// request another refresh.
	LoadDataStatus = LoadingStatus::LoadCompleted;
	if (Context.Status == GroupLeaderBoardStatus::Completed)
		ConfirmEnd();
	if (!AfterRenewData.Empty())
		AfterRenewData.Invoke();
}

} // namespace Gridwell
