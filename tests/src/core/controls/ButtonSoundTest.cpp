/*
 * Clicks a button that carries a click-sound component and looks at what happens around it. With
 * no sound manager in the scene the click must pass without a console line; once a manager is
 * initialised, each click shows up as a child object named after the sound id. A last test checks
 * that destroying the component also empties the button's click event.
 */
#include "core/controls/ButtonSound.h"

#include "CoreSceneFixture.h"
#include "core/framework/SoundManager.h"
#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace Pelkan;

namespace {

class ButtonSoundTest : public CoreSceneFixture {
protected:
	Engine::GameObject* object = Engine::RectTransform::Create("play");
	Engine::Button* button = object->AddComponent<Engine::Button>();
};

} // namespace

TEST_F(ButtonSoundTest, AClickPlaysTheSoundOnlyWhileASoundManagerExists) {
	object->AddComponent<ButtonSound>();
	Engine::Console::Capture capture;
	button->onClick.Invoke();
	EXPECT_TRUE(capture.Lines().empty());

	auto* manager = Engine::GameObject::Create("sounds")->AddComponent<SoundManager>();
	manager->Initial(
	    {{ButtonSound::DefaultId, nullptr, SoundType::SoundEffect, false, 1},
	     {"coin", nullptr, SoundType::SoundEffect, false, 1}},
	    [] { return true; }, [] { return true; });
	auto* custom = Engine::RectTransform::Create("buy")->AddComponent<Engine::Button>();
	custom->gameObject()->AddComponent<ButtonSound>()->soundId = "coin";
	Engine::GameObject* sounds = manager->gameObject();
	button->onClick.Invoke();
	ASSERT_EQ(sounds->ChildCount(), 1u);
	EXPECT_EQ(sounds->GetChild(0)->Name(), "sound_btn-click");
	custom->onClick.Invoke();
	// The last child is read because the default sound's object may still be there as child 0.
	EXPECT_EQ(sounds->GetChild(sounds->ChildCount() - 1)->Name(), "sound_coin");
}

TEST_F(ButtonSoundTest, ARemovedButtonSoundIsNoLongerCalled) {
	auto* sound = object->AddComponent<ButtonSound>();
	Engine::Component::Destroy(sound);
	app.Step(0.1);
	EXPECT_TRUE(button->onClick.Empty());
}
