/*
 * Supplies the picture for a reward type and opens the store popup. OpenStore queues the store,
 * brings the daily puzzle popup back behind it if that was on top, and then raises a counter kept
 * in the player's profile for the event log. The caller's closed callback runs from the store's
 * own close handler, after the coin display was renewed.
 */
#include "core/framework/CheckedNumber.h"
#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/themes/FrequencySpriteSource.h"
#include "core/themes/Theme.h"
#include "data/hub/CommHelper.h"
#include "data/hooks/DataHooks.h"
#include "data/profile/UserInfo.h"
#include "platform/base/Format.h"

#include <limits>

namespace Gridwell {

using Pelkan::Log;

// Returns null, with an error logged, for an unknown type, for a tool or coin icon while the
// sprite source is absent, and for a theme reward without a current theme.
std::shared_ptr<const Engine::Sprite> CommHelper::GetRewardSprite(const std::string& rewardType) {
	FrequencySpriteSource* sprites = FrequencySpriteSource::Instance();
	if (rewardType == "Coin" && sprites)
		return sprites->ManyCoinsIcon();
	if (rewardType == "Shuffle" && sprites)
		return sprites->ShuffleToolIcon();
	if (rewardType == "LettersHint" && sprites)
		return sprites->LettersHintToolIcon();
	if (rewardType == "Search" && sprites)
		return sprites->SearchToolIcon();
	if (rewardType == "Theme") {
		const auto& theme = UserInfo::Instance().ThemeContext().CurrentTheme;
		if (theme)
			return theme->Thumbnail;
	}
	Log::Error(_LogTag, "获取图像" + rewardType + "失败");
	return nullptr;
}

// The two early exits open nothing, count nothing and never call closed.
void CommHelper::OpenStore(bool clicked, std::function<void(bool cancelled)> closed) {
	if (IsHuaWeiChannel()) {
		Log::Info(_LogTag, "华为渠道不可打开商店");
		return;
	}
	Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
	if (!popups)
		return;
	// Whatever the store sold, the counter shows it before the opener hears of the close.
	Pelkan::Popup::PopupClosed storeClosed = [closed](bool cancelled, const Engine::Args&) {
		if (DataHooks::RenewCoinToUI)
			DataHooks::RenewCoinToUI(true);
		if (closed)
			closed(cancelled);
	};
	Pelkan::Popup* top = popups->GetTop();
	// Remembered before hiding, because the answer is needed again once the store has been
	// inserted.
	const bool overCalendar = top && top->Id() == "DailyPuzzleMainPopup";
	if (overCalendar)
		top->Hide(false, {});
	popups->Insert("StorePopup", storeClosed, {});
	// Behind the store, which runs by now: the calendar comes back when the store closes.
	if (overCalendar)
		popups->Insert("DailyPuzzleMainPopup");
	UserInfo& user = UserInfo::Instance();
	// Indexing by key throws on a JSON value such as a number or text, so anything but an object
	// is replaced by an empty one.
	if (!user.OtherInfo.is_object())
		user.OtherInfo = nlohmann::ordered_json::object();
	// The counter comes from the save: any number, read through the checked conversion.
	const int times = Pelkan::CheckedNumber<int>(user.OtherInfo["OpenStoreTimes"]).value_or(0);
	// Stops at the largest int, because adding one there would overflow; a missing or unreadable
	// counter starts from 0 and becomes 1.
	user.OtherInfo["OpenStoreTimes"] = times < std::numeric_limits<int>::max() ? times + 1 : times;
	const int count = Pelkan::CheckedNumber<int>(user.OtherInfo["OpenStoreTimes"]).value_or(0);
	auto entity = CreateEventEntity(_LogTag, Pelkan::EventCategory::OpenStore, clicked ? "Click" : "Auto",
	                                std::to_string(count), Engine::Format::Fill("第{0}次进入商店", count),
	                                Pelkan::EventPriority::Normal);
	Pelkan::EventLog::Instance().Info(entity);
}

} // namespace Gridwell
