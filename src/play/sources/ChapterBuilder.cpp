#include "play/sources/ChapterBuilder.h"

#include "platform/threading/Task.h"
#include "play/sources/ChapterFile.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Gridwell {

namespace {

// Chapters per helper task: fewer would spend more on starting tasks than they save.
constexpr size_t CHAPTERS_PER_HELPER = 16;
constexpr size_t MOST_HELPERS = 3;

} // namespace

// What the caller and the helper tasks share; a helper that starts after the load has ended
// finds nothing left to claim and touches nothing else.
struct ChapterBuilder::Shared {
	std::vector<const std::string*> texts;
	std::mutex mutex;
	std::condition_variable built;
	std::vector<BuiltChapter> chapters;
	std::vector<char> ready;
	// The claim and the count of builds under way move together under the mutex, so the builder's
	// end never sees a chapter claimed but not yet counted.
	size_t nextClaim = 0;
	size_t building = 0;

	// Claims the next unbuilt chapter and builds it; false when every chapter is claimed.
	bool BuildOne() {
		size_t index = 0;
		{
			std::lock_guard lock(mutex);
			if (nextClaim >= texts.size()) {
				return false;
			}
			index = nextClaim++;
			++building;
		}
		BuiltChapter chapter = texts[index] ? Build(*texts[index]) : BuiltChapter{};
		{
			std::lock_guard lock(mutex);
			chapters[index] = std::move(chapter);
			ready[index] = 1;
			--building;
		}
		built.notify_all();
		return true;
	}
};

ChapterBuilder::ChapterBuilder(std::vector<const std::string*> texts) : shared(std::make_shared<Shared>()) {
	size_t count = texts.size();
	shared->texts = std::move(texts);
	shared->chapters.resize(count);
	shared->ready.assign(count, 0);
	size_t cores = std::max(1u, std::thread::hardware_concurrency());
	size_t helpers = std::min({count / CHAPTERS_PER_HELPER, cores - 1, MOST_HELPERS});
	for (size_t i = 0; i < helpers; ++i) {
		Engine::Task::Run(
		    [shared = shared](std::stop_token) {
			    while (shared->BuildOne()) {
			    }
		    },
		    "ChapterBuilder");
	}
}

ChapterBuilder::~ChapterBuilder() {
	std::unique_lock lock(shared->mutex);
	shared->nextClaim = shared->texts.size();
	shared->built.wait(lock, [&] { return shared->building == 0; });
}

BuiltChapter ChapterBuilder::Take(size_t index) {
	for (;;) {
		{
			std::unique_lock lock(shared->mutex);
			if (shared->ready[index]) {
				shared->ready[index] = 0;
				return std::move(shared->chapters[index]);
			}
		}
		// Rather than wait, build a chapter nobody has claimed yet; wait only when every chapter
		// is claimed and this one is still being built.
		if (!shared->BuildOne()) {
			std::unique_lock lock(shared->mutex);
			shared->built.wait(lock, [&] { return shared->ready[index] != 0; });
		}
	}
}

BuiltChapter ChapterBuilder::Build(const std::string& text) {
	BuiltChapter chapter;
	try {
		std::vector<LevelFileInfo> categories = ChapterFile::Parse(text);
		chapter.categories.reserve(categories.size());
		int packLevelCount = 0;
		for (size_t c = 0; c < categories.size(); ++c) {
			CategoryInfo& category = chapter.categories.emplace_back();
			category.DisplayName = std::move(categories[c].a);
			std::vector<DestionEntity2>& records = categories[c].l;
			category.LevelDatas.reserve(records.size());
			for (size_t l = 0; l < records.size(); ++l) {
				LevelData& level = category.LevelDatas.emplace_back(std::move(records[l]));
				level.CategoryIndex = static_cast<int>(c);
				level.LevelIndex = static_cast<int>(l);
				level.PackLevelNumber = ++packLevelCount;
				level.CategoryLevelNumber = static_cast<int>(l) + 1;
				level.IsLastLevelInCategory = l + 1 == records.size();
			}
		}
	} catch (...) {
		chapter.categories.clear();
		chapter.error = std::current_exception();
	}
	return chapter;
}

} // namespace Gridwell
