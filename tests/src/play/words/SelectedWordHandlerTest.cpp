/*
 * Plays the selected-word line frame by frame and checks what its container shows: the horizontal
 * offset and the opacity. SetSelectedLetters puts letters up opaque and centred, ShakeAndFadeOut
 * moves the container and then fades it, FadeOut fades it alone, and Clear hides it at once. The
 * cases start one animation and cut into it with another call, since all of these act on the same
 * position and alpha.
 */
#include "play/words/SelectedWordHandler.h"

#include "WordWidgetsFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Gridwell::Testing {
namespace {

class SelectedWordHandlerTest : public WordWidgetsFixture {
protected:
	void SetUp() override {
		WordWidgetsFixture::SetUp();
		Engine::RectTransform* holder = Box("SelectedWord", canvasObject, 40, 300, 1000, 70);
		Engine::GameObject* preview = Engine::RectTransform::Create("Preview", holder->gameObject());
		auto* group = preview->AddComponent<Engine::CanvasGroup>();
		Engine::GameObject* label = Engine::RectTransform::Create("Letters", preview);
		handler = holder->gameObject()->AddComponent<SelectedWordHandler>();
		handler->container = group;
		handler->selectedLettersText = label->AddComponent<Engine::Text>();
		handler->Initialize();
	}

	float X() const { return Engine::RectTransform::Of(handler->container->gameObject())->anchoredPosition().x; }
	float Alpha() const { return handler->container->alpha; }

	SelectedWordHandler* handler = nullptr;
};

TEST_F(SelectedWordHandlerTest, AnInvalidWordShakesThreeStrokesReturnsAndThenFades) {
	handler->SetSelectedLetters("SAE");
	EXPECT_EQ(Alpha(), 1);
	handler->ShakeAndFadeOut();
	std::vector<float> x, alpha;
	for (int frame = 0; frame < 160; ++frame) {
		Frame();
		x.push_back(X());
		alpha.push_back(Alpha());
	}
	// The strokes of 0.5 s (30 frames): left, right, left, back to the centre; then a 0.5 s fade.
	auto extreme = [&](int from, int to) {
		// Compares magnitudes but keeps the sign, so a swing to -10 is told apart from one to 10.
		// The ranges passed below overlap by a few frames so that a peak on the border of two
		// strokes is caught.
		float far = 0;
		for (int i = from; i < to; ++i)
			far = std::abs(x[i]) > std::abs(far) ? x[i] : far;
		return far;
	};
	EXPECT_NEAR(extreme(0, 33), -10, 0.5f);
	EXPECT_NEAR(extreme(31, 63), 10, 0.5f);
	EXPECT_NEAR(extreme(61, 93), -10, 0.5f);
	EXPECT_NEAR(x[124], 0, 0.5f);
	EXPECT_GT(alpha[118], 0.95f) << "no fade before the shake is over";
	EXPECT_GT(alpha[128], 0.2f);
	EXPECT_LT(alpha[128], 0.8f);
	EXPECT_EQ(alpha.back(), 0);
}

TEST_F(SelectedWordHandlerTest, ANewSelectionDuringAShakeStopsItAndShowsTheLettersCentred) {
	handler->SetSelectedLetters("SAE");
	handler->ShakeAndFadeOut();
	// 0.7 s is 42 frames, inside the second stroke from -10 towards 10, and x has already passed
	// the centre.
	Run(0.7);
	ASSERT_GT(X(), 0.5f) << "mid-stroke";
	handler->SetSelectedLetters("S");
	handler->SetSelectedLetters("SE");
	EXPECT_EQ(X(), 0);
	EXPECT_EQ(Alpha(), 1);
	EXPECT_EQ(handler->SelectedText()->text(), "SE");
	Run(3);
	EXPECT_EQ(X(), 0) << "the old shake is over";
	EXPECT_EQ(Alpha(), 1) << "and its fade never comes";
}

TEST_F(SelectedWordHandlerTest, ClearHidesAtOnceAndStopsARunningFade) {
	EXPECT_EQ(Alpha(), 0) << "transparent from the start";
	handler->SetSelectedLetters("SEA");
	handler->FadeOut(0.5f);
	Run(0.25);
	EXPECT_GT(Alpha(), 0.2f);
	handler->Clear();
	EXPECT_EQ(Alpha(), 0);
	handler->SetSelectedLetters("SE");
	// Outlasts the 0.25 s the cleared fade still had to run.
	Run(0.5);
	EXPECT_EQ(Alpha(), 1) << "the cleared fade does not come back";
}

} // namespace
} // namespace Gridwell::Testing
