/*
 * Tests how load progress travels from LoaderHelper, a static hub, to the views registered with it
 * under string ids. A report first updates the shared CurrentProgress, which only moves forward,
 * and the resulting value then goes to each registered view. The first fixture listens with plain
 * recording views; the second builds a real LoaderProgress with its bar, text and hidden button.
 * Because the hub's value and registrations outlive a test, both fixtures reset the value and
 * remove their ids.
 */
#include "core/pages/LoaderProgress.h"

#include "CoreSceneFixture.h"
#include "core/controls/ProgressBar.h"
#include "core/framework/Log.h"
#include "core/pages/LoaderHelper.h"
#include "core/themes/KvButton.h"
#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Pelkan;

namespace {

// A view that only remembers what it was told.
class RecordingView : public ILoadProgress {
public:
	void BeginLoad() override { told.push_back("begin"); }
	void RenewProgress(float value) override { values.push_back(value); }
	void LoadCompleted() override { told.push_back("completed"); }
	void HideProgress(bool isHide) override { told.push_back(isHide ? "hide" : "unhide"); }

	// Progress values and the other notifications are kept apart, so the order between the two
	// kinds is not recorded.
	std::vector<float> values;
	std::vector<std::string> told;
};

class LoaderHelperTest : public testing::Test {
protected:
	// The hub is static, so a value left by an earlier test would shift every expected step.
	LoaderHelperTest() { LoaderHelper::CurrentProgress = 0; }
	~LoaderHelperTest() override {
		// The views are locals of the test body and are already destroyed here; an id left behind
		// would have the next test notify a dead object.
		LoaderHelper::UnRegister("a");
		LoaderHelper::UnRegister("b");
		LoaderHelper::UnRegister("LoaderProgress");
		LoaderHelper::CurrentProgress = 0;
	}
};

} // namespace

TEST_F(LoaderHelperTest, ProgressNeverGoesBack) {
	struct Case {
		float current;
		float report;
		float shown;
	};
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// A report above the current value is taken as it is, up to 1. Any other adds 0.05 to the
	// current value: 0.35 at 0.5 gives 0.55, and 0.5 at 0.98 would give 1.03 but stops at 1. NaN
	// compares false with everything and has to count as a report that isn't higher.
	const Case cases[] = {
	    {0, 0.2f, 0.2f},   {0.2f, 0.35f, 0.35f}, {0.5f, 0.35f, 0.55f}, {0.5f, 0.5f, 0.55f}, {0.3f, 0, 0.35f},
	    {0.3f, -1, 0.35f}, {0.3f, 2, 1},         {0.98f, 0.5f, 1},     {0.3f, nan, 0.35f},
	};
	RecordingView view;
	LoaderHelper::Register("a", &view);
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.current) + " <- " + std::to_string(c.report));
		LoaderHelper::CurrentProgress = c.current;
		LoaderHelper::RenewProgress(c.report);
		EXPECT_FLOAT_EQ(LoaderHelper::CurrentProgress, c.shown);
		EXPECT_FLOAT_EQ(view.values.back(), c.shown);
	}
	LoaderHelper::CurrentProgress = 0.95f;
	// A call without a value also moves the progress on, here from 0.95 to the end.
	LoaderHelper::RenewProgress();
	EXPECT_FLOAT_EQ(LoaderHelper::CurrentProgress, 1);
}

TEST_F(LoaderHelperTest, ViewsAreToldInIdOrderAndReplacedUnderTheirId) {
	RecordingView first;
	RecordingView second;
	RecordingView third;
	LoaderHelper::Register("b", &first);
	LoaderHelper::Register("a", &second);
	LoaderHelper::Register("", &third);
	// Takes the place of first under "b", so first hears nothing below.
	LoaderHelper::Register("b", &third);
	LoaderHelper::BeginLoad();
	LoaderHelper::HideProgress(true);
	LoaderHelper::LoadCompleted();
	EXPECT_TRUE(first.told.empty());
	EXPECT_EQ(second.told, (std::vector<std::string>{"begin", "hide", "completed"}));
	// third was passed to Register twice, yet it must hear each call just once.
	EXPECT_EQ(third.told, second.told);
	// Completion sets the shared value to 1 although nothing was reported before it.
	EXPECT_FLOAT_EQ(LoaderHelper::CurrentProgress, 1);
}

TEST_F(LoaderHelperTest, AViewRemovedDuringANotificationIsNotToldAfterwards) {
	// A view that takes the other one out when told.
	class Remover : public RecordingView {
	public:
		// Removes entries, its own included, while the hub is still going through its views, so
		// the hub must not depend on an entry surviving the call.
		void RenewProgress(float value) override {
			RecordingView::RenewProgress(value);
			LoaderHelper::UnRegister("b");
			LoaderHelper::UnRegister("a");
		}
	};
	Remover remover;
	RecordingView other;
	// The ids matter: "a" is told before "b", so the removal happens before other's turn.
	LoaderHelper::Register("a", &remover);
	LoaderHelper::Register("b", &other);
	LoaderHelper::RenewProgress(0.2f);
	LoaderHelper::RenewProgress(0.3f);
	// One value only, as the second report finds neither view registered.
	EXPECT_EQ(remover.values, (std::vector<float>{0.2f}));
	EXPECT_TRUE(other.values.empty());
}

namespace {

class LoaderProgressTest : public CoreSceneFixture {
protected:
	LoaderProgressTest() {
		LoaderHelper::CurrentProgress = 0;
		Engine::GameObject* page = Engine::RectTransform::Create("Loader");
		// Kept inactive while it is put together, so that LoaderProgress doesn't start before its
		// bar and button are assigned. Start() activates it.
		page->SetActive(false);
		view = page->AddComponent<LoaderProgress>();
		view->loader = Engine::RectTransform::Create("Visible", page);
		Engine::GameObject* bar = Engine::RectTransform::Create("Bar", page);
		view->progressBar = bar->AddComponent<ProgressBar>();
		fill = bar->AddComponent<Engine::Image>();
		percent = Engine::RectTransform::Create("Percent", bar)->AddComponent<Engine::Text>();
		view->progressBar->fillImage = fill;
		view->progressBar->progressText = percent;
		view->button = Engine::RectTransform::Create("Switch", page);
		view->button->AddComponent<Gridwell::KvButton>();
		// Off by default here, so that only reports move the value and exact numbers can be
		// expected.
		view->autoIncrease = false;
	}
	~LoaderProgressTest() override {
		LoaderHelper::UnRegister("LoaderProgress");
		LoaderHelper::CurrentProgress = 0;
		// The log level is shared too, and the hidden switch test raises it to Debug.
		Log::SetLogLevel(LogType::Info);
	}

	// The frame after activation lets the view start and register; notifications sent earlier
	// don't reach it.
	void Start() {
		view->gameObject()->SetActive(true);
		app.Step(1.0 / 60);
	}

	LoaderProgress* view = nullptr;
	Engine::Image* fill = nullptr;
	Engine::Text* percent = nullptr;
};

} // namespace

TEST_F(LoaderProgressTest, StartsFromTheCurrentValueAndShowsEveryReport) {
	// Reported before the view is active: the view has to pick the value up from CurrentProgress
	// when it starts.
	LoaderHelper::RenewProgress(0.2f);
	Start();
	EXPECT_FLOAT_EQ(view->Progress, 0.2f);
	EXPECT_EQ(percent->text(), "20%");
	for (float report : {0.35f, 0.5f, 0.8f}) {
		LoaderHelper::RenewProgress(report);
		app.Step(1.0 / 60);
		EXPECT_FLOAT_EQ(view->Progress, report);
		EXPECT_FLOAT_EQ(fill->fillAmount(), report);
	}
	EXPECT_EQ(percent->text(), "80%");
}

TEST_F(LoaderProgressTest, CreepsWhileIdleAndALateReportStillMovesOn) {
	view->autoIncrease = true;
	Start();
	app.RunFor(0.5, 0.05);
	EXPECT_GE(view->Progress, 0.2f);
	float crept = view->Progress;
	LoaderHelper::RenewProgress(0.1f);
	// The report of 0.1 is below what the view has crept to, so it counts as a step of 0.05. No
	// frame runs in between: the view is updated within the call.
	EXPECT_FLOAT_EQ(view->Progress, crept + 0.05f);
	app.RunFor(5, 0.05);
	// Creeping ends at 1 and doesn't run past it.
	EXPECT_FLOAT_EQ(view->Progress, 1);
}

TEST_F(LoaderProgressTest, CompletionHidesTheLoaderAndEndsTheNotifications) {
	Start();
	LoaderHelper::BeginLoad();
	EXPECT_TRUE(view->loader->ActiveSelf());
	LoaderHelper::LoadCompleted();
	EXPECT_FLOAT_EQ(view->Progress, 1);
	EXPECT_FALSE(view->loader->ActiveSelf());
	LoaderHelper::BeginLoad();
	// BeginLoad showed the loader earlier; now it stays hidden because completion took the view
	// off the hub.
	EXPECT_FALSE(view->loader->ActiveSelf());
	LoaderHelper::LoadCompleted();
	// The hub still works with no view left to tell.
	EXPECT_FLOAT_EQ(LoaderHelper::CurrentProgress, 1);
}

TEST_F(LoaderProgressTest, HideProgressSwitchesTheBar) {
	Start();
	LoaderHelper::HideProgress(true);
	EXPECT_FALSE(view->progressBar->gameObject()->ActiveSelf());
	LoaderHelper::HideProgress(false);
	EXPECT_TRUE(view->progressBar->gameObject()->ActiveSelf());
}

TEST_F(LoaderProgressTest, SecondTapOnTheHiddenSwitchTurnsOnDebugLines) {
	Start();
	Gridwell::KvButton* hidden = view->button->GetComponent<Gridwell::KvButton>();
	Engine::Console::Capture capture;
	hidden->InvokeClick();
	EXPECT_TRUE(capture.Contains("[LoaderProgress]Click 1"));
	// The first tap only logs its count; the level changes on the second.
	EXPECT_EQ(Log::LogLevel(), LogType::Info);
	hidden->InvokeClick();
	EXPECT_EQ(Log::LogLevel(), LogType::Debug);
	LoaderHelper::RenewProgress(0.4f);
	// The line carries the raw value, not a percentage: 0.4 is above the current 0 and is taken
	// unchanged.
	EXPECT_TRUE(capture.Contains("当前进度:0.4"));
}
