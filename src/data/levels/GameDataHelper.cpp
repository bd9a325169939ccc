/*
 * Builds the set of accepted words off the main thread and keeps the limits for the store's sale
 * image. The main thread reads the texts, a worker splits them, and the result returns through a
 * future held in pending. Whichever comes first takes it: the action the worker posts when done,
 * or a call to Words, which waits or builds the set itself. The sale limits are parsed at start
 * and again when the remote configuration arrives.
 */
#include "data/levels/GameDataHelper.h"

#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "platform/base/Format.h"
#include "platform/resources/Resources.h"
#include "platform/threading/Task.h"

#include <chrono>

namespace Gridwell {

namespace Format = Engine::Format;
using Pelkan::Log;

void GameDataHelper::Initial() {
	Pelkan::EventManager::Instance().RegisterEventHandler("GetRemoteConfigSuccess",
	                                                      Engine::MakeDelegate(this, &GameDataHelper::OnRemoteConfig));
	LoadWordFileOnWorker();
	InitialAboutStoreCondition();
}

void GameDataHelper::OnRemoteConfig(const Engine::Args&) {
	InitialAboutStoreCondition();
}

void GameDataHelper::LoadWordFile() {
	const auto began = std::chrono::steady_clock::now();
	TakeWords(BuildWords(ReadWordFiles()), began);
}

// The first call may block while the set is completed; once pending is empty, later calls return
// AllWords directly.
const std::unordered_set<std::string>& GameDataHelper::Words() {
	TakePendingWords(true);
	return AllWords;
}

GameDataHelper::WordTexts GameDataHelper::ReadWordFiles() {
	Log::Info(_LogTag, "正在处理词库数据...");
	WordTexts texts;
	for (const std::string& name : {ResPath::WordLibraryFileName, ResPath::BonusWordsFileName}) {
		Log::Info(_LogTag, "正在处理文件[" + name + "]...");
		try {
			auto text = Engine::Resources::LoadText(name);
			if (!text || text->text.empty()) {
				Log::Info(_LogTag, "文件[" + name + "]不存在或为空");
				// A missing, empty or failing file is skipped, so the other one still supplies its
				// words.
				continue;
			}
			texts.push_back(std::move(text));
			Log::Info(_LogTag, "处理文件[" + name + "]完成");
		} catch (const std::exception&) {
			Pelkan::EventLog::Instance().ReportException(_LogTag, "处理词库文件[" + name + "]",
			                                             std::current_exception());
		}
	}
	return texts;
}

// Pieces are trimmed, and blanks and repeats drop out: "cat, dog,,cat" gives cat and dog.
std::unordered_set<std::string> GameDataHelper::BuildWords(const WordTexts& texts, const std::stop_token& stop) {
	std::unordered_set<std::string> words;
	for (const auto& text : texts) {
		for (const auto& piece : Format::Split(text->text, ',')) {
			std::string word = Format::Trim(piece);
			if (!word.empty())
				words.insert(std::move(word));
		}
		// Looked at only after a whole text, so a stopped build returns a partial set. That is
		// harmless, since a stop is requested only once its future has been given up.
		if (stop.stop_requested())
			break;
	}
	return words;
}

void GameDataHelper::TakeWords(std::unordered_set<std::string> words, std::chrono::steady_clock::time_point began) {
	AllWords = std::move(words);
	auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
	Log::Info(_LogTag, Format::Fill("处理词库数据完成,共{0}个单词,耗时:{1}ms", AllWords.size(), spent.count()));
}

void GameDataHelper::LoadWordFileOnWorker() {
	// The files are read here: the resource cache is the main thread's. The worker gets its own copies
	// of the (immutable) texts and builds a set nobody else sees until it is handed back.
	pending = std::make_unique<PendingWords>();
	pending->began = std::chrono::steady_clock::now();
	pending->texts = ReadWordFiles();
	// A promise cannot be copied; holding it by shared pointer lets the task's closure be copied.
	auto promise = std::make_shared<std::promise<std::unordered_set<std::string>>>();
	pending->built = promise->get_future();
	Engine::Task::Run(
	    [promise, texts = pending->texts, stop = pending->stop.get_token(),
	     started = pending->started](std::stop_token) {
		    // Raised before the work starts, so TakePendingWords can tell a running build from one
		    // still queued.
		    started->store(true);
		    try {
			    promise->set_value(BuildWords(texts, stop));
		    } catch (...) {
			    // The exception travels through the future and comes out at get in
			    // TakePendingWords, which then builds the set itself.
			    promise->set_exception(std::current_exception());
		    }
		    // Posted after the promise is filled, so the action finds the result ready. If Words
		    // took it earlier, pending is null and the action does nothing.
		    Pelkan::InvokeOnMainThread::Action([] { GameDataHelper::Instance().TakePendingWords(false); });
	    },
	    "word library");
}

void GameDataHelper::TakePendingWords(bool wait) {
	if (!pending)
		return;
	std::unique_ptr<PendingWords> taken;
	// Waiting for a task still in the queue could take long, so only a started one is waited for.
	// If it starts just after this test, both threads build from the same unchanging texts and the
	// worker's result is dropped.
	if (wait && pending->started->load()) {
		pending->built.wait();
	}
	// A wait of zero seconds only asks whether the result is there.
	if (pending->built.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
		// Moved out before get, which may be called once only, so even a failed build leaves
		// pending empty.
		taken = std::move(pending);
		try {
			TakeWords(taken->built.get(), taken->began);
			return;
		} catch (const std::exception&) {
			Pelkan::EventLog::Instance().ReportException(_LogTag, "处理词库数据", std::current_exception());
		}
	} else if (!wait) {
		return;
	} else {
		// Needed before the worker began (a busy pool): built here, and the worker told to stop.
		taken = std::move(pending);
		taken->stop.request_stop();
	}
	// Reached after a failed build or an unstarted one; the texts kept in taken let the set be
	// built without reading the files again.
	TakeWords(BuildWords(taken->texts), taken->began);
}

void GameDataHelper::InitialAboutStoreCondition() {
	try {
		const std::string& conditions = ConfigHelper::Instance().ShowStoreSaleConditions;
		// An empty setting keeps the current limits.
		if (!conditions.empty()) {
			auto pieces = Format::Split(conditions, ',');
			int level = pieces.size() > 0 ? Format::ParseInt(pieces[0]).value_or(-1) : -1;
			int openings = pieces.size() > 1 ? Format::ParseInt(pieces[1]).value_or(-1) : -1;
			// Each part falls back on its own: "3,20" gives 3 and 20, "8" gives 8 and 10, and
			// "1,-4" gives 5 and 10. The -1 used for a missing or unreadable part lies below both
			// minimums, so it selects the default.
			ShowSaleImageConditions = {level >= 2 ? level : 5, openings >= 0 ? openings : 10};
		}
	} catch (const std::exception&) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "解析商店打折图标展示条件", std::current_exception());
	}
	Log::Info(_LogTag, Format::Fill("[ShowStoreSaleConditions]Level:{0},OpenStoreTimes:{1}",
	                                ShowSaleImageConditions.first, ShowSaleImageConditions.second));
}

} // namespace Gridwell
