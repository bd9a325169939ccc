#include "economy/store/StoreButton.h"

#include "core/framework/CheckedNumber.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"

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
}

void StoreButton::SetActive(bool show, bool playAnim) {
	KvButton::SetActive(show, playAnim);
}

void StoreButton::ShowStoreSaleImage(std::optional<bool> show) {
	if (!saleImage)
		return;
	if (show == false) {
		saleImage->SetActive(false);
		return;
	}
	if (!show && showingSaleTimer)
		return;
	// "level,times": the badge shows from that level on, for at most that many store visits.
	auto parts = Engine::Format::Split(ConfigHelper::Instance().ShowStoreSaleConditions, ',');
	const int level = parts.size() > 0 ? Engine::Format::ParseInt(parts[0]).value_or(9) : 9;
	const int times = parts.size() > 1 ? Engine::Format::ParseInt(parts[1]).value_or(10) : 10;
	const UserInfo& user = UserInfo::Instance();
	const bool neverPaid = user.Costs() <= Engine::Decimal();
	const int openings =
	    Pelkan::CheckedNumber<int>(user.OtherInfo.is_object() && user.OtherInfo.contains("OpenStoreTimes")
	                                   ? user.OtherInfo["OpenStoreTimes"]
	                                   : nlohmann::ordered_json(0))
	        .value_or(0);
	saleImage->SetActive(neverPaid && user.PassedLevel() >= level && openings <= times);
}

} // namespace Gridwell
