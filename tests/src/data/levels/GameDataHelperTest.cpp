/*
 * Covers two jobs of GameDataHelper: working out the thresholds of the sale badge from a setting,
 * and building the set of known words from text files. The later tests use the shared instance
 * after Initial(), which also makes it react to the remote configuration event and builds the word
 * set on a worker that hands it back through InvokeOnMainThread.
 */
#include "data/levels/GameDataHelper.h"

#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Console.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/threading/Task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Gridwell {
namespace {

TEST(GameDataHelper, SaleBadgeThresholdsFallBackPieceByPiece) {
	struct Case {
		const char* setting;
		std::pair<int, int> expected;
	};
	// The order matters, since all cases share one helper. Unusable parts of "1,-3" give 5 and 10,
	// and "9" replaces only the first number. After "x,4" the empty setting still shows 4 as the
	// second number, because nothing replaced it.
	const Case cases[] = {{"1,-3", {5, 10}}, {"9", {9, 10}}, {"12,0", {12, 0}}, {"x,4", {5, 4}}, {"", {5, 4}}};
	GameDataHelper helper;
	for (const auto& c : cases) {
		ConfigHelper::Instance().ShowStoreSaleConditions = c.setting;
		helper.InitialAboutStoreCondition();
		EXPECT_EQ(helper.ShowSaleImageConditions, c.expected) << c.setting;
	}
	ConfigHelper::Instance().ShowStoreSaleConditions = "9,10";
}

TEST(GameDataHelper, ReadsTheWordFilesIntoOneSetOfTrimmedWords) {
	auto previousRoot = Engine::Resources::Root();
	auto folder = std::filesystem::temp_directory_path() / ("quill-words-" + std::to_string(::getpid()));
	std::filesystem::create_directories(folder);
	// Holds an empty piece, a blank one and stray spaces: the pieces are trimmed, the empty ones
	// dropped, and the case of Tea is kept.
	std::ofstream(folder / "WordLibrary.txt") << " CAT,DOG,,Tea , ";
	Engine::Resources::SetRoot(folder);
	GameDataHelper helper;
	Engine::Console::Capture log;

	// Loaded once before ExtraWords.txt exists, to get the log line, and once after. The repeated
	// DOG merges into the one set.
	helper.LoadWordFile();
	std::ofstream(folder / "ExtraWords.txt") << "DOG,BEE";
	helper.LoadWordFile();
	// The loaded texts are kept; dropped here so no later test reads this folder's words.
	Engine::Resources::Unload("WordLibrary");
	Engine::Resources::Unload("ExtraWords");
	Engine::Resources::SetRoot(previousRoot);
	std::filesystem::remove_all(folder);

	EXPECT_TRUE(log.Contains("文件[ExtraWords]不存在或为空"));
	EXPECT_EQ(helper.AllWords, (std::unordered_set<std::string>{"CAT", "DOG", "Tea", "BEE"}));
}

TEST(GameDataHelper, AnAppliedRemoteConfigurationRecomputesTheSaleBadge) {
	auto& helper = GameDataHelper::Instance();
	helper.Initial();
	EXPECT_FALSE(helper.Words().empty());

	ConfigHelper::Instance().ShowStoreSaleConditions = "30,2";
	Pelkan::EventManager::Instance().SendEvent("GetRemoteConfigSuccess");
	// Put back before the check, so 30 and 2 can only have been computed while the event was being
	// sent.
	ConfigHelper::Instance().ShowStoreSaleConditions = "9,10";

	EXPECT_EQ(helper.ShowSaleImageConditions, std::make_pair(30, 2));
}

// Without any lookup, the set built on the worker reaches the helper through the dispatcher's hand-back.
TEST(GameDataHelper, TheLibraryBuiltOnAWorkerIsHandedBackByTheDispatcher) {
	Engine::Scene scene;
	auto& helper = GameDataHelper::Instance();
	// The instance is shared, so words from an earlier test are dropped first.
	helper.AllWords.clear();
	helper.Initial();
	Engine::Task::WaitAllForTests();
	// Waiting only ends the worker; the finished set is taken over when the queued actions run
	// here.
	Pelkan::InvokeOnMainThread::Instance()->RunActions();
	EXPECT_GT(helper.AllWords.size(), 1000u);
}

} // namespace
} // namespace Gridwell
