/*
 * Promotes another game: a tap on the picture or on the GET IT button opens its store link, logs
 * an event and closes the popup. Both buttons lead to GoToMarket, which takes its address from
 * MarketLink. The button class at the end starts its frame animation when it is switched on or
 * off.
 */
#include "data/popups/MoreGamesPopup.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "data/hub/CommHelper.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/FrameAnimation.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell {

using Engine::Color;
namespace Kit = ViewKit;

// The equals sign inside the referrer is written as %3D, so the whole utm_source pair travels as
// the value of the one referrer parameter.
std::string MoreGamesPopup::MarketLink() {
	return std::string("market://details?id=") + OTHER_GAME_PACKAGE + "&referrer=utm_source%3Dquillmoor_rec";
}

void MoreGamesPopup::BuildView() {
	Engine::GameObject* self = gameObject();
	maskLayer = Kit::Fill("Mask", self);
	Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.6f});
	Engine::GameObject* panel = Kit::Rect("Panel", self, {0.5f, 0.5f}, {0, 0}, {860, 900});
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	animContainer = Engine::RectTransform::Of(panel);
	sceneButton = Kit::MakeButton<KvButton>("Scene", panel, {0.5f, 0.5f}, {0, 120}, {700, 420},
	                                        Kit::Icon("button_gold"), OTHER_GAME_NAME, 64);
	androidButton = Kit::MakeButton<KvButton>("Android", panel, {0.5f, 0}, {0, 120}, {460, 120},
	                                          Kit::Icon("button_green"), "GET IT", 54);
	// A bare rectangle in the same place and size as the Android button. The two share one slot,
	// so Initialize switches one on and the other off.
	iosButton = Kit::Rect("Ios", panel, {0.5f, 0}, {0, 120}, {460, 120});
	closeButton = Kit::MakeButton<KvButton>("Close", panel, {1, 1}, {-60, -60}, {90, 90}, Kit::Icon("Close"), "", 0)
	                  ->gameObject();
}

void MoreGamesPopup::Initialize() {
	if (!sceneButton)
		BuildView();
	Pelkan::Popup::Initialize();
	sceneButton->AddListener([this] { GoToMarket(); });
	androidButton->AddListener([this] { GoToMarket(); });
	androidButton->gameObject()->SetActive(true);
	if (iosButton)
		iosButton->SetActive(false);
}

// A link that does not open is only logged as a warning. The event is recorded and the popup
// closes either way, so the event counts taps, not store pages opened.
void MoreGamesPopup::GoToMarket() {
	if (!Engine::Device::OpenUrl(MarketLink()))
		Pelkan::Log::Warn("MoreGamesPopup", "The store link could not be opened");
	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity("MoreGamesPopup", Pelkan::EventCategory::Feedback,
	                                                                "MoreGames", OTHER_GAME_NAME, "内荐",
	                                                                Pelkan::EventPriority::Normal));
	Hide(false, {});
}

// The base class handles the showing itself. frameAnimation is optional, and its loop flag is set
// before Play so that the run starts as a looping one.
void MoreGamesButton::SetActive(bool show, bool playAnim) {
	KvButton::SetActive(show, playAnim);
	if (frameAnimation) {
		// An endless loop count.
		frameAnimation->loop = true;
		frameAnimation->Play();
	}
}

} // namespace Gridwell
