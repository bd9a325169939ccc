/*
 * Drives a PopupManager through its two ways of opening a popup, directly with Show or through the
 * queue with Enqueue and Insert, and checks which popup is up, which requests wait and in what
 * order the hooks run. Six journal popups, four that block the queue and two that don't, write
 * their hooks into one vector that the manager's own hooks and the closed callbacks share, so one
 * list shows the order across all of them. Their animations are off, so a show or hide can be
 * checked right after the call without running the app. The derived fixture at the end turns the
 * zoom back on for two popups to test what happens while an exit still plays. Time comes from a
 * field the tests move by hand.
 */
#include "core/pages/PopupManager.h"

#include "CoreSceneFixture.h"
#include "core/pages/PageId.h"
#include "core/themes/KvButton.h"
#include "platform/base/Console.h"
#include "platform/base/WallClock.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

using namespace Pelkan;

namespace {

// A popup whose queue behaviour is set per test and whose hooks go into a shared journal.
class JournalPopup : public Popup {
public:
	// Both animations are off so that hiding finishes within the call. The journal belongs to the
	// fixture; the popup just keeps the pointer.
	JournalPopup(std::string id, bool blocks, std::vector<std::string>* journal)
	    : id(std::move(id)), blocks(blocks), journal(journal) {
		animType = AnimType::None;
		animOutType = AnimType::None;
	}

	std::string Id() const override { return id; }
	bool BlockInQueue() const override { return blocks; }
	bool EnableRepeatInQueue() const override { return repeats; }
	// Runs when a request meets this popup while it is already open. The input is kept so a test
	// can check that it arrived here and not in BeforeShow.
	void ProcessWhenFailedDisplay(const Engine::Args& parameters) override {
		journal->push_back("again " + id);
		failedInputs.push_back(parameters);
	}
	void BeforeShow(const Engine::Args& inData) override {
		Popup::BeforeShow(inData);
		journal->push_back("show " + id);
	}
	void BeforeHide() override {
		Popup::BeforeHide();
		journal->push_back("hide " + id);
	}

	// Can be switched on by a test after construction, unlike blocks, which is set once per popup
	// in the fixture's table.
	bool repeats = false;
	std::vector<Engine::Args> failedInputs;

private:
	std::string id;
	bool blocks;
	std::vector<std::string>* journal;
};

class PopupManagerTest : public CoreSceneFixture {
protected:
	PopupManagerTest() {
		Engine::Tweens::Install(app);
		// The clock reads the now field on each call, so time stands still until a test assigns a
		// new value.
		Engine::WallClock::SetSource([this] { return now; });
		Engine::GameObject* root = Engine::RectTransform::Create("Popups");
		manager = root->AddComponent<PopupManager>();
		// The first entry spells out std::pair to give the list its element type; the plain braces
		// after it are converted to that type.
		for (auto [id, blocks] : {std::pair{"StorePopup", true},
		                          {"RatePopup", true},
		                          {"SharePopup", true},
		                          {"QuestsPopup", true},
		                          {"TopMessagePopup", false},
		                          {"GuidPopup", false}}) {
			Engine::GameObject* object = Engine::RectTransform::Create(id, root);
			object->SetActive(false);
			manager->popupInfos.push_back({object->AddComponent<JournalPopup>(id, blocks, &journal)});
		}
		manager->Initial();
		manager->AfterHide = [this](Popup* popup) { journal.push_back("after hide " + popup->Id()); };
		// A null popup means that nothing is on top any more and is recorded as "none".
		manager->TopPopupChanged = [this](Popup* popup) { tops.push_back(popup ? popup->Id() : "none"); };
		manager->AfterAllHide = [this] { journal.push_back("all hidden"); };
	}
	~PopupManagerTest() override {
		Engine::Tweens::KillAll();
		// The clock source captures this, so it has to be taken out before the fixture's members
		// are gone.
		Engine::WallClock::Reset();
	}

	// The cast holds because the fixture registers nothing but JournalPopup components.
	JournalPopup* Get(const std::string& id) { return static_cast<JournalPopup*>(manager->GetPopupById(id)); }
	// Lists the queue from its head, with a star on a request that is already running:
	// "RatePopup*" is open, "RatePopup" still waits.
	std::vector<std::string> Queue() const {
		std::vector<std::string> ids;
		for (const auto& request : manager->_PopupQueues) {
			ids.push_back(request->PopupId + (request->IsRunning ? "*" : ""));
		}
		return ids;
	}
	std::vector<std::string> Showing() const {
		std::vector<std::string> ids;
		for (const Popup* popup : manager->_ActivePopups) {
			ids.push_back(popup->Id());
		}
		return ids;
	}
	// Makes a closed callback that journals its name, for example "closed rate cancelled" for a
	// cancelled close and "closed rate" otherwise. The name is captured by value because the
	// callback outlives this call.
	Popup::PopupClosed Record(const std::string& name) {
		return [this, name](bool cancelled, const Engine::Args&) {
			journal.push_back("closed " + name + (cancelled ? " cancelled" : ""));
		};
	}

	Engine::DateTime now{2026, 3, 1, 9, 0, 0};
	std::vector<std::string> journal;
	std::vector<std::string> tops;
	PopupManager* manager = nullptr;
};

using Strings = std::vector<std::string>;

} // namespace

// Insert must not displace a request that is already on screen. With StorePopup shown directly,
// both queued requests wait and QuestsPopup goes to the front; with StorePopup running from the
// queue, QuestsPopup takes the second place, behind it but ahead of RatePopup.
TEST_F(PopupManagerTest, InsertGoesFirstWhileTheHeadWaitsAndSecondWhileItRuns) {
	struct Case {
		const char* name;
		bool headRunning;
		Strings before;
		Strings after;
		Strings showOrder;
	};
	const Case cases[] = {
	    {"idle head",
	     false,
	     {"RatePopup", "SharePopup"},
	     {"QuestsPopup", "RatePopup", "SharePopup"},
	     {"QuestsPopup", "RatePopup", "SharePopup"}},
	    {"running head",
	     true,
	     {"StorePopup*", "RatePopup"},
	     {"StorePopup*", "QuestsPopup", "RatePopup"},
	     {"QuestsPopup", "RatePopup"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		if (c.headRunning) {
			manager->Enqueue("StorePopup");
		} else {
			// A popup shown directly blocks the queue without being part of it.
			manager->Show("StorePopup");
		}
		manager->Enqueue("RatePopup");
		if (!c.headRunning) {
			manager->Enqueue("SharePopup");
		}
		EXPECT_EQ(Queue(), c.before);
		manager->Insert("QuestsPopup");
		EXPECT_EQ(Queue(), c.after);
		journal.clear();
		manager->Hide("StorePopup");
		Strings shown;
		// Each Hide starts the next waiting request before it returns, so the loop sees the popups
		// in the order they were queued and ends when none is left. StorePopup was hidden before
		// the loop and is therefore missing from showOrder.
		while (Popup* top = manager->GetTop()) {
			shown.push_back(top->Id());
			manager->Hide(top->Id());
		}
		EXPECT_EQ(shown, c.showOrder);
		EXPECT_TRUE(manager->_PopupQueues.empty());
	}
}

// TopMessagePopup is open but doesn't block, so RatePopup starts within the Enqueue call.
// RatePopup does block, so StorePopup has to wait.
TEST_F(PopupManagerTest, EnqueueStartsAtOnceWhenNothingBlocks) {
	manager->Show("TopMessagePopup");
	manager->Enqueue("RatePopup");
	EXPECT_EQ(Showing(), (Strings{"TopMessagePopup", "RatePopup"}));
	EXPECT_EQ(Queue(), (Strings{"RatePopup*"}));
	manager->Enqueue("StorePopup");
	EXPECT_EQ(Queue(), (Strings{"RatePopup*", "StorePopup"}));
}

TEST_F(PopupManagerTest, ClosingOneOfTwoBlockersStartsNothingAndAllHiddenWaitsForTheLast) {
	// RatePopup runs from the queue and StorePopup is shown directly, which makes two blockers at
	// once. SharePopup may start only when both are gone.
	manager->Enqueue("RatePopup");
	manager->Show("StorePopup");
	manager->Enqueue("SharePopup");
	manager->Show("TopMessagePopup");
	journal.clear();
	manager->Hide("StorePopup");
	EXPECT_EQ(journal, (Strings{"hide StorePopup", "after hide StorePopup"}));
	EXPECT_EQ(tops.back(), "TopMessagePopup");
	journal.clear();
	manager->Hide("RatePopup");
	EXPECT_EQ(journal, (Strings{"hide RatePopup", "after hide RatePopup", "show SharePopup"}));
	journal.clear();
	manager->Hide("SharePopup");
	// The non-blocking message still shows; nothing holds the queue any more.
	EXPECT_EQ(journal, (Strings{"hide SharePopup", "after hide SharePopup", "all hidden"}));
	manager->Hide("TopMessagePopup");
	EXPECT_EQ(tops.back(), "none");
}

TEST_F(PopupManagerTest, OneCloseRunsCallbackThenHooksThenTheNextRequest) {
	manager->Enqueue("RatePopup", Record("rate"), {});
	manager->Enqueue("SharePopup", Record("share"), {});
	journal.clear();
	// The close button reports a cancelled close, while the manager's Hide further down reports a
	// plain one.
	Get("RatePopup")->CloseButtonClick();
	EXPECT_EQ(journal, (Strings{"hide RatePopup", "closed rate cancelled", "after hide RatePopup", "show SharePopup"}));
	EXPECT_EQ(Queue(), (Strings{"SharePopup*"}));
	journal.clear();
	manager->Hide("SharePopup");
	EXPECT_EQ(journal, (Strings{"hide SharePopup", "closed share", "after hide SharePopup", "all hidden"}));
}

TEST_F(PopupManagerTest, InsertFromAClosedCallbackStartsBeforeTheWaitingRequests) {
	// The closed callback runs before the next request is started, so what it inserts still gets
	// ahead of SharePopup.
	manager->Enqueue("RatePopup", [this](bool, const Engine::Args&) { manager->Insert("QuestsPopup"); }, {});
	manager->Enqueue("SharePopup");
	manager->Hide("RatePopup");
	EXPECT_EQ(Showing(), (Strings{"QuestsPopup"}));
	EXPECT_EQ(Queue(), (Strings{"QuestsPopup*", "SharePopup"}));
}

TEST_F(PopupManagerTest, QueuedRequestForAPopupAlreadyOpenIsDroppedAndTheQueueMovesOn) {
	manager->Show("GuidPopup");
	// GuidPopup doesn't block the queue, so this request is tried at once and finds its popup
	// open. The input goes to ProcessWhenFailedDisplay, the callback is not run, and the request
	// leaves the queue so that RatePopup can start.
	manager->Enqueue("GuidPopup", Record("guide"), Engine::MakeArgs(std::string("step 2")));
	manager->Enqueue("RatePopup");
	EXPECT_EQ(Showing(), (Strings{"GuidPopup", "RatePopup"}));
	EXPECT_EQ(Queue(), (Strings{"RatePopup*"}));
	ASSERT_EQ(Get("GuidPopup")->failedInputs.size(), 1u);
	EXPECT_EQ(std::any_cast<std::string>(Get("GuidPopup")->failedInputs[0].at(0)), "step 2");
	EXPECT_EQ(std::count(journal.begin(), journal.end(), "closed guide"), 0);
}

TEST_F(PopupManagerTest, ShowOfAnOpenPopupHandsTheInputToItAndNeverCallsBack) {
	manager->Show("StorePopup");
	Engine::Console::Capture capture;
	// The refused request loses its callback: even the later Hide of StorePopup doesn't run it.
	// Only the input, 7, reaches the open popup.
	manager->Show("StorePopup", Record("second"), Engine::MakeArgs(7));
	EXPECT_TRUE(capture.Contains("弹窗[StorePopup]不可重复展示"));
	EXPECT_EQ(Showing(), (Strings{"StorePopup"}));
	manager->Hide("StorePopup");
	EXPECT_EQ(std::count(journal.begin(), journal.end(), "closed second"), 0);
	EXPECT_EQ(std::any_cast<int>(Get("StorePopup")->failedInputs.at(0).at(0)), 7);
}

TEST_F(PopupManagerTest, APopupSwitchedOffBehindTheManagersBackIsShownAgain) {
	manager->Show("StorePopup");
	// The manager still lists the popup as active although its object is off. The next Show has to
	// notice this and drop the stale entry, or the popup could never be opened again; the list
	// then holds it once, not twice.
	Get("StorePopup")->gameObject()->SetActive(false);
	Engine::Console::Capture capture;
	manager->Show("StorePopup");
	EXPECT_TRUE(capture.Contains("弹窗[StorePopup]虽然在队列(出现次数:1)但是当前状态已关闭,从队列移除且允许再次展示"));
	EXPECT_EQ(Showing(), (Strings{"StorePopup"}));
	EXPECT_TRUE(Get("StorePopup")->gameObject()->ActiveSelf());
}

TEST_F(PopupManagerTest, RefusedRequestsLogAndChangeNothing) {
	struct Case {
		const char* name;
		std::function<void(PopupManager&)> request;
		const char* line;
	};
	const Case cases[] = {
	    {"show unknown", [](PopupManager& m) { m.Show(PageId::DailyPuzzleRewardPopup()); },
	     "弹窗[DailyPuzzleRewardPopup]不存在"},
	    {"enqueue unknown", [](PopupManager& m) { m.Enqueue(PageId::SynchronizeConfirmPopup()); },
	     "弹窗[SynchronizeConfirmPopup]不存在"},
	    {"insert unknown", [](PopupManager& m) { m.Insert(PageId::LevelMapPageOld()); }, "弹窗[LevelMapPageOld]不存在"},
	    {"duplicate in queue", [](PopupManager& m) { m.Enqueue("StorePopup"); },
	     "弹窗[StorePopup]已在队列,不可重复添加"},
	    {"hide not showing", [](PopupManager& m) { m.Hide("RatePopup"); }, "弹窗[RatePopup]不处于激活状态,操作无效"},
	};
	// StorePopup is both queued and open, the state that each refusal must leave untouched. The
	// cases can share it because none of them changes anything. The duplicate case also shows that
	// a running request still counts as being in the queue.
	manager->Enqueue("StorePopup");
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Engine::Console::Capture capture;
		c.request(*manager);
		EXPECT_TRUE(capture.Contains(c.line));
		EXPECT_EQ(Queue(), (Strings{"StorePopup*"}));
		EXPECT_EQ(Showing(), (Strings{"StorePopup"}));
	}
}

TEST_F(PopupManagerTest, RepeatablePopupMayBeQueuedTwice) {
	Get("TopMessagePopup")->repeats = true;
	// StorePopup blocks the queue, so both requests stay waiting and can be counted.
	manager->Show("StorePopup");
	manager->Enqueue("TopMessagePopup");
	manager->Enqueue("TopMessagePopup");
	EXPECT_EQ(Queue(), (Strings{"TopMessagePopup", "TopMessagePopup"}));
	EXPECT_TRUE(manager->CheckPopupInQueue(std::nullopt));
	// TopMessagePopup is the one id that waits. It counts as a next popup after StorePopup, but
	// not after itself.
	EXPECT_TRUE(manager->HasNextPopup(Get("StorePopup")));
	EXPECT_FALSE(manager->HasNextPopup(Get("TopMessagePopup")));
}

TEST_F(PopupManagerTest, CloseButtonReportsCancelledAndAManagerHideDoesNot) {
	Engine::GameObject* button = Engine::RectTransform::Create("Close", Get("StorePopup")->gameObject());
	button->AddComponent<Gridwell::KvButton>();
	Get("StorePopup")->closeButton = button;
	manager->Show("StorePopup", Record("store"), {});
	button->GetComponent<Gridwell::KvButton>()->InvokeClick();
	manager->Show("StorePopup", Record("store"), {});
	manager->Hide("StorePopup");
	// Whole strings are compared, so "closed store" doesn't also count "closed store cancelled",
	// and each way of closing must appear exactly once.
	EXPECT_EQ(std::count(journal.begin(), journal.end(), "closed store cancelled"), 1);
	EXPECT_EQ(std::count(journal.begin(), journal.end(), "closed store"), 1);
}

// StorePopup is open for 14 s, but RatePopup was shown 10 s in, so hiding StorePopup gives 14 - 10
// = 4 s.
TEST_F(PopupManagerTest, ResidenceTimeRunsFromTheLatestShowOfAnyPopup) {
	manager->Show("StorePopup");
	now = now.AddSeconds(10);
	manager->Show("RatePopup");
	now = now.AddSeconds(4);
	manager->Hide("StorePopup");
	EXPECT_DOUBLE_EQ(manager->ResidenceTime.TotalSeconds(), 4);
}

// Popups with their default zoom animations.
class AnimatedPopupTest : public PopupManagerTest {
protected:
	// Undoes the None set by JournalPopup for these two popups; the other four still open and
	// close without animation.
	AnimatedPopupTest() {
		for (const char* id : {"StorePopup", "RatePopup"}) {
			Get(id)->animType = Popup::AnimType::Zoom;
			Get(id)->animOutType = Popup::AnimType::Zoom;
		}
	}
	float Scale(const std::string& id) { return Get(id)->transform()->LocalScale().x; }
};

TEST_F(AnimatedPopupTest, ExitAnimationPlaysOutThenDeactivates) {
	manager->Show("StorePopup");
	app.RunFor(0.5);
	EXPECT_FLOAT_EQ(Scale("StorePopup"), 1);
	EXPECT_FLOAT_EQ(Get("StorePopup")->CanvasGroup()->alpha, 1);
	manager->Hide("StorePopup");
	// At 0.1 s the exit is still playing, so the object must stay active to be seen. The next 0.3
	// s take it past its end.
	app.Step(0.1);
	EXPECT_TRUE(Get("StorePopup")->gameObject()->ActiveSelf());
	app.RunFor(0.3);
	EXPECT_FALSE(Get("StorePopup")->gameObject()->ActiveSelf());
}

TEST_F(AnimatedPopupTest, ShownAgainDuringItsExitItStaysUp) {
	manager->Show("StorePopup");
	app.RunFor(0.5);
	manager->Hide("StorePopup");
	app.Step(0.1);
	manager->Show("StorePopup");
	// Runs well past the end of the interrupted exit, so a leftover tween or a late deactivation
	// would show in the checks below.
	app.RunFor(1);
	EXPECT_TRUE(Get("StorePopup")->gameObject()->ActiveSelf());
	EXPECT_FLOAT_EQ(Scale("StorePopup"), 1);
	EXPECT_FLOAT_EQ(Get("StorePopup")->CanvasGroup()->alpha, 1);
	EXPECT_EQ(Showing(), (Strings{"StorePopup"}));
}

// The next request starts as soon as StorePopup begins to close, so the second click arrives while
// StorePopup is still fading and RatePopup is already up. Counting that click would pay the reward
// twice or push the queue on past RatePopup.
TEST_F(AnimatedPopupTest, SecondCloseDuringTheExitIsReportedNowhere) {
	int rewards = 0;
	manager->Enqueue("StorePopup", [&rewards](bool, const Engine::Args&) { ++rewards; }, {});
	manager->Enqueue("RatePopup");
	manager->Enqueue("SharePopup");
	app.RunFor(0.5);
	Get("StorePopup")->CloseButtonClick();
	app.Step(0.05);
	Get("StorePopup")->CloseButtonClick();
	EXPECT_EQ(rewards, 1);
	EXPECT_EQ(Showing(), (Strings{"RatePopup"}));
	EXPECT_EQ(Queue(), (Strings{"RatePopup*", "SharePopup"}));
}
