/*
 * Finds which chapter files are not yet available and downloads them one after another into the
 * local level folder. CheckLevelData compares the fixed chapter list with the names it finds, then
 * hands the missing paths to DwonLoadFiles on a pool task. DwonLoadFiles fetches one file, and its
 * callbacks call it again with the next index until the list ends, the run is cancelled or an
 * error stops it. The completion callback marks the end of the run, not its success.
 */
#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "data/cache/ResourceHelper.h"
#include "data/hooks/DataHooks.h"
#include "data/hub/CommHelper.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "online/cloud/ICloudServices.h"
#include "platform/base/Format.h"
#include "platform/device/AtomicFile.h"
#include "platform/threading/Task.h"

#include <filesystem>
#include <set>

namespace Gridwell {

namespace {

// The chapter layout of the normal mode.
std::vector<std::string> LevelLayout() {
	// Kept in numeric order, because CheckLevelData cuts the list from the end and so keeps the
	// lowest chapters.
	std::vector<std::string> names;
	for (int i = 1; i <= 100; ++i)
		names.push_back("Word_" + std::to_string(i));
	return names;
}

} // namespace

// False means the backend is not ready and completion is not called. True means either that
// nothing was missing or that a download task was started.
bool CommHelper::CheckLevelData(std::stop_source cancellation, std::function<void()> completion) {
	using Pelkan::Log;
	auto* services = Pelkan::ICloudServices::Current();
	if (!services || !services->IsBackendReady())
		return false;
	Log::Info(_LogTag, "正在检查是否需要下载关卡数据文件...");
	const ConfigHelper& settings = ConfigHelper::Instance();
	std::set<std::string> present;
	// With DownLoadLevelFileInApp set, built-in chapters do not count as present, so only files in
	// the download folder can spare a download.
	if (!settings.DownLoadLevelFileInApp) {
		for (const auto& asset : Pelkans::Resource::ResourceHelper::LoadAllTextFromResources(ResPath::LevelDataRootDir))
			present.insert(asset->name);
	}
	std::filesystem::path folder = ResPath::DownLoadLevelDataPath();
	std::error_code error;
	// Given an error_code, is_directory answers false for a missing folder instead of throwing,
	// which leads to the branch that creates it.
	if (std::filesystem::is_directory(folder, error)) {
		for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
			// The stem drops the extension, so Word_7.json is recorded as Word_7 and matches the
			// layout's names.
			if (entry.is_regular_file() && entry.path().extension() == ".json")
				present.insert(entry.path().stem().string());
		}
	} else {
		Log::Info(_LogTag, "创建下载关卡数据目录:" + folder.string());
		std::filesystem::create_directories(folder, error);
	}
	Log::Info(_LogTag,
	          "已有关卡数据:" + Engine::Format::Join(std::vector<std::string>(present.begin(), present.end()), ","));
	std::vector<std::string> wanted = LevelLayout();
	// In this mode only Word_1 to Word_20 are considered, however many the layout lists.
	if (settings.DownLoadLevelFileInApp && wanted.size() > 20)
		wanted.resize(20);
	std::vector<std::string> missing;
	for (const std::string& name : wanted) {
		if (!present.count(name))
			missing.push_back(name);
	}
	if (missing.empty()) {
		Log::Info(_LogTag, "没有需要下载的关卡数据");
		// Runs on the calling thread before this method returns, unlike the download path, where
		// it comes later.
		if (completion)
			completion();
		return true;
	}
	Log::Info(_LogTag, "需要下载[" + Engine::Format::Join(missing, ",") + "]章节的关卡数据");
	std::string folderName = settings.LevelDataFolderInFirebaseStorage();
	// Everything is captured by value because the task outlives this call. Copies of a stop_source
	// share one state, so a stop requested by the caller is still seen here; the task's own token
	// is not used.
	Engine::Task::Run(
	    [missing, folder, folderName, cancellation, completion](std::stop_token) {
		    try {
			    std::vector<std::string> paths;
			    for (const std::string& name : missing)
				    paths.push_back((folder / (name + ".json")).string());
			    // An empty reply or an error page would replace the built-in chapter and shift every later
			    // level, so only a text that reads as a chapter is kept.
			    DwonLoadFiles(folderName, paths, 0, cancellation, completion,
			                  [](std::string_view text, std::string& reason) {
				                  // Without the hook no text can be judged, so each file is
				                  // refused and the files already on disk stay.
				                  if (!DataHooks::IsChapterText) {
					                  reason = "no chapter check is installed";
					                  return false;
				                  }
				                  return DataHooks::IsChapterText(text, reason);
			                  });
		    } catch (...) {
			    // Completion is still called after an exception, so a caller waiting for the end
			    // is not left hanging.
			    Pelkan::EventLog::Instance().ReportException(_LogTag, "下载关卡数据", std::current_exception());
			    if (completion)
				    completion();
		    }
	    },
	    "CommHelper.CheckLevelData");
	return true;
}

// With three paths the index runs 0, 1, 2, and the call with 3 finishes. An empty list finishes at
// once. A null accept takes any content.
void CommHelper::DwonLoadFiles(const std::string& folder, std::vector<std::string> paths, size_t index,
                               std::stop_source cancellation, std::function<void()> completion, AcceptDownload accept) {
	using Pelkan::Log;
	auto finish = [completion] {
		if (completion)
			completion();
	};
	// Checked only between files: a transfer already running is still judged and saved before the
	// stop takes effect.
	if (cancellation.stop_requested()) {
		Log::Info(_LogTag, "操作被取消");
		return finish();
	}
	if (index >= paths.size()) {
		Log::Info(_LogTag, "全部文件下载完毕");
		return finish();
	}
	// Looked up again for each file, since the service may have gone since the last one; that ends
	// the run like a finished list.
	auto* services = Pelkan::ICloudServices::Current();
	if (!services) {
		Log::Info(_LogTag, "全部文件下载完毕");
		return finish();
	}
	std::string path = paths[index];
	std::string name = std::filesystem::path(path).filename().string();
	Log::Info(_LogTag, "正在下载[" + name + "]...");
	// Both callbacks copy what they need, as they may run after this call has returned and its
	// locals are gone.
	services->DownloadBytes(
	    folder, name,
	    [=](std::string bytes) {
		    Log::Info(_LogTag, Engine::Format::Fill("下载完成,共{0}字节,保存文件[{1}]",
		                                            static_cast<int64_t>(bytes.size()), path));
		    std::string reason;
		    // A refused text costs only this file: nothing is written, the reason is logged and
		    // the next index follows.
		    if (accept && !accept(bytes, reason)) {
			    Log::Error(_LogTag, "下载的文件[" + name + "]不是有效的关卡数据,保留内置关卡: " + reason);
			    Pelkan::InvokeOnMainThread::Action([name, reason] {
				    Pelkan::EventLog::Instance().Info(CreateEventEntity(_LogTag, Pelkan::EventCategory::Exception,
				                                                        "下载文件", name, reason,
				                                                        Pelkan::EventPriority::Normal));
			    });
			    return DwonLoadFiles(folder, paths, index + 1, cancellation, completion, accept);
		    }
		    // Written whole or not at all, so a failure never leaves a half chapter for the next launch.
		    if (!Engine::WriteFileAtomic(path, bytes)) {
			    Pelkan::EventLog::Instance().ReportException(
			        _LogTag, "下载文件[" + name + "]",
			        std::make_exception_ptr(std::runtime_error("the file " + path + " could not be written")));
			    Log::Info(_LogTag, "发生了异常,终止剩下文件下载操作");
			    return finish();
		    }
		    DwonLoadFiles(folder, paths, index + 1, cancellation, completion, accept);
	    },
	    [=](int code, std::string message) {
		    Log::Error(_LogTag, Engine::Format::Fill("下载文件[{0}]失败,错误代码:{1},{2}", name, code, message));
		    // The sign of the code decides: 0 or -1 skips this file and goes on, while 1 or more
		    // reports the failure and ends the run.
		    if (code <= 0)
			    return DwonLoadFiles(folder, paths, index + 1, cancellation, completion, accept);
		    // The event reads the profile, which only the main thread may touch.
		    Pelkan::InvokeOnMainThread::Action([name, message] {
			    Pelkan::EventLog::Instance().Info(CreateEventEntity(_LogTag, Pelkan::EventCategory::Exception,
			                                                        "下载文件", name, message,
			                                                        Pelkan::EventPriority::Normal));
		    });
		    Log::Info(_LogTag, "发生了异常,终止剩下文件下载操作");
		    finish();
	    });
}

} // namespace Gridwell
