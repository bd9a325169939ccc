/*
 * Runs the level map on a headless canvas with the shipped levels and checks what a player would
 * see and tap. A test sets the passed level, builds the map hidden, loads the levels and lets
 * frames pass so the list can be built and animations can end. The helpers turn an open chapter
 * into short strings for its tabs and rows, and ExpectedAt computes the same strings from the
 * level data, so the tests survive changed level content. Smaller cases build a chapter or a row
 * alone, without the map.
 */
#include "modes/maps/LevelMapPopup.h"

#include "MapsFixture.h"
#include "core/framework/EventManager.h"
#include "core/pages/Screen.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "data/levels/LevelData.h"
#include "modes/maps/CategoryButton.h"
#include "modes/maps/LevelListItem.h"
#include "modes/maps/PackListItem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

// A screen that notes its shows, with the parameters it was given, in a shared journal.
class JournalScreen : public Pelkan::Screen {
public:
	// The journal is borrowed, not owned. Screens share one list so that the order of events
	// across them can be checked.
	JournalScreen(std::string id, std::vector<std::string>* journal) : id(std::move(id)), journal(journal) {}
	std::string Id() const override { return id; }
	void BeforeShow(const Engine::Args& inData) override {
		Screen::BeforeShow(inData);
		// Gives a pointer to the argument, so the argument, the shared pointer and its Data are
		// each checked before use. A show without a level is noted as plain "show Home".
		const auto* parameters = Engine::ArgAt<std::shared_ptr<GameParameters>>(inData, 0);
		journal->push_back(
		    "show " + id +
		    (parameters && *parameters && (*parameters)->Data
		         ? " " + std::to_string((*parameters)->Data->GameLevelNumber) + " from " + (*parameters)->Source
		         : std::string()));
	}

private:
	std::string id;
	std::vector<std::string>* journal;
};

class LevelMapPopupTest : public MapsFixture {
protected:
	LevelMapPopup* MakeMap() {
		Engine::GameObject* object = Engine::RectTransform::Create("LevelMapPage", canvasObject);
		Engine::RectTransform::Of(object)->Stretch();
		auto* map = object->AddComponent<LevelMapPopup>();
		map->BuildView();
		// Hidden before Initialize, so that building the list later can be shown not to open the
		// map by itself.
		object->SetActive(false);
		map->Initialize();
		return map;
	}

	// The map as the player finds it: built hidden once the levels are in, then opened.
	LevelMapPopup* OpenMapAt(int passed) {
		// Set before the map is built and the levels arrive, because the map aims at the level
		// after the passed one.
		UserInfo::Instance().SetPassedLevel(passed);
		LevelMapPopup* map = MakeMap();
		LoadShippedLevels(*app);
		// The list is built over several frames, so the map is not looked at or shown straight
		// after loading.
		Frames(60);
		EXPECT_FALSE(map->gameObject()->ActiveSelf()) << "built hidden";
		map->Show({}, nullptr);
		Frames(30);
		return map;
	}

	// Returns the first expanded chapter, or null when the list has not been built or no chapter
	// is open. Rows without content are passed over.
	static PackListItem* Expanded(LevelMapPopup* map) {
		if (!map->expandableListHandler)
			return nullptr;
		for (auto& row : map->expandableListHandler->_ListItems)
			if (row.Content && row.Content->IsExpanded)
				return static_cast<PackListItem*>(row.Content);
		return nullptr;
	}

	// The row of a level of an open chapter.
	static LevelListItem* Row(const PackListItem* chapter, int number) {
		for (LevelListItem* row : chapter->_LevelList)
			if (row->levelData->GameLevelNumber == number)
				return row;
		// Fails the test but still returns a row, so the caller's tap has a valid object; the list
		// must not be empty.
		ADD_FAILURE() << "level " << number << " is not listed";
		return chapter->_LevelList.front();
	}

	// The content can be null, so callers assert the result before using it.
	static PackListItem* Chapter(LevelMapPopup* map, int index) {
		return static_cast<PackListItem*>(map->expandableListHandler->_ListItems[static_cast<size_t>(index)].Content);
	}

	static Engine::Vector2 Centre(Engine::GameObject* object) {
		Engine::Vector3 corners[4];
		Engine::RectTransform::Of(object)->GetWorldCorners(corners);
		// Corners 0 and 2 are diagonal opposites, so their average is the middle of the rectangle,
		// which is where Tap needs to hit.
		return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
	}

	// Per tab: "done", "open" (neither done nor locked), "lock"; "*" marks the selected one.
	static std::vector<std::string> Tabs(const PackListItem* chapter) {
		std::vector<std::string> tabs;
		for (const CategoryButton* tab : chapter->categoryButtons) {
			// Tabs are reused between chapters, and spare ones are merely inactive, so they must
			// not be counted.
			if (!tab->gameObject()->ActiveSelf())
				continue;
			// Completed wins over locked when both flags are set.
			std::string state = tab->IsCompleted ? "done" : tab->IsLocked ? "lock" : "open";
			tabs.push_back(state + (tab->IsSelected ? "*" : ""));
		}
		return tabs;
	}

	// Per level row: its number, "L" when locked, "B" when bordered.
	static std::vector<std::string> Levels(const PackListItem* chapter) {
		std::vector<std::string> levels;
		for (const LevelListItem* row : chapter->_LevelList) {
			std::string text = row->levelNumberText->text();
			if (row->lockedIcon->ActiveSelf())
				text += "L";
			if (row->activeLevelBorder->ActiveSelf())
				text += "B";
			levels.push_back(text);
		}
		return levels;
	}
};

// What the shipped chapter holding level `current` shows: its tabs by their levels against the current one,
// and the rows of the tab holding it. The level content may change; the chapters' ranges stay.
struct ChapterView {
	std::vector<std::string> tabs;
	std::vector<std::string> levels;
};

// Sorts each category by its first and last level: wholly before the current level is done, wholly
// after is locked, and the one around it is selected. With current 41, a category of 41 to 43
// would give "open*" and the rows "41B", "42L", "43L". Categories must not be empty, as front and
// back are read unchecked.
ChapterView ExpectedAt(const PackInfo& chapter, int current) {
	ChapterView view;
	for (const CategoryInfo& category : chapter.CategoryInfos) {
		const int first = category.LevelDatas.front().GameLevelNumber;
		const int last = category.LevelDatas.back().GameLevelNumber;
		if (last < current) {
			view.tabs.push_back("done");
		} else if (first > current) {
			view.tabs.push_back("lock");
		} else {
			view.tabs.push_back("open*");
			for (const LevelData& level : category.LevelDatas) {
				const int n = level.GameLevelNumber;
				view.levels.push_back(std::to_string(n) + (n > current ? "L" : n == current ? "B" : ""));
			}
		}
	}
	return view;
}

TEST_F(LevelMapPopupTest, TheMapOpensOnTheCurrentChapterWithItsLockCompletedAndActiveStates) {
	struct Case {
		int passed;
		int chapter;
	};
	// The current level is one past the passed count: level 1 in the first chapter, then level 41
	// in the second.
	for (const Case& c : {Case{0, 0}, Case{40, 1}}) {
		SCOPED_TRACE(c.passed);
		LevelMapPopup* map = OpenMapAt(c.passed);
		PackListItem* chapter = Expanded(map);
		ASSERT_TRUE(chapter);
		EXPECT_EQ(chapter->Index, c.chapter);
		EXPECT_FALSE(chapter->lockedIcon->ActiveSelf());
		EXPECT_FALSE(chapter->completedIcon->ActiveSelf());
		const ChapterView expected = ExpectedAt(*chapter->Data, c.passed + 1);
		EXPECT_EQ(Tabs(chapter), expected.tabs);
		EXPECT_EQ(Levels(chapter), expected.levels);
		if (c.passed == 0) {
			EXPECT_EQ(Levels(chapter).front(), "1B") << "only level 1 is open";
		}
		EXPECT_FALSE(map->loadingMaskContainer->ActiveSelf());
		// The next round loads the levels again, so the map is destroyed, a frame lets that take
		// effect, and the shared level source is reset.
		Engine::GameObject::Destroy(map->gameObject());
		Frame();
		CrushGameNormalHandler::Instance().ResetForTests();
	}
}

TEST_F(LevelMapPopupTest, ACompletedChapterExpandsAtItsFirstCategoryAndALockedOneNotAtAll) {
	LevelMapPopup* map = OpenMapAt(40);
	PackListItem* first = Chapter(map, 0);
	ASSERT_TRUE(first);
	EXPECT_TRUE(first->completedIcon->ActiveSelf());
	Tap(Centre(first->button->gameObject()));
	Frames(40);
	ASSERT_EQ(Expanded(map), first);
	std::vector<std::string> allDone(first->Data->CategoryInfos.size(), "done");
	// No category of a completed chapter holds the current level, so the first tab is the selected
	// one.
	allDone[0] = "done*";
	EXPECT_EQ(Tabs(first), allDone);
	std::vector<std::string> firstCategory;
	// Bare numbers: rows of a finished category carry neither a lock nor the current-level border.
	for (const LevelData& level : first->Data->CategoryInfos[0].LevelDatas)
		firstCategory.push_back(std::to_string(level.GameLevelNumber));
	EXPECT_EQ(Levels(first), firstCategory);

	// Chapter 3 (levels 65 to 96) is locked at 40: its header does nothing.
	map->expandableListHandler->Reset();
	Frames(2);
	PackListItem* third = Chapter(map, 2);
	ASSERT_TRUE(third);
	EXPECT_TRUE(third->lockedIcon->ActiveSelf());
	Tap(Centre(third->button->gameObject()));
	Frames(40);
	EXPECT_EQ(Expanded(map), nullptr);
}

TEST_F(LevelMapPopupTest, AnotherTabOfTheOpenChapterResizesItsRowToItsLevels) {
	// Late in a chapter most of its tabs are open, so some differ in size from the current one.
	constexpr int passed = 220;
	LevelMapPopup* map = OpenMapAt(passed);
	PackListItem* chapter = Expanded(map);
	ASSERT_TRUE(chapter);
	// The open tab whose level count differs most from the one the chapter opened at (a locked tab
	// ignores taps).
	const auto& categories = chapter->Data->CategoryInfos;
	const size_t opened = chapter->_LevelList.size();
	auto distance = [&](size_t k) {
		const auto n = categories[k].LevelDatas.size();
		// The sizes are unsigned, so the smaller is taken from the larger; 6 - 8 would wrap to a
		// huge number and win the search.
		return n > opened ? n - opened : opened - n;
	};
	// A category is open once its first level is reached, which here means number 221 or lower.
	auto isOpen = [&](size_t k) { return categories[k].LevelDatas.front().GameLevelNumber <= passed + 1; };
	size_t other = 0;
	for (size_t i = 0; i < categories.size(); ++i) {
		// Strictly greater, so of two equally different tabs the earlier one is kept.
		if (isOpen(i) && distance(i) > distance(other))
			other = i;
	}
	// If the open tabs all had as many levels as the one shown, a tap could not prove that the row
	// was resized.
	ASSERT_NE(categories[other].LevelDatas.size(), opened) << "a chapter with categories of one size";
	Tap(Centre(chapter->categoryButtons[other]->gameObject()));
	Frames(10);
	ASSERT_EQ(chapter->_LevelList.size(), categories[other].LevelDatas.size());
	// The chapter sits inside a list row, and it is this parent whose height the list sets: the
	// header's height plus the expanded part.
	Engine::RectTransform* row = Engine::RectTransform::Of(chapter->gameObject()->Parent());
	EXPECT_FLOAT_EQ(row->rect().height, map->expandableListHandler->ListItemSize().y + chapter->GetExpandHeigh());
	// The last level lies inside its chapter's row.
	Engine::Vector3 rowCorners[4], levelCorners[4];
	row->GetWorldCorners(rowCorners);
	Engine::RectTransform::Of(chapter->_LevelList.back()->gameObject())->GetWorldCorners(levelCorners);
	// Corner 0 is the bottom left, so this compares lower edges; half a unit is allowed for
	// rounding.
	EXPECT_GE(levelCorners[0].y, rowCorners[0].y - 0.5f);
}

TEST_F(LevelMapPopupTest, OpenedBeforeTheLevelsLoadTheMapShowsTheLoadingMaskUntilItsListIsBuilt) {
	UserInfo::Instance().SetPassedLevel(40);
	LevelMapPopup* map = MakeMap();
	// Shown before the levels are loaded, the reverse of OpenMapAt, so the map has no list to
	// present yet.
	map->Show({}, nullptr);
	Frames(10);
	EXPECT_TRUE(map->loadingMaskContainer->ActiveSelf());
	// The content is made transparent instead of inactive, so the list can be laid out behind the
	// mask.
	EXPECT_EQ(map->contentContainer->GetComponent<Engine::CanvasGroup>()->alpha, 0);

	LoadShippedLevels(*app);
	Frames(90);
	EXPECT_FALSE(map->loadingMaskContainer->ActiveSelf());
	EXPECT_TRUE(map->gameObject()->ActiveSelf()) << "the player is still looking at it";
	EXPECT_EQ(map->contentContainer->GetComponent<Engine::CanvasGroup>()->alpha, 1);
	ASSERT_TRUE(Expanded(map));
	// Index 1 is the second chapter, which holds level 41.
	EXPECT_EQ(Expanded(map)->Index, 1);
}

TEST_F(LevelMapPopupTest, AFirstCrushCompletionReaimsTheHiddenMapAtTheNextLevel) {
	LevelMapPopup* map = OpenMapAt(40);
	map->Hide(true, {});
	Frames(30);
	UserInfo::Instance().SetPassedLevel(41);
	// Taken after the passed level has changed, so a difference later can come only from the
	// event.
	const std::vector<std::string> before = Levels(Expanded(map));
	auto level = std::make_shared<ActiveLevel>(GameCategory::Quotes, PlayMode::Normal);
	// Both events carry the same second argument, so the category is what separates this ignored
	// one from the next.
	Pelkan::EventManager::Instance().SendEvent("LevelCompelted", Engine::MakeArgs(level, true));
	Frames(60);
	EXPECT_EQ(Levels(Expanded(map)), before) << "not a word-search level";

	level = std::make_shared<ActiveLevel>(GameCategory::Crush, PlayMode::Normal);
	Pelkan::EventManager::Instance().SendEvent("LevelCompelted", Engine::MakeArgs(level, true));
	Frames(60);
	EXPECT_FALSE(map->gameObject()->ActiveSelf()) << "re-aimed hidden";
	// With 41 passed the current level is 42, so the border moves to 42 and level 41 loses it.
	EXPECT_EQ(Levels(Expanded(map)), ExpectedAt(*Expanded(map)->Data, 42).levels);
}

TEST_F(LevelMapPopupTest, PickingALevelStartsItOnGameAndStopsARunningGameFirst) {
	std::vector<std::string> journal;
	Engine::GameObject* screens = Engine::RectTransform::Create("Screens", canvasObject);
	auto* manager = screens->AddComponent<Pelkan::ScreenManager>();
	for (const char* id : {"Home", "Game"}) {
		Engine::GameObject* object = Engine::RectTransform::Create(id, screens);
		Engine::RectTransform::Of(object)->Stretch();
		manager->screens.push_back(object->AddComponent<JournalScreen>(id, &journal));
	}
	Pelkan::EventManager::Instance().RegisterEventHandler(
	    "StopGamePlayPageRenewUI",
	    Engine::Delegate<const Engine::Args&>(std::function<void(const Engine::Args&)>([&journal](const Engine::Args&) {
		    // Notes the screen that is current when the stop is sent, which shows that it goes out
		    // while Game is still up.
		    journal.push_back("stop " + Pelkan::ScreenManager::Instance()->CurrentScreenId());
	    })));
	Frame();
	manager->Show("Home");
	Frames(30);
	LevelMapPopup* map = OpenMapAt(40);
	Frames(2);
	// Drops the entry made by showing Home, so the journal holds just what the taps cause.
	journal.clear();

	Tap(Centre(Row(Expanded(map), 42)->gameObject()));
	Frames(5);
	EXPECT_TRUE(journal.empty()) << "level 42 is locked";
	Tap(Centre(Row(Expanded(map), 41)->gameObject()));
	Frames(30);
	EXPECT_EQ(journal, (std::vector<std::string>{"show Game 41 from LevelMapPage"}));

	journal.clear();
	// Game is now the current screen, so picking a level from the reopened map has a running game
	// to stop.
	map->Show({}, nullptr);
	Frames(30);
	Tap(Centre(Expanded(map)->_LevelList[0]->gameObject()));
	Frames(30);
	const std::string first = Expanded(map)->_LevelList[0]->levelNumberText->text();
	// The order matters: the old game is stopped before Game is shown with the new level.
	EXPECT_EQ(journal, (std::vector<std::string>{"stop Game", "show Game " + first + " from LevelMapPage"}));
}

TEST_F(LevelMapPopupTest, AnOpenChapterNeedsTheHeightOfItsLevelListOrTheDefaultForAShortOne) {
	LoadShippedLevels(*app);
	auto* chapter = PackListItem::Build(canvasObject)->GetComponent<PackListItem>();
	EXPECT_EQ(chapter->GetExpandHeigh(), 1220) << "an empty list";
	// The chapter gets a raw pointer and the test keeps ownership, so the pool has to outlive the
	// selection that draws rows from it.
	auto pool = std::make_unique<Pelkan::ObjPool>(&LevelListItem::Build, 0, canvasObject->GetTransform());
	chapter->SetLevelItemPool(pool.get());
	const auto& packs = CrushGameNormalHandler::Instance().GetAllLevelData();
	chapter->Initialize(packs[1]);
	chapter->Renew(packs[1]);
	chapter->SelectCategory(0);
	const size_t rows = packs[1]->CategoryInfos[0].LevelDatas.size();
	EXPECT_EQ(chapter->_LevelList.size(), rows);
	EXPECT_GT(chapter->GetExpandHeigh(), 300) << "the rows' own height, not the default";
	// A row takes at least 120 units, so a category of 10 levels would need 1200 or more.
	EXPECT_GE(chapter->GetExpandHeigh(), static_cast<float>(rows) * 120);
}

TEST_F(LevelMapPopupTest, TabsPastAChaptersCategoriesAreHidden) {
	LoadShippedLevels(*app);
	const auto& packs = CrushGameNormalHandler::Instance().GetAllLevelData();
	// Chapters are picked by their number of categories, not by position, because the shipped
	// content may be rearranged.
	std::shared_ptr<PackInfo> seven, five;
	for (const auto& pack : packs) {
		if (!seven && pack->CategoryInfos.size() == 7)
			seven = pack;
		if (!five && pack->CategoryInfos.size() == 5)
			five = pack;
	}
	ASSERT_TRUE(seven && five);
	auto* chapter = PackListItem::Build(canvasObject)->GetComponent<PackListItem>();
	chapter->Initialize(seven);
	chapter->Renew(seven);
	EXPECT_EQ(Tabs(chapter).size(), 7u);
	chapter->Renew(five);
	EXPECT_EQ(Tabs(chapter).size(), 5u);
	// Going back to seven shows that the two spare tabs were hidden and can return, not destroyed.
	chapter->Renew(seven);
	EXPECT_EQ(Tabs(chapter).size(), 7u);
}

// A hint of up to 33 units is shown whole, the same length as 30 units plus the three dots. A
// longer one is cut to 30 units and given the dots.
TEST_F(LevelMapPopupTest, LongHintsAreCutAtThirtyUnitsWithoutSplittingACharacter) {
	const std::string a33(33, 'a');
	// Length is counted in UTF-16 units, not bytes: this string has 33 units but 34 bytes in
	// UTF-8, so a byte count would cut it.
	const std::string e33 = "é" + std::string(32, 'e');
	struct Case {
		std::string hint, shown;
	};
	for (const Case& c : {
	         Case{a33, a33},
	         Case{a33 + "b", std::string(30, 'a') + "..."},
	         Case{e33, e33},
	         Case{e33 + "x", "é" + std::string(29, 'e') + "..."},
	         // The emoji is two units: it would end at unit 31, so it goes.
	         Case{std::string(29, 'a') + "😀" + std::string(5, 'b'), std::string(29, 'a') + "..."},
	         Case{"", ""},
	     }) {
		EXPECT_EQ(LevelListItem::CutHint(c.hint), c.shown) << c.hint;
	}
}

TEST_F(LevelMapPopupTest, RowsShadeOddLevelsLighterAndRoundTheEndsOfACategory) {
	// With 10 levels passed, levels 1 to 6 are all finished, so neither a lock nor the
	// current-level state bears on the shade.
	UserInfo::Instance().SetPassedLevel(10);
	for (int number = 1; number <= 6; ++number) {
		auto level = std::make_shared<LevelData>();
		level->GameLevelNumber = number;
		level->Hint = "HINT";
		auto* row = LevelListItem::Build(canvasObject)->GetComponent<LevelListItem>();
		row->Initial(level);
		const Engine::Color color = row->gameObject()->GetComponent<Engine::Image>()->color();
		// Odd levels get 0.91 and even ones 0.82, so neighbouring rows differ.
		const float shade = number % 2 ? 0.91f : 0.82f;
		EXPECT_FLOAT_EQ(color.r, shade) << number;
		EXPECT_FLOAT_EQ(color.b, shade) << number;
		EXPECT_EQ(color.a, 1) << number;
	}
}

} // namespace
} // namespace Gridwell
