/*
 * Checks how a secret word is chosen for the coming levels, gathered from found words, rewarded
 * once and saved. Tests fill the level catalogue with Levels and the candidates with Words, then
 * either call SelectASecretWord directly or send level events, and read the outcome from the
 * manager's Context. Tests that send events call Start before Words, because Start empties the
 * word list. The manager and the catalogue are shared instances, so both are reset before and
 * after each test.
 */
#include "play/words/SecretWordsManager.h"

#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Args.h"
#include "platform/base/Console.h"
#include "play/sources/ActiveLevel.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "play/view/GameViewHooks.h"
#include "play/words/SecretWordLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

// Levels 67 onward with the letters given, in the normal catalogue; the manager started by hand
// over a word list given in code.
class SecretWordsManagerTest : public testing::Test {
protected:
	void SetUp() override {
		manager.ResetForTests();
		// Choices and rewards that depend on chance come out the same on each run.
		manager.random.seed(3);
		CrushGameNormalHandler::Instance().ResetForTests();
	}
	void TearDown() override {
		manager.ResetForTests();
		CrushGameNormalHandler::Instance().ResetForTests();
	}

	// Each level's words are its letters text as one word, unless given.
	void Levels(int first, const std::vector<std::string>& letters,
	            const std::vector<std::vector<std::string>>& words = {}) {
		for (size_t i = 0; i < letters.size(); ++i) {
			auto level = std::make_shared<LevelData>();
			level->Letters = letters[i];
			level->GameLevelNumber = first + static_cast<int>(i);
			// The list of words may be shorter than the list of letters, and levels past its end
			// fall back to their letters text. Levels(67, {"PETS", "PETS"}, {{"GO"}}) would give
			// GO to 67 and PETS to 68.
			level->Words = i < words.size() ? words[i] : std::vector<std::string>{letters[i]};
			CrushGameNormalHandler::Instance().LevelDictionary[level->GameLevelNumber] = level;
		}
	}
	void Words(const std::vector<std::string>& words) {
		for (const std::string& word : words) {
			manager.SecretWords.emplace_back(word, SecretWordsManager::GetLetters(word));
		}
	}
	// Each call builds a new level with its own save data over the shared level data. A number not
	// added through Levels makes at() throw.
	std::shared_ptr<ActiveLevel> Level(int number, PlayMode mode = PlayMode::Normal) {
		auto level = std::make_shared<ActiveLevel>(GameCategory::Crush, mode);
		level->levelData = CrushGameNormalHandler::Instance().LevelDictionary.at(number);
		level->levelSaveData = std::make_shared<LevelSaveData>(*level->levelData);
		// Marks a first start, the one that shows the tip; a test sets 2 for a repeated start.
		level->levelSaveData->StartTimes = 1;
		return level;
	}
	void Start() {
		manager.HasStart = true;
		manager.Initial(); // registers the handlers over the shipped list; the test's list replaces it
		manager.SecretWords.clear();
	}
	static void Send(std::string_view id, const Engine::Args& args) {
		Pelkan::EventManager::Instance().SendEvent(id, args);
	}

	SecretWordsManager& manager = SecretWordsManager::Instance();
};

TEST_F(SecretWordsManagerTest, RewardsFollowTheDrawBoundaries) {
	struct Case {
		int draw;
		const char* key;
		int amount;
	};
	// The cases are the first and last draws of each band: 1 to 1000 gives coins, up to 5000
	// Shuffle, up to 8000 Search, and from there up to 9999 LettersHint.
	for (const Case& item : {Case{1, "Coin", 20}, Case{1000, "Coin", 20}, Case{1001, "Shuffle", 1},
	                         Case{5000, "Shuffle", 1}, Case{5001, "Search", 1}, Case{8000, "Search", 1},
	                         Case{8001, "LettersHint", 1}, Case{9999, "LettersHint", 1}}) {
		EXPECT_EQ(SecretWordsManager::RewardFor(item.draw), std::make_pair(std::string(item.key), item.amount))
		    << item.draw;
	}
}

TEST_F(SecretWordsManagerTest, TheChosenWordGathersAtMostTwoLettersALevel) {
	// CAT takes C, A and T all from level 67: dropped. DOG comes D+O at 67, G at 68.
	Levels(67, {"CATDO", "GX", "YZ"});
	// XYZ would get X at 68 and Y and Z at 69, so it ends one level later than DOG.
	Words({"CAT", "DOG", "XYZ"});
	manager.SelectASecretWord(*Level(67));
	EXPECT_EQ(manager.Context.CurrentWord, "DOG");
	EXPECT_FALSE(manager.Context.HasCompleted);
	EXPECT_EQ(manager.Context.CurrentLetters, SecretWordsManager::GetLetters("DOG"));
	// A word joins the recent ones when it is chosen, not when it is completed.
	EXPECT_EQ(manager.Context.LastFoundWords.front(), "DOG");
	EXPECT_FALSE(manager.Context.RewardType.empty());
}

TEST_F(SecretWordsManagerTest, ALevelWhoseLettersTextIsItsHintGathersFromItsWords) {
	// Word-search levels carry their category in the letters text: PETS holds no letter of their words.
	Levels(67, {"PETS", "PETS"}, {{"DO", "OD"}, {"GO"}});
	// STEP is spelled wholly by PETS, so it is here to show that the letters text is not used. DOG
	// gets D and O from the words of 67 and G from GO at 68.
	Words({"STEP", "DOG"});
	manager.SelectASecretWord(*Level(67));
	EXPECT_EQ(manager.Context.CurrentWord, "DOG");
	// PETS lacks both G and O, so the letters come from the level's word.
	EXPECT_EQ(SecretWordsManager::LevelLetters(*Level(68)->levelData), SecretWordsManager::GetLetters("GO"));
	// Letters that hold every letter of the words are the level's own, extra ones included.
	Levels(70, {"DOGSX"}, {{"DOG", "GODS"}});
	// DOGSX holds every letter of DOG and GODS, so the text is taken as it is and the X stays.
	EXPECT_EQ(SecretWordsManager::LevelLetters(*Level(70)->levelData), SecretWordsManager::GetLetters("DOGSX"));
}

TEST_F(SecretWordsManagerTest, FewTotalsTakeTheQuickestWordAndManyTheSlowest) {
	Levels(67, {"ABCD", "EF", "GH"});
	Words({"ABEG", "ABE", "ACEF"});
	// ABEG needs 3 levels, ABE 2, ACEF 2.
	manager.Context.FoundTotalNum = 0;
	manager.SelectASecretWord(*Level(67));
	EXPECT_EQ(manager.Context.CurrentWord, "ABE");
	// A fresh context also empties the recent words, so ABE could be chosen again and loses only
	// because it is quicker.
	manager.Context = SecretWordContext();
	manager.Context.FoundTotalNum = 61;
	manager.SelectASecretWord(*Level(67));
	EXPECT_EQ(manager.Context.CurrentWord, "ABEG");
	// A word chosen lately is left out of the next choice.
	manager.Context.CurrentWord.clear();
	manager.SelectASecretWord(*Level(67));
	EXPECT_EQ(manager.Context.CurrentWord, "ABE");
}

TEST_F(SecretWordsManagerTest, LevelStartsAndFoundWordsGatherTheLetters) {
	// The nine texts fill levels 60 to 68. Level 67 has only D and O, and G comes at 68, so DOG is
	// spread over two levels.
	Levels(60, {"DOGS", "DOGS", "DOGS", "DOGS", "DOGS", "DOGS", "DOGS", "DO", "G"});
	Start();
	Words({"DOG"});
	Engine::Console::Capture capture;
	// Below the unlock level, a daily level, and a completed level choose nothing.
	Send(Pelkan::EventId::StartLevel(), Engine::MakeArgs(Level(66)));
	Send(Pelkan::EventId::StartLevel(), Engine::MakeArgs(Level(67, PlayMode::DailyChallenge)));
	auto done = Level(67);
	done->SetIsCompleted(true);
	Send(Pelkan::EventId::StartLevel(), Engine::MakeArgs(done));
	EXPECT_FALSE(manager.Context.HasWord());

	auto level = Level(67);
	Send(Pelkan::EventId::StartLevel(), Engine::MakeArgs(level));
	EXPECT_EQ(manager.Context.CurrentWord, "DOG");
	// The tip is recognised by this text in the captured console output. One line in all also
	// means that the three refused starts showed none.
	EXPECT_EQ(capture.Count("包含字母"), 1u);
	// A second start of the same level shows no tip.
	level->levelSaveData->StartTimes = 2;
	Send(Pelkan::EventId::StartLevel(), Engine::MakeArgs(level));
	EXPECT_EQ(capture.Count("包含字母"), 1u);

	// GOD holds all three letters, so this single found word completes DOG on level 67 without
	// waiting for the G planned at 68.
	Send(Pelkan::EventId::FoundLevelWord(), Engine::MakeArgs(std::string("GOD"), level, false));
	EXPECT_TRUE(manager.Context.HasCompleted);
	EXPECT_EQ(manager.Context.FoundTotalNum, 1);
	EXPECT_TRUE(manager.CanPopup());
	manager.ShowCompletedPopup();
	EXPECT_FALSE(manager.Context.HasWord());
	EXPECT_FALSE(manager.CanPopup()) << "handed over once";
}

TEST_F(SecretWordsManagerTest, TheContextRoundTripsThroughTheSavedRecord) {
	// Accented letters show that text beyond plain ASCII survives saving and loading.
	manager.Context.CurrentWord = "Été";
	manager.Context.CurrentLetters = SecretWordsManager::GetLetters("Été");
	manager.Context.FoundCharacters = {u't'};
	manager.Context.RewardType = "Search";
	manager.Context.RewardQuantity = 1;
	manager.Context.FoundTotalNum = 7;
	manager.Context.LastFoundWords = {"Été", "DOG"};
	const nlohmann::ordered_json saved = manager.GetSaveData();
	// The context is stored as JSON text inside the record, not as a nested object.
	ASSERT_TRUE(saved["Context"].is_string());
	const SecretWordContext before = manager.Context;
	manager.Context = SecretWordContext();
	manager.LoadData(saved);
	// Comparing the JSON forms covers all that is saved in one check.
	EXPECT_EQ(manager.Context.ToJson(), before.ToJson());

	// A context that cannot be read leaves the fresh one.
	manager.Context = SecretWordContext();
	// A number too large for an int, two characters where one belongs, an array in place of an
	// object, and text that breaks off. The context is not reset between them, so a total let in
	// by one would also fail the later ones.
	for (const char* text : {R"({"FoundTotalNum":1e20})", R"({"FoundCharacters":["ab"]})", "[1]", "{"}) {
		manager.LoadData({{"Context", text}});
		EXPECT_EQ(manager.Context.FoundTotalNum, 0) << text;
	}
}

TEST_F(SecretWordsManagerTest, ACompletedWordIsPaidOnceWhenHandedOverAndTheTipThatCompletedItHandsItOver) {
	Levels(67, {"DOGS"});
	Start();
	Words({"DOG"});
	// Both hooks write to this one list, so it shows what was paid and in which order. They hold
	// references to it and are cleared before the test returns.
	std::vector<std::pair<std::string, int>> paid;
	GameViewHooks::GiveCoins = [&](int coins, bool, bool) { paid.emplace_back("Coin", coins); };
	GameViewHooks::SetFreeToolTimes = [&](const std::string& type, int count) { paid.emplace_back(type, count); };
	auto level = Level(67);
	Send(Pelkan::EventId::StartLevel(), Engine::MakeArgs(level));
	ASSERT_EQ(manager.Context.CurrentWord, "DOG");
	// Replaces the reward drawn when the word was chosen, so that the expected payment is known.
	manager.Context.RewardType = "Coin";
	manager.Context.RewardQuantity = 20;
	// A word still being gathered has nothing to hand over.
	manager.ShowCompletedPopup();
	EXPECT_TRUE(paid.empty());
	EXPECT_TRUE(manager.Context.HasWord());

	Send(Pelkan::EventId::FoundLevelWord(), Engine::MakeArgs(std::string("DOG"), level, false));
	manager.ShowCompletedPopup();
	// The first call already cleared the word, so this one finds nothing to pay.
	manager.ShowCompletedPopup();
	EXPECT_EQ(paid, (std::vector<std::pair<std::string, int>>{{"Coin", 20}}));
	EXPECT_TRUE(manager.Context.HasCollectReward);
	EXPECT_FALSE(manager.Context.HasWord());

	// A tool reward adds to the free uses; an unknown key pays nothing.
	for (const auto& [type, expected] : std::vector<std::pair<std::string, size_t>>{{"Search", 2}, {"Bee", 2}}) {
		manager.Context.CurrentWord = "DOG";
		manager.Context.HasCompleted = true;
		// Cleared along with the other fields, so that each pass starts as a completed word not
		// yet paid.
		manager.Context.HasCollectReward = false;
		manager.Context.RewardType = type;
		manager.Context.RewardQuantity = 1;
		manager.ShowCompletedPopup();
		EXPECT_EQ(paid.size(), expected) << type;
	}
	EXPECT_EQ(paid.back().first, "Search");
	EXPECT_EQ(paid.back().second, 1);
	GameViewHooks::GiveCoins = nullptr;
	GameViewHooks::SetFreeToolTimes = nullptr;
}

TEST(SecretWordPopups, TheLetterSlotsShrinkWithTheWordsLength) {
	struct Case {
		size_t letters;
		float cell;
		float spacing;
	};
	// In one row, five letters take 5 x 140 + 4 x 28 = 812, six 940, seven 948, eight 926 and nine
	// 930, so the smaller sizes keep rows of up to nine below 950. Twelve letters use the same
	// size as nine, the last step.
	for (const Case& c : std::vector<Case>{{3, 140, 28},
	                                       {4, 140, 28},
	                                       {5, 140, 28},
	                                       {6, 140, 20},
	                                       {7, 120, 18},
	                                       {8, 100, 18},
	                                       {9, 90, 15},
	                                       {12, 90, 15}}) {
		const SecretWordLayout layout = SecretWordLayout::For(c.letters);
		EXPECT_EQ(layout.cellSize, c.cell) << c.letters;
		EXPECT_EQ(layout.spacing, c.spacing) << c.letters;
	}
}

} // namespace
} // namespace Gridwell
