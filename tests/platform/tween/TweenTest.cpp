/*
 * Checks tween values, callbacks and lifetime by advancing time in exact steps. Plain doubles are
 * animated through getter and setter lambdas, and the address of each double is the key for
 * finding or killing its tween. The first tests cover single tweens: curves, delays, loops,
 * killing, and targets that vanish. The later ones put tweens on the timeline of a sequence, which
 * then drives them itself. Nothing moves between steps, and the last test lets an App supply the
 * steps in place of a direct Update.
 */
#include "platform/app/App.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// A value under animation, and the steps of the manual clock.
class TweenTest : public ::testing::Test {
protected:
	// Tweens still running here refer to locals of the finished test body, so they are dropped
	// before anything can advance them.
	void TearDown() override { Tweens::KillAll(); }

	// The lambdas hold the double by reference, so it must outlive the tween or the tween must be
	// killed first. The target is only an identity for Kill and IsTweening; the lambdas do the
	// reading and writing.
	std::shared_ptr<Tweener<double>> Make(double& value, double end, double duration) {
		auto tween = Tweens::To<double>([&value] { return value; }, [&value](double v) { value = v; }, end, duration);
		tween->SetTarget(&value);
		return tween;
	}

	static void Step(double seconds) { Tweens::Update(seconds, seconds); }
};

// A curve's progress after 25, 50 and 75 percent of the duration, where 1 is the end value. It may
// leave the range 0 to 1, as the Back and Elastic curves do.
struct EaseCase {
	Ease ease;
	double at25;
	double at50;
	double at75;
};

// Values of the standard curves, worked out by hand from their usual definitions.
const EaseCase EASES[] = {
    {Ease::Linear, 0.25, 0.5, 0.75},
    {Ease::InSine, 0.0761205, 0.2928932, 0.6173166},
    {Ease::OutSine, 0.3826834, 0.7071068, 0.9238795},
    {Ease::InOutSine, 0.1464466, 0.5, 0.8535534},
    {Ease::InQuad, 0.0625, 0.25, 0.5625},
    {Ease::OutQuad, 0.4375, 0.75, 0.9375},
    {Ease::InOutQuad, 0.125, 0.5, 0.875},
    {Ease::InCubic, 0.015625, 0.125, 0.421875},
    {Ease::OutCubic, 0.578125, 0.875, 0.984375},
    {Ease::InOutCubic, 0.0625, 0.5, 0.9375},
    {Ease::InCirc, 0.0317542, 0.1339746, 0.3385622},
    {Ease::OutCirc, 0.6614378, 0.8660254, 0.9682458},
    {Ease::InOutCirc, 0.0669873, 0.5, 0.9330127},
    {Ease::InBack, -0.0641366, -0.0876975, 0.1825903},
    {Ease::OutBack, 0.8174097, 1.0876975, 1.0641366},
    {Ease::InOutBack, -0.0996818, 0.5, 1.0996818},
    {Ease::InElastic, -0.0055243, -0.015625, 0.0883883},
    {Ease::OutElastic, 0.9116117, 1.015625, 1.0055243},
    {Ease::InOutElastic, 0.0119694, 0.5, 0.9880306},
    {Ease::InOutQuart, 0.03125, 0.5, 0.96875},
};

} // namespace

TEST_F(TweenTest, EachEaseGivesItsValueAtFixedTimesAndEndsOnTheTarget) {
	for (const EaseCase& c : EASES) {
		SCOPED_TRACE(std::string(EaseName(c.ease)));
		double value = 0;
		// Each half-second step is a quarter of the two seconds. InQuad, for example, must show
		// 6.25, 25 and 56.25 on the way to 100.
		Make(value, 100, 2)->SetEase(c.ease);
		std::vector<double> seen;
		for (int i = 0; i < 4; ++i) {
			Step(0.5);
			seen.push_back(value);
		}
		EXPECT_NEAR(seen[0], 100 * c.at25, 1e-4);
		EXPECT_NEAR(seen[1], 100 * c.at50, 1e-4);
		EXPECT_NEAR(seen[2], 100 * c.at75, 1e-4);
		// The end is compared exactly, since a finished tween has to land on its target without
		// rounding error from the curve.
		EXPECT_DOUBLE_EQ(seen[3], 100);
		EXPECT_FALSE(Tweens::IsTweening(&value));
	}
}

TEST_F(TweenTest, EasesAreFoundByNameInAnyCaseAndTheDefaultIsOutQuad) {
	for (const EaseCase& c : EASES) {
		// Name and value must map both ways, so a curve missing from either direction shows up
		// here.
		EXPECT_EQ(EaseFromName(EaseName(c.ease)), c.ease);
	}
	EXPECT_EQ(EaseFromName("outcirc"), Ease::OutCirc);
	EXPECT_EQ(EaseFromName("INOUTQUAD"), Ease::InOutQuad);
	EXPECT_EQ(EaseFromName("OutBounce"), std::nullopt);
	EXPECT_EQ(EaseFromName(""), std::nullopt);

	double value = 0;
	Make(value, 10, 1);
	Step(0.5);
	// No ease was set, so 7.5 identifies OutQuad: 1 - 0.5 × 0.5 = 0.75 of the way.
	EXPECT_DOUBLE_EQ(value, 7.5);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEndsUnlessGivenExplicitly) {
	double read = 0;
	auto late = Make(read, 10, 1);
	late->SetDelay(0.5).SetEase(Ease::Linear);
	Step(0.25);
	EXPECT_DOUBLE_EQ(read, 0);
	EXPECT_FALSE(late->IsPlaying());
	// Changed during the delay, which ends with the next step. The tween then starts from 4, not
	// 0, and half of the way to 10 is 7.
	read = 4;
	Step(0.25);
	Step(0.5);
	EXPECT_DOUBLE_EQ(read, 7);

	double given = 3;
	// From writes 6 at once, delay or not, and replaces the current 3 as the start. After the
	// one-second delay, half of the way from 6 to 10 is 8.
	Make(given, 10, 1)->From(6).SetDelay(1).SetEase(Ease::Linear);
	EXPECT_DOUBLE_EQ(given, 6);
	Step(1.5);
	EXPECT_DOUBLE_EQ(given, 8);

	double offset = 5;
	// A relative end is an offset from the start: 5 + 10 = 15, with 10 at the middle.
	Make(offset, 10, 1)->SetRelative().SetEase(Ease::Linear);
	Step(0.5);
	EXPECT_DOUBLE_EQ(offset, 10);
	Step(0.5);
	EXPECT_DOUBLE_EQ(offset, 15);
}

TEST_F(TweenTest, LoopsRestartGoBackAndForthOrAddUp) {
	struct Case {
		LoopType type;
		double atOneAndAQuarter;
		double atEnd;
	};
	const Case cases[] = {
	    {LoopType::Restart, 2.5, 10},
	    {LoopType::Yoyo, 7.5, 0},
	    {LoopType::Incremental, 12.5, 20},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(static_cast<int>(c.type));
		double value = 0;
		int completions = 0;
		Make(value, 10, 1)->SetLoops(2, c.type).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
		Step(0.75);
		// This step crosses from the first pass into the second and stops a quarter into it.
		// Restart begins again at 0 and shows 2.5, Yoyo comes down from 10 to 7.5, and Incremental
		// builds on 10 to reach 12.5.
		Step(0.5);
		EXPECT_DOUBLE_EQ(value, c.atOneAndAQuarter);
		EXPECT_EQ(completions, 0);
		// Overshoots the two seconds by 0.25, which must not push the value past its end.
		Step(1);
		EXPECT_DOUBLE_EQ(value, c.atEnd);
		EXPECT_EQ(completions, 1);
		// A finished tween neither writes nor calls back again.
		Step(1);
		EXPECT_DOUBLE_EQ(value, c.atEnd);
		EXPECT_EQ(completions, 1);
	}
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteUntilKilled) {
	double value = 0;
	bool completed = false;
	auto tween = Make(value, 10, 1);
	tween->SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
	// 41 steps make 10.25 seconds. Ten passes bring the value back to 0, so the eleventh is going
	// up and stands at 2.5.
	for (int i = 0; i < 41; ++i) {
		Step(0.25);
	}
	EXPECT_DOUBLE_EQ(value, 2.5);
	EXPECT_TRUE(tween->IsPlaying());
	EXPECT_FALSE(completed);
	// Endless loops have no last pass, so completion settles on the end value of a forward pass.
	Tweens::Kill(&value, true);
	EXPECT_DOUBLE_EQ(value, 10);
	EXPECT_TRUE(completed);
}

TEST_F(TweenTest, ZeroDurationEndsOnTheFirstFrame) {
	double value = 1;
	bool completed = false;
	Make(value, 9, 0)->OnComplete([&] { completed = true; });
	// No time passes at all, yet one update is enough to finish.
	Step(0);
	EXPECT_DOUBLE_EQ(value, 9);
	EXPECT_TRUE(completed);
}

TEST_F(TweenTest, KillStopsWhereItIsOrCompletesWithOneCallback) {
	double stopped = 0, finished = 0, other = 0;
	int stoppedCalls = 0, finishedCalls = 0;
	Make(stopped, 10, 1)->SetEase(Ease::Linear).OnComplete([&] { ++stoppedCalls; });
	// Still inside its delay when it is killed, so completion has to skip the wait as well as the
	// movement.
	Make(finished, 10, 1)->SetEase(Ease::Linear).SetDelay(5).OnComplete([&] { ++finishedCalls; });
	Make(other, 10, 1)->SetEase(Ease::Linear);
	Step(0.5);

	EXPECT_EQ(Tweens::Kill(&stopped), 1);
	EXPECT_EQ(Tweens::Kill(&finished, true), 1);
	Step(0.25);
	EXPECT_DOUBLE_EQ(stopped, 5);
	EXPECT_EQ(stoppedCalls, 0);
	EXPECT_DOUBLE_EQ(finished, 10);
	EXPECT_EQ(finishedCalls, 1);
	EXPECT_DOUBLE_EQ(other, 7.5);
	// The tween has already gone, so nothing is counted and the callback is not run a second time.
	EXPECT_EQ(Tweens::Kill(&finished, true), 0);
	EXPECT_EQ(finishedCalls, 1);
}

TEST_F(TweenTest, ATweenWhoseTargetIsGoneStopsSilently) {
	bool alive = true;
	double value = 0;
	int writes = 0;
	bool completed = false;
	// Built without Make so that the setter can count its writes.
	auto tween = Tweens::To<double>([&] { return value; }, [&](double v) { value = v, ++writes; }, 10, 1);
	tween->SetLink([&] { return alive; }).OnComplete([&] { completed = true; });
	Step(0.5);
	// The link is now false, so the next update must drop the tween before it writes, even though
	// the step would have carried it to its end.
	alive = false;
	int before = writes;
	Step(1);
	EXPECT_EQ(writes, before);
	EXPECT_FALSE(completed);
	EXPECT_FALSE(tween->IsActive());
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweensDuringTheAdvance) {
	double a = 0, b = 0;
	std::shared_ptr<Tweener<double>> next;
	// Runs in the middle of Update, so the list of tweens loses one entry and gains another while
	// it is being advanced.
	Make(a, 1, 0.5)->OnComplete([&] {
		Tweens::Kill(&b);
		next = Make(a, 3, 1);
		next->SetEase(Ease::Linear);
	});
	Make(b, 1, 2);
	Step(0.5);
	EXPECT_FALSE(Tweens::IsTweening(&b));
	Step(0.5);
	// The new tween runs from 1 to 3 and has had only the second step. Had it also been given the
	// step that created it, the value would be 3.
	EXPECT_DOUBLE_EQ(a, 2);
}

TEST_F(TweenTest, UnscaledTweensRunWhileGameTimeIsPaused) {
	ManualClock clock;
	Time::SetTimeScale(0);
	double scaled = 0, unscaled = 0;
	Make(scaled, 10, 1)->SetEase(Ease::Linear);
	Make(unscaled, 10, 1)->SetEase(Ease::Linear).SetUnscaled();
	clock.Advance(0.5);
	// With the scale at 0 this frame has a game delta of 0 and an unscaled delta of 0.5. Advance
	// takes no arguments and works from those readings.
	Time::AdvanceFrame(0.5);
	Tweens::Advance();
	EXPECT_DOUBLE_EQ(scaled, 0);
	EXPECT_DOUBLE_EQ(unscaled, 5);
	Time::SetTimeScale(1);
}

TEST_F(TweenTest, SequencePlaysAppendedJoinedAndInsertedPartsInTimeOrder) {
	double x = 0, y = 0, z = 0;
	std::vector<std::string> calls;
	auto moveX = Make(x, 10, 1);
	moveX->SetEase(Ease::Linear);
	auto moveXOn = Make(x, 20, 1);
	moveXOn->SetEase(Ease::Linear);
	auto moveY = Make(y, 4, 1);
	moveY->SetEase(Ease::Linear);
	auto moveZ = Make(z, 1, 0.5);
	moveZ->SetEase(Ease::Linear).OnComplete([&] { calls.push_back("z"); });

	// The timeline: x and y from 0 to 1, a pause until 1.5, then x again until 2.5. Join starts y
	// together with the part appended before it, and Insert puts z at 0.25 to 0.75 without
	// lengthening the whole.
	auto sequence = Tweens::MakeSequence();
	sequence->AppendCallback([&] { calls.push_back("start"); })
	    .Append(moveX)
	    .Join(moveY)
	    .AppendInterval(0.5)
	    .AppendCallback([&] { calls.push_back("pause over"); })
	    .Append(moveXOn)
	    .Insert(0.25, moveZ);
	sequence->OnComplete([&] { calls.push_back("done"); });
	EXPECT_DOUBLE_EQ(sequence->Duration(), 2.5);

	Step(0.5);
	EXPECT_DOUBLE_EQ(x, 5);
	EXPECT_DOUBLE_EQ(y, 2);
	EXPECT_DOUBLE_EQ(z, 0.5);
	// Tweens put into a sequence are no longer listed on their own, so a search by target misses x
	// even while it moves.
	EXPECT_FALSE(Tweens::IsTweening(&x));
	Step(0.75);
	EXPECT_DOUBLE_EQ(x, 10);
	EXPECT_DOUBLE_EQ(y, 4);
	// Two seconds in, the second x tween is half done. It took its start of 10 when its turn came,
	// not when it was made.
	Step(0.75);
	EXPECT_DOUBLE_EQ(x, 15);
	EXPECT_EQ(calls, (std::vector<std::string>{"start", "z", "pause over"}));
	// Overshooting still ends exactly on the last value and reports the end once.
	Step(5);
	EXPECT_DOUBLE_EQ(x, 20);
	EXPECT_EQ(calls, (std::vector<std::string>{"start", "z", "pause over", "done"}));
	EXPECT_FALSE(sequence->IsActive());
}

TEST_F(TweenTest, SequenceLoopsRewindOrPlayBackwards) {
	struct Case {
		LoopType type;
		double atTwoAndAHalf;
		int callbacks;
	};
	const Case cases[] = {{LoopType::Restart, 5, 2}, {LoopType::Yoyo, 15, 1}};
	for (const Case& c : cases) {
		SCOPED_TRACE(static_cast<int>(c.type));
		double x = 0;
		int callbacks = 0;
		auto first = Make(x, 10, 1);
		first->SetEase(Ease::Linear);
		auto second = Make(x, 20, 1);
		second->SetEase(Ease::Linear);
		auto sequence = Tweens::MakeSequence();
		sequence->AppendCallback([&] { ++callbacks; }).Append(first).Append(second);
		sequence->SetLoops(2, c.type);
		Step(1.5);
		EXPECT_DOUBLE_EQ(x, 15);
		// Half a second into the second pass of two seconds. Restart is halfway through the first
		// tween again and has run the callback at time 0 twice. Yoyo has come back from 20 to 15
		// and has not reached that callback again.
		Step(1);
		EXPECT_DOUBLE_EQ(x, c.atTwoAndAHalf);
		EXPECT_EQ(callbacks, c.callbacks);
		// Both sequences still have time left and refer to locals of this loop body.
		Tweens::KillAll();
	}
}

TEST_F(TweenTest, KillingASequenceWithCompletionRunsItToTheEnd) {
	double x = 0;
	bool called = false;
	auto sequence = Tweens::MakeSequence();
	sequence->Append(Make(x, 10, 1)).AppendCallback([&] { called = true; });
	// Any address can serve as the key; here it belongs to the flag, not to the animated value.
	sequence->SetTarget(&called);
	Tweens::Kill(&called, true);
	EXPECT_DOUBLE_EQ(x, 10);
	EXPECT_TRUE(called);
}

TEST_F(TweenTest, AnInstalledAppAdvancesTweensEveryFrame) {
	Engine::App::Options options;
	options.headless = true;
	options.windowWidth = 16;
	options.windowHeight = 16;
	Engine::App app(options);
	Tweens::Install(app);
	double value = 0;
	Make(value, 10, 1)->SetEase(Ease::Linear);
	// Only the app is stepped, so the value moves only if Install hooked the tweens into its
	// frame.
	app.Step(0.25);
	app.Step(0.25);
	EXPECT_DOUBLE_EQ(value, 5);
}
