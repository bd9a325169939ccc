/*
 * Loads the Global, Weekly and Friends boards and builds the view of each with the player's live
 * values merged in. A board's Context reaches LoadCompleted only when both its rows and its
 * thresholds have arrived, in either order. Global and Weekly come from one cloud query; Friends
 * first needs the friend ids, then their records, and is ranked here. GetData edits a copy, so the
 * loaded rows stay as they arrived.
 */
#include "progression/leaderboard/LeaderBoardManager.h"

#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ResPath.h"
#include "online/cloud/ILeaderBoardCloud.h"
#include "platform/base/Format.h"
#include "progression/hooks/ProgressionHooks.h"

#include <algorithm>

namespace Gridwell {

using Pelkan::Log;
namespace Format = Engine::Format;

// Context.

void LeaderBoardManager::Context::SetData(const std::vector<Entity>& rows) {
	// An empty answer keeps the earlier rows and leaves the flag unset, so the load cannot
	// complete; LoadDataCompleted then ends it as failed.
	if (rows.empty())
		return;
	Data = rows;
	// The first entry for a score stays: rows ranked 3 and 4 that both have 900 points leave 900
	// mapped to "3".
	for (const Entity& row : rows)
		Thresholds.try_emplace(row.Score, std::to_string(row.Rank));
	LoadDataSuccess = true;
	CheckStatus();
}

void LeaderBoardManager::Context::SetThreshold(const LeaderBoardManager::Thresholds& thresholds) {
	if (thresholds)
		for (const auto& [score, text] : *thresholds)
			Thresholds.try_emplace(score, text);
	// A missing table counts as loaded too, otherwise a board without thresholds would stay in
	// Loading.
	LoadStageThresholdSuccess = true;
	CheckStatus();
}

void LeaderBoardManager::Context::CheckStatus() {
	// The Loading test keeps a late answer from completing a load that has already ended in Error.
	if (Status == LoadingStatus::Loading && LoadDataSuccess && LoadStageThresholdSuccess) {
		Status = LoadingStatus::LoadCompleted;
		LastRenewTime = Engine::DateTime::UtcNow();
	}
}

// Data is kept on purpose of display: GetData can still show the previous rows while a reload runs
// or after it fails.
void LeaderBoardManager::Context::Reset() {
	LoadDataSuccess = false;
	LoadStageThresholdSuccess = false;
	Status = LoadingStatus::Initial;
	Thresholds.clear();
}

// Loading.

LeaderBoardManager::LeaderBoardManager() {
	// Every board gets its entry here, because the other methods use at(), which throws on a
	// missing key.
	for (auto type : {LeaderboardType::Global, LeaderboardType::Weekly, LeaderboardType::Friends})
		_Dic[type] = Context{};
}

bool LeaderBoardManager::HasData(LeaderboardType type) const {
	return _Dic.at(type).Status == LoadingStatus::LoadCompleted;
}

void LeaderBoardManager::LoadData(LeaderboardType type) {
	Context& context = _Dic.at(type);
	const std::string name = LeaderboardTypeName(type);
	if (context.Status == LoadingStatus::Loading) {
		Log::Info(_LogTag, Format::Fill("[{0}]排行榜数据已在加载中...", name));
		return;
	}
	// This branch does not enter Loading; LoadFriendsData does so once the ids arrive. Without a
	// login the status stays as it was.
	if (type == LeaderboardType::Friends) {
		if (!UserInfo::Instance().HasLogin())
			Log::Info(_LogTag, "好友排行榜数据必须登录后才可以加载");
		else if (ProgressionHooks::GetFriendsInGame)
			ProgressionHooks::GetFriendsInGame();
		else
			context.Status = LoadingStatus::Error;
		return;
	}
	context.Reset();
	// Must be set before the query starts: CheckStatus and LoadFailed act only while Loading, so
	// an answer given during the call would otherwise be lost.
	context.Status = LoadingStatus::Loading;
	Log::Info(_LogTag, Format::Fill("[{0}]加载数据中...", name));
	ILeaderBoardCloud* cloud = ILeaderBoardCloud::Current();
	const bool started =
	    cloud &&
	    cloud->QueryLeaderBoard(
	        type, [this](LeaderboardType kind, const std::vector<Entity>& rows) { LoadDataCompleted(kind, rows); },
	        [this](LeaderboardType kind, const Thresholds& table) { LoadStageThresholdCompleted(kind, table); },
	        [this](LeaderboardType kind) { LoadFailed(kind); });
	if (!started)
		context.Status = LoadingStatus::Error;
}

void LeaderBoardManager::LoadFriendsData(const std::vector<std::string>& friendIds) {
	Log::Info(_LogTag, "正在加载好友排行榜数据...");
	Context& context = _Dic.at(LeaderboardType::Friends);
	context.Reset();
	context.Status = LoadingStatus::Loading;
	// Without friends the board is the player alone at rank 1, and the empty threshold answer
	// completes the load.
	if (friendIds.empty()) {
		Log::Info(_LogTag, "好友列表为空");
		LoadDataCompleted(LeaderboardType::Friends, {ConvertMyInfo(UserInfo::Instance().GameScore(), 1)});
		LoadStageThresholdCompleted(LeaderboardType::Friends, std::nullopt);
		return;
	}
	std::vector<std::string> ids;
	for (const std::string& id : friendIds)
		ids.push_back(CommHelper::Getkey(AccountType::Facebook, id));
	ILeaderBoardCloud* cloud = ILeaderBoardCloud::Current();
	if (!cloud) {
		FriendsRecordsArrived(nullptr);
		return;
	}
	cloud->QueryFriendsInfo(ids, [this](Records records) { FriendsRecordsArrived(records); });
}

void LeaderBoardManager::LoadFriendsFailed() {
	// A loaded board keeps its rows; one never loaded ends, so the popup stops waiting for it.
	Context& context = _Dic.at(LeaderboardType::Friends);
	if (context.Status == LoadingStatus::Initial)
		context.Status = LoadingStatus::Error;
}

void LeaderBoardManager::FriendsRecordsArrived(const Records& records) {
	if (!records) {
		Log::Warn(_LogTag, "从Firebase获取我的Facebook好友游戏数据失败");
		// Ended, so the next LoadData asks again instead of waiting for the run.
		LoadFailed(LeaderboardType::Friends);
		return;
	}
	std::string lines = "从Firebase获取Facebook好友游戏数据如下:";
	std::vector<Pelkan::FirebaseEntity> ordered;
	for (const auto& [id, record] : *records)
		if (record) {
			lines += "\n" + record->ToString();
			ordered.push_back(*record);
		}
	Log::Info(_LogTag, lines);
	// The local profile replaces the player's cloud record, or is added when there is none, so the
	// player appears with current values and the list is never empty.
	Pelkan::FirebaseEntity mine = UserInfoEx::ToFirebaseEntity(UserInfo::Instance());
	auto same = std::find_if(ordered.begin(), ordered.end(), [&mine](const auto& r) { return r.Id == mine.Id; });
	if (same != ordered.end())
		*same = mine;
	else
		ordered.push_back(mine);
	// The sort is stable and the rank is the position, so equal scores get different ranks: 900,
	// 700, 700 become 1, 2, 3.
	std::stable_sort(ordered.begin(), ordered.end(),
	                 [](const auto& a, const auto& b) { return a.GameScore > b.GameScore; });
	std::vector<Entity> rows;
	for (const auto& record : ordered) {
		Entity row;
		row.Rank = static_cast<int64_t>(rows.size()) + 1;
		row.UserId = record.Id;
		row.AccountType = record.AccountType;
		row.Name = record.Name;
		row.HeadImage = record.HeadImage;
		row.Level = record.PassedLevel;
		row.Score = record.GameScore;
		row.Coins = record.Coins;
		rows.push_back(std::move(row));
	}
	LoadDataCompleted(LeaderboardType::Friends, rows);
	LoadStageThresholdCompleted(LeaderboardType::Friends, std::nullopt);
}

void LeaderBoardManager::LoadDataCompleted(LeaderboardType type, const std::vector<Entity>& rows) {
	std::vector<Entity> named = rows;
	// Names are filled in before the rows are stored. Head images with the inner prefix are not
	// requested.
	for (Entity& row : named) {
		if (row.Name.empty())
			row.Name = FallbackName(row);
		if (!row.HeadImage.empty() && !Format::StartsWith(row.HeadImage, ResPath::InnerHeadImageNamePrefix) &&
		    ProgressionHooks::CheckHeadImageExists)
			ProgressionHooks::CheckHeadImageExists(row.UserId, row.HeadImage);
	}
	Context& context = _Dic.at(type);
	context.SetData(named);
	const std::vector<Entity> none;
	const std::vector<Entity>& held = context.Data ? *context.Data : none;
	std::string lines = Format::Fill("加载[{0}]排行榜数据完成,总共{1}条记录,详情如下:", LeaderboardTypeName(type),
	                                 static_cast<int>(held.size()));
	for (const Entity& row : held)
		lines += "\n" + Format::Fill("[{0}({1})]第{2}名,分数:{3},等级:{4},金币:{5}", row.UserId, row.Name, row.Rank,
		                             row.Score, row.Level, row.Coins);
	Log::Info(_LogTag, lines);
	if (named.empty())
		LoadFailed(type);
}

void LeaderBoardManager::LoadStageThresholdCompleted(LeaderboardType type, const Thresholds& thresholds) {
	const std::string name = LeaderboardTypeName(type);
	Log::Info(_LogTag, Format::Fill("加载排行榜[{0}]分段阈值数据完成", name));
	if (!thresholds || thresholds->empty())
		Log::Info(_LogTag, Format::Fill("排行榜[{0}]分段阈值数为空", name));
	_Dic.at(type).SetThreshold(thresholds);
}

void LeaderBoardManager::LoadFailed(LeaderboardType type) {
	Context& context = _Dic.at(type);
	// Only a running load can fail, so a late failure leaves a completed board alone.
	if (context.Status != LoadingStatus::Loading)
		return;
	context.Status = LoadingStatus::Error;
	Log::Warn(_LogTag, Format::Fill("[{0}]排行榜数据加载失败,下次打开时重试", LeaderboardTypeName(type)));
}

// Display.

int LeaderBoardManager::MyScore(LeaderboardType type) {
	const UserInfo& user = UserInfo::Instance();
	return type == LeaderboardType::Weekly ? user.GameContext().ScoreInThisWeek() : user.GameScore();
}

std::string LeaderBoardManager::FallbackName(const Entity& row) {
	if (row.AccountType == AccountType::Facebook)
		return row.UserId;
	// Only the last 8 characters are kept: "abcdef123456" becomes "IDef123456".
	return "ID" + (row.UserId.size() > 8 ? row.UserId.substr(row.UserId.size() - 8) : row.UserId);
}

LeaderBoardManager::Board LeaderBoardManager::GetData(LeaderboardType type) {
	const Context& context = _Dic.at(type);
	const int score = MyScore(type);
	const std::string myKey = UserInfoEx::GetKey(UserInfo::Instance());
	std::vector<Entity> copy = context.Data.value_or(std::vector<Entity>{});
	auto mine = std::find_if(copy.begin(), copy.end(), [&myKey](const Entity& row) { return row.UserId == myKey; });
	if (mine != copy.end()) {
		// The live score can only raise the loaded one, never lower it.
		if (mine->Score < score)
			mine->Score = score;
	} else if (!copy.empty() && score >= copy.back().Score) {
		// The comparison with the last row expects the loaded rows best first; a tie is enough to
		// enter. Rank -1 is provisional, as the loop below renumbers every row.
		Log::Info(_LogTag, "我的分数可以进入排行榜");
		copy.push_back(ConvertMyInfo(score, -1));
	}
	Log::Info(_LogTag, "重载排序榜单数据...");
	std::stable_sort(copy.begin(), copy.end(), [](const Entity& a, const Entity& b) { return a.Score > b.Score; });
	std::string rankText;
	std::optional<size_t> myRow;
	// On a reset day the player's row stays in the list, but it sets neither myRow nor rankText.
	// The separate own row is then built from the profile with rank -1.
	const bool resetToday = UserInfo::GameContext1::IsResetDataInToday();
	for (size_t i = 0; i < copy.size(); ++i) {
		Entity& row = copy[i];
		row.Rank = static_cast<int64_t>(i) + 1;
		if (row.UserId != myKey) {
			if (resetToday)
				Log::Info(_LogTag, "今天重置个人分数");
			continue;
		}
		ResetPersonalInfo(row);
		if (resetToday) {
			Log::Info(_LogTag, "今天重置个人分数");
			continue;
		}
		if (row.Score >= 1)
			rankText = std::to_string(row.Rank);
		Log::Info(_LogTag, "在榜单中");
		myRow = i;
	}
	// Without a rank from the list, the text comes from the first threshold the score reaches,
	// searched from the end. With 1000 mapped to "50" and 500 to "200", a score of 700 gives
	// "200". A score below 1 gets no text.
	if (score >= 1 && rankText.empty())
		for (auto it = context.Thresholds.rbegin(); it != context.Thresholds.rend(); ++it)
			if (it->first <= score) {
				rankText = it->second;
				break;
			}
	Entity me = myRow ? copy[*myRow] : ConvertMyInfo(score, -1);
	ResetPersonalInfo(me);
	Log::Info(_LogTag, "我的名次:" + rankText);
	return {std::move(copy), std::move(me), std::move(rankText)};
}

// Takes the score from the caller because it differs by board: Weekly uses this week's score, the
// others the total.
LeaderBoardManager::Entity LeaderBoardManager::ConvertMyInfo(int score, int64_t rank) const {
	const UserInfo& user = UserInfo::Instance();
	Pelkan::FirebaseEntity record = UserInfoEx::ToFirebaseEntity(user);
	Entity row;
	row.UserId = record.Id;
	row.AccountType = record.AccountType;
	row.HeadImage = record.HeadImage;
	row.Level = record.PassedLevel;
	row.Coins = record.Coins;
	row.Name = user.Name();
	row.Score = score;
	row.Rank = rank;
	return row;
}

// Refreshes the profile fields only; Score and Rank keep what the board gave them. An empty user
// name leaves the row's name in place.
void LeaderBoardManager::ResetPersonalInfo(Entity& row) const {
	const UserInfo& user = UserInfo::Instance();
	if (!user.UserName().empty())
		row.Name = user.UserName();
	row.HeadImage = user.HeadImage();
	row.Level = user.PassedLevel();
	row.Coins = user.Coins();
}

// Tells whether a score is on the Global board or within 5000 points of its last row: with 20000
// in last place, 15000 is enough. During a reload the answer is false even though older rows are
// still held.
bool LeaderBoardManager::InLeaderBoard(int score) const {
	const Context& context = _Dic.at(LeaderboardType::Global);
	return HasData(LeaderboardType::Global) && context.Data && !context.Data->empty() &&
	       score >= context.Data->back().Score - 5000;
}

} // namespace Gridwell
