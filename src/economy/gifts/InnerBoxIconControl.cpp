/*
 * Keeps the badge on the inbox button in step with the inbox. Renew reads the count afresh on each
 * call instead of tracking changes, so the load event, the popup's close callback and showing the
 * button can all call it in any order.
 */
#include "economy/gifts/InnerBoxIconControl.h"

#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "online/cloud/ISystemMessageInbox.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;

void InnerBoxIconControl::BuildView() {
	numerContainer = Kit::Rect("Badge", gameObject(), {1, 1}, {-14, -14}, {64, 64});
	Kit::AddImage(numerContainer, Kit::Icon("dot"), Color::FromRgb(0xD9483B))->SetRaycastTarget(false);
	numberText = Kit::AddLabel(numerContainer, "", 36, Color::White());
	numberText->SetRaycastTarget(false);
	numerContainer->SetActive(false);
}

void InnerBoxIconControl::Initial(ISystemMessageInbox* shown) {
	inbox = shown;
	AddListener([this] { Click(); });
	// The token is kept for OnDestroy, since the handler holds a pointer to this button.
	loadedToken = Pelkan::EventManager::Instance().RegisterEventHandler(
	    "InnnerBoxInitialCompleted", Pelkan::EventManager::EventHandler(std::function<void(const Engine::Args&)>(
	                                     [this](const Engine::Args&) { Renew(); })));
}

void InnerBoxIconControl::Click() {
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Insert("InnerBoxPopup", [this](bool, const Engine::Args&) { Renew(); }, {});
}

void InnerBoxIconControl::Renew() {
	// No inbox counts as 0 rewards, which hides the badge.
	const int count = inbox ? inbox->InboxContext().NumberOfRewards() : 0;
	CanCollectReward = count > 0;
	if (numerContainer)
		numerContainer->SetActive(CanCollectReward);
	if (numberText && CanCollectReward)
		numberText->SetText(std::to_string(count));
}

void InnerBoxIconControl::SetActive(bool show, bool playAnim) {
	// Renewed before the base class shows the button, so it does not appear with an old count.
	if (show)
		Renew();
	KvButton::SetActive(show, playAnim);
}

void InnerBoxIconControl::OnDestroy() {
	// A token of 0 means Initial never registered. Otherwise the handler must go first, or a later
	// load event would call a destroyed button.
	if (loadedToken != 0)
		Pelkan::EventManager::Instance().UnRegisterEventHandler("InnnerBoxInitialCompleted", loadedToken);
	KvButton::OnDestroy();
}

} // namespace Gridwell
