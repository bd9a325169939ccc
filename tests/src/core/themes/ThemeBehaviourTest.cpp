/*
 * Covers the behaviours that restyle an existing graphic or create a child object when the theme
 * changes. Each test assembles an object, sets its id and activates it while Day is active, then
 * switches themes and reads the colour, sprite, children or listener list. Cross-fades affect the
 * child counts, because the fading copy is a child of the themed object until it is gone.
 */
#include "core/themes/ThemeBehaviour.h"

#include "ThemeFixture.h"
#include "platform/base/Console.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using namespace Gridwell;

namespace {

class ThemeBehaviourTest : public ThemeFixture {
protected:
	void SetUp() override {
		ThemeFixture::SetUp();
		auto decorated = [](const char* name) {
			ThemeItem item{"Decoration"};
			item.element->skinType = SkinType::Prefab;
			// The prefab is a factory that creates a named child under the object it is given. The
			// name is captured as a pointer, which stays valid because the callers pass string
			// literals.
			item.element->prefab = [name](Engine::GameObject* parent) {
				return Engine::RectTransform::Create(name, parent);
			};
			return item;
		};
		// The two ends differ, red and blue, so a test can tell which one a plain colour behaviour
		// takes.
		ThemeItem gradient = ColorItem("Tint", {1, 0, 0, 1}, {0, 0, 1, 1});
		gradient.element->direction = Direction::Horizontal;
		manager = MakeManager({MakeTheme("Day", 0, {gradient, SpriteItem("Picture", red), decorated("sun")}),
		                       MakeTheme("Night", 1,
		                                 {ColorItem("Tint", {0, 1, 0, 1}, {0, 1, 0, 1}), SpriteItem("Picture", blue),
		                                  decorated("moon")})});
		manager->Initial();
	}

	// Sets the id before activation, since that is when the first styling happens. Without a
	// graphic, the object serves behaviours that need none and the missing image case.
	template <class Behaviour, class Graphic = Engine::Image>
	Behaviour* Make(const std::string& id, bool withGraphic = true) {
		Engine::GameObject* object = Inactive("themed");
		if (withGraphic) {
			object->AddComponent<Graphic>();
		}
		auto* behaviour = object->AddComponent<Behaviour>();
		behaviour->id = id;
		object->SetActive(true);
		return behaviour;
	}

	std::shared_ptr<const Engine::Sprite> red = Solid("red", 0xFF0000), blue = Solid("blue", 0x0000FF);
	ThemeManager* manager = nullptr;
};

} // namespace

TEST_F(ThemeBehaviourTest, AColourBehaviourTakesThePlainBeginColourOfAGradient) {
	auto* text = Make<ColorThemeBehaviour, Engine::Text>("Tint");
	EXPECT_EQ(text->graphic->color(), (Engine::Color{1, 0, 0, 1}));
	manager->SetActiveTheme("Night", true);
	EXPECT_EQ(text->graphic->color(), (Engine::Color{0, 1, 0, 1}));
}

TEST_F(ThemeBehaviourTest, AnImageAlreadyShowingTheSpriteStartsNoCrossFade) {
	auto* picture = Make<ImageThemeBehaviour>("Picture");
	Engine::GameObject* object = picture->gameObject();
	EXPECT_EQ(picture->image->sprite(), red);
	// Day again: red is already shown, so no fading copy may appear. The switch to Night below
	// adds one, which is gone after 1.5 s.
	manager->SetActiveTheme("Day", true);
	EXPECT_EQ(object->ChildCount(), 0u);
	manager->SetActiveTheme("Night", true);
	EXPECT_EQ(picture->image->sprite(), blue);
	EXPECT_EQ(object->ChildCount(), 1u);
	app->RunFor(1.5);
	EXPECT_EQ(object->ChildCount(), 0u);
}

TEST_F(ThemeBehaviourTest, TemplatesAreReplacedSoOneChildOfTheLastThemeRemains) {
	auto* decoration = Make<PrefabThemeBehaviour>("Decoration", false);
	auto* combined = Make<CombiThemeBehaviour>("Picture");
	// The id changes after activation, so the combined behaviour already shows the red sprite and
	// the next switch takes it from a sprite to a template. The template item has no sprite, so
	// its image ends up empty.
	combined->id = "Decoration";
	manager->SetActiveTheme("Night", true);
	manager->SetActiveTheme("Day", true);
	// Past the cross-fade of the combined one's image, whose copy is a child while it fades.
	app->RunFor(1.5);
	for (Engine::GameObject* object : {decoration->gameObject(), combined->gameObject()}) {
		ASSERT_EQ(object->ChildCount(), 1u);
		EXPECT_EQ(object->GetChild(0)->Name(), "sun");
	}
	EXPECT_EQ(combined->image->sprite(), nullptr);
}

TEST_F(ThemeBehaviourTest, AnEmptyIdRegistersButNeverChangesAnything) {
	auto* idle = Make<ColorThemeBehaviour>("");
	// Neither theme contains this grey, so a write by the switch would be noticed.
	idle->graphic->SetColor({0.2f, 0.2f, 0.2f, 1});
	manager->SetActiveTheme("Night", false);
	EXPECT_EQ(idle->graphic->color(), (Engine::Color{0.2f, 0.2f, 0.2f, 1}));
	EXPECT_EQ(std::count(manager->themeBehaviours.begin(), manager->themeBehaviours.end(), idle), 1);
}

TEST_F(ThemeBehaviourTest, AMissingGraphicIsReportedAndADestroyedBehaviourLeavesTheList) {
	Engine::Console::Capture capture;
	auto* blind = Make<ImageThemeBehaviour>("Picture", false);
	EXPECT_TRUE(capture.Contains("The object has no image component: themed"));
	// Switching while the behaviour lives and again after its destruction shows that neither the
	// missing image nor a stale entry disturbs the manager.
	manager->SetActiveTheme("Night", false);
	Engine::GameObject::Destroy(blind->gameObject());
	Frame();
	EXPECT_TRUE(manager->themeBehaviours.empty());
	manager->SetActiveTheme("Day", false);
}
