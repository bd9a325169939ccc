/*
 * Checks an animation that flies copies of an item from source icons to a counter and then counts
 * its number up. The fixture builds the control under a UI root with a container for the copies, a
 * number text starting at 0 and three icons. The tests step the app and read back the active
 * copies in the container or the text shown. Number changes are also tested alone, without
 * flights.
 */
#include "core/anim/AnimControl.h"

#include "CoreSceneFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pelkan;

namespace {

class AnimControlTest : public CoreSceneFixture {
protected:
	AnimControlTest() {
		Engine::GameObject* root = Engine::RectTransform::Create("Root");
		Engine::RectTransform::Of(root)->SetSizeDelta({1080, 1920});
		Engine::GameObject* host = Engine::RectTransform::Create("Anim", root);
		// Kept inactive until its fields are filled, so the control wakes with them set.
		host->SetActive(false);
		control = host->AddComponent<AnimControl>();
		control->animationContainer = Engine::RectTransform::Of(Engine::RectTransform::Create("Flying", root));
		Engine::GameObject* counter = Engine::RectTransform::Create("Coins", root);
		control->animateTo = Engine::RectTransform::Of(counter);
		control->animateTo->SetAnchoredPosition({300, 800});
		control->animateTo->SetSizeDelta({60, 60});
		control->numberText = Engine::RectTransform::Create("Number", counter)->AddComponent<Engine::Text>();
		control->numberText->SetText("0");
		control->itemTemplate = [](Engine::GameObject* parent) {
			Engine::GameObject* copy = Engine::RectTransform::Create("Coin", parent);
			copy->AddComponent<Engine::Image>();
			return copy;
		};
		for (float x : {-200.0f, 0.0f, 200.0f}) {
			Engine::GameObject* icon = Engine::RectTransform::Create("Icon", root);
			Engine::RectTransform::Of(icon)->SetAnchoredPosition({x, -600});
			sources.push_back(Engine::RectTransform::Of(icon));
		}
		host->SetActive(true);
		app.Step(1.0 / 60);
	}

	// Counts only active children with the template's name, so copies switched off for reuse are
	// left out.
	std::vector<Engine::GameObject*> Flying() const {
		std::vector<Engine::GameObject*> active;
		for (Engine::GameObject* child : control->animationContainer->gameObject()->Children()) {
			if (child->ActiveSelf() && child->Name() == "Coin") {
				active.push_back(child);
			}
		}
		return active;
	}
	const std::string& Shown() const { return control->numberText->text(); }

	AnimControl* control = nullptr;
	std::vector<Engine::RectTransform*> sources;
};

} // namespace

TEST_F(AnimControlTest, EqualNumbersFlyNothing) {
	control->Animate(5, 5, sources, "coin", {}, nullptr);
	app.Step(1.0 / 60);
	EXPECT_TRUE(Flying().empty());
	EXPECT_EQ(control->_AudioId, "");
}

TEST_F(AnimControlTest, CopiesFlyOneAfterAnotherTowardTheCounterAndReturnToThePool) {
	control->Animate(0, 30, sources, "", {}, nullptr);
	app.Step(0.1);
	EXPECT_EQ(Flying().size(), 3u);
	app.RunFor(0.5);
	float firstX = Engine::RectTransform::Of(Flying().front())->anchoredPosition().x;
	EXPECT_GT(firstX, -200);
	EXPECT_LT(firstX, 300);
	app.RunFor(1.5);
	EXPECT_TRUE(Flying().empty());
}

TEST_F(AnimControlTest, OnlyTheLastCopyCarriesTheEndNumber) {
	control->renewNumberAfterAnim = false;
	control->Animate(0, 30, sources, "", {}, nullptr);
	app.RunFor(1.01);
	// 0, 0 and 30: the count-up from 0 to 30 shows its first step of 6 at once.
	EXPECT_EQ(Shown(), "6");
	// The count goes on through 12, 18 and 24, and 1.2 s is enough for it to reach 30.
	app.RunFor(1.2);
	EXPECT_EQ(Shown(), "30");
}

// A rise above 6 moves by a fifth, rounded down, and the sixth number is the target itself: from
// 10 to 17 the step is 7 / 5 = 1, giving 11 to 15 and then 17. From 0 to 100 the fifth step
// already lands on 100, so it is seen twice.
TEST_F(AnimControlTest, CountUpStepsByOneUpToSixAndInFifthsAbove) {
	struct Case {
		int from;
		int to;
		std::vector<std::string> shown;
	};
	const Case cases[] = {
	    {10, 16, {"11", "12", "13", "14", "15", "16"}},
	    {10, 17, {"11", "12", "13", "14", "15", "17"}},
	    {0, 100, {"20", "40", "60", "80", "100", "100"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.to - c.from);
		control->numberText->SetText(std::to_string(c.from));
		control->SetNumberText(c.to, true);
		std::vector<std::string> seen;
		for (size_t step = 0; step < c.shown.size(); ++step) {
			// Read before stepping, because SetNumberText writes the first number at once.
			seen.push_back(Shown());
			app.Step(0.205);
		}
		EXPECT_EQ(seen, c.shown);
	}
}

TEST_F(AnimControlTest, LowerNumberOrNoCountingIsWrittenAtOnce) {
	control->numberText->SetText("50");
	control->SetNumberText(20, true);
	EXPECT_EQ(Shown(), "20");
	control->SetNumberText(90, false);
	EXPECT_EQ(Shown(), "90");
	// Text that is not a number counts as 0, so the first step toward 3 shows 1.
	control->numberText->SetText("coins");
	control->SetNumberText(3, true);
	EXPECT_EQ(Shown(), "1");
}
