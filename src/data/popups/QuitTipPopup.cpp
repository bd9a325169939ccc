/*
 * Asks the player to confirm leaving and shuts the app down if they do. QuitApp queues the popup
 * together with a callback; the buttons only close the popup, and the cancelled flag they pass to
 * Hide reaches that callback and decides what happens. Each opening hides both buttons first and
 * brings them back through a short routine.
 */
#include "data/popups/QuitTipPopup.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "data/cache/CacheHelper.h"
#include "data/hooks/DataHooks.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "platform/base/Format.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell {

using Engine::Color;
namespace Kit = ViewKit;

void QuitTipPopup::BuildView() {
	Engine::GameObject* self = gameObject();
	maskLayer = Kit::Fill("Mask", self);
	Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.6f});
	Engine::GameObject* panel = Kit::Rect("Panel", self, {0.5f, 0.5f}, {0, 0}, {820, 560});
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	animContainer = Engine::RectTransform::Of(panel);
	Engine::GameObject* title = Kit::Rect("Title", panel, {0.5f, 1}, {0, -130}, {760, 160});
	Kit::AddLabel(title, "Leave the game?", 64, Color::FromRgb(0x3B2A1A));
	stayButton = Kit::MakeButton<KvButton>("Stay", panel, {0.5f, 0}, {-190, 130}, {320, 120}, Kit::Icon("button_green"),
	                                       "STAY", 52);
	quitButton = Kit::MakeButton<KvButton>("Quit", panel, {0.5f, 0}, {190, 130}, {320, 120}, Kit::Icon("button_red"),
	                                       "QUIT", 52);
}

void QuitTipPopup::Initialize() {
	if (!stayButton)
		BuildView();
	Pelkan::Popup::Initialize();
	stayButton->AddListener([this] { Hide(true, {}); });
	quitButton->AddListener([this] { Hide(false, {}); });
}

// Both buttons are switched off before the routine starts, so neither can be seen or tapped until
// its own zoom begins.
void QuitTipPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	stayButton->gameObject()->SetActive(false);
	quitButton->gameObject()->SetActive(false);
	StartCoroutine(ShowButtons());
}

Engine::Routine QuitTipPopup::ShowButtons() {
	co_await Engine::Wait::Seconds(0.1);
	Pelkan::AnimHelper::AnimShowByZoom(stayButton->gameObject());
	co_await Engine::Wait::Seconds(0.1);
	Pelkan::AnimHelper::AnimShowByZoom(quitButton->gameObject());
}

// Without a popup manager there is no way to ask, so the call does nothing and the app keeps
// running.
void QuitTipPopup::QuitApp() {
	Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
	if (!popups)
		return;
	popups->Enqueue(
	    "QuitTipPopup",
	    [](bool cancelled, const Engine::Args&) {
		    // STAY closes with true and ends here; QUIT closes with false and goes on to the
		    // shutdown.
		    if (cancelled)
			    return;
		    if (DataHooks::PauseAds)
			    DataHooks::PauseAds(true);
		    Pelkan::Log::Info(CommHelper::_LogTag, "退出游戏");
		    // Scaling by ten, rounding and dividing by ten keeps one decimal: 12.34 minutes become
		    // 123.4, then 123, then 12.3. A tie goes to the even digit, so 12.25 gives 122.5, then
		    // 122, then 12.2.
		    const UserInfo& user = UserInfo::Instance();
		    // Minutes since this launch opened, to one decimal place.
		    const double minutes =
		        Engine::Format::RoundHalfEven((CommHelper::LocalNow() - user.OpenTime()).TotalMinutes() * 10) / 10;
		    auto entity = CommHelper::CreateEventEntity(CommHelper::_LogTag, Pelkan::EventCategory::QuitApp,
		                                                Engine::Format::DateText(CommHelper::LocalToday()), "",
		                                                "退出游戏", Pelkan::EventPriority::Normal);
		    // Parameters have to be on the entity before it is passed to the event log.
		    entity->AddParameter("PlayTime", minutes);
		    entity->AddParameter("Other", Pelkan::Model::UserInfoBase::OtherInfoText(user.OtherInfo));
		    Pelkan::EventLog::Instance().Info(entity);
		    // The cache is told to quit after the event is logged and before the app stops, so the
		    // quit event is already recorded when the cache closes down.
		    if (CacheHelper* cache = CacheHelper::Instance())
			    cache->Quit();
		    Engine::Device::Quit();
	    },
	    {});
}

} // namespace Gridwell
