#include "play/wheel/LetterWheel.h"

#include "core/framework/SoundManager.h"
#include "data/settings/ResPath.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "play/wheel/LetterUI.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/SilentAudio.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gridwell {
namespace {

// A wheel in the middle of a headless 1080 x 1920 canvas, dragged through the real pointer path; the
// sounds it asks for are the sound manager's children.
class LetterWheelTest : public testing::Test, protected QuillTest::HeadlessUi {
protected:
	void SetUp() override {
		QuillTest::ResetPointer();
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::UISystem::Install(*app);
		Engine::Tweens::Install(*app);
		canvasObject = QuillTest::MakeCanvas();
		Engine::GameObject* object = Engine::RectTransform::Create("LetterWheel", canvasObject);
		Engine::RectTransform::Of(object)->SetAnchoredPosition({0, -400});
		wheel = object->AddComponent<LetterWheel>();
		wheel->Initialize();
		wheel->random.seed(7);
		wheel->OnSelectedLettersUpdated = [this](const std::string& word) { updates.push_back(word); };
		wheel->OnWordSelected = [this](const std::string& word) {
			submitted.push_back(word);
			return -1;
		};
		wheel->OnPointUp = [this](bool hadSelection) { releases.push_back(hadSelection); };
		// Long silent clips keep every sound asked for on the manager until the test ends.
		Engine::Audio::Close();
		driver.Set("no-such-driver");
		folder = QuillTest::TestFolderFor("quill-wheel-");
		std::filesystem::create_directories(folder);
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
		ADD_FAILURE() << "no letter " << letter;
		return {};
	}
	// Press on the first letter, move over the others, one frame each; the release is left to the test.
	void Trace(const std::string& letters) {
		Press(At(letters[0]));
		Frame();
		for (size_t i = 1; i < letters.size(); ++i) {
			MoveTo(At(letters[i]));
			Frame();
		}
	}
	std::vector<std::string> Sounds() const {
		std::vector<std::string> names;
		for (Engine::GameObject* child : sounds->Children()) {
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
	Trace("CATA");
	EXPECT_EQ(wheel->GetSelectedWord(), "CA");
	MoveTo(At('C'));
	Frame();
	EXPECT_EQ(wheel->GetSelectedWord(), "C");
	EXPECT_EQ(updates, (std::vector<std::string>{"C", "CA", "CAT", "CA", "C"}));
	EXPECT_EQ(Sounds(), (std::vector<std::string>{"letter_select_01", "letter_select_02", "letter_select_03",
	                                              "letter_deselect_01", "letter_deselect_02"}));
	Release(At('C'));
	Frame();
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
	ASSERT_EQ(played.size(), 12u);
	EXPECT_EQ(played[8], "letter_select_09");
	EXPECT_EQ(played[9], "letter_select_10");
	EXPECT_EQ(played[11], "letter_select_10");
}

TEST_F(LetterWheelTest, AShuffleAlwaysMovesTheFirstLetterAndLandsOnTheCircle) {
	wheel->Setup(nullptr, "WORD", false);
	Frame();
	for (int round = 0; round < 40; ++round) {
		const Engine::Vector2 before = wheel->Letters()[0]->RectT()->anchoredPosition();
		wheel->Scramble();
		EXPECT_TRUE(wheel->IsAnimatingLetters());
		app->RunFor(0.4);
		const Engine::Vector2 after = wheel->Letters()[0]->RectT()->anchoredPosition();
		EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 1) << round;
	}
	// Every letter lands on a place of the circle.
	for (LetterUI* letter : wheel->Letters()) {
		const Engine::Vector2 p = letter->RectT()->anchoredPosition();
		EXPECT_NEAR(std::hypot(p.x, p.y), wheel->RectT()->Size().x / 2, 0.5);
	}
}

TEST_F(LetterWheelTest, AnAnimatedSetupSwapsTheLettersAndTakesInputAgain) {
	wheel->Setup(nullptr, "CAT", false);
	Frame();
	wheel->Setup(nullptr, "DOGS", true);
	EXPECT_FALSE(wheel->CG()->blocksRaycasts);
	app->RunFor(0.5);
	EXPECT_TRUE(wheel->CG()->blocksRaycasts);
	ASSERT_EQ(wheel->Letters().size(), 4u);
	EXPECT_EQ(wheel->Letters()[0]->Content(), "D");
	// A swap with no letters on the wheel yet goes on at once.
	wheel->Setup(nullptr, "", false);
	wheel->Setup(nullptr, "OWL", true);
	app->RunFor(0.3);
	EXPECT_TRUE(wheel->CG()->blocksRaycasts);
	EXPECT_EQ(wheel->Letters().size(), 3u);
}

TEST(LetterWheel, LettersGetSmallerFontsForLongerWords) {
	for (auto [count, size] : std::vector<std::pair<int, int>>{{1, 250}, {6, 250}, {7, 235}, {8, 235}, {9, 200}}) {
		EXPECT_EQ(LetterWheel::FontSize(count), size) << count;
	}
	const std::vector<Engine::Vector2> places = LetterWheel::CirclePositions(4, 100);
	EXPECT_NEAR(places[0].y, 100, 1e-3);
	EXPECT_NEAR(places[1].x, -100, 1e-3) << "counter-clockwise from the top";
}

} // namespace
} // namespace Gridwell
