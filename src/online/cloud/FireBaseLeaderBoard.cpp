/*
 * Fetches leaderboards, their score thresholds and the records of a list of users, and turns the
 * JSON answers into typed values. Each query checks readiness on the caller's thread, then runs
 * its blocking requests one after another inside an Engine::Task and posts the results through
 * InvokeOnMainThread. The two parsers keep no state and throw on content they cannot accept; the
 * query that calls them decides whether that becomes a failure call or an absent value. Nothing is
 * cached, so each call asks the database again.
 */
#include "core/framework/CheckedNumber.h"
#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "online/cloud/FireBaseApi.h"
#include "online/cloud/FireBaseManager.h"
#include "platform/base/Format.h"
#include "platform/threading/Task.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace Gridwell {

using Pelkan::Log;
using Pelkan::ResultEntity;
using Pelkan::Tools::FireBaseApi;
using Pelkan::Tools::RequestMethod;
namespace Format = Engine::Format;

namespace {

constexpr const char* TAG = FireBaseManager::_LogTag;

// A member that is absent or not a string leaves the field as the caller set it. Without the kind
// test, get would throw on a null name and one bad row would lose the whole board.
void ReadText(const nlohmann::json& record, const char* name, std::string& field) {
	if (auto it = record.find(name); it != record.end() && it->is_string())
		field = it->get<std::string>();
}

} // namespace

// Throws when the document is not an array, but skips single items that are not objects. For
// example [null, {"Rank":2}, {"Rank":1}] gives two rows, the one with rank 1 first.
FireBaseManager::Rows FireBaseManager::ParseLeaderBoard(const std::string& json) {
	auto document = Pelkan::Json::JSon::Parse<nlohmann::json>(json);
	if (!document.is_array())
		throw std::invalid_argument("the board is not a JSON array");
	Rows rows;
	for (const auto& item : document) {
		if (!item.is_object())
			continue;
		Pelkan::Model::LeaderBoardEntity row;
		ReadText(item, "UserId", row.UserId);
		int accountType = 0;
		Pelkan::ReadNumber(item, "AccountType", accountType, TAG, 0, 2);
		row.AccountType = static_cast<AccountType>(accountType);
		ReadText(item, "Name", row.Name);
		ReadText(item, "HeadImage", row.HeadImage);
		Pelkan::ReadNumber(item, "Score", row.Score, TAG);
		Pelkan::ReadNumber(item, "Level", row.Level, TAG);
		Pelkan::ReadNumber(item, "Coins", row.Coins, TAG);
		Pelkan::ReadNumber(item, "Rank", row.Rank, TAG);
		rows.push_back(std::move(row));
	}
	// The stable sort keeps rows of equal rank in the order the document lists them, so ties do
	// not swap places between two reads of the same board.
	std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.Rank < b.Rank; });
	return rows;
}

// A document that is not an object, such as null, gives an empty table and no error. A single bad
// key is stricter: it throws, and the whole table is lost.
std::map<int32_t, std::string> FireBaseManager::ParseThresholds(const std::string& json) {
	auto document = Pelkan::Json::JSon::Parse<nlohmann::json>(json);
	std::map<int32_t, std::string> table;
	if (!document.is_object())
		return table;
	for (auto it = document.begin(); it != document.end(); ++it) {
		int32_t score = 0;
		const std::string& key = it.key();
		// The end pointer must reach the end of the key as well: "100a" parses as 100 but stops at
		// the letter, so it is refused. An empty key and one beyond the int32 range, such as
		// "3000000000", set the error code.
		auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), score);
		if (error != std::errc() || end != key.data() + key.size())
			throw std::invalid_argument("the threshold score \"" + key + "\" is not a whole number");
		// The map orders by number, so 200 comes before 1000, which text order would reverse. A
		// value that is not a string is kept as its JSON text, 3 becoming "3".
		table[score] = it->is_string() ? it->get<std::string>() : it->dump();
	}
	return table;
}

// False means the backend is not ready and no callback will run; true means only that the work was
// started. Rows are asked before thresholds, and onFailed runs at most once for both.
bool FireBaseManager::QueryLeaderBoard(LeaderboardType type,
                                       std::function<void(LeaderboardType, const Rows&)> onCompleted,
                                       std::function<void(LeaderboardType, const Thresholds&)> loadThresholdCompleted,
                                       std::function<void(LeaderboardType)> onFailed) {
	if (!IsInitialized())
		return false;
	const std::string name = LeaderboardTypeName(type);
	Log::Info(TAG, Format::Fill("正在获取[{0}]排行榜数据...", name));
	auto fail = [type, onFailed] {
		if (onFailed)
			Pelkan::InvokeOnMainThread::Action([type, onFailed] { onFailed(type); });
	};
	Engine::Task::Run(
	    [type, name, onCompleted, loadThresholdCompleted, fail](std::stop_token) {
		    // A missing or failed rows document still lets the thresholds be asked; the failure is told once.
		    bool rowsFailed = false;
		    try {
			    ResultEntity rows = FireBaseApi::Instance()
			                            .Request("LeaderBoard/" + name + "/Data.json", std::nullopt, RequestMethod::Get)
			                            .get();
			    // The database answers a path that holds nothing with success and the text null,
			    // so an empty board has to be told apart from a failed request here.
			    if (!rows.Success) {
				    Log::Warn(TAG, Format::Fill("获取[{0}]排行榜数据失败,{1}", name, rows.ErrorMsg));
				    rowsFailed = true;
			    } else if (rows.Data.empty() || rows.Data == "null") {
				    Log::Info(TAG, Format::Fill("[{0}]排行榜数据为空", name));
				    rowsFailed = true;
			    } else {
				    Rows list = ParseLeaderBoard(rows.Data);
				    Log::Info(TAG,
				              Format::Fill("刷新[{0}]排行榜完成,获取了{1}条记录", name, static_cast<int>(list.size())));
				    // A board without a usable row counts as failed, so onCompleted can rely on at
				    // least one row.
				    if (list.empty())
					    rowsFailed = true;
				    else if (onCompleted)
					    Pelkan::InvokeOnMainThread::Action([type, onCompleted, list] { onCompleted(type, list); });
			    }
		    } catch (...) {
			    // An exception, such as a board that is not an array, ends the task before the
			    // thresholds are asked.
			    Log::Error(TAG, Pelkan::EventLog::ExceptionText(std::current_exception()));
			    fail();
			    return;
		    }
		    if (rowsFailed)
			    fail();
		    ResultEntity table =
		        FireBaseApi::Instance()
		            .Request("NewLeaderBoard/" + name + "/Thresholds.json", std::nullopt, RequestMethod::Get)
		            .get();
		    if (!table.Success) {
			    Log::Warn(TAG, Format::Fill("获取[{0}]排行榜分数区间阈值失败,{1}", name, table.ErrorMsg));
			    if (!rowsFailed)
				    fail();
			    return;
		    }
		    Log::Info(TAG, Format::Fill("获取[{0}]排行榜分数区间阈值完成,{1}", name, table.Data));
		    // An empty body or an unreadable table reaches the callback as no value, while the
		    // text null arrives as an empty table.
		    Thresholds thresholds;
		    if (!table.Data.empty()) {
			    try {
				    thresholds = ParseThresholds(table.Data);
			    } catch (const std::exception& error) {
				    Log::Error(TAG, Pelkan::EventLog::ExceptionText(std::current_exception()));
				    Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
				        TAG, Pelkan::EventCategory::Exception, "解析分数区间阈值", name + "LeaderBoard", error.what(),
				        Pelkan::EventPriority::Normal));
				    thresholds = std::nullopt;
			    }
		    }
		    if (loadThresholdCompleted)
			    Pelkan::InvokeOnMainThread::Action(
			        [type, loadThresholdCompleted, thresholds] { loadThresholdCompleted(type, thresholds); });
	    },
	    "FireBaseManager.QueryLeaderBoard");
	return true;
}

// When the backend is not ready, callBack gets null at once on the caller's thread, before this
// method returns; otherwise it runs later on the main thread.
void FireBaseManager::QueryFriendsInfo(const std::vector<std::string>& ids, std::function<void(Records)> callBack) {
	if (!IsInitialized()) {
		if (callBack)
			callBack(nullptr);
		return;
	}
	Engine::Task::Run(
	    [ids, callBack](std::stop_token) {
		    Records records = std::make_shared<Records::element_type>();
		    // Counts failed requests only, not users without a record. With three ids, two
		    // failures and one unknown user give an empty map, while three failures give null.
		    size_t failed = 0;
		    try {
			    for (const std::string& id : ids) {
				    Log::Info(TAG, "正在查询用户[" + id + "]数据...");
				    ResultEntity result =
				        FireBaseApi::Instance()
				            .Request(GetPath(OperatorType::UserInfo, id), std::nullopt, RequestMethod::Get)
				            .get();
				    if (!result.Success) {
					    Log::Warn(TAG, "获取用户[" + id + "]数据失败," + result.ErrorMsg);
					    ++failed;
					    continue;
				    }
				    if (result.Data.empty() || result.Data == "null") {
					    Log::Info(TAG, "找不到用户[" + id + "]数据");
					    continue;
				    }
				    (*records)[id] = std::make_shared<Pelkan::FirebaseEntity>(ParseRecord(result.Data, id));
			    }
		    } catch (...) {
			    // A record that cannot be parsed also discards the records read before it, because
			    // the exception leaves the loop.
			    Log::Error(TAG, Pelkan::EventLog::ExceptionText(std::current_exception()));
			    records = nullptr;
		    }
		    // Friends that could not be read are left out; none could be read: the answer is missing.
		    if (records && !ids.empty() && failed == ids.size())
			    records = nullptr;
		    if (callBack)
			    Pelkan::InvokeOnMainThread::Action([callBack, records] { callBack(records); });
	    },
	    "FireBaseManager.QueryFriendsInfo");
}

} // namespace Gridwell
