/*
 * Checks the helper functions that work on levels, board data, scene objects and colours. Levels
 * are built in memory by Level, so completion and the remaining words follow from just two inputs,
 * the level's word list and the set of found words. The helpers are called statically and the
 * tests share no state.
 */
#include "play/game/ExtensionMethod.h"

#include "platform/app/App.h"
#include "platform/scene/GameObject.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

ActiveLevel Level(GameCategory category, PlayMode mode, std::vector<std::string> words, std::set<std::string> found) {
	ActiveLevel level(category, mode);
	level.levelData = std::make_shared<LevelData>();
	level.levelData->Words = std::move(words);
	// The save data is built from the level data, so the words have to be in place first; the
	// found set is put in afterwards.
	level.levelSaveData = std::make_shared<LevelSaveData>(*level.levelData);
	level.levelSaveData->foundLevelWords = std::move(found);
	return level;
}

TEST(ExtensionMethodTest, FreshStateIsCompletedOnceThePassedLevelReachesIt) {
	LevelData level;
	level.GameLevelNumber = 12;
	EXPECT_TRUE(ExtensionMethod::GetLevelSaveData(level, 12)->completed);
	EXPECT_TRUE(ExtensionMethod::GetLevelSaveData(level, 30)->completed);
	EXPECT_FALSE(ExtensionMethod::GetLevelSaveData(level, 11)->completed);
}

TEST(ExtensionMethodTest, RemainingWordsKeepTheLevelsOrder) {
	struct Case {
		std::set<std::string> found;
		bool completed;
		std::vector<std::string> remaining;
		std::vector<int> firstTwo;
	};
	const std::vector<std::string> words = {"AB", "CD", "EF", "GH", "IJ"};
	for (const Case& c :
	     {Case{{"AB", "CD", "EF", "GH", "IJ"}, true, {}, {}}, Case{{"AB", "CD", "GH", "IJ"}, false, {"EF"}, {2}},
	      Case{{}, false, words, {0, 1}}, Case{{"ab", "CD", "EF", "GH", "IJ"}, false, {"AB"}, {0}}}) {
		ActiveLevel level = Level(GameCategory::Crush, PlayMode::Normal, words, c.found);
		EXPECT_EQ(ExtensionMethod::CheckCompleted(level), c.completed);
		EXPECT_EQ(ExtensionMethod::FoundRemaingWords(level), c.remaining);
		// Indexes into the word list, two at most: with five words missing the result is 0 and 1.
		// The set entry ab does not count as AB, since matching is case-sensitive.
		EXPECT_EQ(ExtensionMethod::RemainLastWordNotFound(level), c.firstTwo);
	}
	// A level without words counts as complete, as nothing is left to find.
	EXPECT_TRUE(ExtensionMethod::CheckCompleted(Level(GameCategory::Crush, PlayMode::Normal, {}, {})));
}

TEST(ExtensionMethodTest, ProgressRoundsToTwoDecimalsHalfToEven) {
	EXPECT_DOUBLE_EQ(Level(GameCategory::Crush, PlayMode::Normal, {"A", "B", "C"}, {"A"}).Progress(), 0.33);
	EXPECT_DOUBLE_EQ(Level(GameCategory::Crush, PlayMode::Normal, {"A", "B", "C"}, {"A", "B"}).Progress(), 0.67);
	// 1 / 8 is 0.125, an exact tie in binary, and goes to the even 0.12 rather than 0.13.
	EXPECT_DOUBLE_EQ(Level(GameCategory::Crush, PlayMode::Normal, std::vector<std::string>(8, "A"), {"A"}).Progress(),
	                 0.12);
}

TEST(ExtensionMethodTest, WordSearchLevelsAreTheMainGameInEitherMode) {
	EXPECT_TRUE(ExtensionMethod::IsMainGame(ActiveLevel(GameCategory::Crush, PlayMode::Normal)));
	EXPECT_TRUE(ExtensionMethod::IsMainGame(ActiveLevel(GameCategory::Crush, PlayMode::DailyChallenge)));
	EXPECT_FALSE(ExtensionMethod::IsMainGame(ActiveLevel(GameCategory::Quotes, PlayMode::Normal)));
}

TEST(ExtensionMethodTest, ClonedBoardSharesNoCell) {
	BoardData origin;
	origin.rows = 2;
	origin.cols = 2;
	origin.board = {{u'A', u'B'}, {u'C', u'D'}};
	BoardData copy = ExtensionMethod::DeepCloneBoardData(origin);
	// If the rows were shared, this write would show up in the origin as well.
	copy.board[0][0] = u'Z';
	EXPECT_EQ(origin.board[0][0], u'A');
	EXPECT_EQ(copy.rows, 2);
	EXPECT_EQ(copy.cols, 2);
}

TEST(ExtensionMethodTest, ChildSearchPrefersDirectChildrenThenGoesDeep) {
	Engine::App app(Engine::App::Options{.headless = true, .windowWidth = 32, .windowHeight = 32});
	Engine::GameObject* root = Engine::GameObject::Create("root");
	Engine::GameObject* first = Engine::GameObject::Create("first", root);
	Engine::GameObject* deep = Engine::GameObject::Create("target", first);
	EXPECT_EQ(ExtensionMethod::GetChild(root, "target"), deep);
	Engine::GameObject* direct = Engine::GameObject::Create("target", root);
	// The direct child wins although it was created later; the path with a slash still reaches the
	// nested one.
	EXPECT_EQ(ExtensionMethod::GetChild(root, "target"), direct);
	EXPECT_EQ(ExtensionMethod::GetChild(root, "first/target"), deep);
	EXPECT_EQ(ExtensionMethod::GetChild(root, "none"), nullptr);
}

TEST(ExtensionMethodTest, ColourTextListsItsFourComponents) {
	EXPECT_EQ(ExtensionMethod::ToStr(Engine::Color{1, 0.5f, 0, 0.25f}), "1,0.5,0,0.25");
}

} // namespace
} // namespace Gridwell
