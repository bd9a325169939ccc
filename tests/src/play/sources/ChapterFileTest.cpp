#include "play/sources/ChapterFile.h"

#include "platform/base/Console.h"

#include <gtest/gtest.h>

#include <string>

namespace Gridwell {
namespace {

// A download is kept only when this says yes, so every shape a failing server sends must say no.
TEST(ChapterFileTest, OnlyATextWithACategoryIsAChapter) {
	const struct {
		const char* body;
		bool chapter;
	} cases[] = {
	    {R"([{"a":"Herb","l":[{"m":1,"q":"HERB","r":["BEET","CORN"]}]}])", true},
	    {"", false},
	    {"<html><body>503 Service Unavailable</body></html>", false},
	    {R"({"error":"not found"})", false},
	    {"[]", false},
	    {"null", false},
	    {R"([{"a":"Herb","l":[]}])", false},
	};
	for (const auto& c : cases) {
		std::string reason;
		EXPECT_EQ(ChapterFile::IsChapter(c.body, reason), c.chapter) << c.body;
		EXPECT_EQ(reason.empty(), c.chapter) << c.body;
	}
}

// Level files come from downloads too: a word no board can hold would stall the board and its word list, or
// show as tiles of "\uFFFD"; it is left out with a line, and the level keeps its other words.
TEST(ChapterFileTest, AWordNoBoardCanHoldIsLeftOutOfItsLevelWithALine) {
	const struct {
		const char* name;
		std::string word;
		const char* reason;
	} cases[] = {
	    {"100,000 letters", std::string(100000, 'A'), "longer than any board holds"},
	    {"21 letters", std::string(21, 'A'), "longer than any board holds"},
	    {"an emoji", "SUN\xF0\x9F\x8C\x9E", "a board cell cannot hold one of its characters"},
	    {"empty", "", "a board cell cannot hold one of its characters"},
	};
	for (const auto& c : cases) {
		Engine::Console::Capture capture;
		const std::string text = R"([{"a":"Sky","l":[{"m":7,"q":"SKY","r":["MOON",")" + c.word +
		                         R"(",")" + std::string(20, 'B') + R"("]}]}])";
		const std::vector<LevelFileInfo> chapter = ChapterFile::Parse(text);
		ASSERT_EQ(chapter.size(), 1u) << c.name;
		EXPECT_EQ(chapter[0].l[0].r, (std::vector<std::string>{"MOON", std::string(20, 'B')})) << c.name;
		EXPECT_EQ(capture.Count("Level 7: the word"), 1u) << c.name;
		EXPECT_TRUE(capture.Contains(c.reason)) << c.name;
	}
}

} // namespace
} // namespace Gridwell
