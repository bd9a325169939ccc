#pragma once

#include "data/levels/LevelData.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace Gridwell {

// One chapter file made into its categories and levels. The levels carry their places within
// the chapter (category index, level index, chapter and category level numbers); the numbers
// that run across chapters are the caller's to give.
struct BuiltChapter {
	std::vector<CategoryInfo> categories;
	// A ChapterFileError when the file cannot be used; any other exception is the whole load's.
	std::exception_ptr error;
};

// Builds the chapters of one load on a few pool tasks at once and hands them out in the
// caller's order, so the catalogue is numbered and published exactly as a single pass would.
// The caller's thread builds too while it waits, so no chapter ever waits for a task the pool
// has not started. The texts must outlive the builder; one caller thread.
class ChapterBuilder {
public:
	// One text per chapter, in order; null for a chapter without a file.
	explicit ChapterBuilder(std::vector<const std::string*> texts);
	// Waits only for chapters a task is still building.
	~ChapterBuilder();

	ChapterBuilder(const ChapterBuilder&) = delete;
	ChapterBuilder& operator=(const ChapterBuilder&) = delete;

	// The chapter at the index, built by whichever thread got to it first.
	BuiltChapter Take(size_t index);

	// The file's categories and levels, on the calling thread.
	static BuiltChapter Build(const std::string& text);

private:
	struct Shared;

	std::shared_ptr<Shared> shared;
};

} // namespace Gridwell
