/*
 * Exercises the theme registry: catalogue order, merging of common items, the saved record, level
 * ranges, unlocking and listener notification. Themes are built in code and handed to a new
 * manager, and most checks follow Initial(), which sorts the themes, reads the record and
 * activates one. The savedText map acts as the store, so a new run is imitated by destroying the
 * manager and creating another over the same map. Listeners log their calls, which makes both the
 * number and the order of notifications visible.
 */
#include "core/themes/ThemeManager.h"

#include "ThemeFixture.h"
#include "platform/base/Console.h"

#include <gtest/gtest.h>

using namespace Gridwell;

namespace {

// Records what the registry told it, in order.
struct Listener : IThemeBehaviour {
	std::vector<std::string> calls;
	// Lets a test register or unregister listeners from inside a notification. The call is logged
	// before this runs, so a listener that removes itself still shows it.
	std::function<void()> onNotify;

	void NotifyThemeChanged(bool playAnim) override {
		calls.push_back(playAnim ? "animated" : "still");
		if (onNotify) {
			onNotify();
		}
	}
	void ThemeChangedBeforeRegister() override { calls.push_back("at registration"); }
};

class ThemeManagerTest : public ThemeFixture {
protected:
	std::vector<std::shared_ptr<Theme>> ThreeThemes() {
		// Listed out of order on purpose: after Initial() the indices 0, 1 and 2 are A, B and C,
		// with red, green and blue titles.
		return {MakeTheme("C", 2, {ColorItem("Title", {0, 0, 1, 1}, {0, 0, 1, 1})}),
		        MakeTheme("A", 0, {ColorItem("Title", {1, 0, 0, 1}, {1, 0, 0, 1})}),
		        MakeTheme("B", 1, {ColorItem("Title", {0, 1, 0, 1}, {0, 1, 0, 1})})};
	}

	static std::vector<std::string> Ids(const std::vector<std::shared_ptr<Theme>>& themes) {
		std::vector<std::string> ids;
		for (const auto& theme : themes) {
			ids.push_back(theme->Id);
		}
		return ids;
	}
};

} // namespace

TEST_F(ThemeManagerTest, TheCatalogueIsOrderedBySortIndexKeepingTheOrderOfEqualOnes) {
	ThemeManager* manager =
	    MakeManager({MakeTheme("late", 5), MakeTheme("first", 1), MakeTheme("tie-a", 3), MakeTheme("tie-b", 3)});
	manager->Initial();
	EXPECT_EQ(Ids(manager->Themes), (std::vector<std::string>{"first", "tie-a", "tie-b", "late"}));
	EXPECT_EQ(manager->DefaultTheme()->Id, "first");
	EXPECT_EQ(manager->ActiveThemeId, "first");
}

TEST_F(ThemeManagerTest, CommonGroupsReachOnlyTheThemesTheyNameAndAThemesOwnItemWins) {
	// The common black Title competes with each theme's own and has to lose, while Panel has no
	// rival and reaches A and B. The empty pieces in ",B," must not match other themes.
	CommonThemItems both{"A,B", {ColorItem("Panel", {1, 1, 1, 1}, {1, 1, 1, 1}), ColorItem("Title", {0, 0, 0, 1}, {})}};
	CommonThemItems onlyB{",B,", {ColorItem("Badge", {0.5f, 0.5f, 0.5f, 1}, {})}};
	ThemeManager* manager = MakeManager(ThreeThemes(), {both, onlyB});
	manager->Initial();

	Engine::Console::Capture capture;
	EXPECT_TRUE(manager->GetSkin("Panel"));
	// Red comes from A's own item; black would mean that the common group had replaced it.
	EXPECT_EQ(manager->GetSkin("Title")->beginColor, (Engine::Color{1, 0, 0, 1}));
	EXPECT_FALSE(manager->GetSkin("Badge"));
	EXPECT_TRUE(capture.Contains("主题[A]不存在元素[Badge]"));

	manager->SetActiveTheme("B", false);
	EXPECT_TRUE(manager->GetSkin("Panel"));
	EXPECT_TRUE(manager->GetSkin("Badge"));
	EXPECT_EQ(manager->GetSkin("Title")->beginColor, (Engine::Color{0, 1, 0, 1}));
	manager->SetActiveTheme("C", false);
	EXPECT_FALSE(manager->GetSkin("Panel"));
	EXPECT_EQ(both.themeItems.size(), 2u);
}

TEST_F(ThemeManagerTest, AnUnknownThemeIdKeepsTheActiveTheme) {
	ThemeManager* manager = MakeManager(ThreeThemes());
	manager->Initial();
	manager->SetActiveTheme("B", false);
	Engine::Console::Capture capture;
	// The failed lookup is logged, and both the stored id and the theme object stay at B.
	manager->SetActiveTheme("Z", false);
	EXPECT_TRUE(capture.Contains("主题[Z]不存在"));
	EXPECT_EQ(manager->ActiveThemeId, "B");
	EXPECT_EQ(manager->ActiveTheme()->Id, "B");
}

TEST_F(ThemeManagerTest, TheSavedRecordDecidesTheActiveThemeAndTheUnlockedSet) {
	struct Case {
		const char* record;
		std::string active;
		std::vector<std::string> unlocked;
		const char* logged;
	};
	// Without a usable active id the default A is taken, and only an unknown id such as Z is
	// logged. In the unlocked list empty pieces vanish, so "A,,C" gives A and C, and repeats
	// collapse, so "C,C" gives a single C.
	const Case cases[] = {
	    {nullptr, "A", {}, nullptr},
	    {R"({"ActiveThemeId":"B","UnlockedThemes":"A,,C"})", "B", {"A", "C"}, nullptr},
	    {R"({"ActiveThemeId":"Z","UnlockedThemes":"B"})", "A", {"B"}, "主题[Z]不存在,使用缺省主题:A"},
	    {R"({"ActiveThemeId":null,"UnlockedThemes":null})", "A", {}, nullptr},
	    {R"({"ActiveThemeId":"","UnlockedThemes":""})", "A", {}, nullptr},
	    {R"({"UnlockedThemes":"C,C"})", "A", {"C"}, nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.record ? c.record : "no record");
		// The record has to be in place before Initial() reads it, and nothing may remain from the
		// previous row.
		savedText.clear();
		if (c.record) {
			savedText["ThemeManager"] = c.record;
		}
		Engine::Console::Capture capture;
		ThemeManager* manager = MakeManager(ThreeThemes());
		manager->Initial();
		EXPECT_EQ(manager->ActiveThemeId, c.active);
		EXPECT_EQ(manager->unlockedThemes, c.unlocked);
		if (c.logged) {
			EXPECT_TRUE(capture.Contains(c.logged));
		}
		// Each row needs a manager of its own, so this one is gone before the next is made.
		Engine::GameObject::Destroy(manager->gameObject());
		Frame();
	}
}

TEST_F(ThemeManagerTest, TheActiveThemeAndTheUnlockedOnesSurviveASaveAndANewRun) {
	ThemeManager* manager = MakeManager(ThreeThemes());
	manager->Initial();
	// The manager registers itself for saving exactly once; SaveAll() below reaches it through
	// that registration.
	ASSERT_EQ(registered, (std::vector<Pelkan::ISaveable*>{manager}));
	manager->UnlockTheme(*manager->Themes[2]);
	manager->SetActiveTheme(manager->Themes[2], true);
	SaveAll();
	EXPECT_EQ(savedText["ThemeManager"], R"({"ActiveThemeId":"C","UnlockedThemes":"C"})");

	// Only savedText carries over: the old manager is destroyed, its registration is dropped and
	// the themes are built anew.
	Engine::GameObject::Destroy(manager->gameObject());
	Frame();
	registered.clear();
	ThemeManager* next = MakeManager(ThreeThemes());
	next->Initial();
	EXPECT_EQ(next->ActiveThemeId, "C");
	EXPECT_EQ(next->GetSkin("Title")->beginColor, (Engine::Color{0, 0, 1, 1}));
	// The fresh catalogue's own flag is still set; the saved set unlocks it.
	EXPECT_TRUE(next->Themes[2]->IsLocked);
	EXPECT_FALSE(next->IsLocked(*next->Themes[2]));
	EXPECT_TRUE(next->IsLocked(*next->Themes[1]));
	EXPECT_EQ(next->UnlockThemesCount(), 1);
}

TEST_F(ThemeManagerTest, LevelRangesFollowTheUnlockTableThenRunInStepsOf200) {
	std::vector<std::shared_ptr<Theme>> themes;
	for (int i = 0; i < 38; ++i) {
		themes.push_back(MakeTheme("T" + std::to_string(i), i));
	}
	ThemeManager::AssignLevelRanges(themes);
	// Each range starts one level after the previous one ends: theme 1 ends at 5, so theme 2
	// starts at 6. The last rows show the steps of 200, from 4901 to 5100 and then from 5101 to
	// 5300.
	const std::vector<std::tuple<int, int, int>> expected = {
	    {0, 0, 0}, {1, 1, 5}, {2, 6, 15}, {28, 2701, 3500}, {35, 4701, 4900}, {36, 4901, 5100}, {37, 5101, 5300}};
	for (const auto& [index, start, unlock] : expected) {
		EXPECT_EQ(themes[index]->StartLevel, start) << index;
		EXPECT_EQ(themes[index]->UnlockLevel, unlock) << index;
	}
}

TEST_F(ThemeManagerTest, ThemesUnlockByThePassedLevelOnceEach) {
	ThemeManager* manager = MakeManager(ThreeThemes());
	manager->Initial();
	// This gives A, B and C the unlock levels 0, 5 and 15. Level 0 therefore opens A alone, and
	// level 5 adds B but not C.
	ThemeManager::AssignLevelRanges(manager->Themes);
	auto passed = [](int level) { return [level](const Theme& theme) { return level >= theme.UnlockLevel; }; };

	Engine::Console::Capture capture;
	manager->CheckLockTheme(passed(0));
	EXPECT_EQ(manager->unlockedThemes, (std::vector<std::string>{"A"}));
	manager->CheckLockTheme(passed(5));
	EXPECT_EQ(manager->unlockedThemes, (std::vector<std::string>{"A", "B"}));
	EXPECT_FALSE(manager->IsLocked(*manager->Themes[1]));
	EXPECT_FALSE(manager->Themes[1]->IsLocked);
	EXPECT_TRUE(manager->IsLocked(*manager->Themes[2]));
	EXPECT_EQ(capture.Count("成功解锁"), 2u);
	// Repeating the check with the same level unlocks nothing new, so the success message is not
	// logged again.
	manager->CheckLockTheme(passed(5));
	EXPECT_EQ(capture.Count("成功解锁"), 2u);
}

TEST_F(ThemeManagerTest, ListenersAreStyledByTheFirstActivationOrAtRegistrationAfterIt) {
	ThemeManager* manager = MakeManager(ThreeThemes());
	Listener early, late, twice;
	manager->Register(&early);
	manager->Register(&twice);
	// Registering twice is allowed and leads to two calls per notification.
	manager->Register(&twice);
	int completed = 0;
	manager->OnInitializeCompleted.Add(Engine::Delegate<>(std::function<void()>([&] { ++completed; })));
	manager->Initial();
	// A second Initial() has no effect: the completion event fires once and the listeners are not
	// styled again.
	manager->Initial();
	EXPECT_EQ(completed, 1);
	EXPECT_EQ(early.calls, (std::vector<std::string>{"still"}));
	EXPECT_EQ(twice.calls, (std::vector<std::string>{"still", "still"}));

	// A theme is already active, so the listener is styled immediately through the registration
	// callback and not by a notification.
	manager->Register(&late);
	EXPECT_EQ(late.calls, (std::vector<std::string>{"at registration"}));
	// One call removes both registrations, as the unchanged count of 2 after the switch shows.
	manager->UnRegister(&twice);
	manager->SetActiveTheme("B", true);
	EXPECT_EQ(late.calls, (std::vector<std::string>{"at registration", "animated"}));
	EXPECT_EQ(twice.calls.size(), 2u);
}

TEST_F(ThemeManagerTest, ListenersLeavingOrJoiningDuringANotificationSkipNobody) {
	ThemeManager* manager = MakeManager(ThreeThemes());
	manager->Initial();
	Listener leaves, next, removed, last, joiner;
	manager->Register(&leaves);
	manager->Register(&next);
	manager->Register(&removed);
	manager->Register(&last);
	// Removing the current entry shifts the later ones forward, so a plain index loop would skip
	// next. The second hook removes a listener whose turn has not come, which must then stay
	// silent, and adds one that still joins the running round.
	leaves.onNotify = [&] { manager->UnRegister(&leaves); };
	next.onNotify = [&] {
		manager->UnRegister(&removed);
		manager->Register(&joiner);
		next.onNotify = nullptr;
	};
	// Registration after Initial() already logged a call for these four. The joiner is not
	// cleared, as it registers during the switch and should show both calls.
	for (Listener* listener : {&leaves, &next, &removed, &last}) {
		listener->calls.clear();
	}
	manager->SetActiveTheme("B", true);
	EXPECT_EQ(leaves.calls, (std::vector<std::string>{"animated"}));
	EXPECT_EQ(next.calls, (std::vector<std::string>{"animated"}));
	EXPECT_TRUE(removed.calls.empty());
	EXPECT_EQ(last.calls, (std::vector<std::string>{"animated"}));
	EXPECT_EQ(joiner.calls, (std::vector<std::string>{"at registration", "animated"}));
	EXPECT_EQ(manager->themeBehaviours, (std::vector<IThemeBehaviour*>{&next, &last, &joiner}));
}

TEST_F(ThemeManagerTest, AnEmptyCatalogueLeavesNoThemeActiveWithoutFailing) {
	ThemeManager* manager = MakeManager({});
	Engine::Console::Capture capture;
	manager->Initial();
	// Initialisation counts as complete even with nothing to activate, and a lookup without an
	// active theme returns an empty skin.
	EXPECT_TRUE(manager->IsInitialized);
	EXPECT_FALSE(manager->ActiveTheme());
	EXPECT_TRUE(capture.Contains("catalogue is empty"));
	EXPECT_FALSE(manager->GetSkin("Title"));
}
