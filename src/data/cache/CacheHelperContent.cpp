#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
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
	if (UserInfo::Instance().PassedLevel() < settings.TriggerDownloadCloudLevelFileMinLevel &&
	    !settings.DownLoadLevelFileInApp) {
		Log::Info(_LogTag, Format::Fill("没有达到下载关卡数据条件,最小关卡等级:{0}",
		                                settings.TriggerDownloadCloudLevelFileMinLevel));
		co_return;
	}
	co_await Engine::Wait::Seconds(30);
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
	case LoadingStatus::Error:
		LoadWordDictionary();
		return std::nullopt;
	case LoadingStatus::LoadCompleted:
		break;
	}
	std::lock_guard guard(dictionary->lock);
	auto it = dictionary->WordDictionary.find(word);
	if (it != dictionary->WordDictionary.end())
		return it->second;
	return WordDictionaryEntity{word, std::nullopt};
}

bool CacheHelper::Dictionary::Read(const std::string& path) {
	std::map<std::string, WordDictionaryEntity> read;
	try {
		Log::Info(_LogTag, "正在从文件[" + path + "]加载词典...");
		std::ifstream in(path, std::ios::binary);
		if (!in)
			throw std::runtime_error("the dictionary " + path + " cannot be opened");
		std::string line;
		while (std::getline(in, line)) {
			if (!line.empty() && line.back() == '\r')
				line.pop_back();
			if (line.empty())
				continue;
			auto entry = nlohmann::json::parse(line);
			WordDictionaryEntity entity;
			entity.Word = entry.at("Word").get<std::string>();
			if (auto definitions = entry.find("Definations"); definitions != entry.end() && !definitions->is_null())
				entity.Definations = definitions->get<std::vector<std::string>>();
			read[entity.Word] = std::move(entity);
		}
		size_t size;
		{
			std::lock_guard guard(lock);
			for (auto& [word, entity] : read)
				WordDictionary[word] = std::move(entity);
			size = WordDictionary.size();
		}
		Log::Info(_LogTag, Format::Fill("加载了{0}个单词", static_cast<int64_t>(size)));
		_LoadWordDictionaryStatus.store(LoadingStatus::LoadCompleted);
		return true;
	} catch (...) {
		// What was read before the broken line stays.
		{
			std::lock_guard guard(lock);
			for (auto& [word, entity] : read)
				WordDictionary[word] = std::move(entity);
		}
		_LoadWordDictionaryStatus.store(LoadingStatus::Error);
		EventLog::Instance().ReportException(_LogTag, "加载词典", std::current_exception());
		return false;
	}
}

void CacheHelper::LoadWordDictionary() {
	std::shared_ptr<Dictionary> state = dictionary;
	state->_LoadWordDictionaryStatus.store(LoadingStatus::Loading);
	try {
		const std::string fileName = ConfigHelper::Instance().WordDictionaryFileName;
		// The name may come from the remote configuration; it must stay inside the data folder.
		auto safe = Engine::SafeJoin(Engine::Device::PersistentDataPath(), fileName);
		if (!safe)
			throw std::invalid_argument("the dictionary file name \"" + fileName + "\" is not a plain file name");
		std::string path = safe->string();
		if (std::filesystem::exists(path)) {
			state->Read(path);
			return;
		}
		Log::Info(_LogTag, "词典文件[" + path + "]不存在,准备下载...");
		std::string folder = ConfigHelper::Instance().WordDictionaryFolderInFirebaseStorage();
		std::stop_source stop = cancellation;
		Engine::Task::Run(
		    [state, path, folder, stop](std::stop_token) {
			    CommHelper::DwonLoadFiles(folder, {path}, 0, stop, [state, path] {
				    if (!std::filesystem::exists(path)) {
					    // Without this the dictionary would stay loading for the whole run.
					    Log::Info(_LogTag, "词典文件[" + path + "]下载失败,下次查词时重试");
					    state->_LoadWordDictionaryStatus.store(LoadingStatus::Error);
					    return;
				    }
				    if (state->Read(path))
					    return;
				    Pelkan::InvokeOnMainThread::Action([state, path] {
					    bool again = state->Read(path);
					    EventLog::Instance().Info(
					        again ? CommHelper::CreateEventEntity(
					                    _LogTag, Pelkan::EventCategory::Feedback, "LoadDictionarySuccess", "",
					                    "非UI线程加载词典失败但是UI线程加载成功", Pelkan::EventPriority::Normal)
					              : CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Exception, "加载词典",
					                                              "", "非UI线程及UI线程加载词典均失败",
					                                              Pelkan::EventPriority::Normal));
				    });
			    });
		    },
		    "CacheHelper.Dictionary");
	} catch (...) {
		state->_LoadWordDictionaryStatus.store(LoadingStatus::Error);
		EventLog::Instance().ReportException(_LogTag, "下载词典", std::current_exception());
	}
}

} // namespace Gridwell
