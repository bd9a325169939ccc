/*
 * Wires the store button's clicks and its "ShowStoreButton" event, runs the looping shine and
 * decides on the sale badge. Awake adds the click listeners, Start registers the event handler and
 * OnDestroy removes it. The event goes through SetActive, which starts or stops the Shine routine,
 * and the running flag tells it whether a loop is alive already. The badge is independent of this:
 * ShowStoreSaleImage works it out from the profile and the configured conditions.
 */
#include "economy/store/StoreButton.h"

#include "core/framework/CheckedNumber.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "economy/store/GiftPackageManager.h"
#include "platform/base/Format.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell {

void StoreButton::Awake() {
	KvButton::Awake();
	AddListener([] {
		Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
		if (popups && popups->GetTop() && popups->GetTop()->Id() == "StorePopup")
			return;
		Pelkan::EventManager::Instance().SendEvent("OpenStore");
		CommHelper::OpenStore(true, nullptr);
	});
	if (saleTimerContainer)
		if (auto* timer = saleTimerContainer->GetComponent<KvButton>()) {
			timer->RemoveAllListeners();
			timer->AddListener([this] {
				if (!EnableClick)
					GiftPackageManager::Instance().ShowGiftPackage(true, false);
			});
		}
}

void StoreButton::Start() {
	KvButton::Start();
	showHandler =
	    Pelkan::EventManager::Instance().RegisterEventHandler("ShowStoreButton", [this](const Engine::Args& data) {
		    const bool* show = Engine::ArgAt<bool>(data, 0);
		    // An event without a bool as its first argument hides the button, just as false does.
		    SetActive(show && *show, true);
	    });
	if (shopIcon)
		shopIcon->SetActive(!CommHelper::IsHuaWeiChannel());
}

void StoreButton::OnDestroy() {
	// The handler captures this, so it must go before the button does; 0 means that Start
	// registered none.
	if (showHandler)
		Pelkan::EventManager::Instance().UnRegisterEventHandler("ShowStoreButton", showHandler);
	KvButton::OnDestroy();
}

void StoreButton::SetActive(bool show, bool playAnim) {
	KvButton::SetActive(show, playAnim);
	if (show) {
		if (!running && gameObject()->ActiveInHierarchy())
			shineLoop = StartCoroutine(Shine());
		return;
	}
	if (shineLoop)
		StopCoroutine(shineLoop);
	// A routine stopped in the middle of a wait can't clear the flag itself; left true, it would
	// keep the next show from starting a shine.
	running = false;
	if (ScanLight)
		ScanLight->SetActive(false);
	if (coinStarPointParticle)
		coinStarPointParticle->SetActive(false);
}

Engine::Routine StoreButton::Shine() {
	running = true;
	co_await Engine::Wait::Seconds(FIRST_SHINE_SECONDS);
	while (running) {
		if (!ScanLight || !coinIcon) {
			running = false;
			co_return;
		}
		// One sweep of the light across the icon.
		auto* light = Engine::RectTransform::Of(ScanLight);
		const float width = Engine::RectTransform::Of(coinIcon)->rect().width;
		light->SetAnchoredPosition({-width, 0});
		ScanLight->SetActive(true);
		// With an icon 100 wide the light moves from -100 to 100 in 0.6 s and stays there until
		// delayShowParticle has passed. With the default delays one round takes 1.2 + 2.0 = 3.2 s.
		Engine::UiTweens::AnchorPos(light, {width, 0}, 0.6f);
		co_await Engine::Wait::Seconds(delayShowParticle);
		ScanLight->SetActive(false);
		if (coinStarPointParticle)
			coinStarPointParticle->SetActive(true);
		co_await Engine::Wait::Seconds(shineLoopDelay);
		if (coinStarPointParticle)
			coinStarPointParticle->SetActive(false);
	}
}

void StoreButton::ShowStoreSaleImage(std::optional<bool> show) {
	if (!storeSaleImage)
		return;
	// An empty optional doesn't equal false, so only an explicit false ends here.
	if (show == false) {
		storeSaleImage->SetActive(false);
		return;
	}
	if (!show && saleTimerContainer && saleTimerContainer->ActiveSelf()) {
		storeSaleImage->SetActive(false);
		return;
	}
	// "level,openings": the badge shows from that level on, for at most that many store visits.
	auto parts = Engine::Format::Split(ConfigHelper::Instance().ShowStoreSaleConditions, ',');
	// With "5,3" the badge needs level 5 and still shows at 3 openings, but not at 4. A missing or
	// unreadable part falls back alone: "12" gives level 12 and 10 openings.
	const int level = parts.size() > 0 ? Engine::Format::ParseInt(parts[0]).value_or(9) : 9;
	const int times = parts.size() > 1 ? Engine::Format::ParseInt(parts[1]).value_or(10) : 10;
	const UserInfo& user = UserInfo::Instance();
	const bool neverPaid = user.Costs() <= Engine::Decimal();
	int openings = 0;
	if (user.OtherInfo.is_object() && user.OtherInfo.contains("OpenStoreTimes"))
		openings = Pelkan::CheckedNumber<int>(user.OtherInfo["OpenStoreTimes"]).value_or(0);
	storeSaleImage->SetActive(neverPaid && user.PassedLevel() >= level && openings <= times);
}

} // namespace Gridwell
