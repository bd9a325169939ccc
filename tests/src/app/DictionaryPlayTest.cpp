/*
 * Tests the dictionary popup at two levels: the markup built from a single entry, and a whole
 * launch in which the popup is opened, closed early, swiped and opened from a found-word button.
 * The launch runs inside InChild and hands its findings back as JSON, so the expectations are
 * checked after the play has ended. Shown turns the popup's widgets into one snapshot, taken at
 * each stage. The stages share one popup and build on each other, so each opening after the first
 * follows a close and some settling frames.
 */
#include "Launch.h"
#include "core/lists/PageView.h"
#include "core/pages/PopupManager.h"
#include "core/pages/Screen.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "play/words/DictionaryPopup.h"
#include "play/words/FounWordButton.h"
#include "play/words/WordDictionaryItemUI.h"

#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

class DictionaryPlayTest : public QuillTest::LaunchTest {
protected:
	DictionaryPlayTest() : LaunchTest("quill-dictionary-") {}
};

// The cast is unchecked, so the id has to belong to a DictionaryPopup.
DictionaryPopup* Dictionary() {
	return static_cast<DictionaryPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("DictionaryPopup"));
}

// What the popup shows: title, page names and their lines, dot alphas (in 255ths), the cover's alpha.
Json Shown() {
	DictionaryPopup* popup = Dictionary();
	Json pages = Json::array();
	// Walks the word list, not the page map, so the pages come in the order the player turns them.
	// A word without a page gives a null entry and still counts.
	for (const auto& entry : popup->_WordList) {
		auto page = popup->_Dic.find(entry.Word);
		pages.push_back(page == popup->_Dic.end() ? Json() : Json(page->second->wordDefinations->Lines()));
	}
	Json dots = Json::array();
	// Rounding to whole 255ths lets the alphas be compared exactly: 120/255 reads as 120.
	for (Engine::Image* dot : popup->_PageIndexList)
		dots.push_back(std::lround(dot->color().a * 255));
	// A cover of -1 means the popup has no CanvasGroup yet, which keeps that state apart from 0, a
	// cover that has faded.
	return Json{{"title", popup->word->text()},
	            {"pages", pages},
	            {"dots", dots},
	            {"dotsShown", popup->pageIndexContainer->gameObject()->ActiveSelf()},
	            {"cover", popup->_CanvasGroup ? popup->_CanvasGroup->alpha : -1.0f}};
}

TEST(DictionaryPageTest, NumbersDefinitionsByTheirPlaceAddsFullStopsAndShowsMarkupAsText) {
	struct Case {
		WordDictionaryEntity entry;
		std::vector<std::string> lines;
	} cases[] = {
	    {{"TIDE", std::vector<std::string>{"the sea rising", "", "a flow."}},
	     {"TIDE", "1.the sea rising.", "3.a flow."}},
	    {{"LESS", std::vector<std::string>{"a < b & <b>c</b>"}}, {"LESS", "1.a < b & <b>c</b>."}},
	    {{"NONE", std::nullopt}, {"NONE"}},
	};
	for (const Case& c : cases) {
		const std::string markup = WordDictionaryItemUI::Markup(c.entry);
		// rfind with position 0 matches at the very start or not at all, so this is a prefix test.
		EXPECT_EQ(markup.rfind("<size=60>", 0), 0u) << markup;
		std::string plain = Engine::RichText::Plain(markup);
		std::vector<std::string> lines;
		// Splits at line breaks and also keeps the piece after the last one, so a stray break at
		// the end would show as an extra empty line. When no break is left, the length is past the
		// end and substr cuts it to what remains.
		for (size_t start = 0;;) {
			const size_t end = plain.find('\n', start);
			lines.push_back(plain.substr(start, end - start));
			if (end == std::string::npos)
				break;
			start = end + 1;
		}
		EXPECT_EQ(lines, c.lines) << markup;
	}
}

TEST_F(DictionaryPlayTest, PagesTheKnownWordsWithDotsTurnsPagesAndAReopenWinsOverAClosedWait) {
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(2);
		Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
		// One popup object serves every opening, so anything left over from an earlier showing
		// would turn up in a later snapshot.
		DictionaryPopup* popup = Dictionary();
		// Counts 60 frames to the second: settle(0.5) runs 30.
		auto settle = [&](double seconds) {
			for (int frame = 0; frame < seconds * 60; ++frame)
				launch.Frame();
		};
		// The dictionary is fetched and parsed on a worker the first time: frames until the pages stand.
		auto untilShown = [&] {
			// Gives up after 300 turns, so a cover that never fades ends in failed expectations
			// and not in a hang.
			for (int i = 0; i < 300 && (popup->_CanvasGroup == nullptr || popup->_CanvasGroup->alpha > 0); ++i)
				launch.Settle(0.1);
		};
		// Closed during its first wait, then opened for another word: the second showing is the one shown.
		popups->Insert("DictionaryPopup", Engine::MakeArgs(std::vector<std::string>{"ZEBRA"}));
		settle(0.2);
		popup->CloseButtonClick();
		settle(0.5);
		popups->Insert("DictionaryPopup", Engine::MakeArgs(std::vector<std::string>{"AARDVARK"}));
		// Read before any frame runs, so the title must be set by the opening itself, without
		// waiting for the pages.
		const std::string waitingTitle = popup->word->text();
		untilShown();
		Json one = Shown();
		popup->CloseButtonClick();
		settle(0.5);

		// Three words are asked for and the middle one is not in the dictionary, so two pages are
		// expected.
		popups->Insert("DictionaryPopup", Engine::MakeArgs(std::vector<std::string>{"ZEBRA", "QXQXQ", "AARDVARK"}));
		// The CanvasGroup already exists and was faded at the last showing, so without these
		// frames untilShown could return before the new pages are built.
		settle(0.1);
		untilShown();
		Json two = Shown();
		if (const char* dir = std::getenv("QUILL_SHOT_DIR")) {
			launch.App().RequestScreenshot((std::filesystem::path(dir) / "dictionary.png").string());
			launch.Frame();
		}
		// The player swipes the page to the left.
		{
			Engine::Vector3 corners[4];
			Engine::RectTransform::Of(popup->pageView->gameObject())->GetWorldCorners(corners);
			// Corners 0 and 2 lie opposite each other, so their mean is the centre. Starting 250
			// to the right of it leaves room for the swipe.
			const Engine::Vector2 from{(corners[0].x + corners[2].x) / 2 + 250, (corners[0].y + corners[2].y) / 2};
			QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, from);
			launch.Frame();
			// Eight moves of 60 make 480, from 250 right of the centre to 230 left of it. The
			// button is released at that same last point, so the release adds no movement.
			for (int step = 1; step <= 8; ++step) {
				QuillTest::FeedMouse(SDL_MOUSEMOTION, from + Engine::Vector2{-60.0f * step, 0});
				launch.Frame();
			}
			QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, from + Engine::Vector2{-480, 0});
			launch.Frame();
		}
		settle(0.8);
		Json turned = Shown();
		popup->CloseButtonClick();
		settle(0.5);

		// A found-word button opens its word, and nothing while its container is hidden.
		Engine::GameObject* home = Pelkan::ScreenManager::Instance()->GetScreenById("Home")->gameObject();
		Engine::GameObject* container = ViewKit::Rect("FoundWord", home, {0.5f, 0.5f}, {0, 0}, {300, 100});
		ViewKit::AddImage(container, "", Engine::Color::White());
		// The same object carries the button, is its container and takes the tap. Both fields are
		// filled before Initial is called.
		auto* found = container->AddComponent<FounWordButton>();
		found->wordContainer = container;
		found->wordText = ViewKit::AddLabel(container, "TIDE", 40, Engine::Color::White());
		found->Initial();
		settle(0.1);
		launch.Tap(container);
		settle(0.5);
		const bool foundOpened = popup->IsActive;
		const std::string foundTitle = popup->word->text();
		popup->CloseButtonClick();
		settle(0.5);
		// The popup was closed just before, so if it is active after this tap, the button opened
		// it for an empty word.
		found->wordText->SetText("");
		launch.Tap(container);
		settle(0.5);
		const bool emptyOpened = popup->IsActive;

		int events = 0;
		for (const auto& event : launch.Events())
			events += event["sub"] == "ScanDictionary";
		return Json{{"waitingTitle", waitingTitle},
		            {"one", one},
		            {"two", two},
		            {"turned", turned},
		            {"events", events},
		            {"problems", QuillTest::UnexpectedProblems(launch.Problems())},
		            {"open", popup->IsActive},
		            {"foundOpened", foundOpened},
		            {"foundTitle", foundTitle},
		            {"emptyOpened", emptyOpened}};
	});
	// A play that broke off reports "died" and lacks the keys read below, so the test stops here.
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["waitingTitle"], "AARDVARK");
	const Json& one = seen["one"];
	EXPECT_EQ(one["title"], "AARDVARK");
	ASSERT_EQ(one["pages"].size(), 1u) << one.dump();
	EXPECT_EQ(one["pages"][0][0], "AARDVARK");
	EXPECT_EQ(one["pages"][0][1].get<std::string>().rfind("1.(noun) nocturnal", 0), 0u);
	EXPECT_FALSE(one["dotsShown"].get<bool>());
	EXPECT_EQ(one["cover"], 0);

	const Json& two = seen["two"];
	EXPECT_EQ(two["title"], "ZEBRA") << "a word the dictionary lacks is left out";
	ASSERT_EQ(two["pages"].size(), 2u) << two.dump();
	// The dot of the page in view has 120 and the other 30. After the swipe the two values change
	// places.
	EXPECT_EQ(two["dots"], (Json{120, 30}));
	EXPECT_TRUE(two["dotsShown"].get<bool>());
	EXPECT_EQ(seen["turned"]["title"], "AARDVARK");
	EXPECT_EQ(seen["turned"]["dots"], (Json{30, 120}));
	// A lower bound: the play opens the popup four times, and three events are enough.
	EXPECT_GE(seen["events"].get<int>(), 3);
	EXPECT_FALSE(seen["open"].get<bool>());
	EXPECT_TRUE(seen["foundOpened"].get<bool>());
	EXPECT_EQ(seen["foundTitle"], "TIDE");
	EXPECT_FALSE(seen["emptyOpened"].get<bool>());
	EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"].dump();
}

} // namespace
} // namespace Gridwell
