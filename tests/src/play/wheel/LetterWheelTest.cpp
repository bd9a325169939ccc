/*
 * Moves a simulated pointer over a letter wheel and checks the selected word, the callbacks, the
 * sounds, the connecting line, the animations and one rendered picture. SetUp turns the wheel's
 * callbacks into vectors that the tests compare as whole histories. A test first lays out letters
 * with Setup, because At and Trace look them up on the wheel, then drags and releases, with a
 * frame after each pointer step. Animations are followed by running the app for part of their
 * length and reading alpha, scale or position.
 */
#include "play/wheel/LetterWheel.h"

#include "core/controls/UILine.h"
#include "core/framework/SoundManager.h"
#include "data/settings/ResPath.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "play/wheel/LetterUI.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SilentAudio.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

// A wheel in the middle of a headless 1080 x 1920 canvas, dragged through the real pointer path; the
// sounds it asks for are the sound manager's children.
class LetterWheelTest : public testing::Test, protected QuillTest::HeadlessUi {
protected:
	void SetUp() override {
		// Reset here and again in TearDown, so that pointer state does not pass from one test to
		// the next.
		QuillTest::ResetPointer();
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::UISystem::Install(*app);
		Engine::Tweens::Install(*app);
		canvasObject = QuillTest::MakeCanvas();
		Engine::GameObject* object = Engine::RectTransform::Create("LetterWheel", canvasObject);
		Engine::RectTransform::Of(object)->SetAnchoredPosition({0, -400});
		wheel = object->AddComponent<LetterWheel>();
		wheel->Initialize();
		// A fixed seed makes the shuffles the same on each run.
		wheel->random.seed(7);
		wheel->OnSelectedLettersUpdated = [this](const std::string& word) { updates.push_back(word); };
		// The number returned steers what the wheel does with the word: 1 shakes its letters, as
		// the test of a word found before shows. The other tests keep this -1.
		wheel->OnWordSelected = [this](const std::string& word) {
			submitted.push_back(word);
			return -1;
		};
		wheel->OnPointUp = [this](bool hadSelection) { releases.push_back(hadSelection); };
		// Long silent clips keep every sound asked for on the manager until the test ends.
		Engine::Audio::Close();
		// The override names a driver that does not exist, so the tests play through no real
		// device. It follows the Close so that audio opened earlier does not stay in use.
		driver.Set("no-such-driver");
		folder = QuillTest::TestFolderFor("quill-wheel-");
		std::filesystem::create_directories(folder);
		// Every sound id shares this one clip, since the tests look at the names of the sounds and
		// not at what they play.
		auto clip = Engine::AudioClip::Load(QuillTest::WriteSilentWav(folder / "long.wav", 60, 8000));
		std::vector<Pelkan::SoundInfo> infos;
		for (const auto* list : {&ResPath::SelectLetterAudio, &ResPath::DeselectLetterAudio}) {
			for (const std::string& id : *list) {
				infos.push_back({id, clip, Pelkan::SoundType::SoundEffect, false, 1});
			}
		}
		sounds = Engine::GameObject::Create("sounds");
		sounds->AddComponent<Pelkan::SoundManager>()->Initial(
		    infos, [] { return true; }, [] { return true; });
		Frame();
	}
	void TearDown() override {
		QuillTest::ResetPointer();
		// The app goes first with its scene, before the audio is closed and the folder that holds
		// the clip's file is deleted.
		app.reset();
		Engine::Audio::Close();
		driver.Restore();
		std::filesystem::remove_all(folder);
	}

	// The screen point of the letter with this text (the first one).
	Engine::Vector2 At(char letter) const {
		for (LetterUI* ui : wheel->Letters()) {
			if (ui->Content() == std::string(1, letter)) {
				return ui->RectT()->LocalToScreenPoint({0, 0});
			}
		}
		// An ASSERT cannot be used in a function that returns a value, so this records the failure
		// and the test goes on with the zero point.
		ADD_FAILURE() << "no letter " << letter;
		return {};
	}
	// Press on the first letter, move over the others, one frame each; the release is left to the test.
	void Trace(const std::string& letters) {
		Press(At(letters[0]));
		Frame();
		for (size_t i = 1; i < letters.size(); ++i) {
			// Each position gets its own frame, so the wheel handles one letter before the pointer
			// is at the next. The text must not be empty, as its first letter is where the press
			// lands.
			MoveTo(At(letters[i]));
			Frame();
		}
	}
	std::vector<std::string> Sounds() const {
		std::vector<std::string> names;
		for (Engine::GameObject* child : sounds->Children()) {
			// Drops the prefix, so "sound_letter_select_01" reads as "letter_select_01". A child
			// with a name shorter than the prefix would make substr throw.
			names.push_back(child->Name().substr(std::string("sound_").size()));
		}
		return names;
	}

	QuillTest::AudioDriverOverride driver;
	std::filesystem::path folder;
	LetterWheel* wheel = nullptr;
	Engine::GameObject* sounds = nullptr;
	std::vector<std::string> updates;
	std::vector<std::string> submitted;
	std::vector<bool> releases;
};

TEST_F(LetterWheelTest, DraggingSpellsAWordAndStepsBackOneLetterAtATime) {
	wheel->Setup(nullptr, "CATS", false);
	Frame();
	// C, A and T are taken in turn; moving back onto A, the letter before the last, drops T and
	// leaves CA. Going on to C then drops A in the same way.
	Trace("CATA");
	EXPECT_EQ(wheel->GetSelectedWord(), "CA");
	MoveTo(At('C'));
	Frame();
	EXPECT_EQ(wheel->GetSelectedWord(), "C");
	EXPECT_EQ(updates, (std::vector<std::string>{"C", "CA", "CAT", "CA", "C"}));
	// The deselect numbers go up from 01 to 02 while the letters left go down from two to one.
	EXPECT_EQ(Sounds(), (std::vector<std::string>{"letter_select_01", "letter_select_02", "letter_select_03",
	                                              "letter_deselect_01", "letter_deselect_02"}));
	Release(At('C'));
	Frame();
	// A single letter is submitted like any longer word.
	EXPECT_EQ(submitted, std::vector<std::string>{"C"});
	EXPECT_FALSE(wheel->HasSelectedLetter());
}

TEST_F(LetterWheelTest, ALetterIsTakenOnceAndAnEmptyReleaseSubmitsNothing) {
	wheel->Setup(nullptr, "CATS", false);
	Frame();
	Trace("CATC"); // C is not the letter before T: nothing happens
	EXPECT_EQ(wheel->GetSelectedWord(), "CAT");
	Release(At('C'));
	Frame();
	EXPECT_EQ(submitted, std::vector<std::string>{"CAT"});

	// No letter lies in the middle of the wheel, so this press selects nothing. The release is
	// still reported, with false, but no word is submitted.
	const Engine::Vector2 middle = wheel->RectT()->LocalToScreenPoint({0, 0});
	Press(middle);
	Frame();
	Release(middle);
	Frame();
	EXPECT_EQ(submitted.size(), 1u);
	EXPECT_EQ(releases, (std::vector<bool>{true, false}));
}

TEST_F(LetterWheelTest, SelectSoundsStopRisingAtTheTenthLetter) {
	wheel->Setup(nullptr, "ABCDEFGHIJKL", false);
	Frame();
	Trace("ABCDEFGHIJKL");
	EXPECT_EQ(wheel->GetSelectedWord(), "ABCDEFGHIJKL");
	const std::vector<std::string> played = Sounds();
	// One sound for each letter, and none dropped, is needed before the indexes below mean
	// anything: index 8 is the ninth letter, 9 the tenth and 11 the twelfth.
	ASSERT_EQ(played.size(), 12u);
	EXPECT_EQ(played[8], "letter_select_09");
	EXPECT_EQ(played[9], "letter_select_10");
	EXPECT_EQ(played[11], "letter_select_10");
}

TEST_F(LetterWheelTest, AShuffleAlwaysMovesTheFirstLetterAndLandsOnTheCircle) {
	wheel->Setup(nullptr, "WORD", false);
	Frame();
	// One round could pass by luck. A plain shuffle of four letters leaves the first in place one
	// time in four, so forty rounds would all pass only about once in 100,000 runs.
	for (int round = 0; round < 40; ++round) {
		const Engine::Vector2 before = wheel->Letters()[0]->RectT()->anchoredPosition();
		wheel->Scramble();
		EXPECT_TRUE(wheel->IsAnimatingLetters());
		// Long enough for the letters to come to rest, so the next round starts from a settled
		// place.
		app->RunFor(0.4);
		const Engine::Vector2 after = wheel->Letters()[0]->RectT()->anchoredPosition();
		EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 1) << round;
	}
	// Every letter lands on a place of the circle.
	for (LetterUI* letter : wheel->Letters()) {
		const Engine::Vector2 p = letter->RectT()->anchoredPosition();
		// The circle's radius is half the wheel's width.
		EXPECT_NEAR(std::hypot(p.x, p.y), wheel->RectT()->Size().x / 2, 0.5);
	}
}

TEST_F(LetterWheelTest, AnAnimatedSetupSwapsTheLettersAndTakesInputAgain) {
	wheel->Setup(nullptr, "CAT", false);
	Frame();
	wheel->Setup(nullptr, "DOGS", true);
	// While letters are being swapped the group lets the pointer through, so a drag cannot start
	// on letters that are about to go.
	EXPECT_FALSE(wheel->CG()->blocksRaycasts);
	app->RunFor(0.5);
	EXPECT_TRUE(wheel->CG()->blocksRaycasts);
	// Four letters and not seven: the three of CAT are no longer in the list.
	ASSERT_EQ(wheel->Letters().size(), 4u);
	EXPECT_EQ(wheel->Letters()[0]->Content(), "D");
	// A swap with no letters on the wheel yet, or none to bring in, takes input again.
	wheel->Setup(nullptr, "", false);
	wheel->Setup(nullptr, "OWL", true);
	app->RunFor(0.3);
	EXPECT_TRUE(wheel->CG()->blocksRaycasts);
	EXPECT_EQ(wheel->Letters().size(), 3u);
	wheel->Setup(nullptr, "", true);
	app->RunFor(0.3);
	EXPECT_TRUE(wheel->CG()->blocksRaycasts);
	EXPECT_TRUE(wheel->Letters().empty());
}

TEST_F(LetterWheelTest, ASwapDuringASwapEndsWithTheLastWordFullyShown) {
	wheel->Setup(nullptr, "CAT", false);
	Frame();
	wheel->Setup(nullptr, "DOGS", true);
	// Each later Setup comes soon after the one before, at 0.1 s and 0.4 s from the first swap;
	// the full second at the end lets everything settle.
	app->RunFor(0.1);
	wheel->Setup(nullptr, "OWL", true);
	app->RunFor(0.3);
	wheel->Setup(nullptr, "EMU", true);
	app->RunFor(1);
	std::string shown;
	for (LetterUI* letter : wheel->Letters()) {
		shown += letter->Content();
		EXPECT_FLOAT_EQ(letter->CG()->alpha, 1);
		EXPECT_TRUE(letter->gameObject()->ActiveSelf());
		// A letter stopped halfway through its growth would differ from the first one. Equal
		// scales alone would also pass if all were stuck near zero, which the check of 0.5 after
		// the loop rules out.
		EXPECT_NEAR(letter->transform()->LocalScale().x, wheel->Letters()[0]->transform()->LocalScale().x, 1e-4);
	}
	// A letter left over from CAT, DOGS or OWL would make this text longer.
	EXPECT_EQ(shown, "EMU");
	EXPECT_GT(wheel->Letters()[0]->transform()->LocalScale().x, 0.5f);
	EXPECT_TRUE(wheel->CG()->blocksRaycasts);
}

TEST_F(LetterWheelTest, LettersGetSmallerFontsForLongerWords) {
	// The lengths lie on both sides of each step: six and seven letters part 250 from 235, eight
	// and nine part 235 from 200.
	for (auto [letters, size] : std::vector<std::pair<std::string, int>>{
	         {"ABCDEF", 250}, {"ABCDEFG", 235}, {"ABCDEFGH", 235}, {"ABCDEFGHI", 200}}) {
		wheel->Setup(nullptr, letters, false);
		ASSERT_EQ(wheel->Letters().size(), letters.size());
		for (LetterUI* letter : wheel->Letters()) {
			EXPECT_EQ(letter->letterText->fontSize(), size) << letters;
		}
	}
	// Four places on a radius of 100 are a quarter turn apart: the first is at (0, 100) and the
	// second at (-100, 0).
	const std::vector<Engine::Vector2> places = LetterWheel::CirclePositions(4, 100);
	EXPECT_NEAR(places[0].y, 100, 1e-3);
	EXPECT_NEAR(places[1].x, -100, 1e-3) << "counter-clockwise from the top";
}

TEST_F(LetterWheelTest, TheLineRunsThroughTheSelectionToTheFinger) {
	wheel->Setup(nullptr, "CATS", false);
	Frame();
	Trace("CA");
	const Engine::Vector2 c = wheel->Letters()[0]->RectT()->anchoredPosition();
	const Engine::Vector2 a = wheel->Letters()[1]->RectT()->anchoredPosition();
	// With the finger on the letter taken last, the line has one point for each selected letter
	// and no extra one for the finger.
	ASSERT_EQ(wheel->uiLine->LinePoints().size(), 2u);
	EXPECT_NEAR(wheel->uiLine->LinePoints()[0].x, c.x, 0.5);
	EXPECT_NEAR(wheel->uiLine->LinePoints()[1].y, a.y, 0.5);
	// Out in the middle the line reaches the finger.
	MoveTo(wheel->RectT()->LocalToScreenPoint({0, 0}));
	Frame();
	// The points are now C, A and the finger, which is at (0, 0) in the wheel's own coordinates.
	ASSERT_EQ(wheel->uiLine->LinePoints().size(), 3u);
	EXPECT_NEAR(wheel->uiLine->LinePoints()[2].x, 0, 1);
	EXPECT_NEAR(wheel->uiLine->LinePoints()[2].y, 0, 1);
	Release(wheel->RectT()->LocalToScreenPoint({0, 0}));
	Frame();
	EXPECT_TRUE(wheel->uiLine->LinePoints().empty());
}

TEST_F(LetterWheelTest, AWordFoundBeforeShakesItsLetters) {
	wheel->Setup(nullptr, "CATS", false);
	Frame();
	wheel->OnWordSelected = [](const std::string&) { return 1; };
	// Taken before the drag, so it is the scale at rest that the letters must return to.
	const float scale = wheel->Letters()[0]->transform()->LocalScale().x;
	Trace("CAT");
	Release(At('T'));
	Frame();
	// This looks at the middle of the shake, where a selected letter is over a tenth larger; after
	// 0.3 s more it is back at rest.
	app->RunFor(0.2);
	EXPECT_GT(wheel->Letters()[0]->transform()->LocalScale().x, scale * 1.1f);
	EXPECT_FLOAT_EQ(wheel->Letters()[3]->transform()->LocalScale().x, scale) << "S was not selected";
	app->RunFor(0.3);
	EXPECT_NEAR(wheel->Letters()[0]->transform()->LocalScale().x, scale, 0.01);
}

TEST_F(LetterWheelTest, RendersMidDragWithTheLineThroughTheSelection) {
	// A dark background under a white line and white letters keeps the two pixel sums far apart.
	app->background = Engine::Color{0.1f, 0.12f, 0.2f, 1};
	wheel->normalTextColor = Engine::Color::White();
	wheel->selectedTextColor = Engine::Color{0.1f, 0.12f, 0.2f, 1};
	wheel->Setup(nullptr, "QUOTES", false);
	Frame();
	Trace("QUO");
	MoveTo(wheel->RectT()->LocalToScreenPoint({0, 0}));
	Frame();
	const std::filesystem::path shot = folder / "wheel-mid-drag.png";
	// The pixel checks below read this file, so the test stops here if it was not written.
	// TearDown deletes it with the folder.
	ASSERT_TRUE(QuillTest::Shoot(*app, shot));
	// Halfway between the first two letters runs the line, in the wheel's colour (white without a theme).
	const Engine::Vector2 q = At('Q'), u = At('U');
	const std::array<int, 3> line = QuillTest::PixelAt(shot, (q + u) * 0.5f);
	// The three channels add up to 765 for pure white, so more than 720 means nearly white. The
	// background gives about 107, well under the limit of 180 used for it.
	EXPECT_GT(line[0] + line[1] + line[2], 3 * 240);
	// Away from the wheel is the background.
	const std::array<int, 3> away = QuillTest::PixelAt(shot, {20, 20});
	EXPECT_LT(away[0] + away[1] + away[2], 3 * 60);
	Release(At('O'));
	Frame();
}

TEST_F(LetterWheelTest, TheFingerGuideTracesTheWordWithDotsUntilThePlayerTakesOver) {
	wheel->Setup(nullptr, "CAT", false);
	Frame();
	Engine::GameObject* finger = Engine::RectTransform::Create("finger", canvasObject);
	auto* fingerGroup = finger->AddComponent<Engine::CanvasGroup>();
	fingerGroup->alpha = 0;
	// Three letters make two segments, and each gets a list of three dots, the most that a segment
	// shows here.
	std::vector<std::vector<Engine::GameObject*>> dots(2);
	for (auto& list : dots) {
		for (int k = 0; k < 3; ++k) {
			list.push_back(Engine::RectTransform::Create("dot", canvasObject));
		}
	}
	// The group is used without a null check. The test adds one to the finger only, so the dots
	// must have theirs by the time this first reads them.
	auto alpha = [](Engine::GameObject* object) { return object->GetComponent<Engine::CanvasGroup>()->alpha; };
	auto world = [&](char letter) {
		for (LetterUI* ui : wheel->Letters()) {
			if (ui->Content() == std::string(1, letter)) {
				const Engine::Vector2 p = ui->RectT()->anchoredPosition();
				return wheel->transform()->TransformPoint({p.x, p.y, 0});
			}
		}
		return Engine::Vector3{};
	};
	// Depth is left out, and less than one unit apart counts as the same place.
	auto near = [](Engine::Vector3 a, Engine::Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y) < 1; };
	Engine::GameObject* host = Engine::GameObject::Create("guide");
	auto* guide = host->AddComponent<Engine::Component>();
	guide->StartCoroutine(wheel->GuidAnimatorFinger("CAT", true, finger, dots));

	app->RunFor(1.0);
	EXPECT_FLOAT_EQ(fingerGroup->alpha, 0) << "the first pass waits 1.2 s";
	EXPECT_FLOAT_EQ(alpha(dots[0][0]), 0);
	// This is 2.3 s from the start, so 1.1 s after the first wait ended.
	app->RunFor(1.3);
	// Both segments are drawn and the finger has come to the last letter.
	EXPECT_FLOAT_EQ(fingerGroup->alpha, 1);
	EXPECT_TRUE(near(finger->GetTransform()->Position(), world('T')));
	// Letters in line (two of three places on the circle share a height) take three dots, others two.
	const std::vector<Engine::Vector3> path{world('C'), world('A'), world('T')};
	for (size_t i = 0; i < 2; ++i) {
		const Engine::Vector3 from = path[i], to = path[i + 1];
		// C is at the top and A and T are level below it. So C to A slants and shows two dots, the
		// first 2/5 of the way along, while A to T is in line and shows three, the first 2/6
		// along.
		const bool inLine = std::fabs(from.x - to.x) < 0.01f || std::fabs(from.y - to.y) < 0.01f;
		EXPECT_TRUE(near(dots[i][0]->GetTransform()->Position(), from + (to - from) * (inLine ? 2 / 6.0f : 2 / 5.0f)))
		    << i;
		EXPECT_FLOAT_EQ(alpha(dots[i][1]), 1) << i;
		EXPECT_FLOAT_EQ(alpha(dots[i][2]), inLine ? 1 : 0) << i;
	}
	// The guide only shows the way: it leaves the wheel's own selection empty.
	EXPECT_FALSE(wheel->HasSelectedLetter());
	app->RunFor(0.7);
	EXPECT_FLOAT_EQ(fingerGroup->alpha, 0) << "a pause between passes";
	EXPECT_FLOAT_EQ(alpha(dots[0][0]), 0);

	// The player presses during the pause: the next pass does not start.
	Press(At('C'));
	Frame();
	// Longer than the 2.3 s in which the first pass had brought the finger into view, so a pass
	// that did start would have had time to show.
	app->RunFor(3);
	EXPECT_FLOAT_EQ(fingerGroup->alpha, 0);
	Release(At('C'));
	Frame();
}

} // namespace
} // namespace Gridwell
