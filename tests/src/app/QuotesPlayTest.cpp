#include "Launch.h"
#include "PlayKit.h"
#include "QuotesWheelPlay.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "data/levels/GameDataHelper.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "modes/maps/QuotesLevelMapPopup.h"
#include "modes/quotes/QuoteSentenceHandler.h"
#include "modes/quotes/QuotesFirstLevelGuide.h"
#include "modes/quotes/QuotesGame.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "modes/quotes/SentenceTile.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardData.h"
#include "play/game/GameRecords.h"
#include "play/guide/GuidUI.h"
#include "play/guide/GuidWidget.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GamePage.h"
#include "play/view/ToolButtonUI.h"
#include "play/wheel/LetterUI.h"
#include "play/wheel/LetterWheel.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::Centre;
using QuillTest::Drag;
using QuillTest::DragCurrentWord;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::LettersFor;
using QuillTest::PlayToEnd;
using QuillTest::Shoot;

class QuotesPlayTest : public QuillTest::LaunchTest {
protected:
	QuotesPlayTest() : LaunchTest("quill-quotesplay-") {}

	// Past regular level 11 (five quote levels unlocked), no ads, one free letters hint and coins for one more.
	void SeedProfile() {
		Json seeded = InChild([&] {
			Launch launch(folder, QuillTest::WithoutTournamentOptions());
			launch.RunUntilHome();
			UserInfo& user = UserInfo::Instance();
			user.SetPassedLevel(11);
			user.SetRemoveAds(true);
			user.SetCoins(100);
			user.FreeToolsTimes()["LettersHint"] = 1;
			QuillTest::SkipHomeGuides();
			// The daily chests would open over Home and the game screen and take the wheel's drags.
			QuillTest::SkipDailyChests();
			launch.Pause();
			return Json{{"passed", user.PassedLevel()}};
		});
		ASSERT_EQ(seeded["passed"], 11) << seeded.dump();
	}
};

void Tap(Launch& launch, Engine::GameObject* object) {
	const Engine::Vector2 at = Centre(object);
	QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, at);
	launch.Frame();
	QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, at);
	launch.Frame();
}

// A quote level (by default the one the player is on) opened as the quotes map opens it, then time for
// the entry animation.
QuotesGame* StartNextQuote(Launch& launch, int number = 0) {
	auto parameters = std::make_shared<GameParameters>();
	parameters->Category = GameCategory::Quotes;
	parameters->PlayMode = PlayMode::Normal;
	// The map starts the slot of the quote level the player is on.
	QuotesGameHandler& source = QuotesGameHandler::Instance();
	parameters->Data = source.LevelDictionary.at(number > 0 ? number : source.GetCurrentLevel());
	parameters->Source = "QuotesLevelMapPopup";
	Pelkan::ScreenManager::Instance()->ForceShow("Game", Engine::MakeArgs(parameters));
	launch.Settle(2.5);
	return QuillTest::QuotesView();
}

// After a first completion the map plays the progress and starts the next quote level by itself, as the
// player sees it: waits for the game screen to show that level, then time for the entry animation.
QuotesGame* WaitForMapStart(Launch& launch, int number) {
	for (int frame = 0; frame < 20 * 60; ++frame) {
		QuotesGame* view = QuillTest::QuotesView();
		if (launch.CurrentScreen() == "Game" && view && view->CurrentLevel() &&
		    view->CurrentLevel()->CurrentLevelNumber() == number &&
		    !Pelkan::PopupManager::Instance()->CheckPopupIsActive("QuotesLevelMapPopup"))
			break;
		launch.Frame();
	}
	launch.Settle(2.5);
	return QuillTest::QuotesView();
}

// A library word the wheel can spell that is no hidden word, and two letters that make no word.
std::pair<std::string, std::string> BonusAndInvalid(const LevelData& level, LetterWheel& wheel) {
	std::string bonus;
	for (const std::string& word : GameDataHelper::Instance().Words())
		if (word.size() >= 3 && !level.IsWordInLevel(word) && !LettersFor(wheel, word).empty() &&
		    (bonus.empty() || word < bonus))
			bonus = word;
	std::string invalid;
	const auto& letters = wheel.Letters();
	for (size_t i = 0; i < letters.size() && invalid.empty(); ++i)
		for (size_t j = 0; j < letters.size() && invalid.empty(); ++j) {
			const std::string pair = letters[i]->Content() + letters[j]->Content();
			if (i != j && !GameDataHelper::Instance().Words().count(pair) && !level.IsWordInLevel(pair))
				invalid = pair;
		}
	return {bonus, invalid};
}

// The daily reward popup, which Home asks for from regular level 2 on, is not in the scene yet: its request
// is logged as missing.
std::vector<std::string> Unexpected(const Launch& launch) {
	std::vector<std::string> left;
	for (const std::string& line : QuillTest::UnexpectedProblems(launch.Problems()))
		if (line.find("DailyRewardPopup") == std::string::npos)
			left.push_back(line);
	return left;
}

TEST_F(QuotesPlayTest, FiveQuoteLevelsAreDraggedOnTheWheelAndTheProgressSurvivesAQuitAndAKill) {
	SeedProfile();
	const std::filesystem::path shots = folder / "shots";
	Json first = InChild([&] {
		std::filesystem::create_directories(shots);
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(1);
		UserInfo& user = UserInfo::Instance();
		Json result;

		// Level 1: the finger guide, the tools hidden; a dictionary word that is not hidden counts as wrong.
		QuotesGame* view = StartNextQuote(launch);
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		result["level1"] = {{"number", level->CurrentLevelNumber()},
		                    {"guide", view->quotesFirstLevelGuide->IsShown()},
		                    {"bubble", GuidUI::Instance()->Shown()},
		                    {"toolsHidden", !view->lettersHintTool->ActiveSelf() && !view->shuffleButton->ActiveSelf()},
		                    {"lettersTakePresses", QuillTest::EveryLetterTakesAPress(*view->letterWheel)},
		                    {"shot", Shoot(launch, shots / "quotes-level1-guide.png")}};
		const int score = user.GameScore();
		result["level1"]["words"] = PlayToEnd(launch, *view);
		result["level1"]["passed"] = user.PassedQuoteLevelNum();
		result["level1"]["score"] = user.GameScore() - score;

		// Level 2: the shuffle tip; the shuffle tool it points at clears it.
		view = WaitForMapStart(launch, 2);
		result["level2"] = {{"number", view->CurrentLevel()->CurrentLevelNumber()},
		                    {"bubble", GuidUI::Instance()->Shown()}};
		auto places = [view] {
			std::vector<std::pair<float, float>> at;
			for (LetterUI* letter : view->letterWheel->Letters())
				at.emplace_back(letter->transform()->LocalPosition().x, letter->transform()->LocalPosition().y);
			return at;
		};
		const auto before = places();
		Tap(launch, view->shuffleButton);
		launch.Settle(1);
		const auto after = places();
		result["level2"]["bubbleAfterTap"] = GuidUI::Instance()->Shown();
		result["level2"]["shuffled"] = before != after;
		result["level2"]["words"] = PlayToEnd(launch, *view);

		// Level 3: a bonus word, a wrong word, a hint by the free use and one by coins.
		view = WaitForMapStart(launch, 3);
		level = view->CurrentLevel();
		const auto [bonus, invalid] = BonusAndInvalid(*level->levelData, *view->letterWheel);
		result["level3"] = {{"number", level->CurrentLevelNumber()}, {"bonusWord", bonus}, {"invalidWord", invalid}};
		const int bonusCounted = user.ToolContext().FoundBounsWordsTimes;
		Drag(launch, *view->letterWheel, bonus);
		launch.Settle(1);
		result["level3"]["bonusCounted"] = user.ToolContext().FoundBounsWordsTimes - bonusCounted;
		Drag(launch, *view->letterWheel, invalid);
		launch.Settle(1);
		result["level3"]["bonusFound"] = level->levelSaveData->foundExtraWords.count(bonus) > 0;
		result["level3"]["errors"] = view->MaxContinueErrorTimes();
		const std::string hinted = view->sentenceHandler->CurrentWord();
		Tap(launch, view->lettersHintTool->gameObject());
		launch.Settle(1.2);
		result["level3"]["afterFreeHint"] = {UserInfoEx::GetFreeToolTimes(user, "LettersHint"), user.Coins()};
		Tap(launch, view->lettersHintTool->gameObject());
		launch.Settle(1.2);
		result["level3"]["afterPaidHint"] = {UserInfoEx::GetFreeToolTimes(user, "LettersHint"), user.Coins()};
		result["level3"]["hintIndex"] = level->levelSaveData->letterHints[hinted];
		result["level3"]["focus"] = view->sentenceHandler->TileOf(hinted)->FocusText();
		// Mid-drag over the hinted word's letters, line drawn, the finger still down.
		Drag(launch, *view->letterWheel, hinted.substr(0, 3), false);
		result["level3"]["dragShot"] = Shoot(launch, shots / "quotes-hint-and-drag.png");
		QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, Centre(view->letterWheel->gameObject()));
		launch.Settle(1);
		result["level3"]["words"] = PlayToEnd(launch, *view);

		view = WaitForMapStart(launch, 4);
		result["level4"] = {{"number", view->CurrentLevel()->CurrentLevelNumber()}};
		result["level4"]["words"] = PlayToEnd(launch, *view);

		// Level 5 (the first with two words after the tutorials) half played: its first word only, then
		// the game is closed.
		view = WaitForMapStart(launch, 5);
		level = view->CurrentLevel();
		result["level5"] = {{"number", level->CurrentLevelNumber()}, {"words", level->levelData->Words.size()}};
		result["level5"]["first"] = view->sentenceHandler->CurrentWord();
		DragCurrentWord(launch, *view);
		result["level5"]["found"] = level->levelSaveData->foundLevelWords;
		result["passed"] = user.PassedQuoteLevelNum();
		result["coins"] = user.Coins();
		result["problems"] = Unexpected(launch);
		// The game is closed: the system pauses it, and the pause saves.
		launch.Pause();
		return result;
	});
	ASSERT_FALSE(first.contains("died")) << first.dump();
	EXPECT_EQ(first["level1"]["number"], 1);
	EXPECT_TRUE(first["level1"]["guide"].get<bool>());
	EXPECT_EQ(first["level1"]["bubble"], "QuotesCommonMsg");
	EXPECT_TRUE(first["level1"]["toolsHidden"].get<bool>());
	EXPECT_TRUE(first["level1"]["lettersTakePresses"].get<bool>()) << "the tip bubble must not cover a wheel letter";
	EXPECT_TRUE(first["level1"]["shot"].get<bool>());
	EXPECT_EQ(first["level1"]["words"], Json::array({"ALONE"}));
	EXPECT_EQ(first["level1"]["passed"], 1);
	EXPECT_EQ(first["level1"]["score"], 1);
	EXPECT_EQ(first["level2"]["number"], 2);
	EXPECT_EQ(first["level2"]["bubble"], "QuotesShuffleTool");
	EXPECT_EQ(first["level2"]["bubbleAfterTap"], "");
	EXPECT_TRUE(first["level2"]["shuffled"].get<bool>());
	EXPECT_EQ(first["level2"]["words"].size(), 2u) << first["level2"].dump();
	EXPECT_EQ(first["level3"]["number"], 3);
	EXPECT_TRUE(first["level3"]["bonusFound"].get<bool>()) << first["level3"].dump();
	EXPECT_EQ(first["level3"]["bonusCounted"], 1) << "one count, by the quotes view's button alone";
	EXPECT_EQ(first["level3"]["errors"], 1);
	EXPECT_EQ(first["level3"]["afterFreeHint"], Json::array({0, 100}));
	EXPECT_EQ(first["level3"]["afterPaidHint"], Json::array({0, 25}));
	EXPECT_EQ(first["level3"]["hintIndex"], 1);
	EXPECT_TRUE(first["level3"]["dragShot"].get<bool>());
	EXPECT_EQ(first["level4"]["number"], 4);
	EXPECT_EQ(first["level5"]["number"], 5);
	EXPECT_EQ(first["level5"]["words"], 2);
	EXPECT_EQ(first["level5"]["found"], Json::array({first["level5"]["first"]}));
	EXPECT_EQ(first["passed"], 4);
	EXPECT_EQ(first["problems"], Json::array());

	// Relaunched: level 5's word is back; the level is finished and the game is killed at once.
	Json second = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(1);
		UserInfo& user = UserInfo::Instance();
		QuotesGame* view = StartNextQuote(launch);
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		Json result{{"number", level->CurrentLevelNumber()}, {"found", level->levelSaveData->foundLevelWords}};
		// 25 coins and no free use: the hint opens the store and takes nothing.
		Tap(launch, view->lettersHintTool->gameObject());
		launch.Settle(1);
		result["shortage"] = {Pelkan::PopupManager::Instance()->CheckPopupIsActive("StorePopup"), user.Coins(),
		                      level->levelSaveData->letterHints.size()};
		Pelkan::PopupManager::Instance()->Hide("StorePopup");
		launch.Settle(1);
		// With coins, one hint per letter of the last word: the last letter completes it and the level.
		user.SetCoins(1000);
		const int coins = user.Coins();
		const std::string last = view->sentenceHandler->CurrentWord();
		result["last"] = last;
		for (size_t i = 0; i < last.size(); ++i) {
			Tap(launch, view->lettersHintTool->gameObject());
			launch.Settle(1.2);
		}
		result["hintCompleted"] = level->IsCompleted() && level->IsFound(last);
		const int spent = static_cast<int>(last.size()) * 75;
		result["passed"] = user.PassedQuoteLevelNum();
		result["gift"] = user.Coins() - coins + spent;
		// The banner is up a second later; the map is asked for only at the end of the celebration.
		launch.Settle(1);
		result["bannerShot"] = Shoot(launch, shots / "quotes-banner.png");
		result["problems"] = Unexpected(launch);
		// Killed right after the last word, long before the map is asked for; only a run as expected dies.
		if (result["problems"].empty() && result["passed"] == 5 && result["gift"] == 25 && result["hintCompleted"] &&
		    result["shortage"] == Json::array({true, 25, 0}) &&
		    result["found"] == Json::array({first["level5"]["first"]}) && result["number"] == 5 &&
		    result["bannerShot"] == true)
			std::raise(SIGKILL);
		return result;
	});
	ASSERT_TRUE(second.contains("died")) << second.dump();

	// Relaunched after the kill: both kept. A replay of level 5 runs no tutorial and pays no score or gift.
	Json third = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(1);
		UserInfo& user = UserInfo::Instance();
		Json result{{"passed", user.PassedQuoteLevelNum()}, {"coins", user.Coins()}};
		const int score = user.GameScore();
		QuotesGame* view = StartNextQuote(launch, 5);
		std::shared_ptr<ActiveLevel> replayed = view->CurrentLevel();
		result["replay"] = {
		    {"normalMode", view->CurrentGameMode == GameMode::Normal},
		    {"words", PlayToEnd(launch, *view)},
		    {"completed", replayed->IsCompleted() && replayed->levelSaveData->foundLevelWords.size() == 2},
		    {"score", user.GameScore() - score},
		    {"coins", user.Coins()},
		    {"passed", user.PassedQuoteLevelNum()}};
		// The map opens for a replay, not as a first completion, so it plays no progress and starts nothing.
		auto* popups = Pelkan::PopupManager::Instance();
		for (int frame = 0; frame < 5 * 60 && !popups->CheckPopupIsActive("QuotesLevelMapPopup"); ++frame)
			launch.Frame();
		auto* map = static_cast<QuotesLevelMapPopup*>(popups->GetPopupById("QuotesLevelMapPopup"));
		result["replay"]["map"] = {popups->CheckPopupIsActive("QuotesLevelMapPopup"), map->_Data.CompletedNewLevel};
		launch.Settle(4);
		result["replay"]["mapAfter"] = {popups->CheckPopupIsActive("QuotesLevelMapPopup"), map->sequenceRunning};
		result["problems"] = Unexpected(launch);
		return result;
	});
	EXPECT_EQ(third["passed"], 5) << third.dump();
	EXPECT_EQ(third["coins"], 1000 - 5 * 75 + 25) << "the first category's gift, kept through the kill";
	EXPECT_TRUE(third["replay"]["normalMode"].get<bool>());
	EXPECT_EQ(third["replay"]["words"].size(), 2u);
	EXPECT_TRUE(third["replay"]["completed"].get<bool>());
	EXPECT_EQ(third["replay"]["score"], 0);
	EXPECT_EQ(third["replay"]["coins"], third["coins"]) << "a replay pays no second gift";
	EXPECT_EQ(third["replay"]["passed"], 5);
	EXPECT_EQ(third["replay"]["map"], Json::array({true, false})) << "CompletedNewLevel is false for a replay";
	EXPECT_EQ(third["replay"]["mapAfter"], Json::array({true, false})) << "no progress sequence after a replay";
	EXPECT_EQ(third["problems"], Json::array());
}

} // namespace
} // namespace Gridwell
