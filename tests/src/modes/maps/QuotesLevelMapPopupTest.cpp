/*
 * Drives the quotes map, its slots, the quotes button and the two unlock popups against the
 * shipped quotes. A test typically sets the progress, loads the quotes, opens the map and steps
 * frames. It then reads the outcome from the screens' journal, the toast text, the popup manager
 * and the objects in the slots. Slots can be looked up only in rows the list currently holds, so a
 * level has to be scrolled to before its slot is read. The timed tests count from the reopening of
 * the map, so extra frames in between would shift their waits.
 */
#include "QuotesMapFixture.h"
#include "core/framework/EventManager.h"
#include "core/lists/LoopScrollDataProvider.h"
#include "core/themes/KvButton.h"
#include "modes/maps/QuotesButton.h"
#include "modes/maps/QuotesLevelItemUI.h"
#include "modes/maps/QuotesLevelMapUI.h"
#include "modes/maps/UnlockQuotesGamePopup.h"
#include "modes/maps/UnlockQuotesLevelPopup.h"
#include "platform/base/Console.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LoopVerticalScrollRect.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

using Levels = QuotesLevelMapUI::Entry;

// What a slot shows: "mask", "lock", "lotus", "glow", "gift" (closed), "opened", space separated.
std::string Look(const QuotesLevelItemUI* slot) {
	// The parts are joined in the fixed order of the calls below, so an expected text must list
	// them in that order: "mask lock", not "lock mask". A slot with nothing switched on gives an
	// empty text. ActiveSelf looks at the object's own switch, so a hidden parent does not change
	// the result.
	std::string look;
	auto add = [&look](bool shown, const char* part) {
		if (shown)
			look += (look.empty() ? "" : " ") + std::string(part);
	};
	add(slot->maskImage->gameObject()->ActiveSelf(), "mask");
	add(slot->levelLockIcon->ActiveSelf(), "lock");
	add(slot->lotus->ActiveSelf(), "lotus");
	add(slot->activeLevelIndicator->gameObject()->ActiveSelf(), "glow");
	add(slot->giftImage->ActiveSelf(), "gift");
	add(slot->giftImageOpened->ActiveSelf(), "opened");
	return look;
}

class QuotesLevelMapPopupTest : public QuotesMapFixture {
protected:
	// The slot of a level among the sub-maps the list now holds; the gift slot when gift is set.
	QuotesLevelItemUI* SlotOf(int level, bool gift = false) const {
		// A gift carries the number of its category's last level, so level 5 matches two slots and
		// only the flag tells them apart. Slots without data are passed over. The result is null
		// when the level's row is not in the list, which callers have to expect after a scroll.
		for (QuotesLevelMapUI* sub : map->SubMapsInContent())
			for (QuotesLevelItemUI* slot : sub->slots)
				if (slot->Data && slot->Data->GameLevelNumber == level && slot->_GiftFlag == gift)
					return slot;
		return nullptr;
	}

	// The scroll offsets positioning logged.
	static std::vector<std::string> Scrolls(const Engine::Console::Capture& log) {
		// The marker must match the logged text byte for byte. What follows it is kept as text, so
		// "-5" and "-5.0" would count as different offsets, and an empty result means that no
		// scroll was logged.
		std::vector<std::string> offsets;
		for (const auto& line : log.Lines()) {
			const auto at = line.text.find("移动距离:");
			if (at != std::string::npos)
				offsets.push_back(line.text.substr(at + std::string("移动距离:").size()));
		}
		return offsets;
	}
};

TEST_F(QuotesLevelMapPopupTest, ASlotShowsItsLevelLockedUnreachedPassedOrCurrent) {
	LoadQuotes();
	struct Case {
		int level;
		bool gift;
		int passedLevel;
		int passedQuotes;
		int perCategory;
		const char* look;
	};
	// With ten regular levels per category, the expectations open five quotes for each ten levels
	// passed: 11 passed opens quotes 1 to 5, and 25 passed opens 1 to 10. That is why level 10 has
	// only a mask at 25 while level 11 also has a lock.
	const Case cases[] = {
	    {1, false, 5, 0, 10, "mask lock"},    // no category unlocked yet, level 1 included
	    {1, false, 11, 0, 10, "lotus glow"},  // the level to play
	    {10, false, 25, 3, 10, "mask"},       // unlocked (25 passed: ten quotes), not reached
	    {11, false, 25, 10, 10, "mask lock"}, // the current level, still locked by the regular mode
	    {3, false, 25, 5, 10, ""},            // passed
	    {1540, false, 99999, 1540, 10, ""},   // all passed: the last slot unmasked, no lotus
	    {5, true, 11, 4, 10, "mask gift"},    // the gift waits for its category's last level
	    {5, true, 11, 5, 10, "opened"},       // and opens with it
	    {5, true, 5, 5, 10, "mask gift"},     // a locked gift has no padlock
	    {1, false, 50, 0, 0, "mask lock"},    // a setting of 0 unlocks nothing
	    {1, false, 50, 0, -3, "mask lock"},
	};
	// Slots get this by address, so it is declared outside the loop and outlives each case. Gift
	// slots are given null instead.
	QuotesLevelItemUI::Clicked clicked;
	for (const Case& c : cases) {
		SetProgress(c.passedLevel, c.passedQuotes);
		// The setting is shared by the whole process, so each case writes its own value before its
		// slot is set up, and the fixture's tear-down puts it back to 10.
		ConfigHelper::Instance().CrushGameLevelsNumberPerQuotesGameCategory = c.perCategory;
		QuotesLevelItemUI* slot = QuotesLevelItemUI::Build(canvasObject, "Slot", {});
		slot->SetData(Level(c.level), c.gift ? nullptr : &clicked, c.gift);
		EXPECT_EQ(Look(slot), c.look) << "level " << c.level << (c.gift ? " gift" : "") << ", passed " << c.passedLevel
		                              << ", quotes passed " << c.passedQuotes;
	}
}

TEST_F(QuotesLevelMapPopupTest, SettingUpASlotAgainAndAgainKeepsOneStopSubscription) {
	LoadQuotes();
	// The event is static and so shared by all slots, including those the map built while the
	// quotes loaded. Counting after the load and comparing with before + 1 isolates the one slot
	// made here.
	const size_t before = QuotesLevelItemUI::StopActiveLevelIndicatorAnim.Count();
	QuotesLevelItemUI* slot = QuotesLevelItemUI::Build(canvasObject, "Slot", {});
	for (int i = 0; i < 5; ++i) {
		// Both calls are repeated because a pooled slot can be set up many times. If either
		// subscribed afresh on each round, the count would grow with the loop instead of staying
		// one above the start.
		slot->SetData(Level(1), nullptr, false);
		slot->Initial();
	}
	EXPECT_EQ(QuotesLevelItemUI::StopActiveLevelIndicatorAnim.Count(), before + 1);
}

TEST_F(QuotesLevelMapPopupTest, TheShippedQuotesMakeOneSubMapPerCategoryUnderComingSoon) {
	SetProgress(11, 0);
	LoadQuotes();
	EXPECT_FALSE(map->gameObject()->ActiveSelf()) << "built hidden";
	ASSERT_TRUE(map->provider._Data);
	const auto& entries = *map->provider._Data;
	ASSERT_EQ(entries.size(), 309u) << "308 sub-maps of five quotes and coming soon";
	auto levelsOf = [&entries](size_t index) {
		std::vector<int> numbers;
		// The entry holds its levels in a std::any, so the cast must name exactly the map's own
		// Entry type; any other type throws std::bad_any_cast.
		for (const auto& level : std::any_cast<Levels>(entries[index].first))
			numbers.push_back(level->GameLevelNumber);
		return numbers;
	};
	EXPECT_TRUE(levelsOf(0).empty()) << "stored top first: coming soon";
	EXPECT_EQ(levelsOf(308), (std::vector<int>{1, 2, 3, 4, 5, 5})) << "the bottom sub-map, its gift last";
	EXPECT_EQ(levelsOf(307), (std::vector<int>{6, 7, 8, 9, 10, 10}));
	EXPECT_EQ(levelsOf(1), (std::vector<int>{1536, 1537, 1538, 1539, 1540})) << "the last category: no gift";
	// The data runs from the top down while the pool runs from the bottom up: data index 308 pairs
	// with pool index 0, 307 with 1, and 0 with the last one.
	EXPECT_EQ(entries[0].second, map->quotesLevelItemUIPool.back().get());
	EXPECT_EQ(entries[308].second, map->quotesLevelItemUIPool[0].get());
	EXPECT_EQ(entries[307].second, map->quotesLevelItemUIPool[1].get());
	ASSERT_EQ(map->_LevelDic.size(), 1540u);
	// The dictionary counts sub-maps from the bottom: level 5 gives 4 / 5 = 0, level 6 gives 5 / 5
	// = 1 and level 1540 gives 1539 / 5 = 307.
	for (const auto& [level, subMap] : map->_LevelDic)
		ASSERT_EQ(subMap, (level - 1) / 5) << level;

	// The partial sub-map as the list fills it.
	Engine::GameObject* row = map->provider.GetObject(1);
	// Data index 1 is the topmost real category. It has five levels and no gift, which leaves its
	// sixth slot free for the coming soon label.
	auto* sub = row->GetComponent<QuotesLevelMapUI>();
	EXPECT_EQ(sub->slots[4]->gameObject()->Name(), "1540");
	EXPECT_EQ(sub->slots[5]->gameObject()->Name(), "Coming Soon");
	EXPECT_EQ(sub->slots[5]->buttonText->text(), "Coming\nSoon");
	EXPECT_FALSE(sub->slots[5]->_GiftFlag);
	// The row was taken by hand rather than by the scroll list, so it is handed back by hand too.
	map->provider.ReturnObject(row->GetTransform());
}

TEST_F(QuotesLevelMapPopupTest, ATapStartsAnUnlockedReachedLevelAndExplainsEveryOther) {
	LoadQuotes();
	struct Case {
		int passedLevel;
		int passedQuotes;
		int level; // 0: no level left
		const char* answer;
	};
	// The regular level named in an answer is the category's position times ten: level 6 lies in
	// category (6 - 1) / 5 + 1 = 2, giving 20, and level 16 in category 4, giving 40. Tapping a
	// locked level gives a toast while unlocked quotes remain to be played, and the tip once they
	// are all passed: with 11 passed, compare 0 and 5 quotes.
	const Case cases[] = {
	    {11, 0, 6, "toast Complete Regular Mode Level 20 To Unlock"},
	    {11, 5, 6, "tip Complete level 20 in regular mode to unlock new levels."},
	    {11, 1, 4, "toast Complete Level 3 To Enter"},
	    {11, 1, 2, "game 2 from QuotesLevelMapPopup"},
	    {11, 3, 1, "game 1 from QuotesLevelMapPopup"},
	    {35, 12, 16, "toast Complete Regular Mode Level 40 To Unlock"},
	    {35, 15, 16, "tip Complete level 40 in regular mode to unlock new levels."},
	    {11, 5, 0, "tip Quotes trip completed! Back to regular mode."},
	};
	for (const Case& c : cases) {
		SetProgress(c.passedLevel, c.passedQuotes);
		journal.clear();
		// ToastText reads the label even when the toast is hidden, so both the toast and its text
		// are cleared. Otherwise the last case's message could pass for this one's answer.
		toast->Hide(false);
		if (toast->displayText)
			toast->displayText->SetText("");
		map->OnLevelClicked(c.level ? Level(c.level) : nullptr);
		Frames(2);
		std::string answer;
		// The first sign found is the answer, in the order started level, tip, toast. If the tap
		// caused none of them, the answer stays empty and the comparison fails.
		if (!journal.empty())
			answer = journal.back();
		else if (popupManager->CheckPopupIsActive("BackToCrushGameTipPopup"))
			answer = "tip " + tip->describeText->text();
		else if (!ToastText().empty())
			answer = "toast " + ToastText();
		EXPECT_EQ(answer, c.answer) << "passed " << c.passedLevel << ", quotes passed " << c.passedQuotes << ", level "
		                            << c.level;
		// The tip is closed and given frames to go away, since an open one would be taken for the
		// next case's answer.
		if (popupManager->CheckPopupIsActive("BackToCrushGameTipPopup"))
			popupManager->Hide("BackToCrushGameTipPopup");
		Frames(20);
	}
}

TEST_F(QuotesLevelMapPopupTest, PositioningScrollsByWhereTheLevelSitsInItsSubMap) {
	SetProgress(99999, 0);
	LoadQuotes();
	OpenMap();
	Frames(30);
	struct Case {
		int level;
		bool fromButton;
		std::vector<std::string> scrolls;
	};
	// The place within a sub-map is (level - 1) % 5, counted from 0. Levels 4 and 9 both give 3
	// and get the long scroll, while 8 gives 2 and gets none. Coming from the button, level 9 logs
	// only the short offset.
	const Case cases[] = {
	    {1, false, {"-5"}},         // first category, low slot
	    {4, false, {"-5", "-900"}}, // first category, fourth slot: half a sub-map more
	    {8, false, {}},             // third slot
	    {9, false, {"-900"}},       // fourth slot
	    {1538, false, {"5"}},       // the last category
	    {3, true, {"-5"}},          // from the button
	    {9, true, {"-5"}},
	};
	for (const Case& c : cases) {
		// A new capture for each case, opened before the coroutine starts, keeps the offsets of
		// earlier cases and of the opening out of the comparison.
		Engine::Console::Capture log;
		map->StartCoroutine(map->GotoSpecialLevel(c.level, nullptr, c.fromButton));
		Frames(5);
		EXPECT_EQ(Scrolls(log), c.scrolls) << "level " << c.level << (c.fromButton ? " from the button" : "");
		EXPECT_NE(SlotOf(c.level), nullptr) << "level " << c.level << " is placed";
		// These frames let the positioning finish before the next case starts another on the same
		// list.
		Frames(60);
	}
}

TEST_F(QuotesLevelMapPopupTest, TheGoToCurrentButtonHidesWhileTheCurrentLevelIsInView) {
	// With 40 quotes passed the current level is 41, in sub-map 40 / 5 = 8 from the bottom. Level
	// 300 is in sub-map 299 / 5 = 59, far enough away to take level 41 out of view.
	SetProgress(99999, 40);
	LoadQuotes();
	OpenMap();
	Frames(60);
	EXPECT_FALSE(map->gotoCurrentLevelButton->ActiveSelf()) << "level 41 is in view";
	EXPECT_EQ(map->scrollRect->movementType, Engine::ScrollRect::MovementType::Elastic);
	map->StartCoroutine(map->GotoSpecialLevel(300, nullptr, false));
	Frames(60);
	EXPECT_TRUE(map->gotoCurrentLevelButton->ActiveSelf()) << "level 41 is out of view";
	map->gotoCurrentLevelButton->InvokeClick();
	Frames(60);
	EXPECT_FALSE(map->gotoCurrentLevelButton->ActiveSelf());

	map->StartCoroutine(map->GotoSpecialLevel(1, nullptr, false));
	Frames(60);
	// Every positioning scroll sets it elastic; the next change of the rows in view decides again.
	map->OnViewChanged(map->scrollRect->VisibleRows());
	EXPECT_EQ(map->scrollRect->movementType, Engine::ScrollRect::MovementType::Clamped) << "level 1 is in view";
}

TEST_F(QuotesLevelMapPopupTest, TheFirstVisitGuidePointsAtLevelOneOnlyOnAFirstVisitWithNoQuotePassed) {
	SetProgress(11, 0);
	// The flag lives in the profile, so it is cleared before the map opens; a value left over from
	// earlier use would suppress the guide.
	UserInfo::Instance().GuidContext().HasTipQuotesMapOperateGuide = false;
	LoadQuotes();
	OpenMap();
	Frames(60);
	ASSERT_TRUE(map->guideMask->ActiveSelf());
	EXPECT_TRUE(UserInfo::Instance().GuidContext().HasTipQuotesMapOperateGuide);
	const QuotesLevelItemUI* first = SlotOf(1);
	ASSERT_NE(first, nullptr);
	// The slot floats on while the finger stays where it was.
	EXPECT_NEAR(map->guideFinger->GetTransform()->Position().x, first->transform()->Position().x, 31);
	EXPECT_NEAR(map->guideFinger->GetTransform()->Position().y, first->transform()->Position().y, 31);
	popupManager->Hide("QuotesLevelMapPopup");
	Frames(30);
	EXPECT_FALSE(map->guideMask->ActiveSelf());

	OpenMap();
	Frames(60);
	EXPECT_FALSE(map->guideMask->ActiveSelf()) << "seen once";
	popupManager->Hide("QuotesLevelMapPopup");
	Frames(30);

	// The flag is cleared again so that the one passed quote is the only thing left to hold the
	// guide back.
	UserInfo::Instance().GuidContext().HasTipQuotesMapOperateGuide = false;
	SetProgress(11, 1);
	OpenMap();
	Frames(60);
	EXPECT_FALSE(map->guideMask->ActiveSelf()) << "a quote passed already";
}

TEST_F(QuotesLevelMapPopupTest, TheQuotesButtonIsLockedBelowTheUnlockLevelAndOpensTheMapFromIt) {
	LoadQuotes();
	int initSends = 0;
	const uint64_t token = Pelkan::EventManager::Instance().RegisterEventHandler(
	    "InitQuotesLevelMap", Pelkan::EventManager::EventHandler(std::function<void(const Engine::Args&)>(
	                              [&initSends](const Engine::Args&) { ++initSends; })));
	// The handler is registered before the button is built, so that a message sent while it is
	// being built or first shown is counted too.
	QuotesButton* button = QuotesButton::Build(canvasObject, {300, 120});
	Frames(2);
	SetProgress(10, 0);
	button->SetActive(false, false);
	button->SetActive(true, false);
	EXPECT_TRUE(button->lockContainer->ActiveSelf());
	button->InvokeClick();
	Frames(2);
	EXPECT_EQ(ToastText(), "Complete Level 11 To Unlock");
	EXPECT_FALSE(popupManager->CheckPopupIsActive("QuotesLevelMapPopup"));

	SetProgress(11, 0);
	UserInfo::Instance().GuidContext().HasTipPlayQuotes = false;
	// The button is already showing, and this second call with true is enough to take the lock
	// away. The lock is therefore decided on each such call, not only on a change from hidden to
	// shown.
	button->SetActive(true, false);
	EXPECT_FALSE(button->lockContainer->ActiveSelf());
	button->InvokeClick();
	Frames(10);
	EXPECT_TRUE(popupManager->CheckPopupIsActive("QuotesLevelMapPopup"));
	EXPECT_TRUE(UserInfo::Instance().GuidContext().HasTipPlayQuotes);
	EXPECT_EQ(initSends, 1) << "sent on the first showing only";
	// The handler refers to a local counter, so it must be removed before the test returns; a
	// later send would otherwise write to a variable that no longer exists.
	Pelkan::EventManager::Instance().UnRegisterEventHandler("InitQuotesLevelMap", token);
}

class UnlockPopupsTest : public QuotesLevelMapPopupTest {
protected:
	// Runs inside the fixture's SetUp, after the quotes popups are added and before the manager is
	// initialised, so the manager knows these two from the start.
	void BeforeInitial(Engine::GameObject* popups) override {
		game = AddPopup<UnlockQuotesGamePopup>(popups, "UnlockQuotesGamePopup");
		level = AddPopup<UnlockQuotesLevelPopup>(popups, "UnlockQuotesLevelPopup");
	}
	static void Press(Engine::GameObject* button) { button->GetComponent<KvButton>()->InvokeClick(); }

	UnlockQuotesGamePopup* game = nullptr;
	UnlockQuotesLevelPopup* level = nullptr;
};

TEST_F(UnlockPopupsTest, OkAndGoRunTheirActionsAndOpenTheMapAfterThem) {
	SetProgress(11, 0);
	LoadQuotes();
	std::vector<std::string> order;
	// Each action notes at the moment it runs whether the map is open, which turns the order of
	// action and opening into plain text. The explicit std::function type matters, because that
	// type rather than the lambda's own goes into the popup's arguments.
	auto note = [this, &order](const std::string& what) {
		return std::function<void()>([this, &order, what] {
			order.push_back(what + (popupManager->CheckPopupIsActive("QuotesLevelMapPopup") ? " after the map"
			                                                                                : " before the map"));
		});
	};
	popupManager->Show("UnlockQuotesGamePopup", Engine::MakeArgs(note("continue")));
	Frames(30);
	Press(game->okButton);
	Frames(30);
	EXPECT_EQ(order, (std::vector<std::string>{"continue before the map"}));
	EXPECT_TRUE(popupManager->CheckPopupIsActive("QuotesLevelMapPopup"));
	EXPECT_FALSE(popupManager->CheckPopupIsActive("UnlockQuotesGamePopup"));
	// The map is closed before the next part, since the notes look at whether it is open and "ok"
	// would otherwise read "after the map".
	popupManager->Hide("QuotesLevelMapPopup");
	Frames(30);

	order.clear();
	// The order of the arguments counts: the first action belongs to the go button and the second
	// to the ok button.
	popupManager->Show("UnlockQuotesLevelPopup", Engine::MakeArgs(note("go"), note("ok")));
	Frames(2);
	EXPECT_FALSE(level->CanvasGroup()->blocksRaycasts) << "inert until its entrance has played";
	Frames(90);
	EXPECT_TRUE(level->CanvasGroup()->blocksRaycasts);
	Press(level->okButton);
	Frames(30);
	EXPECT_EQ(order, (std::vector<std::string>{"ok before the map"}));
	EXPECT_FALSE(popupManager->CheckPopupIsActive("UnlockQuotesLevelPopup"));
	EXPECT_FALSE(popupManager->CheckPopupIsActive("QuotesLevelMapPopup"));

	order.clear();
	popupManager->Show("UnlockQuotesLevelPopup", Engine::MakeArgs(note("go"), note("ok")));
	Frames(90);
	Press(level->goButton);
	Frames(30);
	EXPECT_EQ(order, (std::vector<std::string>{"go before the map"}));
	EXPECT_TRUE(popupManager->CheckPopupIsActive("QuotesLevelMapPopup"));
}

// The progress sequence after a first completion: the map was built and opened before, as the player
// reaches a level through it.
class ProgressSequenceTest : public QuotesLevelMapPopupTest {
protected:
	// Completes quote level `completed` as quotes play leaves it: passed level raised, next level set.
	void CompleteAndReopen(int passedLevel, int completed) {
		// The map is first drawn one level short, so for level 5 the profile says 4 and slot 5 is
		// the current one. The progress is raised only while the map is hidden, which gives the
		// sequence an old state to move on from. The level must be at least 1.
		SetProgress(passedLevel, completed - 1);
		LoadQuotes();
		OpenMap();
		Frames(60);
		popupManager->Hide("QuotesLevelMapPopup");
		Frames(30);
		UserInfo::Instance().SetPassedQuoteLevelNum(completed);
		QuotesGameHandler::Instance().SetNextLevelIndices();
		journal.clear();
		// No frame is run after this, so the times in the tests count from the opening itself.
		OpenMap(true);
	}
};

TEST_F(ProgressSequenceTest, AMidCategoryLevelStartsTheNextAfterItsWaits) {
	CompleteAndReopen(11, 2);
	// 2.7 s is 162 frames, just short of the 174 that make 2.9 s. The further 0.5 s reaches 192,
	// so the start of level 3 is caught between the two checks.
	RunFor(2.7);
	EXPECT_TRUE(journal.empty()) << "the waits add up to 2.9 s";
	EXPECT_FALSE(popupManager->CheckPopupIsActive("CollectSingleRewardPopup")) << "no gift mid-category";
	RunFor(0.5);
	EXPECT_EQ(journal, (std::vector<std::string>{"game 3 from QuotesLevelMapPopup"}));
	EXPECT_FALSE(popupManager->CheckPopupIsActive("QuotesLevelMapPopup"));
	RunFor(1);
	EXPECT_TRUE(map->CanvasGroup()->blocksRaycasts);
	EXPECT_FALSE(map->sequenceRunning);
}

TEST_F(ProgressSequenceTest, ACategorysLastLevelShowsItsPaidGiftThenMovesTheLotusAndStartsTheNext) {
	// 20 regular levels open quotes 1 to 10, so level 6 can be played once the gift is done with.
	CompleteAndReopen(20, 5);
	RunFor(0.6);
	EXPECT_FALSE(map->CanvasGroup()->blocksRaycasts) << "deaf while the sequence runs";
	// Quote 5 is already passed in the profile, and a passed slot would show nothing. The lotus
	// and glow prove that the old picture is kept until the sequence changes it.
	EXPECT_EQ(Look(SlotOf(5)), "lotus glow") << "drawn as before the completion";
	RunFor(2.5);
	ASSERT_TRUE(popupManager->CheckPopupIsActive("CollectSingleRewardPopup"));
	ASSERT_TRUE(reward->entity);
	EXPECT_EQ(reward->entity->RewardQuantity, 25);
	EXPECT_EQ(reward->entity->PaidQuantity, 25) << "shown as paid: the popup credits nothing";
	EXPECT_TRUE(reward->entity->EnableDouble);
	EXPECT_EQ(reward->entity->Title, "CompletedCategory");
	// Far longer than the sequence's own waits, so a journal that is still empty means it is held
	// by the popup and not by a timer.
	RunFor(5);
	EXPECT_TRUE(journal.empty()) << "waits for the popup";
	reward->Hide(false, {});
	Frames(2);
	EXPECT_TRUE(SlotOf(5, true)->giftImageOpened->ActiveSelf());
	EXPECT_FALSE(SlotOf(5, true)->giftImage->ActiveSelf());
	// About 123 frames after the gift opens, the lotus is already on slot 6 but the level has not
	// started yet.
	RunFor(1.5 + 0.2 + 0.35);
	EXPECT_TRUE(SlotOf(6)->lotus->ActiveSelf()) << "the lotus travels to level 6";
	EXPECT_FALSE(SlotOf(5)->lotus->ActiveSelf());
	RunFor(2);
	EXPECT_EQ(journal, (std::vector<std::string>{"game 6 from QuotesLevelMapPopup"}));
}

TEST_F(ProgressSequenceTest, ACategorysLastLevelWithNothingMoreUnlockedRipplesAndSendsBackToRegularPlay) {
	// With only 11 regular levels passed, quotes stop at 5, so there is no slot for the lotus to
	// move to and the sequence ends in the tip.
	CompleteAndReopen(11, 5);
	RunFor(3.2);
	ASSERT_TRUE(popupManager->CheckPopupIsActive("CollectSingleRewardPopup"));
	reward->Hide(false, {});
	RunFor(1.5 + 0.3);
	EXPECT_TRUE(SlotOf(5)->wave->ActiveSelf()) << "a ripple on level 5";
	RunFor(1);
	EXPECT_TRUE(journal.empty());
	ASSERT_TRUE(popupManager->CheckPopupIsActive("BackToCrushGameTipPopup"));
	EXPECT_EQ(tip->describeText->text(), "Complete level 20 in regular mode to unlock new levels.");
}

TEST_F(ProgressSequenceTest, TheLastQuoteLevelEndsTheTrip) {
	CompleteAndReopen(99999, 1540);
	RunFor(3);
	EXPECT_FALSE(popupManager->CheckPopupIsActive("CollectSingleRewardPopup")) << "the last category has no gift";
	ASSERT_TRUE(popupManager->CheckPopupIsActive("BackToCrushGameTipPopup"));
	EXPECT_EQ(tip->describeText->text(), "Quotes trip completed! Back to regular mode.");
	EXPECT_TRUE(journal.empty());
}

TEST_F(ProgressSequenceTest, AGiftPopupThatCannotOpenDoesNotLeaveTheMapDeaf) {
	CompleteAndReopen(20, 5);
	// Already open, so the sequence's show is refused.
	popupManager->Show("CollectSingleRewardPopup", Engine::MakeArgs(std::make_shared<SingRewardEntity>()));
	// The test never closes the popup, so the start of level 6 shows that the sequence does not
	// wait for a popup it could not show itself.
	RunFor(8);
	EXPECT_EQ(journal, (std::vector<std::string>{"game 6 from QuotesLevelMapPopup"}));
	EXPECT_FALSE(map->sequenceRunning);
}

} // namespace
} // namespace Gridwell
