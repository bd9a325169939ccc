/*
 * Ties the player's profile, the play modes and start-up together. Its accessors read and write
 * the shared UserInfo, with setters that log and in some cases announce the change. AfterAwake
 * fills Games and so has to run before LoadData and Initial, which loop over that list. Initial
 * starts a routine that subscribes handlers, asks for the internet time and sends level parsing to
 * pool tasks, which come back to the main thread only when parsing fails. Outward calls to
 * screens, popups and ads go through Hooks, each tested before use.
 */
#include "app/GameController.h"

#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/ExtensionHelper.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "data/levels/GameDataHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/FileHelper.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "platform/base/Format.h"
#include "platform/base/LogStream.h"
#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"
#include "platform/routine/Future.h"
#include "platform/threading/Task.h"
#include "platform/ui/Input.h"
#include "play/board/BoardCreator.h"
#include "play/sources/CrushGameNormalHandler.h"

#include <algorithm>
#include <exception>

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;

namespace {

// The handler that was in place before ReportUnhandled, which passes control on to it.
std::terminate_handler previousTerminate = nullptr;

// Runs as the terminate handler, where current_exception is null if no exception is being handled.
// Such a handler must not return, so abort ends the process when there is no previous handler or
// that one comes back.
void ReportUnhandled() {
	Pelkan::EventLog::Instance().ReportException(GameController::_LogTag, "未知错误", std::current_exception());
	if (previousTerminate) {
		previousTerminate();
	}
	std::abort();
}

void LogFeedback(Pelkan::EventCategory category, const std::string& subCategory, const std::string& thirdCategory,
                 const std::string& remark) {
	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
	    GameController::_LogTag, category, subCategory, thirdCategory, remark, Pelkan::EventPriority::Normal));
}

UserInfo& Profile() {
	return UserInfo::Instance();
}

// The date of a "date" header in local time: the HTTP form (always GMT), else the general forms,
// where only a value that names UTC is moved to the local zone.
std::optional<Engine::DateTime> ParseInternetDate(const std::string& header) {
	if (header.empty()) {
		return std::nullopt;
	}
	// A header of 08:12:31 GMT becomes 16:12:31 on a device set to UTC+8.
	if (std::optional<Engine::DateTime> http = Engine::Format::ParseHttpDate(header)) {
		return http->ToLocalTime();
	}
	std::optional<Engine::DateTime> general = Engine::Format::ParseDateTime(header);
	if (general && general->Kind() == Engine::DateTimeKind::Utc) {
		return general->ToLocalTime();
	}
	return general;
}

} // namespace

// The normal mode is the current one until another source is set.
GameController::GameController() : GamePlay(&CrushGameNormalHandler::Instance()) {}

CrushGameNormalHandler& GameController::MainGamePlay() const {
	return CrushGameNormalHandler::Instance();
}

const std::map<int, std::shared_ptr<LevelData>>& GameController::LevelDictionary() const {
	return MainGamePlay().LevelDictionary;
}

std::shared_ptr<ActiveLevel> GameController::CurrentActiveLevel() const {
	return GamePlay ? GamePlay->CurrentActiveLevel() : nullptr;
}

int GameController::Coins() const {
	return Profile().Coins();
}

void GameController::SetCoins(int value) {
	// A balance below zero would let the next purchase check pass on a debt.
	const int stored = std::max(value, 0);
	// Logged before the store, while the profile still holds the old balance.
	Log::Info(_LogTag, Fill("Coin changed,{0}-->{1}", Profile().Coins(), stored));
	Profile().SetCoins(stored);
}

int GameController::GameScore() const {
	return Profile().GameScore();
}

// Has no equality test, unlike SetPassedLevel, so ScoreChanged goes out even when the score stays
// the same.
void GameController::SetGameScore(int value) {
	Log::Info(_LogTag, Fill("Score changed,{0}-->{1}", Profile().GameScore(), value));
	Profile().SetGameScore(value);
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::ScoreChanged(), Engine::MakeArgs(value));
}

int GameController::PassedLevel() const {
	return Profile().PassedLevel();
}

void GameController::SetPassedLevel(int value) {
	if (value == Profile().PassedLevel()) {
		return;
	}
	Log::Info(_LogTag, Fill("Passed level changed,{0}-->{1}", Profile().PassedLevel(), value));
	Profile().SetPassedLevel(value);
}

int GameController::FreeShuffleTimes() const {
	return UserInfoEx::GetFreeToolTimes(Profile(), "Shuffle");
}

void GameController::SetFreeShuffleTimes(int value) {
	SetFreeTool("Shuffle", value);
}

int GameController::FreeSearchTimes() const {
	return UserInfoEx::GetFreeToolTimes(Profile(), "Search");
}

void GameController::SetFreeSearchTimes(int value) {
	SetFreeTool("Search", value);
}

int GameController::FreeLettersHintTimes() const {
	return UserInfoEx::GetFreeToolTimes(Profile(), "LettersHint");
}

void GameController::SetFreeLettersHintTimes(int value) {
	SetFreeTool("LettersHint", value);
}

// Shared by the three free-tool setters. The key names both the profile entry and the tool in the
// event, so it must match the one the getter uses. A negative count is stored, and announced, as
// 0.
void GameController::SetFreeTool(const char* key, int value) {
	const int stored = std::max(value, 0);
	const std::string tool(key);
	Log::Info(_LogTag,
	          Fill("Free " + tool + " times changed,{0}-->{1}", UserInfoEx::GetFreeToolTimes(Profile(), tool), stored));
	Profile().FreeToolsTimes()[tool] = stored;
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::FreeToolTimesChanged(), Engine::MakeArgs(tool, stored));
}

// ScoreChanged goes out first with the total, then GainScore with the amount: adding 20 to 100
// sends 120, then 20. An amount of zero or less sends only ScoreChanged.
void GameController::AddScore(int addScore) {
	SetGameScore(GameScore() + addScore);
	if (addScore > 0) {
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::GainScore(), Engine::MakeArgs(addScore));
	}
}

// A price equal to the balance passes and leaves 0. A negative price is refused, since subtracting
// it would add coins. On false the balance is untouched; on true the caller still has to refresh
// the coin display.
bool GameController::SpendCoins(int coins, const std::string& reason) {
	if (coins < 0 || Coins() < coins) {
		Log::Warn(_LogTag, Fill("金币不足,{0}需要{1},当前{2}", reason, coins, Coins()));
		return false;
	}
	Log::Info(_LogTag, Fill("{0}花费金币{1}", reason, coins));
	SetCoins(Coins() - coins);
	return true;
}

// The balance is stored before any display work, so the display gets the new number. Without
// renewToUI the early return skips the sound too, whatever playAudio says.
void GameController::GiveCoins(int coins, bool renewToUI, bool playAudio) {
	SetCoins(Coins() + coins);
	if (!renewToUI) {
		return;
	}
	if (playAudio) {
		StartCoroutine(RepeatPlay(coins));
	}
	RenewCoinToUI(true);
}

// Plays once per coin up to three: 2 coins give two sounds, 50 give three, zero or fewer give
// none. As a routine it spaces the sounds over time while GiveCoins returns at once.
Engine::Routine GameController::RepeatPlay(int coins) {
	for (int index = 0; index < std::min(3, coins); ++index) {
		CommHelper::PlayAudio(ResPath::CollectCoinAudio);
		co_await Engine::Wait::Seconds(ConfigHelper::Instance().RepeatPlayAudioInterval());
	}
}

void GameController::RenewCoinToUI(bool playAnimination) {
	if (Hooks.SetCoinsText) {
		Hooks.SetCoinsText(Coins(), playAnimination);
	}
}

// The level after the last passed one, capped at the number loaded: with 200 levels and all 200
// passed it stays 200. While the dictionary is empty the cap makes it 0.
int GameController::GetCurrentLevel() const {
	return std::min(static_cast<int>(LevelDictionary().size()), PassedLevel() + 1);
}

// A number past the end gives the last level: with 200 levels, 250 looks up 200. The cap uses the
// map's size as its highest key, so it relies on levels numbered from 1 without gaps. A number not
// in the map gives null.
std::shared_ptr<LevelData> GameController::GetLevelDataByLevelNum(int levelNum) const {
	const auto& levels = LevelDictionary();
	levelNum = std::min(levelNum, static_cast<int>(levels.size()));
	auto found = levels.find(levelNum);
	return found == levels.end() ? nullptr : found->second;
}

void GameController::AfterAwake() {
	// Static, so the handlers go in once per process and not once per controller. Installing again
	// would save ReportUnhandled as its own predecessor, and it would then call itself without
	// end.
	static bool hookInstalled = false;
	if (!hookInstalled) {
		hookInstalled = true;
		previousTerminate = std::set_terminate(ReportUnhandled);
		// What the engine catches in hooks, routines, frame hooks and pool tasks is reported too.
		Engine::Task::SetFailureHook(
		    [](std::exception_ptr error) { Pelkan::EventLog::Instance().ReportException(_LogTag, "未知错误", error); });
		Engine::LogStream::MainThread().Add(Engine::LogStream::Listener(
		    std::function<void(const std::string&, const std::string&, Engine::LogStream::Kind)>(
		        [](const std::string& message, const std::string&, Engine::LogStream::Kind kind) {
			        // Other kinds of log entry are ignored. The listener receives only text, so
			        // the message is wrapped in a runtime_error to give ReportException the
			        // exception pointer it takes.
			        if (kind == Engine::LogStream::Kind::Exception)
				        Pelkan::EventLog::Instance().ReportException(
				            _LogTag, "未知错误", std::make_exception_ptr(std::runtime_error(message)));
		        })));
	}
	// Plain pointers to the shared instances; the controller does not own them. The order here is
	// the order in which LoadData and StartUp go through the sources.
	Games.push_back(&CrushGameNormalHandler::Instance());
	Games.push_back(&CrushGameDailyPuzzleHandler::Instance());
	Games.push_back(&QuotesGameHandler::Instance());
	Log::Info(_LogTag, Fill("已实现玩法:{0}", Games.size()));
	if (Hooks.BeforeInitial) {
		Hooks.BeforeInitial();
	}
}

void GameController::LoadData() {
	const nlohmann::ordered_json& record = Pelkan::SaveManager::Instance().LoadSave(std::string_view(SaveId));
	for (IGamePlay* source : Games) {
		source->LoadData(record);
	}
}

Engine::RoutineHandle GameController::Initial() {
	return StartCoroutine(StartUp());
}

std::string GameController::Label(const IGamePlay& source) {
	return Fill("{0}-{1}", GameCategoryName(source.Category()), PlayModeName(source.Mode()));
}

// Subscribes first, then starts the loads, then waits for the UI hook. GameDataHelper is
// initialised only once that hook has finished; the level tasks run on meanwhile, and nothing here
// waits for them, so levels may still be missing at the end of this routine.
Engine::Routine GameController::StartUp() {
	Pelkan::EventManager::Instance().RegisterEventHandler(Pelkan::EventId::CheckMyInfo(),
	                                                      Engine::MakeDelegate(this, &GameController::OnCheckMyInfo));
	if (Hooks.AddScreenSwitching) {
		Hooks.AddScreenSwitching([](const std::string& left, const std::string&) {
			if (left == "Game") {
				BoardCreator::Abort();
			}
		});
	}
	// The answer arrives later, when the controller may be gone; the Ref then tests false and the
	// result is dropped.
	GetInternetTime([self = Engine::Ref<GameController>(this)](std::optional<Engine::DateTime> time) {
		if (self) {
			self->OnGetInternetTime(time);
		}
	});
	// Added before the loads begin, so that a pack finished early is not missed.
	MainGamePlay().AfterLoadLevelPackN().Add(Engine::MakeDelegate(this, &GameController::OnLevelPackLoaded));
	for (IGamePlay* source : Games) {
		LoadLevels(*source);
	}
	if (Hooks.UIInitial) {
		co_await Hooks.UIInitial();
	}
	GameDataHelper::Instance().Initial();
}

// Reads the files on the calling thread and parses them in a pool task. A failed parse gets one
// more try on the main thread. A source ends up in withoutLevels when it had no files or when both
// tries failed.
void GameController::LoadLevels(IGamePlay& source) {
	const std::string label = Label(source);
	Log::Info(_LogTag, "正在加载[" + label + "]关卡数据...");
	std::optional<IGamePlay::LevelFiles> files = source.ReadLevelFiles();
	if (!files || files->empty()) {
		Log::Error(_LogTag, "读取[" + label + "]关卡数据失败");
		withoutLevels.insert(&source);
		return;
	}
	// The task and the main-thread retry both need the texts after this function has returned.
	// Shared ownership keeps them alive until the last user is done, and const keeps either from
	// changing them.
	auto texts = std::make_shared<const IGamePlay::LevelFiles>(std::move(*files));
	IGamePlay* target = &source;
	Engine::Task::Run(
	    [target, texts, label](std::stop_token) {
		    if (target->LoadLevelData(*texts)) {
			    return;
		    }
		    // Posted to the main thread because the retry's outcome changes withoutLevels, which
		    // has no lock of its own.
		    Pelkan::InvokeOnMainThread::Action([target, texts, label] {
			    if (target->LoadLevelData(*texts)) {
				    LogFeedback(Pelkan::EventCategory::Feedback, "LoadLevelDataSuccess", label,
				                "非UI线程加载数据失败但是UI线程加载成功");
			    } else {
				    // Looked up afresh, since the controller that started the load may no longer
				    // exist.
				    if (GameController* controller = Instance())
					    controller->withoutLevels.insert(target);
				    LogFeedback(Pelkan::EventCategory::Exception, "LoadLevelDataFailed", label,
				                "非UI线程及UI线程加载数据均失败");
			    }
		    });
	    },
	    "LoadLevelData " + label);
}

void GameController::GetInternetTime(std::function<void(std::optional<Engine::DateTime>)> completedAction) {
	StartCoroutine(RequestInternetTime(std::move(completedAction)));
}

// Tries the comma-separated addresses in turn and stops at the first with a readable date header.
// The request runs in a pool task, and awaiting its future suspends this routine without blocking
// the main thread. When the routine runs to its end, completedAction has been called once, with
// nullopt if no address gave a time.
Engine::Routine
GameController::RequestInternetTime(std::function<void(std::optional<Engine::DateTime>)> completedAction) {
	for (const std::string& address : Engine::Format::Split(ConfigHelper::Instance().NetTimeUrl, ',')) {
		Log::Info(_LogTag, "正在请求" + address + "...");
		auto promise = std::make_shared<Engine::Promise<Engine::HttpResponse>>();
		Engine::Future<Engine::HttpResponse> answer = promise->GetFuture();
		Engine::Task::Run(
		    [promise, address](std::stop_token) {
			    Engine::HttpRequest request;
			    request.Url = address;
			    request.TimeoutMilliseconds = INTERNET_TIME_TIMEOUT_SECONDS * 1000;
			    promise->SetValue(Engine::HttpClient::Send(request));
		    },
		    "internet time");
		std::string header;
		bool answered = true;
		// An exception from the awaited answer counts as no answer, so the loop goes on to the
		// next address.
		try {
			Engine::HttpResponse response = co_await answer;
			header = response.Header("date").value_or("");
		} catch (...) {
			answered = false;
		}
		std::optional<Engine::DateTime> time = answered ? ParseInternetDate(header) : std::nullopt;
		if (time) {
			Log::Info(_LogTag, "互联网UTC时间:" + header + ",解析后:" + Engine::Format::DateTimeText(*time));
			if (completedAction) {
				completedAction(time);
			}
			co_return;
		}
		Log::Info(_LogTag, "[" + address + "]解析互联网时间[" + header + "]失败");
	}
	if (completedAction) {
		completedAction(std::nullopt);
	}
}

// NetDate is set in both cases before the event goes out, so listeners can rely on it. The payload
// has one slot either way, filled only when a time was obtained, which lets a listener tell a real
// time from the local fallback.
void GameController::OnGetInternetTime(std::optional<Engine::DateTime> time) {
	if (time) {
		Profile().NetDate = time->Date();
	} else {
		Profile().NetDate = CommHelper::Today();
		Log::Info(_LogTag, "获取互联网时间失败,使用本地时间");
		LogFeedback(Pelkan::EventCategory::Feedback, "GetInternetTimeFailed", "", "获取互联网时间失败");
	}
	Engine::Args payload(1);
	if (time) {
		payload[0] = *time;
	}
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::GetInternetTimeScucess(), payload);
}

void GameController::OnCheckMyInfo(const Engine::Args& data) {
	try {
		Log::Info(_LogTag, "检查信息完成");
		std::shared_ptr<Pelkan::FirebaseEntity> entity;
		// With no argument, or one of another type, entity stays null and the hook is still called
		// with it.
		if (const auto* record = Engine::ArgAt<std::shared_ptr<Pelkan::FirebaseEntity>>(data, 0)) {
			entity = *record;
		}
		if (Hooks.CheckUserData) {
			Hooks.CheckUserData(entity);
		}
	} catch (...) {
		// Logged and dropped here, so a failing check does not reach the sender of the event.
		Log::Info(_LogTag, Pelkan::EventLog::ExceptionText(std::current_exception()));
	}
}

// Only the pack holding the next level matters. With 25 levels passed the next is 26, so a pack of
// 21 to 40 refreshes the indices and one of 41 to 60 does not. Both ends of the range count, and a
// null pack is ignored.
void GameController::OnLevelPackLoaded(std::shared_ptr<PackInfo> pack) {
	const int next = PassedLevel() + 1;
	if (pack && pack->StartLevelNumber <= next && next <= pack->EndLevelNumber) {
		MainGamePlay().SetNextLevelIndices();
	}
}

// The back key quits only from the Home screen with no popup active. A missing HasActivePopup hook
// counts as no popup, while a missing CurrentScreenId or QuitApp hook turns the key off.
void GameController::Update() {
	if (!Engine::Input::BackKeyDown() || !Hooks.CurrentScreenId || Hooks.CurrentScreenId() != "Home") {
		return;
	}
	if ((Hooks.HasActivePopup && Hooks.HasActivePopup()) || !Hooks.QuitApp) {
		return;
	}
	Hooks.QuitApp();
}

void GameController::OnApplicationPause(bool paused) {
	if (Hooks.PauseAds) {
		Hooks.PauseAds(paused);
	}
	// A mobile system may end a paused app without calling it again, so progress is saved now and
	// not left to OnDestroy.
	if (paused) {
		Pelkan::SaveManager::Instance().Save();
	}
}

void GameController::OnDestroy() {
	// The bus and the source outlive this object, so its handlers leave with it.
	Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::CheckMyInfo(),
	                                                        Engine::MakeDelegate(this, &GameController::OnCheckMyInfo));
	MainGamePlay().AfterLoadLevelPackN().Remove(Engine::MakeDelegate(this, &GameController::OnLevelPackLoaded));
	Pelkan::SaveManager::Instance().Save();
}

void GameController::SaveDataForPushService() {
	try {
		std::filesystem::path path = Engine::Device::PersistentDataPath() / "push.txt";
		UserInfo& profile = Profile();
		PushServiceEntity entity;
		entity.LastQuitTime = Engine::Format::DateTimeText(CommHelper::LocalNow());
		if (profile.LastGetDailyRewardDate()) {
			entity.LastCollectDailyRewardTime = Engine::Format::DateText(*profile.LastGetDailyRewardDate());
		}
		entity.PassedLevel = profile.PassedLevel();
		entity.Coins = profile.Coins();
		entity.Score = profile.GameScore();
		// The current mode's furthest level decides whether anything is written; without one, an
		// existing file stays as it is. CurrentLevel below comes from the normal mode, whichever
		// mode is current, and is 0 if that has no such level.
		std::shared_ptr<ActiveLevel> level = GamePlay ? GamePlay->GetMaxLevelInfo() : nullptr;
		if (!level) {
			Log::Info(_LogTag, "无需保存推送消息数据");
			return;
		}
		std::shared_ptr<ActiveLevel> furthest = MainGamePlay().GetMaxLevelInfo();
		entity.CurrentLevel = furthest ? furthest->CurrentLevelNumber() : 0;
		// A tip is given only for an unfinished level with at least one word found. It is the
		// first unfound word in the level's own order: with A, B, C and only A found, the tip is
		// B.
		if (!level->IsCompleted() && level->levelSaveData && level->levelData &&
		    !level->levelSaveData->foundLevelWords.empty()) {
			for (const std::string& word : level->levelData->Words) {
				if (!level->IsFound(word)) {
					entity.TipAnswer = word;
					break;
				}
			}
		}
		Pelkan::Json::JSon::Value record;
		record["LastQuitTime"] = entity.LastQuitTime;
		// An absent value is written as null, so the record has the same keys each time.
		record["LastCollectDailyRewardTime"] =
		    entity.LastCollectDailyRewardTime ? Pelkan::Json::JSon::Value(*entity.LastCollectDailyRewardTime) : nullptr;
		record["PassedLevel"] = entity.PassedLevel;
		record["CurrentLevel"] = entity.CurrentLevel;
		record["Coins"] = entity.Coins;
		record["Score"] = entity.Score;
		record["TipAnswer"] = entity.TipAnswer ? Pelkan::Json::JSon::Value(*entity.TipAnswer) : nullptr;
		Pelkan::Tools::FileHelper::Save(path, Pelkan::Json::JSon::Serialize(record), false);
		Log::Info(_LogTag, Fill("保存推送消息到文件[{0}],最新关卡:{1}", path.string(), entity.PassedLevel));
	} catch (...) {
		Log::Error(_LogTag, Pelkan::EventLog::ExceptionText(std::current_exception()));
	}
}

} // namespace Gridwell
