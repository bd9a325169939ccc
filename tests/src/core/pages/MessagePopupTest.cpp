/*
 * Checks how a message popup turns the arguments of a show request into its message and button
 * caption. The requests go through a real PopupManager: the fixture registers one popup under the
 * id "MessagePopup", Show hands it the arguments, and the tests read the resulting texts back.
 * Between calls the tests run the app so that the popup's animations can end.
 */
#include "core/pages/MessagePopup.h"

#include "CoreSceneFixture.h"
#include "core/pages/PopupManager.h"
#include "core/themes/KvButton.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace Pelkan;

namespace {

class MessagePopupTest : public CoreSceneFixture {
protected:
	// The object is switched off before the component joins it, and popupInfos is filled before
	// Initial(), so the manager starts with a known popup that is hidden.
	MessagePopupTest() {
		Engine::Tweens::Install(app);
		Engine::GameObject* root = Engine::RectTransform::Create("Popups");
		manager = root->AddComponent<PopupManager>();
		Engine::GameObject* object = Engine::RectTransform::Create("MessagePopup", root);
		object->SetActive(false);
		popup = object->AddComponent<MessagePopup>();
		manager->popupInfos.push_back({popup});
		manager->Initial();
	}
	~MessagePopupTest() override { Engine::Tweens::KillAll(); }

	std::string Caption() const { return popup->button->GetComponentInChildren<Engine::Text>(true)->text(); }

	PopupManager* manager = nullptr;
	MessagePopup* popup = nullptr;
};

} // namespace

TEST_F(MessagePopupTest, ShowsTheMessageAndCaptionAndItsButtonClosesAsCancelled) {
	// Stays empty until the callback runs, which tells a missing call apart from one that reports
	// false.
	std::optional<bool> cancelled;
	manager->Show(
	    "MessagePopup", [&cancelled](bool value, const Engine::Args&) { cancelled = value; },
	    Engine::MakeArgs(std::string("No connection"), std::string("Retry")));
	EXPECT_EQ(popup->messageText->text(), "No connection");
	EXPECT_EQ(Caption(), "Retry");
	app.RunFor(0.5);
	popup->button->GetComponent<Gridwell::KvButton>()->InvokeClick();
	EXPECT_EQ(cancelled, std::optional<bool>(true));
	EXPECT_FALSE(manager->CheckPopupIsActive("MessagePopup"));
}

TEST_F(MessagePopupTest, MissingElementsKeepTheirTextsAndNoneClearsOne) {
	manager->Show("MessagePopup", Engine::MakeArgs(std::string("First"), std::string("Fine")));
	manager->Hide("MessagePopup");
	app.RunFor(0.5);
	// With one argument the second position is missing, so the caption keeps "Fine" from the first
	// show.
	manager->Show("MessagePopup", Engine::MakeArgs(std::string("Second")));
	EXPECT_EQ(popup->messageText->text(), "Second");
	EXPECT_EQ(Caption(), "Fine");
	manager->Hide("MessagePopup");
	app.RunFor(0.5);
	// An empty std::any is an element that is present but holds nothing, so it clears the message
	// instead of keeping "Second". The int 42 is turned into the caption "42".
	manager->Show("MessagePopup", Engine::Args{std::any(), std::any(42)});
	EXPECT_EQ(popup->messageText->text(), "");
	EXPECT_EQ(Caption(), "42");
}
