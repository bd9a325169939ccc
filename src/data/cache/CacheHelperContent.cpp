/*
 * Runs the delayed check for chapter files and keeps the word dictionary that lookups read. A
 * lookup starts the dictionary load if none has succeeded yet. The file is then parsed on a pool
 * task, after a download if it is absent, and the result is adopted on the main thread. An atomic
 * status steers this: it turns to Loading before work starts, and to LoadCompleted only once the
 * map is in place. The tasks hold the dictionary state by shared pointer instead of using the
 * component.
 */
#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/cache/CacheHelper.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Format.h"
#include "platform/device/Device.h"
#include "platform/device/SafePath.h"
#include "platform/threading/Task.h"

#include <filesystem>
#include <fstream>

namespace Gridwell {

using Pelkan::EventLog;
using Pelkan::Log;
namespace Format = Engine::Format;

void CacheHelper::Initial() {
	if (UserInfo::Instance().IsFirstTimeOpen())
		return;
	StartCoroutine(CheckLevelData());
}

Engine::Routine CacheHelper::CheckLevelData() {
	co_await Engine::Wait::NextFrame();
	const ConfigHelper& settings = ConfigHelper::Instance();
	// Stops only when the level is too low and the in-app switch is off. With a minimum of 20, a
	// player at level 5 goes on only if the switch is set.
	if (UserInfo::Instance().PassedLevel() < settings.TriggerDownloadCloudLevelFileMinLevel &&
	    !settings.DownLoadLevelFileInApp) {
		Log::Info(_LogTag, Format::Fill("没有达到下载关卡数据条件,最小关卡等级:{0}",
		                                settings.TriggerDownloadCloudLevelFileMinLevel));
		co_return;
	}
	co_await Engine::Wait::Seconds(30);
	// Each attempt is followed by 10 s of waiting, even a successful one, so ten failures end the
	// routine after about 130 s plus the time of the checks.
	for (int attempt = 0; attempt < 10; ++attempt) {
		Log::Info(_LogTag, "开始检查是否需要下载关卡数据...");
		bool checked = CommHelper::CheckLevelData(cancellation, nullptr);
		co_await Engine::Wait::Seconds(10);
		if (checked)
			co_return;
	}
	Log::Info(_LogTag, "检查是否需要下载关卡数据失败,超出最大重试次数");
}

std::optional<WordDictionaryEntity> CacheHelper::GetWordDefination(const std::string& word) {
	switch (dictionary->_LoadWordDictionaryStatus.load()) {
	case LoadingStatus::Loading:
		return std::nullopt;
	case LoadingStatus::Initial:
	// After an error the next lookup tries again, until two parse failures make LoadWordDictionary
	// return at once.
	case LoadingStatus::Error:
		LoadWordDictionary();
		return std::nullopt;
	case LoadingStatus::LoadCompleted:
		break;
	}
	// The entry is copied out under the lock, so the caller holds no reference into the map.
	std::lock_guard guard(dictionary->lock);
	auto it = dictionary->WordDictionary.find(word);
	if (it != dictionary->WordDictionary.end())
		return it->second;
	return WordDictionaryEntity{word, std::nullopt};
}

// A missing Word throws, while a missing or null Definations is accepted and simply not filled in.
WordDictionaryEntity CacheHelper::ReadDictionaryLine(const std::string& line) {
	auto entry = Pelkan::Json::JSon::Parse<nlohmann::json>(line);
	WordDictionaryEntity entity;
	entity.Word = entry.at("Word").get<std::string>();
	if (auto definitions = entry.find("Definations"); definitions != entry.end() && !definitions->is_null())
		entity.Definations = definitions->get<std::vector<std::string>>();
	return entity;
}

// All or nothing: one broken line discards the entries read so far. The exception is handed out as
// a pointer so that it can be reported on another thread.
std::optional<std::map<std::string, WordDictionaryEntity>> CacheHelper::Dictionary::Parse(const std::string& path,
                                                                                          std::exception_ptr& error) {
	try {
		std::ifstream in(path, std::ios::binary);
		if (!in)
			throw std::runtime_error("the dictionary " + path + " cannot be opened");
		std::map<std::string, WordDictionaryEntity> read;
		std::string line;
		while (std::getline(in, line)) {
			// Binary mode keeps the carriage return of a CRLF ending; once it is removed, a blank
			// line is really empty and gets skipped.
			if (!line.empty() && line.back() == '\r')
				line.pop_back();
			if (line.empty())
				continue;
			WordDictionaryEntity entity = ReadDictionaryLine(line);
			// When a word occurs twice, the later line wins.
			read[entity.Word] = std::move(entity);
		}
		return read;
	} catch (...) {
		error = std::current_exception();
		return std::nullopt;
	}
}

void CacheHelper::Dictionary::Adopt(std::map<std::string, WordDictionaryEntity> read) {
	size_t size;
	{
		std::lock_guard guard(lock);
		WordDictionary = std::move(read);
		size = WordDictionary.size();
	}
	Log::Info(_LogTag, Format::Fill("加载了{0}个单词", static_cast<int64_t>(size)));
	// Stored last, so whoever sees LoadCompleted finds the full map.
	_LoadWordDictionaryStatus.store(LoadingStatus::LoadCompleted);
}

void CacheHelper::ParseDictionary(std::shared_ptr<Dictionary> state, std::string path, std::string folder,
                                  std::stop_source stop) {
	Log::Info(_LogTag, "正在从文件[" + path + "]加载词典...");
	// The file is large: parsed on the main thread it would stall a frame for a visible while.
	Engine::Task::Run(
	    [state, path, folder, stop](std::stop_token) {
		    std::exception_ptr error;
		    // Shared between the pool task and the main-thread action, so the large map is moved
		    // into place and not copied.
		    auto read = std::make_shared<std::optional<std::map<std::string, WordDictionaryEntity>>>(
		        Dictionary::Parse(path, error));
		    Pelkan::InvokeOnMainThread::Action([state, path, folder, stop, read, error] {
			    if (*read) {
				    state->Adopt(std::move(**read));
				    return;
			    }
			    EventLog::Instance().ReportException(_LogTag, "加载词典", error);
			    // Set aside, so the next load does not read and report the same broken file again.
			    std::error_code ignored;
			    std::filesystem::rename(path, path + ".unreadable", ignored);
			    // The first failure makes the count 1 and leads to a new download; the second
			    // makes it 2 and ends the attempts.
			    if (++state->parseFailures >= 2) {
				    Log::Error(_LogTag, "The downloaded dictionary does not parse either; words show no definitions "
				                        "for the rest of the run");
				    state->_LoadWordDictionaryStatus.store(LoadingStatus::Error);
				    return;
			    }
			    Log::Error(_LogTag, "The dictionary " + path + " does not parse; it is set aside and downloaded again");
			    // The status is still Loading here, so lookups during the second download do not
			    // start another load.
			    DownloadDictionary(state, path, folder, stop);
		    });
	    },
	    "CacheHelper.ParseDictionary");
}

void CacheHelper::DownloadDictionary(std::shared_ptr<Dictionary> state, std::string path, std::string folder,
                                     std::stop_source stop) {
	Engine::Task::Run(
	    [state, path, folder, stop](std::stop_token) {
		    CommHelper::DwonLoadFiles(folder, {path}, 0, stop, [state, path, folder, stop] {
			    // The callback receives no result, so the presence of the file tells whether the
			    // download worked. A failed download does not count as a parse failure, and later
			    // lookups may retry it.
			    if (!std::filesystem::exists(path)) {
				    // Without this the dictionary would stay loading for the whole run.
				    Log::Info(_LogTag, "词典文件[" + path + "]下载失败,下次查词时重试");
				    state->_LoadWordDictionaryStatus.store(LoadingStatus::Error);
				    return;
			    }
			    ParseDictionary(state, path, folder, stop);
		    });
	    },
	    "CacheHelper.Dictionary");
}

// Call on the main thread: parseFailures is a plain int that the main-thread action also changes.
void CacheHelper::LoadWordDictionary() {
	std::shared_ptr<Dictionary> state = dictionary;
	if (state->parseFailures >= 2)
		return;
	// Set before any task is started, so further lookups return early and no second load runs
	// beside this one.
	state->_LoadWordDictionaryStatus.store(LoadingStatus::Loading);
	try {
		const std::string fileName = ConfigHelper::Instance().WordDictionaryFileName;
		// The name may come from the remote configuration; it must stay inside the data folder.
		auto safe = Engine::SafeJoin(Engine::Device::PersistentDataPath(), fileName);
		// Thrown to reach the catch below, which gives a bad name the same Error status and report
		// as any other failure to start.
		if (!safe)
			throw std::invalid_argument("the dictionary file name \"" + fileName + "\" is not a plain file name");
		std::string path = safe->string();
		std::string folder = ConfigHelper::Instance().WordDictionaryFolderInFirebaseStorage();
		if (std::filesystem::exists(path)) {
			ParseDictionary(state, path, folder, cancellation);
			return;
		}
		Log::Info(_LogTag, "词典文件[" + path + "]不存在,准备下载...");
		DownloadDictionary(state, path, folder, cancellation);
	} catch (...) {
		state->_LoadWordDictionaryStatus.store(LoadingStatus::Error);
		EventLog::Instance().ReportException(_LogTag, "下载词典", std::current_exception());
	}
}

} // namespace Gridwell
