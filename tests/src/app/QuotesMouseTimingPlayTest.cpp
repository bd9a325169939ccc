/*
 * Plays the first five quote levels with input packed into frames the way a real mouse delivers
 * it, and checks that the wheel reacts to the drags. One child seeds a profile, a second opens the
 * map from Home and follows it from level to level. Between the words it shuffles, finds bonus
 * words, takes a hint and opens the dictionary, because each of these could leave the wheel deaf
 * to the next drag. Drags that selected nothing are collected by level and word, and the parent
 * expects that list to be empty.
 */
#include "Launch.h"
#include "PlayKit.h"
#include "QuotesWheelPlay.h"
#include "app/HomePage.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "data/levels/GameDataHelper.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "modes/maps/QuotesButton.h"
#include "modes/maps/QuotesLevelItemUI.h"
#include "modes/maps/QuotesLevelMapPopup.h"
#include "modes/maps/QuotesLevelMapUI.h"
#include "modes/quotes/QuoteSentenceHandler.h"
#include "modes/quotes/QuotesGame.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/words/BonusWordsButton.h"
#include "play/guide/GuidUI.h"
#include "play/guide/GuidWidget.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/ToolButtonUI.h"
#include "play/wheel/LetterUI.h"
#include "play/wheel/LetterWheel.h"
#include "play/words/FounWordButton.h"
#include "play/words/DictionaryPopup.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::Centre;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::LettersFor;

// The quotes levels played with the event timing of a real mouse: a click's press and release come in one
// frame, a drag's moves come several to a frame, and its last move and release share a frame.
class QuotesMouseTimingPlayTest : public QuillTest::LaunchTest {
protected:
	QuotesMouseTimingPlayTest() : LaunchTest("quill-quotes-timing-") {}
};

// The three events are queued before the single frame, and that is the point of the helper: a
// frame between press and release would test an easier click than a mouse makes.
void Click(Launch& launch, Engine::GameObject* object) {
	const Engine::Vector2 at = Centre(object);
	QuillTest::FeedMouse(SDL_MOUSEMOTION, at);
	QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, at);
	QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, at);
	launch.Frame();
}

// Where a finger lands on a letter: on its glyph, a third of the way out from its middle, away from the
// wheel's middle (the letters stand on the wheel's rim).
Engine::Vector2 OnGlyph(LetterWheel& wheel, LetterUI* letter) {
	const Engine::Vector2 middle = Centre(wheel.gameObject());
	const Engine::Vector2 at = Centre(letter->gameObject());
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(letter->gameObject())->GetWorldCorners(corners);
	// Corners 0 and 2 lie diagonally opposite, so their distance in x is the letter's width, and a
	// sixth of it is a third of the way from the middle to the edge. A letter 120 wide gives a
	// reach of 20.
	const float reach = (corners[2].x - corners[0].x) / 6;
	const Engine::Vector2 out = at - middle;
	const float length = std::sqrt(out.x * out.x + out.y * out.y);
	// Dividing by the length keeps only the direction, so the point moves by exactly reach. A
	// letter standing on the wheel's middle has no direction and keeps its own centre, which
	// avoids a division by zero.
	return length > 0 ? at + out * (reach / length) : at;
}

// Drags over the letters in order; answers what the wheel had selected in the frame before the release.
std::string MouseDrag(Launch& launch, LetterWheel& wheel, const std::vector<LetterUI*>& path) {
	// The path needs at least two letters: a single one produces no moves, and the last move is
	// needed for the release.
	std::vector<Engine::Vector2> points;
	for (LetterUI* letter : path)
		points.push_back(OnGlyph(wheel, letter));
	QuillTest::FeedMouse(SDL_MOUSEMOTION, points.front());
	QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, points.front());
	std::vector<Engine::Vector2> moves;
	// Each gap between letters is cut into six equal steps, the sixth landing on the next letter's
	// point.
	for (size_t i = 1; i < points.size(); ++i)
		for (int step = 1; step <= 6; ++step)
			moves.push_back(points[i - 1] + (points[i] - points[i - 1]) * (step / 6.0f));
	std::string selected;
	for (size_t i = 0; i + 1 < moves.size(); ++i) {
		QuillTest::FeedMouse(SDL_MOUSEMOTION, moves[i]);
		// A frame runs after every third move. Three letters give 12 moves: frames follow the 3rd,
		// 6th and 9th, and the last three moves share one frame with the release. The answer is
		// therefore the selection after the 9th move, halfway to the last letter; it is empty when
		// the wheel never took the press.
		if (i % 3 == 2) {
			launch.Frame();
			selected = wheel.GetSelectedWord();
		}
	}
	QuillTest::FeedMouse(SDL_MOUSEMOTION, moves.back());
	QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, moves.back());
	launch.Frame();
	return selected;
}

// Up to two library words the wheel can spell that are no hidden words, the later one alphabetically first.
std::vector<std::string> BonusWords(const LevelData& level, LetterWheel& wheel) {
	std::vector<std::string> found;
	for (const std::string& word : GameDataHelper::Instance().AllWords)
		if (word.size() >= 3 && !level.IsWordInLevel(word) && !LettersFor(wheel, word).empty())
			found.push_back(word);
	// Sorting makes the choice the same in every run. Of more than two words the last and the
	// first are kept in that order, so ace, cat and eat give eat, then ace; a panel that listed
	// words as they were found would then show them in the wrong order.
	std::sort(found.begin(), found.end());
	if (found.size() > 2)
		found = {found.back(), found.front()};
	return found;
}

// The texts of the bonus-word panel's rows, top to bottom, as drawn.
Json Rows(QuotesGame& view) {
	std::vector<std::pair<float, std::string>> rows;
	for (Engine::GameObject* row : view.bonusWordsButton->bounsWordsContainer->Children())
		if (row->ActiveInHierarchy())
			if (auto* text = row->GetComponentInChildren<Engine::Text>())
				rows.emplace_back(-Centre(row).y, text->text());
	// The heights are stored negated because y grows upwards: a row at 300 becomes -300 and sorts
	// ahead of one at 200.
	std::sort(rows.begin(), rows.end());
	Json texts = Json::array();
	for (const auto& row : rows)
		texts.push_back(row.second);
	return texts;
}

// The slot of a category's gift has the same number as the category's last level, so gift slots
// are passed over. Null means that the map's content holds no slot for the level.
QuotesLevelItemUI* SlotOf(int level) {
	auto* map = static_cast<QuotesLevelMapPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("QuotesLevelMapPopup"));
	for (QuotesLevelMapUI* sub : map->SubMapsInContent())
		for (QuotesLevelItemUI* slot : sub->slots)
			if (slot->Data && slot->Data->GameLevelNumber == level && !slot->_GiftFlag)
				return slot;
	return nullptr;
}

// The quote level on the game screen once it is shown and the map is gone, then time for its entry.
QuotesGame* WaitForLevel(Launch& launch, int number) {
	// The wait gives up silently after 20 seconds, so the view returned may be null or show
	// another level; the caller checks the number again.
	QuillTest::RunUntil(launch, 20, [&] {
		QuotesGame* view = QuillTest::QuotesView();
		return launch.CurrentScreen() == "Game" && view && view->CurrentLevel() &&
		       view->CurrentLevel()->CurrentLevelNumber() == number &&
		       !Pelkan::PopupManager::Instance()->CheckPopupIsActive("QuotesLevelMapPopup");
	});
	launch.Settle(2.5);
	return QuillTest::QuotesView();
}

TEST_F(QuotesMouseTimingPlayTest, TheWheelAnswersEveryDragOfTheFirstFiveQuoteLevels) {
	Json seeded = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(1);
		UserInfo& user = UserInfo::Instance();
		user.SetPassedLevel(40);
		user.SetRemoveAds(true);
		user.SetCoins(1000);
		QuillTest::SkipHomeGuides();
		QuillTest::SkipDailyChests();
		// The map's guide is marked as shown, so that the click on level 1 meets the plain map.
		user.GuidContext().HasTipQuotesMapOperateGuide = true;
		Pelkan::SaveManager::Instance().Save();
		return Json{{"passed", user.PassedLevel()}};
	});
	ASSERT_EQ(seeded["passed"], 40) << seeded.dump();

	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(1);
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		Click(launch, home->quotesButton->gameObject());
		launch.Settle(2);
		Json result{{"deadDrags", Json::array()}, {"levels", Json::array()}, {"bonusLists", Json::array()}};
		QuotesLevelItemUI* first = SlotOf(1);
		if (!first)
			return Json{{"error", "no slot for quote level 1"}};
		Click(launch, first->gameObject());
		for (int number = 1; number <= 5; ++number) {
			QuotesGame* view = WaitForLevel(launch, number);
			if (!view || view->CurrentLevel()->CurrentLevelNumber() != number)
				return Json{{"error", "level " + std::to_string(number) + " never came"}, {"seen", result}};
			LetterWheel& wheel = *view->letterWheel;
			auto drag = [&](const std::string& word) {
				// The letters are looked up for each drag, since a shuffle may have moved them. A
				// word that the wheel cannot spell is skipped without being counted as a dead
				// drag.
				const std::vector<LetterUI*> path = LettersFor(wheel, word);
				if (path.empty())
					return;
				if (MouseDrag(launch, wheel, path).empty())
					result["deadDrags"].push_back(std::to_string(number) + ":" + word);
				launch.Settle(0.8);
			};
			if (GuidUI::Instance()->Shown() == "QuotesShuffleTool") {
				Click(launch, GuidUI::Instance()->quotesShuffleToolGuid->button->gameObject());
				launch.Settle(0.5);
			}
			if (view->shuffleButton->ActiveInHierarchy()) {
				Click(launch, view->shuffleButton);
				// The drag measures the letters' positions once at its start, so the shuffle gets
				// time to finish first.
				launch.Settle(1);
			}
			std::vector<std::string> words;
			// A word that is not accepted stays current and comes round again; the guard stops
			// this after 12 tries, and the check after the loop then reports the level.
			for (int guard = 0; guard < 12 && !view->sentenceHandler->CurrentWord().empty(); ++guard) {
				const std::string word = view->sentenceHandler->CurrentWord();
				words.push_back(word);
				if (number > 1 && words.size() == 1) {
					// Two letters that spell nothing and a hint before the first word.
					drag(word.substr(word.size() - 1) + word.substr(0, 1));
					// Bonus words, then the list the bonus-word button opens.
					const std::vector<std::string> bonus = BonusWords(*view->CurrentLevel()->levelData, wheel);
					for (const std::string& extra : bonus)
						drag(extra);
					// The panel is opened only when there was a bonus word to find, so a level
					// without one adds no entry to "bonusLists". The saved words and the drawn
					// rows are read together while the panel is open.
					if (!bonus.empty()) {
						Click(launch, view->bonusWordButton);
						launch.Settle(0.6);
						result["bonusLists"].push_back(
						    Json{{"found", view->CurrentLevel()->levelSaveData->foundExtraWords}, {"shown", Rows(*view)}});
						Click(launch, view->bonusWordsButton->closeButton->gameObject());
						launch.Settle(0.6);
					}
					if (view->lettersHintTool->gameObject()->ActiveInHierarchy() && word.size() > 2) {
						Click(launch, view->lettersHintTool->gameObject());
						launch.Settle(1.2);
					}
				}
				if (number > 1 && words.size() == 2) {
					// The dictionary of the found word opened and closed before the second.
					Click(launch, view->dictionaryButton->gameObject());
					launch.Settle(1.5);
					auto* dictionary = static_cast<DictionaryPopup*>(
					    Pelkan::PopupManager::Instance()->GetPopupById("DictionaryPopup"));
					result["dictionaryOpened"] = dictionary->IsActive;
					Click(launch, dictionary->closeButton);
					launch.Settle(0.8);
				}
				// The steps above may have completed the word already, for example through the
				// hint. Then nothing is dragged, and the next round takes up the new current word.
				if (view->sentenceHandler->CurrentWord() == word)
					drag(word);
			}
			result["levels"].push_back(words);
			launch.Settle(5);
			// After level 5 no further level follows, so the number of passed quote levels below
			// stands in for this check.
			if (number < 5 && !Pelkan::PopupManager::Instance()->CheckPopupIsActive("QuotesLevelMapPopup") &&
			    launch.CurrentScreen() == "Game")
				return Json{{"error", "level " + std::to_string(number) + " did not end"}, {"seen", result}};
		}
		result["passed"] = UserInfo::Instance().PassedQuoteLevelNum();
		result["problems"] = QuillTest::UnexpectedProblems(launch.Problems());
		return result;
	});
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	EXPECT_EQ(seen["deadDrags"], Json::array()) << seen.dump();
	EXPECT_EQ(seen["passed"], 5) << seen.dump();
	// The default of false makes the check fail cleanly when no level ever reached a second word
	// and the entry was not written.
	EXPECT_TRUE(seen.value("dictionaryOpened", false)) << seen.dump();
	// Without this the loop below would pass on an empty list without having compared anything.
	ASSERT_FALSE(seen["bonusLists"].empty()) << seen.dump();
	for (const Json& list : seen["bonusLists"]) {
		EXPECT_FALSE(list["found"].empty()) << list.dump();
		EXPECT_EQ(list["shown"], list["found"]) << "every bonus word of the level, alphabetically";
	}
}

} // namespace
} // namespace Gridwell
