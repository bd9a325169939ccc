/*
 * Checks what a tool button displays and whether it takes touches for each mix of price, free
 * count and lock, along with its turning light and tip mask. SetUp builds one button with all its
 * parts in a headless app, after a theme manager whose light colour is known. Tests call the
 * button's methods and read the active parts, colours and tweens. The light sits in the button's
 * holder, beside the button, not under it.
 */
#include "play/view/ToolButtonUI.h"

#include "core/hooks/CoreHooks.h"
#include "core/themes/ThemeManager.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Gridwell {
namespace {

// Differs from white and from the colour the light test sets, so the three stages of that test can
// be told apart.
constexpr Engine::Color LIGHT_BEGIN{0.9f, 0.3f, 0.1f, 1};

// A headless app with one tool button carrying every part, and a theme whose light colour is known.
class ToolButtonUITest : public ::testing::Test, protected QuillTest::HeadlessUi {
protected:
	void SetUp() override {
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::Tweens::Install(*app);
		Engine::UISystem::Install(*app);
		Pelkan::SaveStoreHook::Register = [](Pelkan::ISaveable*) {};
		Pelkan::SaveStoreHook::LoadSave = [](std::string_view) { return nlohmann::ordered_json(); };
		canvasObject = QuillTest::MakeCanvas(false);
		// The theme is in place before the button is created, so its colour can be looked up when
		// the light is switched on.
		MakeTheme();

		Engine::GameObject* holder = Box("Holder", canvasObject, 400, 200, 160, 160)->gameObject();
		Engine::GameObject* object = Engine::RectTransform::Create("Tool", holder);
		object->AddComponent<Engine::Image>();
		object->AddComponent<Engine::CanvasGroup>();
		button = object->AddComponent<ToolButtonUI>();
		button->coinContainer = Part("Coins", object, true);
		button->numberContainer = Part("Count", object, true);
		button->lockObj = Part("Lock", object, false);
		// The lock needs a canvas group of its own, as the tip mask dims the lock apart from the
		// button.
		button->lockObj->AddComponent<Engine::CanvasGroup>();
		button->maskLayer = Part("Mask", object, false);
		button->rotateLight = Part("Light", holder, false);
		button->rotateLightBg = Part("LightBg", holder, false);
		button->rotateLightBg->AddComponent<Engine::Image>();
		// The tests read numberText, coinText and canvasGroup, which are not assigned here: the
		// button finds them among its parts. One frame passes before any test uses it.
		Frame();
	}
	void TearDown() override {
		// Tweens are stopped while the app and its objects still exist; the app is released last.
		Engine::Tweens::KillAll();
		Pelkan::SaveStoreHook::Register = nullptr;
		Pelkan::SaveStoreHook::LoadSave = nullptr;
		Engine::UISystem::Uninstall(*app);
		app.reset();
	}

	// A hidden part; with a label when the badge shows a number.
	static Engine::GameObject* Part(const char* name, Engine::GameObject* parent, bool labelled) {
		Engine::GameObject* part = Engine::RectTransform::Create(name, parent);
		if (labelled)
			Engine::RectTransform::Create("Label", part)->AddComponent<Engine::Text>();
		part->SetActive(false);
		return part;
	}

	static void MakeTheme() {
		Engine::GameObject* object = Engine::GameObject::Create("ThemeManager");
		// The manager stays inactive until its theme list is filled, so it does not wake up with
		// an empty one.
		object->SetActive(false);
		auto* manager = object->AddComponent<ThemeManager>();
		auto theme = std::make_shared<Theme>();
		theme->Id = theme->Name = "One";
		// Matches the name the light looks up for its colour; under another name the light would
		// not take LIGHT_BEGIN.
		ThemeItem light{"QuotesGameColor"};
		light.element->skinType = SkinType::Color;
		light.element->beginColor = LIGHT_BEGIN;
		theme->themeItems.push_back(light);
		manager->themes = {theme};
		object->SetActive(true);
		manager->Initial();
	}

	// Turns the visible badges into one text in a fixed order, so one comparison also catches a
	// badge that should be hidden. A locked button with 3 free uses gives "free 3;lock;".
	std::string Shown() const {
		std::string shown;
		if (button->numberContainer->ActiveSelf())
			shown += "free " + button->numberText->text() + ";";
		if (button->coinContainer->ActiveSelf())
			shown += "price " + button->coinText->text() + ";";
		if (button->lockObj->ActiveSelf())
			shown += "lock;";
		return shown;
	}

	ToolButtonUI* button = nullptr;
};

TEST_F(ToolButtonUITest, InitialShowsTheFreeCountOrThePriceAndALockThatBlocksTouchesUnlessAllowed) {
	struct Case {
		int coin, number;
		bool isLock, clickableWhenLock;
		std::string shown;
		bool takesTouches;
	};
	// A free count wins over the price: 50 coins with 2 free uses shows "free 2". A lock hides the
	// price but not the count, and it blocks touches unless clickableWhenLock is set. With neither
	// price nor count, no badge shows.
	const Case cases[] = {
	    {50, 2, false, false, "free 2;", true},
	    {50, 0, false, false, "price 50;", true},
	    {0, 0, false, false, "", true},
	    {75, 3, true, false, "free 3;lock;", false},
	    {75, 3, true, true, "free 3;lock;", true},
	    {75, 0, true, false, "lock;", false},
	    {100, 0, false, false, "price 100;", true},
	};
	// One button through every case in turn: each call sets the whole display again.
	for (const Case& c : cases) {
		button->Initial(c.coin, c.number, c.isLock, c.clickableWhenLock);
		EXPECT_EQ(Shown(), c.shown) << c.coin << "," << c.number << "," << c.isLock << "," << c.clickableWhenLock;
		EXPECT_EQ(button->canvasGroup->blocksRaycasts, c.takesTouches) << c.coin << "," << c.number;
		EXPECT_EQ(button->IsLock(), c.isLock);
	}
}

TEST_F(ToolButtonUITest, TheLightStartsOnceTakesTheThemesColourAndStopsOnlyWhenOn) {
	Engine::Image* background = button->rotateLightBg->GetComponent<Engine::Image>();
	background->SetColor(Engine::Color{0.2f, 0.4f, 0.6f, 1});
	// Switching off resets the colour to white, so the untouched colour proves that the call does
	// nothing while the light is off.
	button->ShowRotateLightAnim(false);
	EXPECT_EQ(background->color(), (Engine::Color{0.2f, 0.4f, 0.6f, 1})) << "an unlit light is left alone";

	button->ShowRotateLightAnim(true);
	button->ShowRotateLightAnim(true);
	EXPECT_TRUE(button->rotateLight->ActiveSelf());
	EXPECT_TRUE(button->rotateLightBg->ActiveSelf());
	EXPECT_EQ(background->color(), LIGHT_BEGIN);
	// Sixty frames make one second at 1.5 degrees a frame, so the tolerance of 3 allows for two
	// frames.
	for (int i = 0; i < 60; ++i)
		Frame();
	EXPECT_NEAR(button->rotateLight->GetTransform()->LocalRotation(), 90, 3) << "a quarter turn a second";

	button->ShowRotateLightAnim(false);
	EXPECT_FALSE(button->rotateLight->ActiveSelf());
	EXPECT_FALSE(button->rotateLightBg->ActiveSelf());
	EXPECT_EQ(background->color(), Engine::Color::White());
	// Kill returns how many tweens it stopped, so 0 means switching off had already ended the
	// turn.
	EXPECT_EQ(Engine::Tweens::Kill(button->rotateLight->GetTransform()), 0) << "the turn is stopped";

	button->ShowRotateLightAnim(true);
	button->ShowRotateLightAnim(true);
	// A second show that started its own tween would make this 2 and turn the light at double
	// speed.
	EXPECT_EQ(Engine::Tweens::Kill(button->rotateLight->GetTransform()), 1) << "two shows run one light";
}

TEST_F(ToolButtonUITest, TheTipMaskDimsTheLockAndSetsWhetherTheButtonTakesClicks) {
	// The first argument switches the mask and, with it, the lock's alpha between 0.6 and 1. The
	// second sets on its own whether the button takes clicks, so an unmasked button is clickable
	// here because true was passed.
	button->ShowMask(true, false);
	EXPECT_TRUE(button->maskLayer->ActiveSelf());
	EXPECT_FLOAT_EQ(button->lockObj->GetComponent<Engine::CanvasGroup>()->alpha, 0.6f);
	EXPECT_FALSE(button->Interactable());
	button->ShowMask(false, true);
	EXPECT_FALSE(button->maskLayer->ActiveSelf());
	EXPECT_FLOAT_EQ(button->lockObj->GetComponent<Engine::CanvasGroup>()->alpha, 1);
	EXPECT_TRUE(button->Interactable());
}

} // namespace
} // namespace Gridwell
