/*
 * Checks the banner shown when a level begins: its font choice, its text or date, and its timed
 * fade-out. The fixture builds the banner with its text parts and fixes the daily puzzle's date,
 * and Play puts a level of a given mode, number and hint into the source. Tests call Play before
 * showing the banner, since its content and fade delay depend on that level, and then step frames
 * to observe the animation.
 */
#include "play/view/LevelBeginHint.h"

#include "ViewFixture.h"
#include "core/themes/KvText.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace Gridwell {
namespace {

class LevelBeginHintTest : public ViewFixture {
protected:
	void SetUp() override {
		// The base fixture goes first, because it provides the canvas the banner is built on;
		// TearDown runs in the reverse order.
		ViewFixture::SetUp();
		Engine::GameObject* object = Engine::RectTransform::Create("Banner", canvas);
		object->AddComponent<Engine::CanvasGroup>();
		banner = object->AddComponent<LevelBeginHint>();
		banner->beginHintText = Text("Hint", object);
		Engine::GameObject* date = Engine::RectTransform::Create("Date", object);
		banner->dateGroup = date;
		banner->monthText = Text("Month", date);
		banner->dayText = Text("Day", date);
		object->SetActive(false);
		// A fixed date makes the daily texts predictable: "Sept" and "3". The hook is global, so
		// TearDown clears it.
		GameViewHooks::DailyPuzzleDate = [] { return Engine::DateTime(2020, 9, 3); };
	}
	void TearDown() override {
		GameViewHooks::DailyPuzzleDate = nullptr;
		ViewFixture::TearDown();
	}

	static KvText* Text(const char* name, Engine::GameObject* parent) {
		Engine::GameObject* object = Engine::RectTransform::Create(name, parent);
		object->AddComponent<Engine::Text>();
		return object->AddComponent<KvText>();
	}
	void Play(PlayMode mode, int number, std::string hint = "SEA SHELL") {
		source.current = std::make_shared<ActiveLevel>(GameCategory::Crush, mode);
		source.current->levelData = Level(number, std::move(hint));
		source.current->levelSaveData = std::make_shared<LevelSaveData>(*source.current->levelData);
	}
	// Seconds from the fade-out's start until the banner is gone, by frames.
	double FadeOutTime() {
		// Hiding starts a delayed fade, and the object stays active until it ends. The loop gives
		// it 119 frames, about two seconds; -1 means it never went, which fails any comparison
		// with an expected time.
		banner->SetActive(false);
		for (int frame = 1; frame < 120; ++frame) {
			app.Step(1.0 / 60.0);
			if (!banner->gameObject()->ActiveSelf())
				return frame / 60.0;
		}
		return -1;
	}

	LevelBeginHint* banner = nullptr;
};

TEST_F(LevelBeginHintTest, TheLongestWordInSixteenBitUnitsPicksTheFontRow) {
	struct Case {
		std::string hint;
		size_t row;
	};
	// The longest word decides, not the whole text: "SIXSIX SEA" counts 6 and stays in row 0. Rows
	// change at 7, 10, 12, 14 and 16 units, and an empty hint falls into row 0.
	const Case cases[] = {
	    {"", 0},
	    {"SIXSIX SEA", 0},
	    {"SEVENSS", 1},
	    {"NINENINEN", 1},
	    {"TENTENTENT", 2},
	    {"ELEVENELEVE  A", 2},
	    {"TWELVETWELVE", 3},
	    {"THIRTEENTHIRT", 3},
	    {"FOURTEENFOURTE", 4},
	    {"FIFTEENFIFTEENF", 4},
	    {"SIXTEENSIXTEENSI", 5},
	    // Seven two-byte letters are seven units, not fourteen bytes.
	    {"\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89", 1},
	    // A letter outside the basic plane takes two units: four of them are eight.
	    {"\xF0\x9D\x90\x80\xF0\x9D\x90\x80\xF0\x9D\x90\x80\xF0\x9D\x90\x80", 1},
	};
	for (const Case& c : cases)
		EXPECT_EQ(LevelBeginHint::FontRow(c.hint), c.row) << c.hint;
}

TEST_F(LevelBeginHintTest, ANormalHintShowsAWordALineAndADailyPuzzleItsDate) {
	Play(PlayMode::Normal, 3, "SEA SHELL");
	banner->SetActive(true);
	auto* text = banner->beginHintText->gameObject()->GetComponent<Engine::Text>();
	// The space becomes a line break, and the short words get the largest row's 160 point font.
	EXPECT_EQ(banner->beginHintText->Text(), "SEA\nSHELL");
	EXPECT_EQ(text->fontSize(), 160);
	EXPECT_FLOAT_EQ(text->lineSpacing(), 0.85f);
	EXPECT_TRUE(banner->beginHintText->gameObject()->ActiveSelf());
	EXPECT_FALSE(banner->monthText->gameObject()->Parent()->ActiveSelf());

	Play(PlayMode::DailyChallenge, 40);
	banner->SetActive(true);
	EXPECT_EQ(banner->monthText->Text(), "Sept");
	EXPECT_EQ(banner->dayText->Text(), "3");
	EXPECT_TRUE(banner->monthText->gameObject()->Parent()->ActiveSelf());
	EXPECT_FALSE(banner->beginHintText->gameObject()->ActiveSelf());
}

TEST_F(LevelBeginHintTest, TheFadeOutWaitsByLevelAndKindThenTakesThreeTenths) {
	struct Case {
		PlayMode mode;
		int level;
		double gone;
	};
	// Less the 0.3 s fade, the waits are 0.4 s up to level 20, 0.6 s from level 21, and 0.7 s for
	// a daily puzzle whatever its low number.
	for (const Case& c :
	     {Case{PlayMode::Normal, 20, 0.7}, Case{PlayMode::Normal, 21, 0.9}, Case{PlayMode::DailyChallenge, 20, 1.0}}) {
		Play(c.mode, c.level);
		banner->SetActive(true);
		// The tolerance is a little over one frame, as the end is noticed at a frame's step (1/60
		// s is about 0.017 s).
		EXPECT_NEAR(FadeOutTime(), c.gone, 0.02) << c.level;
		EXPECT_EQ(banner->beginHintText->Text(), "");
	}
}

TEST_F(LevelBeginHintTest, AShowDuringAFadeOutStartsAfreshAtFullAlpha) {
	Play(PlayMode::Normal, 21);
	banner->SetActive(true);
	Run(0.5);
	banner->SetActive(false);
	// Level 21 waits 0.6 s, so 0.75 s lands halfway through the fade.
	Run(0.75);
	auto* group = banner->gameObject()->GetComponent<Engine::CanvasGroup>();
	ASSERT_LT(group->alpha, 1.0f) << "the fade is under way";
	banner->SetActive(true);
	EXPECT_EQ(group->alpha, 1.0f);
	EXPECT_EQ(banner->transform()->LocalPosition().y, 0.0f);
	EXPECT_NEAR(banner->transform()->LocalScale().x, 0.1f, 1e-6);
	// The old fade had about 0.15 s left, so had it survived, it would have hidden the banner well
	// within this time. The scale meanwhile grows from 0.1 to 1.
	Run(1.5);
	EXPECT_TRUE(banner->gameObject()->ActiveSelf()) << "the stopped fade-out never hides the new banner";
	EXPECT_NEAR(banner->transform()->LocalScale().x, 1.0f, 1e-4);
}

} // namespace
} // namespace Gridwell
