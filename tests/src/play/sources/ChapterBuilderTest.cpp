/*
 * Checks that chapters built by helpers come out the same, and in the same order, as when each is
 * built directly. Level texts are generated, handed over as pointers and taken back one index at a
 * time, and a one-line summary per level makes the results comparable. The builder reads the
 * caller's strings in place, so these must stay where they are until it is gone.
 */
#include "play/sources/ChapterBuilder.h"

#include "play/sources/ChapterFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gridwell {
namespace {

// Two categories of three levels, ids from the chapter's number.
std::string ChapterText(int chapter) {
	std::string text = "[";
	for (int c = 0; c < 2; ++c) {
		text +=
		    std::string(c ? "," : "") + "{\"a\":\"C" + std::to_string(chapter) + "-" + std::to_string(c) + "\",\"l\":[";
		for (int l = 0; l < 3; ++l) {
			// The id carries its origin: chapter 3, category 1, level 2 gives 312.
			int id = chapter * 100 + c * 10 + l;
			text += std::string(l ? "," : "") + "{\"m\":" + std::to_string(id) + ",\"q\":\"Q" + std::to_string(id) +
			        "\",\"r\":[\"bee\",\"Ant\",\"MOTH\"]}";
		}
		text += "]}";
	}
	return text + "]";
}

// Everything a chapter gives the catalogue, as one line per level.
std::vector<std::string> Summary(const BuiltChapter& chapter) {
	std::vector<std::string> lines;
	// An error becomes a line of its own, so a failed chapter differs from an empty one.
	if (chapter.error) {
		lines.push_back("error");
	}
	for (const CategoryInfo& category : chapter.categories) {
		for (const LevelData& level : category.LevelDatas) {
			std::string words;
			for (const std::string& word : level.Words) {
				words += word + ",";
			}
			lines.push_back(category.DisplayName + " " + level.Id + " " + level.Hint + " " + words + " " +
			                std::to_string(level.CategoryIndex) + "/" + std::to_string(level.LevelIndex) + "/" +
			                std::to_string(level.PackLevelNumber) + "/" + std::to_string(level.CategoryLevelNumber) +
			                (level.IsLastLevelInCategory ? " last" : ""));
		}
	}
	return lines;
}

TEST(ChapterBuilder, ManyChaptersComeOutInOrderAsOnePassWouldBuildThem) {
	std::vector<std::string> texts;
	for (int chapter = 0; chapter < 64; ++chapter) {
		texts.push_back(ChapterText(chapter));
	}
	texts[7] = "[{\"a\":\"broken\",\"l\":[";
	texts[20] = "[]";
	texts[33] = "[{\"a\":\"no levels\",\"l\":[]}]";
	// Pointers are taken after the texts have stopped growing, because a reallocation would move
	// the strings.
	std::vector<const std::string*> pointers;
	for (const std::string& text : texts) {
		pointers.push_back(&text);
	}
	pointers[12] = nullptr;

	ChapterBuilder builder(pointers);
	for (size_t i = 0; i < texts.size(); ++i) {
		BuiltChapter built = builder.Take(i);
		if (i == 12) {
			EXPECT_TRUE(built.categories.empty());
			EXPECT_FALSE(built.error);
			continue;
		}
		EXPECT_EQ(Summary(built), Summary(ChapterBuilder::Build(texts[i]))) << "chapter " << i;
	}
	auto expectFileError = [&](size_t index) {
		BuiltChapter built = ChapterBuilder::Build(texts[index]);
		// This returns from the lambda when there is no error, as rethrowing a null exception
		// pointer is undefined.
		ASSERT_TRUE(built.error) << "chapter " << index;
		EXPECT_THROW(std::rethrow_exception(built.error), ChapterFileError);
	};
	expectFileError(7);
	expectFileError(33);
	EXPECT_EQ(Summary(ChapterBuilder::Build(texts[3])).front(), "C3-0 300 Q300 BEE,ANT,MOTH, 0/0/1/1");
	// Level 312 is the third of the second category, so its number in the chapter is 3 + 3 = 6.
	// The words come out in upper case.
	EXPECT_EQ(Summary(ChapterBuilder::Build(texts[3])).back(), "C3-1 312 Q312 BEE,ANT,MOTH, 1/2/6/3 last");
}

TEST(ChapterBuilder, ALoadLeftEarlyWaitsOnlyForChaptersBeingBuilt) {
	std::vector<std::string> texts(200, ChapterText(1));
	std::vector<const std::string*> pointers;
	for (const std::string& text : texts) {
		pointers.push_back(&text);
	}
	{
		// The inner block destroys the builder before the texts are cleared, with 199 chapters not
		// taken.
		ChapterBuilder builder(pointers);
		EXPECT_EQ(Summary(builder.Take(0)).size(), 6u);
	}
	// The texts go now; a helper that starts late must find nothing left to read.
	texts.clear();
}

} // namespace
} // namespace Gridwell
