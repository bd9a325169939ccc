/*
 * Opens the theme chooser on the fixture's canvas, taps its rows and checks what comes out: the
 * rows listed, the pending theme that renewal stored for the user, and the switch and log event
 * that a click causes. OpenChooser builds the popup on its first call and only shows it again
 * afterwards. Results reach the tests through three lists or flags: the close callback writes
 * closed, the ChangeTheme hook fills switched, and events comes from the base fixture. Themes and
 * the passed level have to be in place before the chooser opens.
 */
#include "modes/maps/ThemePopup.h"

#include "MapsFixture.h"
#include "core/controls/ProgressBar.h"
#include "data/profile/UserInfoEx.h"
#include "modes/hooks/ModesHooks.h"
#include "modes/maps/ThemeListItem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <optional>

namespace Gridwell {
namespace {

class ThemePopupTest : public MapsFixture {
protected:
	void SetUp() override {
		MapsFixture::SetUp();
		// The hook lives outside the fixture and captures this, so TearDown has to clear it before
		// the fixture object goes away.
		ModesHooks::ChangeTheme = [this](const std::shared_ptr<Theme>& theme) { switched.push_back(theme); };
	}
	void TearDown() override {
		ModesHooks::ChangeTheme = nullptr;
		MapsFixture::TearDown();
	}

	ThemePopup* OpenChooser() {
		if (!popup) {
			Engine::GameObject* object = Engine::RectTransform::Create("ThemePopup", canvasObject);
			Engine::RectTransform::Of(object)->Stretch();
			popup = object->AddComponent<ThemePopup>();
			popup->BuildView();
			object->SetActive(false);
			popup->Initialize();
		}
		// An empty value means the popup has not closed since this call. Without the reset, the
		// result of an earlier opening would pass for the new one.
		closed.reset();
		popup->Show({}, [this](bool cancelled, const Engine::Args&) { closed = cancelled; });
		Frames(30);
		return popup;
	}

	std::vector<ThemeListItem*> Rows() const {
		std::vector<ThemeListItem*> rows;
		// The result keeps the order of the children, which the tests rely on when they match row
		// i with theme i. Inactive rows and children without a ThemeListItem are left out.
		for (Engine::GameObject* child : popup->themeListContainer->gameObject()->Children())
			if (auto* row = child->GetComponent<ThemeListItem>(); row && child->ActiveSelf())
				rows.push_back(row);
		return rows;
	}

	static Engine::Vector2 Centre(Engine::GameObject* object) {
		Engine::Vector3 corners[4];
		Engine::RectTransform::Of(object)->GetWorldCorners(corners);
		// Corners 0 and 2 lie opposite each other, so their mean is the middle: (10, 20) and (110,
		// 60) give (60, 40).
		return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
	}

	ThemePopup* popup = nullptr;
	// Holds the cancelled flag of the close callback: false after a theme was chosen, true after a
	// cancel.
	std::optional<bool> closed;
	std::vector<std::shared_ptr<Theme>> switched;
};

TEST_F(ThemePopupTest, TheProgressTextRoundsUpInWholeNumbers) {
	struct Case {
		int done, total, percent;
	};
	// 1 of 3 is 33.3 and rounds up to 34, while exact shares must stay put: 11 of 20 is 55,
	// although 0.55 times 100 in floating point lands just above it. Counts outside the range are
	// held to 0 and 100, and a total of 0 gives 0.
	for (const Case& c : {Case{11, 20, 55}, Case{9, 10, 90}, Case{1, 3, 34}, Case{0, 20, 0}, Case{20, 20, 100},
	                      Case{-1, 20, 0}, Case{25, 20, 100}, Case{3, 0, 0}}) {
		EXPECT_EQ((ThemeProgress{c.done, c.total}.Percent()), c.percent) << c.done << " of " << c.total;
	}
}

// The pending theme follows the passed level, and the chooser shows its progress on its row only.
TEST_F(ThemePopupTest, RenewalPicksThePendingThemeThatTheChooserShowsWithItsProgress) {
	struct Case {
		std::pair<int, int> second;
		int passed;
		const char* pending;
		// Per row: the progress text, or empty without a progress bar.
		std::vector<std::string> progress;
		std::vector<bool> locked;
	};
	// Theme 1 spans levels 1 to 10, so 9 passed levels are 90%. Passing 10 unlocks it and makes a
	// theme that starts at 11 pending with 0%. If the second theme starts at 12, level 11 belongs
	// to neither and nothing is pending.
	const std::vector<Case> cases = {
	    {{11, 30}, 9, "Theme 1", {"90%", ""}, {true, true}},
	    {{11, 30}, 10, "Theme 2", {"", "0%"}, {false, true}},
	    {{12, 30}, 10, nullptr, {"", ""}, {false, true}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.passed);
		ThemeManager* themes = MakeThemes({{1, 10}, c.second});
		UserInfo& user = UserInfo::Instance();
		// An empty context keeps the pending theme of the previous case out of this one.
		user.SetThemeContext({});
		// The level before reaches the same pending theme, so renewal must move on from it when needed.
		user.SetPassedLevel(c.passed - 1);
		UserInfoEx::RenewThemeContext(user);
		user.SetPassedLevel(c.passed);
		UserInfoEx::RenewThemeContext(user);
		const ThemeContext& context = user.ThemeContext();
		EXPECT_EQ(context.HasSelectedTheme, c.pending != nullptr);
		if (c.pending) {
			ASSERT_TRUE(context.CurrentTheme);
			EXPECT_EQ(context.CurrentTheme->Name, c.pending);
			EXPECT_EQ(context.StartLevel(), context.CurrentTheme->StartLevel);
			EXPECT_EQ(context.UnlockLevel(), context.CurrentTheme->UnlockLevel);
		}

		OpenChooser();
		const std::vector<ThemeListItem*> rows = Rows();
		ASSERT_EQ(rows.size(), 2u);
		for (size_t i = 0; i < rows.size(); ++i) {
			const bool shown = rows[i]->progressBar->gameObject()->ActiveSelf();
			EXPECT_EQ(shown ? rows[i]->progressBar->progressText->text() : "", c.progress[i]) << "row " << i;
			EXPECT_EQ(rows[i]->lockedContainer->ActiveSelf(), c.locked[i]) << "row " << i;
		}
		EXPECT_EQ(rows[1]->lockTipMsg->text(), "Complete Level 30");
		popup->Hide(true, {});
		Frames(30);
		// The popup stays for the next case, but the themes do not: the manager goes and a frame
		// passes before MakeThemes runs again.
		Engine::GameObject::Destroy(themes->gameObject());
		Frame();
	}
}

TEST_F(ThemePopupTest, ClickingTheActiveThemeClosesAndLogsWithoutASwitchAndALockedRowIgnoresTaps) {
	// With level 5 passed, the first two themes are unlocked and the third, which ends at 15, is
	// still locked.
	MakeThemes({{0, 0}, {1, 5}, {6, 15}});
	UserInfo::Instance().SetPassedLevel(5);
	UserInfoEx::RenewThemeContext(UserInfo::Instance());
	OpenChooser();
	std::vector<ThemeListItem*> rows = Rows();
	ASSERT_EQ(rows.size(), 3u);
	EXPECT_TRUE(rows[0]->selectedBorder->ActiveSelf());
	EXPECT_FALSE(rows[1]->selectedBorder->ActiveSelf());

	Tap(Centre(rows[2]->gameObject()));
	Frames(10);
	EXPECT_FALSE(closed) << "a locked row does nothing";
	EXPECT_TRUE(events.empty());

	Tap(Centre(rows[0]->gameObject()));
	Frames(20);
	ASSERT_TRUE(closed);
	// False is the cancelled flag here: choosing the theme already in use still counts as a
	// choice.
	EXPECT_FALSE(*closed);
	EXPECT_TRUE(switched.empty()) << "the active theme is not switched to again";
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0]->EventCategory, Pelkan::EventCategory::Feedback);
	EXPECT_EQ(events[0]->SubCategory, "ChangeTheme");
	EXPECT_EQ(events[0]->ThirdCategory, "T1");
	EXPECT_EQ(events[0]->Remark, "使用主题[Theme 1]");

	OpenChooser();
	// The rows are collected again after the second Show instead of relying on the earlier
	// pointers.
	rows = Rows();
	Tap(Centre(rows[1]->gameObject()));
	Frames(20);
	ASSERT_EQ(switched.size(), 1u);
	EXPECT_EQ(switched[0]->Id, "T2");
	EXPECT_EQ(events.back()->ThirdCategory, "T2");
	EXPECT_TRUE(closed && !*closed);
}

} // namespace
} // namespace Gridwell
