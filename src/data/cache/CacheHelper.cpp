/*
 * Collects events and exceptions in queues and sends them on in the background, together with a
 * table row of each for the BigQuery warehouse. UploadEvent and UpLoadException fill the queues
 * under the lock in `shared`. Pump, run by Update, starts coroutines at intervals that drain
 * events and exceptions, and a worker task that either logs in or posts one batch of rows. The
 * profile is read into the `columns` snapshot, from which rows can be built on other threads.
 * Workers capture `shared` instead of the component, and _IsBusy keeps Pump from starting a second
 * one.
 */
#include "data/cache/CacheHelper.h"

#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/hooks/DataHooks.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/EnvironmentEntity.h"
#include "data/settings/GameContext.h"
#include "online/cloud/ICloudServices.h"
#include "platform/base/Format.h"
#include "platform/device/Device.h"
#include "platform/threading/Task.h"
#include "platform/time/Time.h"

#include <set>
#include <stdexcept>

namespace Gridwell {

using Pelkan::EventLog;
using Pelkan::Log;
namespace Format = Engine::Format;

namespace {

// The "kind" of a warehouse reply already read by ReadInsertErrors, for the log line.
std::string InsertReplyKind(const std::string& reply) {
	// A malformed reply or a missing kind gives an empty string, not an exception; an exception
	// here would make the worker queue rows again that had been delivered.
	auto answer = Pelkan::Json::JSon::ParseOrDiscarded<nlohmann::json>(reply);
	auto kind = answer.is_object() ? answer.find("kind") : answer.end();
	return kind != answer.end() && kind->is_string() ? kind->get<std::string>() : std::string();
}

// The columns of a row; parameters of these names are not repeated in "Extension".
const std::set<std::string>& RowColumns() {
	// Has to match the keys that EventRow, ExceptionRow and AppendColumns write. A column added
	// there but not here would let a parameter of the same name turn up in "Extension" as well.
	static const std::set<std::string> names = {"UserId",        "FacebookId",    "Coins",
	                                            "Score",         "Level",         "Remark",
	                                            "Module",        "EventCategory", "EventSubCategory",
	                                            "ThirdCategory", "DeviceId",      "DeviceName",
	                                            "DeviceType",    "Language",      "OS",
	                                            "Region",        "CountryCode",   "IP",
	                                            "MacAddress",    "Version",       "FPS",
	                                            "EventTimStamp", "EventTime",     "CurrentPage",
	                                            "Extension"};
	return names;
}

// Empty text becomes JSON null, which is also how UploadLogCore recognises a row still lacking its
// user id.
nlohmann::ordered_json Text(const std::string& text) {
	return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

// Parameters named like a column are left out: Mode "easy" and Level "7" give "Mode:easy".
std::string Extension(const Pelkan::EventParameters& parameters) {
	std::vector<std::string> entries;
	for (const auto& [name, value] : parameters) {
		if (!RowColumns().count(name))
			entries.push_back(name + ":" + Pelkan::EventValueText(value));
	}
	return Format::Join(entries, ",");
}

std::string ParametersText(const Pelkan::EventParameters& parameters) {
	std::vector<std::string> entries;
	for (const auto& [name, value] : parameters)
		entries.push_back(name + ":" + Pelkan::EventValueText(value));
	return Format::Join(entries, ",");
}

// The first n characters of UTF-8 text, never cutting one in two.
std::string FirstCharacters(const std::string& text, size_t n) {
	size_t at = 0;
	// Each turn takes one lead byte and then its continuation bytes, those of the form 10xxxxxx.
	// With n = 1, "éa" yields the two bytes of "é".
	for (size_t count = 0; at < text.size() && count < n; ++count) {
		++at;
		while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
			++at;
	}
	return text.substr(0, at);
}

} // namespace

void CacheHelper::Awake() {
	SingletonComponent<CacheHelper>::Awake();
	// The thread that runs Awake is taken as the main one.
	mainThread = std::this_thread::get_id();
	// The profile's first-run defaults pick a built-in head image by name.
	if (!UserInfoEx::InnerHeadImages) {
		// The instance is looked up when the hook is called, not captured, so the hook may outlive
		// this component and then returns an empty list.
		UserInfoEx::InnerHeadImages = [] {
			std::vector<std::string> names;
			if (CacheHelper* cache = CacheHelper::Instance()) {
				cache->GetInnerHeaImages();
				for (const auto& entry : cache->InnerHeadImage())
					names.push_back(entry.first);
			}
			return names;
		};
	}
}

void CacheHelper::Start() {
	// Counting from here makes the first pump wait a full interval after start-up.
	_LastUpdateTime = Engine::Time::realtimeSinceStartup();
	RefreshProfileColumns();
}

void CacheHelper::OnDestroy() {
	Quit();
}

// Reads the live profile, so it belongs on the main thread; the callers that may run elsewhere
// test OnMainThread first. The values are gathered in a local, and the lock is held only for the
// final move.
void CacheHelper::RefreshProfileColumns() {
	const UserInfo& user = UserInfo::Instance();
	ProfileColumns fresh;
	fresh.UserId = user.UserId();
	fresh.FacebookId = user.FacebookId();
	fresh.Coins = user.Coins();
	fresh.GameScore = user.GameScore();
	fresh.PassedLevel = user.PassedLevel();
	// Without environment info the device columns stay empty and are written as null.
	if (const auto& environment = user.EnvironmentInfo()) {
		fresh.DeviceId = environment->DeviceId();
		fresh.DeviceName = environment->DeviceName();
		fresh.DeviceType = environment->DeviceType();
		fresh.Language = environment->Language();
		fresh.OS = environment->OS();
		fresh.Region = environment->Region();
		fresh.CountryCode = environment->CountryCode();
		fresh.IP = environment->IP();
		fresh.MacAddress = environment->MacAddress();
	}
	fresh.Version = Pelkan::Model::GameContext::Instance().AppVersion();
	fresh.Fps = CommHelper::CurrentFps();
	fresh.CurrentPage = DataHooks::CurrentScreenId ? DataHooks::CurrentScreenId() : std::string();
	std::lock_guard guard(shared->_Lock);
	columns = std::move(fresh);
}

// Returns a copy, so a row is built from one consistent snapshot after the lock is released.
CacheHelper::ProfileColumns CacheHelper::Columns() const {
	std::lock_guard guard(shared->_Lock);
	return columns;
}

void CacheHelper::AppendColumns(Row& row, const ProfileColumns& c, bool withTime) const {
	row["DeviceId"] = Text(c.DeviceId);
	row["DeviceName"] = Text(c.DeviceName);
	row["DeviceType"] = Text(c.DeviceType);
	row["Language"] = Text(c.Language);
	row["OS"] = Text(c.OS);
	row["Region"] = Text(c.Region);
	row["CountryCode"] = Text(c.CountryCode);
	row["IP"] = Text(c.IP);
	row["MacAddress"] = Text(c.MacAddress);
	row["Version"] = Text(c.Version);
	row["FPS"] = c.Fps;
	// Exceptions are stamped with the present time; EventRow passes false and writes the event's
	// own time instead.
	if (withTime) {
		Engine::DateTime now = Engine::DateTime::UtcNow();
		row["EventTimStamp"] = Pelkan::EventTimeStamp(now);
		row["EventTime"] = Format::DateTimeText(now);
	}
}

// The user id comes from the event itself, while the other profile columns come from the latest
// snapshot.
CacheHelper::Row CacheHelper::EventRow(const Pelkan::EventEntity& entity) const {
	ProfileColumns c = Columns();
	Row row;
	row["UserId"] = Text(entity.UserId);
	row["FacebookId"] = Text(c.FacebookId);
	row["Coins"] = c.Coins;
	row["Score"] = c.GameScore;
	row["Level"] = c.PassedLevel;
	row["Remark"] = Text(entity.Remark);
	row["Module"] = Text(entity.Module);
	row["EventCategory"] = std::string(Pelkan::EventCategoryName(entity.EventCategory));
	row["EventSubCategory"] = Text(entity.SubCategory);
	row["ThirdCategory"] = Text(entity.ThirdCategory);
	AppendColumns(row, c, false);
	row["EventTimStamp"] = Pelkan::EventTimeStamp(entity.Time);
	row["EventTime"] = Format::DateTimeText(entity.Time);
	row["CurrentPage"] = Text(c.CurrentPage);
	if (!entity.Parameters.Empty())
		row["Extension"] = Extension(entity.Parameters);
	return row;
}

CacheHelper::Row CacheHelper::ExceptionRow(const std::string& title, std::exception_ptr ex,
                                           const Pelkan::EventParameters& parameters) const {
	ProfileColumns c = Columns();
	Row row;
	row["UserId"] = Text(c.UserId);
	row["FacebookId"] = Text(c.FacebookId);
	row["Coins"] = c.Coins;
	row["Score"] = c.GameScore;
	row["Level"] = c.PassedLevel;
	// The exception text is cut to 1024 characters; without an exception the remark is the title
	// followed by a comma.
	row["Remark"] = title + "," + (ex ? FirstCharacters(EventLog::ExceptionText(ex), 1024) : std::string());
	const auto* module = parameters.Find("Module");
	row["Module"] = module ? nlohmann::ordered_json(Pelkan::EventValueText(*module)) : nlohmann::ordered_json(nullptr);
	row["EventCategory"] = "Exception";
	AppendColumns(row, c, true);
	row["CurrentPage"] = Text(c.CurrentPage);
	if (!parameters.Empty())
		row["Extension"] = Extension(parameters);
	return row;
}

// An event goes three ways: into the event queue for EventDrain, as a row into the log queue when
// the warehouse is enabled, and to the social upload on the main thread.
void CacheHelper::UploadEvent(std::shared_ptr<Pelkan::EventEntity> entity) {
	if (!entity)
		return;
	Log::Info(_LogTag, Format::Fill("收集事件,类别:{0},子类别:{1},三级分类:{2},备注:{3},参数:{4}",
	                                std::string(Pelkan::EventCategoryName(entity->EventCategory)), entity->SubCategory,
	                                entity->ThirdCategory, entity->Remark, ParametersText(entity->Parameters)));
	if (OnMainThread())
		RefreshProfileColumns();
	// The row is built before the lock is taken, because EventRow takes the same lock through
	// Columns.
	std::optional<Row> row;
	if (enableBigQuery.load())
		row = EventRow(*entity);
	{
		std::lock_guard guard(shared->_Lock);
		shared->_EventQueue.push_back(entity);
		if (row)
			shared->_LogQueue.push_back(std::move(*row));
	}
	try {
		// The services are looked up inside the action, so the ones current when it runs are used.
		// A failure to schedule it is reported, and the event stays queued.
		Pelkan::InvokeOnMainThread::Action([entity] {
			if (auto* services = Pelkan::ICloudServices::Current())
				services->UploadSocialEvent(entity);
		});
	} catch (...) {
		EventLog::Instance().ReportException("FacebookAccount", "上传Facebook事件出错", std::current_exception());
	}
}

void CacheHelper::UpLoadException(const std::string& title, std::exception_ptr ex,
                                  std::shared_ptr<Pelkan::EventParameters> parameters) {
	if (!parameters)
		parameters = std::make_shared<Pelkan::EventParameters>();
	if (OnMainThread())
		RefreshProfileColumns();
	ProfileColumns c = Columns();
	// Written into the caller's own parameter object, which the queue shares from here on.
	parameters->Set("UserId", c.UserId);
	if (!c.FacebookId.empty())
		parameters->Set("FacebookId", c.FacebookId);
	std::optional<Row> row;
	if (enableBigQuery.load())
		row = ExceptionRow(title, ex, *parameters);
	std::lock_guard guard(shared->_Lock);
	shared->_ExceptionQueue.push_back({title, ex, parameters});
	if (row)
		shared->_LogQueue.push_back(std::move(*row));
}

void CacheHelper::Update() {
	Pump();
}

// Runs every frame, but beyond refreshing the switch it acts once per PUMP_INTERVAL_SECONDS. After
// UploadLogCore has given up on logging in, the setting is no longer copied, so it cannot turn
// uploads back on.
void CacheHelper::Pump() {
	// Workers that log read the switch; the settings themselves stay on the main thread.
	if (!bigQuerySwitchedOff)
		enableBigQuery.store(ConfigHelper::Instance().IsEnableBigQuery);
	double now = Engine::Time::realtimeSinceStartup();
	if (now - _LastUpdateTime < PUMP_INTERVAL_SECONDS)
		return;
	// Reset before the network test, so an offline device is tried again after a full interval and
	// not on every frame.
	_LastUpdateTime = now;
	if (!Engine::Device::IsNetworkReachable())
		return;
	RefreshProfileColumns();
	StartCoroutine(EventDrain());
	StartCoroutine(ExceptionDrain());
	// The user id has to be known, since UploadLogCore fills it into rows that were collected
	// without one.
	if (enableBigQuery.load() && !shared->_IsBusy.load() && !Columns().UserId.empty())
		UploadLogCore(false);
}

// Sends one event per frame until the queue is empty or the backend is no longer ready; whatever
// is left waits for a later pump.
Engine::Routine CacheHelper::EventDrain() {
	auto* services = Pelkan::ICloudServices::Current();
	while (services && services->IsBackendReady()) {
		std::shared_ptr<Pelkan::EventEntity> entity;
		{
			// Taking the event off under the lock means that overlapping drains cannot send it
			// twice. The lock is released before the send and the wait for the next frame.
			std::lock_guard guard(shared->_Lock);
			if (shared->_EventQueue.empty())
				break;
			entity = shared->_EventQueue.front();
			shared->_EventQueue.pop_front();
		}
		services->SendEvent(std::string(Pelkan::EventCategoryName(entity->EventCategory)), entity->GetAllParameters());
		co_await Engine::Wait::NextFrame();
	}
}

// Works like EventDrain, on the exception queue.
Engine::Routine CacheHelper::ExceptionDrain() {
	auto* services = Pelkan::ICloudServices::Current();
	while (services && services->IsBackendReady()) {
		ExceptionItem item;
		{
			std::lock_guard guard(shared->_Lock);
			if (shared->_ExceptionQueue.empty())
				break;
			item = shared->_ExceptionQueue.front();
			shared->_ExceptionQueue.pop_front();
		}
		services->SendException(item.Title, item.Exception, item.Parameters);
		co_await Engine::Wait::NextFrame();
	}
}

// Does one step per call. When the warehouse is not logged in, the call only starts a login, and
// the rows wait for a later call; otherwise it posts one batch.
void CacheHelper::UploadLogCore(bool force) {
	try {
		auto* services = Pelkan::ICloudServices::Current();
		if (!services || !services->WarehouseInitialized()) {
			Log::Info(_LogTag, "Google Cloud Api未初始化");
			return;
		}
		if (!services->WarehouseLoggedIn()) {
			// The test is strictly greater: with a maximum of 3, the fourth failed login in a row
			// makes the next call give up.
			if (shared->_ContinusErrorTimes.load() > _MaxErrorTimes) {
				std::string text = Format::Fill("登陆Google Coud Api失败超出最大次数({0}),不再重试", _MaxErrorTimes);
				Log::Error(_LogTag, text);
				// The flag stops Pump from reading the setting again, and the atomic stops new
				// rows from being collected on any thread.
				bigQuerySwitchedOff = true;
				enableBigQuery.store(false);
				ConfigHelper::Instance().IsEnableBigQuery = false;
				EventLog::Instance().Info(CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Exception,
				                                                        "登陆Google Coud Api", "", text,
				                                                        Pelkan::EventPriority::Normal));
				return;
			}
			// Set before the task starts, so the next pump does not start another worker alongside
			// it.
			shared->_IsBusy.store(true);
			Engine::Task::Run(
			    [shared = shared, services](std::stop_token) {
				    int failures = shared->_ContinusErrorTimes.load();
				    if (failures > 0)
					    Log::Info(_LogTag, Format::Fill("正在进行第{0}次重试...", failures));
				    bool ok = false;
				    try {
					    ok = services->WarehouseLogin().get();
				    } catch (...) {
					    Log::Error(_LogTag, EventLog::ExceptionText(std::current_exception()));
				    }
				    // A success resets the count, so only failures in a row lead to giving up.
				    if (ok)
					    shared->_ContinusErrorTimes.store(0);
				    else
					    ++shared->_ContinusErrorTimes;
				    // Cleared last, so the next pump finds the failure count already updated.
				    shared->_IsBusy.store(false);
			    },
			    "CacheHelper.Login");
			return;
		}
		shared->_IsBusy.store(true);
		std::vector<Row> batch;
		{
			std::lock_guard guard(shared->_Lock);
			// Takes the oldest rows, up to the batch limit; the rest stay for later calls.
			while (!shared->_LogQueue.empty() && batch.size() < static_cast<size_t>(MAX_ROWS_PER_BATCH)) {
				batch.push_back(std::move(shared->_LogQueue.front()));
				shared->_LogQueue.pop_front();
			}
		}
		if (batch.empty()) {
			shared->_IsBusy.store(false);
			return;
		}
		std::string userId = Columns().UserId;
		nlohmann::ordered_json rows = nlohmann::ordered_json::array();
		for (Row& row : batch) {
			auto it = row.find("UserId");
			// Rows collected before the user id was known carry null here and get the present one.
			if (it != row.end() && (it->is_null() || (it->is_string() && it->get<std::string>().empty()))) {
				*it = userId;
				std::vector<std::string> entries;
				for (auto member = row.begin(); member != row.end(); ++member)
					entries.push_back(member.key() + ":" +
					                  (member->is_string() ? member->get<std::string>() : member->dump()));
				Log::DebugLog(_LogTag, "补充UserId,事件:" + Format::Join(entries, ","));
			}
			// BigQuery's insertAll request expects each row wrapped as {"json": row} in the "rows"
			// array.
			rows.push_back({{"json", row}});
		}
		std::string body = nlohmann::ordered_json{{"rows", rows}}.dump();
		std::string url = ConfigHelper::Instance().GoogleCloudApiUrl;
		// The batch travels with the task, so its rows can be queued again if the upload fails.
		Engine::Task::Run(
		    [shared = shared, services, batch = std::move(batch), body = std::move(body), url](std::stop_token) {
			    // Stays false on every failure path, including an exception, and so decides
			    // whether the rows are queued again.
			    bool delivered = false;
			    try {
				    Pelkan::ResultEntity result = services->WarehousePost(url, body).get();
				    if (!result.Success) {
					    Log::Warn(_LogTag, "上传失败," + result.ErrorMsg);
				    } else if (result.Data.empty()) {
					    Log::Info(_LogTag, "上传成功,返回数据为空");
					    delivered = true;
				    } else {
					    // A request that succeeded can still report rejected rows in its reply, so
					    // the reply is read before the batch counts as delivered.
					    if (std::optional<std::string> errors = ReadInsertErrors(result.Data)) {
						    Log::Warn(_LogTag, "上传失败," + *errors);
					    } else {
						    Log::DebugLog(_LogTag, "上传成功," + InsertReplyKind(result.Data));
						    delivered = true;
					    }
				    }
			    } catch (...) {
				    Log::Error(_LogTag, EventLog::ExceptionText(std::current_exception()));
				    std::lock_guard guard(shared->_Lock);
				    // Queued directly and not through UpLoadException, which would touch the
				    // component and add another warehouse row.
				    shared->_ExceptionQueue.push_back(
				        {"上传数据到BigQuery", std::current_exception(), std::make_shared<Pelkan::EventParameters>()});
			    }
			    if (!delivered) {
				    std::lock_guard guard(shared->_Lock);
				    // The whole batch goes to the back of the queue, behind rows added meanwhile,
				    // so rows may arrive out of order; each keeps its own time stamp.
				    for (const Row& row : batch)
					    shared->_LogQueue.push_back(row);
			    }
			    // Cleared after the rows are back, so the next upload can find them.
			    shared->_IsBusy.store(false);
		    },
		    "CacheHelper.Upload");
	} catch (...) {
		Log::Error(_LogTag, EventLog::ExceptionText(std::current_exception()));
	}
	(void)force;
}

void CacheHelper::Quit() {
	try {
		cancellation.request_stop();
		// enableBigQuery follows the setting only once Pump has run, so the setting itself is
		// asked too, unless uploads were given up. UploadLogCore then starts at most one more
		// task.
		if (enableBigQuery.load() || (!bigQuerySwitchedOff && ConfigHelper::Instance().IsEnableBigQuery))
			UploadLogCore(true);
	} catch (...) {
		Log::Error(_LogTag, EventLog::ExceptionText(std::current_exception()));
	}
}

size_t CacheHelper::EventQueueSize() const {
	std::lock_guard guard(shared->_Lock);
	return shared->_EventQueue.size();
}

size_t CacheHelper::ExceptionQueueSize() const {
	std::lock_guard guard(shared->_Lock);
	return shared->_ExceptionQueue.size();
}

// A copy, so the caller can walk it without holding the lock.
std::vector<CacheHelper::Row> CacheHelper::LogQueue() const {
	std::lock_guard guard(shared->_Lock);
	return std::vector<Row>(shared->_LogQueue.begin(), shared->_LogQueue.end());
}

// Returns the errors as JSON text, or nullopt when "insertErrors" is absent, null or empty, as in
// {"insertErrors": []}. A reply that is not an object throws, which the upload task treats as a
// failed delivery.
std::optional<std::string> CacheHelper::ReadInsertErrors(const std::string& reply) {
	auto answer = Pelkan::Json::JSon::Parse<nlohmann::json>(reply);
	if (!answer.is_object())
		throw std::invalid_argument("the warehouse reply is not a JSON object");
	auto errors = answer.find("insertErrors");
	if (errors == answer.end() || errors->is_null() || errors->empty())
		return std::nullopt;
	// With the replace handler, invalid UTF-8 in the reply is substituted; the default handler
	// would throw.
	return errors->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace Gridwell
