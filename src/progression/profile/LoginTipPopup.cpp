/*
 * Lays out and runs a popup that offers coins for logging in. Initialize builds the view only when
 * no connect button has been set, then wires the button, and BeforeShow zooms it in at each show.
 * A tap on connect closes the popup and passes control to the login hook.
 */
#include "progression/profile/LoginTipPopup.h"

#include "core/anim/AnimHelper.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/settings/ConfigHelper.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/hooks/ProgressionHooks.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;

void LoginTipPopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, 0}, {900, 820});
	const Color ink = Color::FromRgb(0x3B2A1A);
	Kit::PanelTitle(panel, {0, -90}, {760, 100}, "CONNECT", 62, ink);
	closeButton =
	    Kit::MakeButton<KvButton>("Close", panel, {1, 1}, {-70, -70}, {100, 100}, Kit::Icon("button_red"), "X", 50)
	        ->gameObject();
	GameObject* line = Kit::Rect("Coins", panel, {0.5f, 0.5f}, {0, 60}, {780, 220});
	// The coin amount goes into the text once, when the view is built, so a later change of the
	// setting does not reach this label.
	coinText = Kit::AddLabel(line,
	                         "Log in to keep your progress on every device and get " +
	                             std::to_string(ConfigHelper::Instance().CoinsWhenFirstLogin) + " coins!",
	                         44, ink, Engine::Text::FontStyle::Normal);
	connectButton = Kit::MakeButton<KvButton>("Connect", panel, {0.5f, 0}, {0, 140}, {480, 140},
	                                          Kit::Icon("button_blue"), "CONNECT", 54);
}

void LoginTipPopup::Initialize() {
	if (!connectButton)
		BuildView();
	Pelkan::Popup::Initialize();
	connectButton->AddListener([this] {
		// The popup is told to hide before the login starts. With no login hook set, the tap only
		// closes it.
		Hide(false, {});
		if (ProgressionHooks::LoginFaceBook)
			ProgressionHooks::LoginFaceBook(false, nullptr, nullptr);
	});
}

void LoginTipPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	Pelkan::AnimHelper::AnimShowByZoom(connectButton->gameObject(), {0.7f, 0.7f, 1}, 0.2f, 0);
}

} // namespace Gridwell
