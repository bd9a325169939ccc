#include "GridPlay.h"
#include "Launch.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardData.h"
#include "play/grid/GridHandler.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "play/words/FoundSecretWordPopup.h"
#include "play/words/SecretCharacterItem.h"
#include "play/words/SecretWordsManager.h"
#include "play/words/TipFindingSecretWordPopup.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::CellsOf;
using QuillTest::Home;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::Shoot;
using QuillTest::Swipe;
using QuillTest::View;

class SecretWordsPlayTest : public QuillTest::LaunchTest {
protected:
	SecretWordsPlayTest() : LaunchTest("quill-secret-") {}

	// Secret words switched on, as a remote setting would, and no tournament over Home.
	static Launch::Options On() {
		Launch::Options options;
		options.beforeCompose = [] {
			QuillTest::WithoutTournament();
			ConfigHelper::Instance().EnableSecretWord = true;
		};
		return options;
	}
};

// The feature starts once the start-up's last step has run, a moment after Home shows.
void WaitForSecretWords(Launch& launch) {
	for (int i = 0; i < 150 && !SecretWordsManager::Instance().HasStart; ++i)
		launch.Settle(0.1);
}

// Home from level 2 asks for the daily chests, whose popup another change builds; an offline run cannot sync
// the collected reward to the cloud.
Json Problems(const Launch& launch) {
	Json problems = Json::array();
	for (const std::string& line : QuillTest::UnexpectedProblems(launch.Problems()))
		if (line.find("DailyRewardPopup") == std::string::npos && line.find("无法同步数据到云端") == std::string::npos)
			problems.push_back(line);
	return problems;
}

bool Shown(const std::string& id) {
	return Pelkan::PopupManager::Instance()->CheckPopupIsActive(id);
}

// The slots of a popup as text: a letter, upper case when marked found.
template <class P>
std::string Slots(const std::string& id) {
	auto* popup = static_cast<P*>(Pelkan::PopupManager::Instance()->GetPopupById(id));
	std::string text;
	for (SecretCharacterItem* slot : popup->Slots())
		text += slot->IsFound() ? slot->CharacterText() : "_";
	return text;
}

// The reward's amount on the profile: coins or the tool's free uses.
int Holding(const std::string& type) {
	UserInfo& user = UserInfo::Instance();
	return type == "Coin" ? user.Coins() : UserInfoEx::GetFreeToolTimes(user, type);
}

Json SavedContext() {
	Json saved = Json::parse(Engine::PreferenceStore::GetString("Game_Full_Data", "{}"), nullptr, false);
	if (!saved.is_object() || !saved.contains("SecretWordsManager"))
		return Json();
	Json record = saved["SecretWordsManager"];
	if (record.is_string())
		record = Json::parse(record.get<std::string>(), nullptr, false);
	return record.is_object() && record.contains("Context") ? Json::parse(record["Context"].get<std::string>())
	                                                        : Json();
}

TEST_F(SecretWordsPlayTest, FromLevel67TheLettersGatherAndTheCompletedWordPaysOnceEvenAfterAKill) {
	Json seeded = InChild([&] {
		Launch launch(folder, On());
		launch.RunUntilHome();
		WaitForSecretWords(launch);
		UserInfo::Instance().SetPassedLevel(66);
		UserInfo::Instance().SetRemoveAds(true);
		QuillTest::SkipHomeGuides();
		// Home's daily chests would cover the play button of the level-67 start.
		QuillTest::SkipDailyChests();
		Pelkan::SaveManager::Instance().Save();
		Json lines = Json::array();
		for (const std::string& line : launch.Lines())
			if (line.find("秘密单词") != std::string::npos)
				lines.push_back(line);
		return Json{{"started", SecretWordsManager::Instance().HasStart}, {"lines", lines}};
	});
	ASSERT_EQ(seeded["started"], true) << seeded.dump();

	// Level 67's first start chooses a word and shows the progress tip; the context is then set one letter
	// short of a word of the level, and saved.
	Json first = InChild([&] {
		Launch launch(folder, On());
		launch.RunUntilHome();
		WaitForSecretWords(launch);
		launch.Settle(0.5);
		launch.Tap(Home()->playButton->gameObject());
		Json result;
		for (int frame = 0; frame < 400 && !Shown("TipFindingSecretWordPopup"); ++frame)
			launch.Frame();
		SecretWordContext& context = SecretWordsManager::Instance().Context;
		result["level"] = View()->CurrentLevel()->CurrentLevelNumber();
		result["tip"] = Shown("TipFindingSecretWordPopup");
		result["word"] = context.CurrentWord;
		// The letters the start announces come from the level's words, never from its category name.
		std::u16string levelWords;
		for (const std::string& word : View()->CurrentLevel()->levelData->Words)
			levelWords += BoardData::ToBoardWord(word);
		std::string announced;
		for (const std::string& line : launch.Lines())
			if (const size_t at = line.find("关卡67包含字母"); at != std::string::npos)
				announced = line.substr(at + std::string("关卡67包含字母").size());
		std::u16string foreign;
		for (char16_t letter : BoardData::ToBoardWord(announced))
			if (letter != u',' && letter != u' ' && levelWords.find(letter) == std::u16string::npos)
				foreign += letter;
		result["announced"] = announced;
		result["announcedNotInWords"] = BoardData::ToUtf8(foreign);
		launch.Settle(0.5);
		result["slots"] = Slots<TipFindingSecretWordPopup>("TipFindingSecretWordPopup");
		result["shot"] = Shoot(launch, folder / "secret-word-banner.png");
		launch.Settle(2.0);
		result["tipAfter2.5"] = Shown("TipFindingSecretWordPopup");
		launch.Settle(2.0);
		// One letter short: the last letter of the word that one of the level's words holds.
		std::shared_ptr<ActiveLevel> level = View()->CurrentLevel();
		// The tip may come before the board is laid out on its worker.
		for (int frame = 0; frame < 600 && level->levelSaveData->SelectableWords.empty(); ++frame)
			launch.Frame();
		char16_t missing = 0;
		std::string carrier;
		// A word the board lets the player swipe now if one holds a letter; else any word of the level, which
		// the next launch reaches by swiping the others first.
		std::vector<std::string> candidates;
		for (const SelectableWord& word : level->levelSaveData->SelectableWords)
			candidates.push_back(word.word);
		candidates.insert(candidates.end(), level->levelData->Words.begin(), level->levelData->Words.end());
		for (const std::string& word : candidates)
			for (char16_t letter : context.CurrentLetters)
				if (carrier.empty() && BoardData::ToBoardWord(word).find(letter) != std::u16string::npos) {
					missing = letter;
					carrier = word;
				}
		context.FoundCharacters = context.CurrentLetters;
		context.FoundCharacters.erase(missing);
		result["carrier"] = carrier;
		Pelkan::SaveManager::Instance().Save();
		result["problems"] = Problems(launch);
		return result;
	});
	ASSERT_FALSE(first.contains("died")) << first.dump();
	EXPECT_EQ(first["level"], 67);
	EXPECT_TRUE(first["tip"].get<bool>());
	EXPECT_FALSE(first["word"].get<std::string>().empty());
	EXPECT_FALSE(first["announced"].get<std::string>().empty()) << first.dump();
	EXPECT_EQ(first["announcedNotInWords"], "") << first.dump();
	EXPECT_EQ(first["slots"].get<std::string>().size(), first["word"].get<std::string>().size());
	EXPECT_TRUE(first["shot"].get<bool>());
	EXPECT_FALSE(first["tipAfter2.5"].get<bool>()) << "the progress tip lasts 2.3 s";
	ASSERT_FALSE(first["carrier"].get<std::string>().empty()) << first.dump();
	EXPECT_EQ(first["problems"], Json::array()) << first["problems"].dump();

	// The word that holds the last letter: the found-letters tip marks it, then the found popup shows the
	// reward already paid and saved; the claim shows it once; a kill follows.
	Json second = InChild([&] {
		Launch launch(folder, On());
		launch.RunUntilHome();
		WaitForSecretWords(launch);
		launch.Settle(0.5);
		SecretWordContext& context = SecretWordsManager::Instance().Context;
		const std::string type = context.RewardType;
		const int quantity = context.RewardQuantity;
		const int before = Holding(type);
		launch.Tap(Home()->playButton->gameObject());
		launch.Settle(4.0);
		Json result{{"tipAtStart", Shown("TipFindingSecretWordPopup")}, {"type", type}, {"quantity", quantity}};
		std::shared_ptr<ActiveLevel> level = View()->CurrentLevel();
		const std::string carrier = first["carrier"].get<std::string>();
		for (int round = 0; round < 6; ++round) {
			const std::vector<SelectableWord> now = level->levelSaveData->SelectableWords;
			auto it = std::find_if(now.begin(), now.end(), [&](const SelectableWord& w) { return w.word == carrier; });
			if (it != now.end()) {
				Swipe(launch, *View()->gridHandler, CellsOf(*it));
				break;
			}
			if (now.empty())
				break;
			// The carrier lies broken up on the board: another word found first lets its tiles fall into line.
			Swipe(launch, *View()->gridHandler, CellsOf(now.front()));
			launch.Settle(1.5);
		}
		launch.Settle(0.6);
		result["foundTip"] = Shown("TipFindingSecretWordPopup");
		launch.Settle(0.6);
		result["foundSlots"] = Slots<TipFindingSecretWordPopup>("TipFindingSecretWordPopup");
		result["foundShot"] = Shoot(launch, folder / "secret-word-found-letters.png");
		launch.Settle(0.3);
		result["foundPopupAt1.5"] = Shown("FoundSecretWordPopup");
		for (int frame = 0; frame < 120 && !Shown("FoundSecretWordPopup"); ++frame)
			launch.Frame();
		launch.Settle(0.5);
		result["popup"] = Shown("FoundSecretWordPopup");
		result["popupSlots"] = Slots<FoundSecretWordPopup>("FoundSecretWordPopup");
		result["popupShot"] = Shoot(launch, folder / "secret-word-found-popup.png");
		result["paidBeforeClaim"] = Holding(type) - before;
		result["saved"] = SavedContext();
		auto* popup =
		    static_cast<FoundSecretWordPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("FoundSecretWordPopup"));
		launch.Tap(popup->clamButton);
		launch.Tap(popup->clamButton);
		launch.Settle(3.0);
		result["paidAfterClaim"] = Holding(type) - before;
		result["holding"] = Holding(type);
		result["problems"] = Problems(launch);
		// What was seen goes to a file, then the app is killed without a save.
		std::ofstream(folder / "second.json") << result.dump();
		std::raise(SIGKILL);
		return result;
	});
	EXPECT_TRUE(second.contains("died")) << second.dump();
	std::ifstream file(folder / "second.json");
	ASSERT_TRUE(file.good());
	second = Json::parse(file);
	const int quantity = second["quantity"];
	EXPECT_FALSE(second["tipAtStart"].get<bool>()) << "a second start shows no tip";
	EXPECT_TRUE(second["foundTip"].get<bool>());
	const std::string word = first["word"];
	EXPECT_EQ(second["foundSlots"], word) << "every letter marked found, the new one included";
	EXPECT_FALSE(second["foundPopupAt1.5"].get<bool>()) << "the found-letters tip lasts 1.8 s, then the popup";
	EXPECT_TRUE(second["popup"].get<bool>());
	EXPECT_EQ(second["popupSlots"], word);
	EXPECT_EQ(second["paidBeforeClaim"], quantity) << "paid when the popup opens";
	EXPECT_EQ(second["saved"].value("HasCollectReward", false), true) << second["saved"].dump();
	EXPECT_EQ(second["saved"].value("CurrentWord", "?"), "");
	EXPECT_EQ(second["paidAfterClaim"], quantity) << "the claim only shows the reward";
	EXPECT_EQ(second["problems"], Json::array()) << second["problems"].dump();
	for (const char* shot : {"foundShot", "popupShot"})
		EXPECT_TRUE(second[shot].get<bool>()) << shot;

	// After the kill the reward is there once, and the next start of a qualifying level chooses a new word.
	Json third = InChild([&] {
		Launch launch(folder, On());
		launch.RunUntilHome();
		WaitForSecretWords(launch);
		launch.Settle(0.5);
		const SecretWordContext& context = SecretWordsManager::Instance().Context;
		Json result{{"holding", Holding(second["type"].get<std::string>())},
		            {"total", context.FoundTotalNum},
		            {"word", context.CurrentWord}};
		launch.Tap(Home()->playButton->gameObject());
		launch.Settle(4.0);
		result["next"] = context.CurrentWord;
		result["popup"] = Shown("FoundSecretWordPopup");
		result["problems"] = Problems(launch);
		return result;
	});
	ASSERT_FALSE(third.contains("died")) << third.dump();
	EXPECT_EQ(third["holding"], second["holding"]);
	EXPECT_EQ(third["total"], 1);
	EXPECT_EQ(third["word"], "");
	EXPECT_FALSE(third["next"].get<std::string>().empty());
	EXPECT_NE(third["next"], first["word"]);
	EXPECT_FALSE(third["popup"].get<bool>());
	EXPECT_EQ(third["problems"], Json::array()) << third["problems"].dump();
}

} // namespace
} // namespace Gridwell
