#include "play/sources/ChapterFile.h"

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

} // namespace
} // namespace Gridwell
