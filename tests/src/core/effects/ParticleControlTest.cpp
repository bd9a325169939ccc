/*
 * Runs the popup manager and the particle control together, so that opening and closing popups
 * drives the scale of the effects. The fixture connects the two through callbacks: a new top popup
 * may call HideItem, and the close of the last popup calls ResumeItem. Tests change popups or the
 * level, step the app where the scene needs a frame, and read the x scale, where 0 means hidden.
 */
#include "core/effects/ParticleControl.h"

#include "CoreSceneFixture.h"
#include "core/effects/ParticleWidget.h"
#include "core/pages/Popup.h"
#include "core/pages/PopupManager.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"

#include <string>

using namespace Engine;
using Pelkan::ParticleControl;
using Pelkan::ParticleWidget;
using Pelkan::Popup;
using Pelkan::PopupManager;

namespace {

class PlainPopup : public Popup {
public:
	PlainPopup(std::string id, bool fullScreen) : id(std::move(id)), fullScreen(fullScreen) {
		animType = AnimType::None;
		animOutType = AnimType::None;
	}
	std::string Id() const override { return id; }
	bool HideActiveScreen() const override { return fullScreen; }

private:
	std::string id;
	bool fullScreen;
};

float ScaleOf(GameObject* object) {
	return object->GetTransform()->LocalScale().x;
}

} // namespace

// The Home screen's effects under popups, wired as the UI controller wires them: a new top popup that
// covers the screen hides them, the last close restores them.
class ParticleControlTest : public CoreSceneFixture {
protected:
	ParticleControlTest() {
		Tweens::Install(app);
		ParticleControl::SetCurrent(&control);
		GameObject* root = RectTransform::Create("Popups");
		manager = root->AddComponent<PopupManager>();
		// The first entry names std::pair to fix the element type of the list, so the later ones
		// can be bare braces. The third popup does not cover the screen and so must leave the
		// effects alone.
		for (auto [id, fullScreen] : {std::pair{"StorePopup", true}, {"RatePopup", true}, {"TopMessagePopup", false}}) {
			GameObject* object = RectTransform::Create(id, root);
			object->SetActive(false);
			manager->popupInfos.push_back({object->AddComponent<PlainPopup>(id, fullScreen)});
		}
		manager->Initial();
		manager->TopPopupChanged = [this](Popup* top) {
			if (top && top->HideActiveScreen()) {
				control.HideItem();
			}
		};
		manager->AfterAllHide = [this] { control.ResumeItem(); };
	}
	// Tweens end first, then the shared pointer is cleared, because it points at a member of this
	// fixture and would dangle once the fixture is gone.
	~ParticleControlTest() override {
		Tweens::KillAll();
		ParticleControl::SetCurrent(nullptr);
	}

	GameObject* Effect(const char* name, ParticleWidget::WidgetType type) {
		GameObject* effect = RectTransform::Create(name);
		effect->AddComponent<ParticleWidget>()->widgetType = type;
		return effect;
	}

	ParticleControl control;
	PopupManager* manager = nullptr;
};

TEST_F(ParticleControlTest, FullScreenPopupsShrinkActiveEffectsAndTheLastCloseGivesBackTheirOwnScales) {
	GameObject* sparkles = Effect("Sparkles", ParticleWidget::WidgetType::Particle);
	GameObject* spark = RectTransform::Create("Spark", sparkles);
	spark->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
	GameObject* dormant = RectTransform::Create("Dormant");
	dormant->GetTransform()->SetLocalScale({0.8f, 0.8f, 1});
	dormant->SetActive(false);
	control.AddPtcl(dormant);
	control.AddPtcl(nullptr);
	app.Step(1.0 / 60);
	// Sparkles enters the list through its widget and dormant by hand, while the null is not kept,
	// which makes two.
	ASSERT_EQ(control.ptclList.size(), 2u);

	manager->Show("TopMessagePopup");
	app.Step(1.0 / 60);
	EXPECT_EQ(ScaleOf(sparkles), 1);

	manager->Show("StorePopup");
	app.Step(1.0 / 60);
	EXPECT_EQ(ScaleOf(sparkles), 0);
	EXPECT_EQ(ScaleOf(spark), 0);
	// Switched on under the popup, it shows at its own size.
	dormant->SetActive(true);
	// Hiding passed over it while it was inactive, so its 0.8 was never set to 0.
	EXPECT_FLOAT_EQ(ScaleOf(dormant), 0.8f);
	// A second covering popup hides again; the saved scales stay the first ones.
	manager->Show("RatePopup");
	// Saving again here would record the 0 already in place, and the effects would then come back
	// invisible.
	app.Step(1.0 / 60);

	manager->Hide("RatePopup");
	manager->Hide("StorePopup");
	// Only this last close empties the manager and lets AfterAllHide restore the scales.
	manager->Hide("TopMessagePopup");
	app.Step(1.0 / 60);
	EXPECT_EQ(ScaleOf(sparkles), 1);
	EXPECT_FLOAT_EQ(ScaleOf(spark), 0.5f);
	EXPECT_FLOAT_EQ(ScaleOf(dormant), 0.8f);

	// A destroyed effect stays as an empty entry and is skipped.
	GameObject::Destroy(sparkles);
	app.Step(1.0 / 60);
	control.HideItem();
	control.ResumeItem();
	EXPECT_EQ(control.ptclList.size(), 2u);
}

// Each row sets the level in play, hides, compares which of the two effects went to 0, and resumes
// so that the next row starts from scale 1.
TEST_F(ParticleControlTest, ButterfliesHideOnlyInADailyPuzzleAndBeesOnlyInANormalLevel) {
	struct Case {
		ParticleControl::PlayingLevel level;
		bool butterflyHidden;
		bool beeHidden;
	};
	const Case cases[] = {
	    {ParticleControl::PlayingLevel::None, false, false},
	    {ParticleControl::PlayingLevel::DailyChallenge, true, false},
	    {ParticleControl::PlayingLevel::Normal, false, true},
	};
	GameObject* butterfly = Effect("Butterfly", ParticleWidget::WidgetType::Butterfly);
	GameObject* bee = Effect("Bee", ParticleWidget::WidgetType::Bee);
	app.Step(1.0 / 60);
	for (const Case& c : cases) {
		control.LevelInPlay = [&c] { return c.level; };
		control.HideItem();
		EXPECT_EQ(ScaleOf(butterfly) == 0, c.butterflyHidden);
		EXPECT_EQ(ScaleOf(bee) == 0, c.beeHidden);
		control.ResumeItem();
		EXPECT_EQ(ScaleOf(butterfly), 1);
		EXPECT_EQ(ScaleOf(bee), 1);
	}
	// Bees hide even while switched off; butterflies only while shown.
	bee->SetActive(false);
	butterfly->SetActive(false);
	control.HideBee();
	control.HideButterfly();
	EXPECT_EQ(ScaleOf(bee), 0);
	EXPECT_EQ(ScaleOf(butterfly), 1);
}
