/*
 * Checks the loading mask: where it attaches, how dark it is, whether its icon spins, and what
 * Hide calls. Show moves loadRect under the target, or under the mask's own object when none is
 * given, and stretches it over that parent. The fixture needs tweens installed for the spin, and
 * one frame before the mask is used.
 */
#include "core/pages/LoadingMaskLayer.h"

#include "CoreSceneFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace Pelkan;

namespace {

class LoadingMaskLayerTest : public CoreSceneFixture {
protected:
	LoadingMaskLayerTest() {
		Engine::Tweens::Install(app);
		Engine::GameObject* root = Engine::RectTransform::Create("Root");
		Engine::RectTransform::Of(root)->SetSizeDelta({1080, 1920});
		mask = Engine::RectTransform::Create("Mask", root)->AddComponent<LoadingMaskLayer>();
		panel = Engine::RectTransform::Of(Engine::RectTransform::Create("Panel", root));
		// Gives the new component a frame to start before a test reads loadRect.
		app.Step(0.01);
	}
	// Tweens are global, so a running spin must not outlive the mask it turns.
	~LoadingMaskLayerTest() override { Engine::Tweens::KillAll(); }

	bool Shown() const { return mask->loadRect->gameObject()->ActiveSelf(); }

	LoadingMaskLayer* mask = nullptr;
	Engine::RectTransform* panel = nullptr;
};

} // namespace

TEST_F(LoadingMaskLayerTest, WithoutArgumentsItDimsItsDefaultParent) {
	mask->Show();
	EXPECT_TRUE(Shown());
	EXPECT_EQ(mask->loadRect->gameObject()->Parent(), mask->gameObject());
	EXPECT_FLOAT_EQ(mask->maskImage->color().a, 0.5f);
	EXPECT_EQ(mask->loadRect->anchorMin(), (Engine::Vector2{0, 0}));
	EXPECT_EQ(mask->loadRect->anchorMax(), (Engine::Vector2{1, 1}));
}

TEST_F(LoadingMaskLayerTest, ClearMaskStillSpinsOverTheTarget) {
	mask->Show(panel, false, nullptr);
	EXPECT_TRUE(Shown());
	EXPECT_EQ(mask->loadRect->gameObject()->Parent(), panel->gameObject());
	EXPECT_FLOAT_EQ(mask->maskImage->color().a, 0);
	float before = mask->loadingImage->transform()->LocalRotation();
	app.RunFor(1);
	// Half a turn in one second; the negative sign is the direction of the spin.
	EXPECT_NEAR(mask->loadingImage->transform()->LocalRotation() - before, -180, 1);
}

TEST_F(LoadingMaskLayerTest, EveryHideCallsTheLatestCallbackAndAShowWithoutOneClearsIt) {
	int closed = 0;
	mask->Show(panel, true, [&closed] { ++closed; });
	mask->Hide();
	mask->Hide();
	// Hide keeps the callback, so a second Hide calls it again.
	EXPECT_EQ(closed, 2);
	EXPECT_FALSE(Shown());
	mask->Show(panel, true, nullptr);
	mask->Hide();
	EXPECT_EQ(closed, 2);
}

TEST_F(LoadingMaskLayerTest, OnANotchedScreenTheMaskReachesBeyondTheTarget) {
	struct Case {
		LoadingMaskLayer::ScreenFacts facts;
		float reach;
	};
	// The first value enables the reach and the sizes must differ as well: 2340 against 2300 gives
	// 200, while equal sizes or a false first value give 0.
	const Case cases[] = {
	    {{true, 2340, 2300}, 200},
	    {{true, 1920, 1920}, 0},
	    {{false, 2340, 2300}, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.reach);
		mask->screenFacts = [&c] { return c.facts; };
		mask->Show(panel, true, nullptr);
		// A negative lower and a positive upper offset push both edges outside the parent; the
		// sides stay flush.
		EXPECT_FLOAT_EQ(mask->loadRect->offsetMin().y, -c.reach);
		EXPECT_FLOAT_EQ(mask->loadRect->offsetMax().y, c.reach);
		EXPECT_FLOAT_EQ(mask->loadRect->offsetMin().x, 0);
	}
}
