/*
 * Builds the quotes button, shows its padlock and handles its click. The lock is worked out from
 * the passed level on each call; the padlock is refreshed only when SetActive shows the button,
 * while OnClick tests again for itself. A locked click gives a toast naming the level to complete,
 * and an open one inserts the quotes map and marks the tip as given.
 */
#include "modes/maps/QuotesButton.h"

#include "core/framework/EventManager.h"
#include "core/pages/MsgBox.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

namespace Gridwell {

using Engine::Color;
namespace Kit = ViewKit;

QuotesButton* QuotesButton::Build(Engine::GameObject* parent, Engine::Vector2 size) {
	auto* button = Kit::MakeButton<QuotesButton>("QuotesButton", parent, {0.5f, 0.5f}, {}, size,
	                                             Kit::Icon("button_blue"), "QUOTES", 48);
	button->levelContainer = Kit::Rect("Level", button->gameObject(), {0.5f, 0.5f}, {}, size);
	button->lockContainer = Kit::Rect("Lock", button->gameObject(), {1, 1}, {-14, -14}, {64, 64});
	Kit::AddImage(button->lockContainer, Kit::Icon("Lock"), Color::White())->SetRaycastTarget(false);
	button->lockContainer->SetActive(false);
	return button;
}

void QuotesButton::Start() {
	KvButton::Start();
	if (levelContainer)
		levelContainer->SetActive(true);
}

// Run by the button's creation hook.
void QuotesButton::Initial() {
	AddListener([this] { OnClick(); });
}

// The level itself must be passed: with an unlock level of 30, a passed level of 29 is locked and
// 30 is open.
bool QuotesButton::IsLock() const {
	return UserInfo::Instance().PassedLevel() < ConfigHelper::Instance().UnlockQuotesLevel;
}

void QuotesButton::SetActive(bool show, bool playAnim) {
	// The first call sends the event even when it hides the button; the flag belongs to this
	// button, so another one sends its own.
	if (!_IsLevelMapInitialed) {
		_IsLevelMapInitialed = true;
		Pelkan::EventManager::Instance().SendEvent("InitQuotesLevelMap", Engine::MakeArgs(false));
	}
	if (show && lockContainer)
		lockContainer->SetActive(IsLock());
	KvButton::SetActive(show, playAnim);
}

void QuotesButton::OnClick() {
	if (IsLock()) {
		Pelkan::MsgBox::Toast(
		    Engine::Format::Fill("Complete Level {0} To Unlock", ConfigHelper::Instance().UnlockQuotesLevel));
		return;
	}
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Insert("QuotesLevelMapPopup");
	auto& guide = UserInfo::Instance().GuidContext();
	if (!guide.HasTipPlayQuotes)
		guide.HasTipPlayQuotes = true;
}

} // namespace Gridwell
