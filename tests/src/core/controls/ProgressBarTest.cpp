/*
 * Runs three progress displays against a manual clock: a bar drawn with a slider or an image, a
 * round bar and a countdown. The shared fixture ties the wall clock to the app's clock, so RunFor
 * moves both and fills can be checked part way through. The countdown fixture also replaces the
 * timed-task hooks with a map, and its tests run the stored actions by hand. Both replacements
 * capture the fixture and are undone in TearDown.
 */
#include "core/controls/ProgressBar.h"

#include "ThemeFixture.h"
#include "core/controls/CountDownControl.h"
#include "core/controls/RadisProgressBar.h"
#include "core/hooks/CoreHooks.h"
#include "platform/base/WallClock.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Pelkan;

namespace {

// The wall clock follows the app's manual clock, so millisecond-timed fills step exactly.
class ProgressFixture : public ThemeFixture {
protected:
	void SetUp() override {
		ThemeFixture::SetUp();
		const double startedAt = Engine::Time::realtimeSinceStartup();
		// Subtracting startedAt makes the wall clock read exactly start at this point, however
		// long the app has been running; after RunFor(0.35) it reads start plus 0.35 seconds.
		Engine::WallClock::SetSource(
		    [this, startedAt] { return start.AddSeconds(Engine::Time::realtimeSinceStartup() - startedAt); });
	}
	void TearDown() override {
		// The clock source captures this fixture, so it has to go before the fixture does.
		Engine::WallClock::Reset();
		ThemeFixture::TearDown();
	}

	Engine::Text* MakeText(const char* name, Engine::GameObject* parent = nullptr) {
		Engine::GameObject* object = Engine::RectTransform::Create(name, parent ? parent : canvasObject);
		return object->AddComponent<Engine::Text>();
	}

	Engine::DateTime start{2026, 3, 1, 12, 0, 0, 0, Engine::DateTimeKind::Utc};
};

class ProgressBarTest : public ProgressFixture {
protected:
	void SetUp() override {
		ProgressFixture::SetUp();
		bar = Engine::RectTransform::Create("bar", canvasObject)->AddComponent<ProgressBar>();
		slider = Engine::RectTransform::Create("slider", bar->gameObject())->AddComponent<Engine::Slider>();
		fillArea = Engine::RectTransform::Create("fill", slider->gameObject());
		text = MakeText("text", bar->gameObject());
		// No expected string equals this text, so a SetValue that leaves the text unwritten fails
		// the first comparison.
		text->SetText("old");
		bar->slider = slider;
		bar->sliderFillArea = fillArea;
		bar->progressText = text;
	}

	ProgressBar* bar = nullptr;
	Engine::Slider* slider = nullptr;
	Engine::GameObject* fillArea = nullptr;
	Engine::Text* text = nullptr;
};

} // namespace

TEST_F(ProgressBarTest, AFractionShowsAsAPercentageRoundedUp) {
	struct Case {
		float progress;
		const char* text;
		float value;
	};
	// Out-of-range fractions are clamped and NaN counts as 0. Rounding goes up: 0.001 is 0.1
	// percent and shows as "1%", while the slider keeps the exact 0.001. The fill area is hidden
	// at 0, so an empty bar shows no sliver.
	const Case cases[] = {{-0.2f, "0%", 0},
	                      {1.7f, "100%", 1},
	                      {0.001f, "1%", 0.001f},
	                      {0.5f, "50%", 0.5f},
	                      {std::numeric_limits<float>::quiet_NaN(), "0%", 0}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		bar->SetValue(c.progress, true);
		EXPECT_EQ(text->text(), c.text);
		EXPECT_FLOAT_EQ(slider->value(), c.value);
		EXPECT_EQ(fillArea->ActiveSelf(), c.value > 0);
	}
	// The NaN case left "0%" in the text. With false as the second argument the slider moves to
	// 0.25 and that text stays.
	bar->SetValue(0.25f, false);
	EXPECT_EQ(text->text(), "0%");
	EXPECT_FLOAT_EQ(slider->value(), 0.25f);
}

TEST_F(ProgressBarTest, ACountShowsBothNumbersAsGivenAndAZeroTotalShowsAnEmptyBar) {
	struct Case {
		int done, total;
		const char* text;
		float value;
	};
	// The text keeps 12/10 as given while the slider stops at 1. Dividing 0 by 0 as floats would
	// give NaN, so a zero total must be handled apart and yield 0.
	const Case cases[] = {{3, 10, "3/10", 0.3f}, {0, 5, "0/5", 0}, {12, 10, "12/10", 1}, {0, 0, "0/0", 0}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		bar->SetValue(c.done, c.total);
		EXPECT_EQ(text->text(), c.text);
		EXPECT_FLOAT_EQ(slider->value(), c.value);
		EXPECT_FALSE(std::isnan(slider->value()));
		EXPECT_EQ(fillArea->ActiveSelf(), c.value > 0);
	}
}

TEST_F(ProgressBarTest, AnImageBarIsResetByItsFirstValueAndFillsOverTimeAfterItsDelay) {
	auto* image = Engine::RectTransform::Create("image", canvasObject)->AddComponent<Engine::Image>();
	auto* imageBar = image->gameObject()->AddComponent<ProgressBar>();
	imageBar->fillImage = image;
	imageBar->progressText = text;
	imageBar->SetValue(0.4f, false);
	EXPECT_FLOAT_EQ(image->fillAmount(), 0.4f);

	// The arguments used here are a duration of 500 ms, a target of 1 and a delay of 0.4 s. At
	// 0.35 s the delay still holds, so the fill stays at 0.4 and the text is hidden. At 0.65 s
	// about half the fill time has passed, and at 1.05 s it has ended, since 0.4 + 0.5 is 0.9.
	imageBar->StartCoroutine(imageBar->ProgressBarAnim(500, 1, 0.4f, true, 0));
	app->RunFor(0.35);
	EXPECT_FALSE(text->gameObject()->ActiveSelf());
	EXPECT_FLOAT_EQ(image->fillAmount(), 0.4f);
	app->RunFor(0.3);
	EXPECT_GT(image->fillAmount(), 0.5f);
	EXPECT_LT(image->fillAmount(), 1.0f);
	app->RunFor(0.4);
	EXPECT_NEAR(image->fillAmount(), 1.0f, 0.05f);

	// A zero duration jumps to the target.
	imageBar->StartCoroutine(imageBar->ProgressBarAnim(0, 0.2f, 0, false, 0.6f));
	app->RunFor(0.1);
	EXPECT_FLOAT_EQ(image->fillAmount(), 0.2f);
}

TEST_F(ProgressFixture, ARoundBarQueuesItsFillsAndJumpsWhileHidden) {
	auto* image = Engine::RectTransform::Create("round", canvasObject)->AddComponent<Engine::Image>();
	auto* round = image->gameObject()->AddComponent<RadisProgressBar>();
	Engine::Text* percent = MakeText("percent");
	round->progressHandle = image;
	round->progressValue = percent;
	round->Initial();

	// The text shows the newest value at once, clamped to 100%, but the fills run one after the
	// other. The handle therefore has to pass below 0.5 at 0.1 s and lie between 0.5 and 1 at 0.2
	// s before it settles at 1; a second fill replacing the first would not be held to those
	// steps.
	round->SetValue(0.5f);
	round->SetValue(1.2f);
	EXPECT_EQ(percent->text(), "100%");
	app->RunFor(0.1);
	EXPECT_GT(image->fillAmount(), 0.0f);
	EXPECT_LT(image->fillAmount(), 0.5f);
	app->RunFor(0.1);
	EXPECT_GE(image->fillAmount(), 0.5f);
	EXPECT_LT(image->fillAmount(), 1.0f);
	app->RunFor(0.2);
	EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
	EXPECT_FALSE(round->isRunning);

	round->SetValue(1.0f / 3.0f);
	// The round bar does not round to whole percents: one third appears with seven significant
	// digits.
	EXPECT_EQ(percent->text(), "33.33334%");

	// Hidden in the middle of a fill: later fills still play once it shows again.
	app->RunFor(0.05);
	image->gameObject()->SetActive(false);
	// While the object is hidden the value is applied directly, with no time run between the call
	// and the check. The fill that was under way towards one third must not block the queue
	// afterwards, which the 0.8 below proves.
	round->SetValue(0.1f);
	EXPECT_FLOAT_EQ(image->fillAmount(), 0.1f);
	EXPECT_EQ(percent->text(), "10%");
	image->gameObject()->SetActive(true);
	round->SetValue(0.8f);
	app->RunFor(0.3);
	EXPECT_FLOAT_EQ(image->fillAmount(), 0.8f);
}

namespace {

// The timed-task service's stand-in: repeating tasks by name, run by hand.
class CountDownTest : public ProgressFixture {
protected:
	struct Task {
		std::function<void(const std::any&)> action;
		std::any parameter;
		std::function<void()> completed;
	};

	void SetUp() override {
		ProgressFixture::SetUp();
		// Both times are ignored, since the tests decide when an action runs. Tasks are keyed by
		// name, so adding a name again replaces its earlier entry.
		TimedTaskHook::AddRepeating = [this](const std::string& name, Engine::DateTime, Engine::DateTime,
		                                     std::function<void(const std::any&)> action, std::any parameter,
		                                     std::function<void()> completed) {
			tasks[name] = {std::move(action), std::move(parameter), std::move(completed)};
		};
		// Returns whether a task of that name existed.
		TimedTaskHook::Remove = [this](std::string_view name) { return tasks.erase(std::string(name)) > 0; };
	}
	void TearDown() override {
		// Both hooks are global and capture this fixture, so they are cleared while it still
		// exists.
		TimedTaskHook::AddRepeating = nullptr;
		TimedTaskHook::Remove = nullptr;
		ProgressFixture::TearDown();
	}

	CountDownControl* Make(bool withDays, bool withSeconds) {
		auto* control = Engine::RectTransform::Create("countdown", canvasObject)->AddComponent<CountDownControl>();
		AddFields(control, withDays, withSeconds);
		return control;
	}
	void AddFields(CountDownControl* control, bool withDays, bool withSeconds) {
		Engine::GameObject* object = control->gameObject();
		if (withDays) {
			control->dayText = MakeText("day", object);
		}
		control->hourText = MakeText("hour", object);
		control->minuteText = MakeText("minute", object);
		if (withSeconds) {
			control->secondText = MakeText("second", object);
		}
	}
	// Collects the texts in day, hour, minute, second order and skips unset fields, so a control
	// without days and seconds yields two strings.
	static std::vector<std::string> Shown(CountDownControl* control) {
		std::vector<std::string> shown;
		for (const auto& field : {control->dayText, control->hourText, control->minuteText, control->secondText}) {
			if (field) {
				shown.push_back(field->text());
			}
		}
		return shown;
	}

	std::map<std::string, Task> tasks;
};

} // namespace

TEST_F(CountDownTest, TheTimeLeftShowsInTheFormatTheFieldsChoose) {
	struct Case {
		bool days, seconds;
		std::vector<std::string> running, zero;
	};
	// With a day field the numbers are unpadded. Without one the day is carried into the hours, 24
	// + 2 = 26, and each field has at least two digits.
	const Case cases[] = {
	    {true, true, {"1", "2", "3", "4"}, {"0", "0", "0", "0"}},
	    {false, true, {"26", "03", "04"}, {"00", "00", "00"}},
	    {false, false, {"26", "03"}, {"00", "00"}},
	};
	// The extra half second checks that a started second is cut off: 4.5 seconds left shows as 4.
	const Engine::DateTime end = start.AddDays(1).AddHours(2).AddMinutes(3).AddSeconds(4.5);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.running.front());
		CountDownControl* control = Make(c.days, c.seconds);
		int done = 0;
		EXPECT_TRUE(control->SetValue("daily", end, [&] { ++done; }));
		EXPECT_EQ(Shown(control), c.running);
		ASSERT_TRUE(tasks.contains("daily"));
		// Zeroing the fields first proves that the task's action redraws them. The clock has not
		// moved since SetValue, so the same numbers must come back.
		control->SetDefaultValue();
		EXPECT_EQ(Shown(control), c.zero);
		tasks["daily"].action(tasks["daily"].parameter);
		EXPECT_EQ(Shown(control), c.running);
		EXPECT_EQ(done, 0);
		// Every case uses the name "daily", so the map is emptied to make the next case prove that
		// its own control added a task.
		tasks.clear();
	}
}

TEST_F(CountDownTest, AnEndAlreadyPastShowsZerosAndCompletesAtOnceWithoutATask) {
	CountDownControl* control = Make(true, true);
	int done = 0;
	// An end one second in the past returns false and calls the completion exactly once, during
	// SetValue itself.
	EXPECT_FALSE(control->SetValue("gift", start.AddSeconds(-1), [&] { ++done; }));
	EXPECT_EQ(Shown(control), (std::vector<std::string>{"0", "0", "0", "0"}));
	EXPECT_EQ(done, 1);
	EXPECT_TRUE(tasks.empty());
}

TEST_F(CountDownTest, HidingAShownCountdownRemovesItsTaskAndADestroyedOneIsNotDrawn) {
	CountDownControl* control = Make(false, true);
	int done = 0;
	control->SetValue("lottery", start.AddMinutes(5), [&] { ++done; });
	// Hiding cancels the countdown, which is not the same as finishing it, so done stays 0.
	control->SetActive(false);
	EXPECT_FALSE(tasks.contains("lottery"));
	EXPECT_EQ(done, 0);
	control->SetActive(true);
	EXPECT_TRUE(control->gameObject()->ActiveSelf());

	control->SetValue("lottery", start.AddMinutes(5), nullptr);
	// The task is copied because destroying the control may erase its entry from the map.
	Task task = tasks["lottery"];
	Engine::GameObject::Destroy(control->gameObject());
	Frame();
	// Nothing is compared afterwards; the step passes if a late action, arriving once its control
	// is destroyed, runs through without failing.
	task.action(task.parameter);
}
