/*
 * Builds the popup's objects in code, turns a light behind the icon while it is up, and hands a
 * reward of one search to the ad helper when collect is pressed. The helper also gets a handler
 * that leads back to RewardAdClosed, which detaches that handler and hides the popup. _HasClick
 * carries the press to BeforeHide, which sends its event only when there was none.
 */
#include "play/view/FreeToolTipPopup.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "economy/ads/IAd.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);
constexpr Color LIGHT_COLOR{1, 0.9f, 0.5f, 0.6f};
constexpr double LIGHT_TURN_SECONDS = 20;

// Adding and removing must both use this same pair of object and method, or Remove would find no
// match.
Engine::Delegate<std::shared_ptr<Pelkan::Ads::RewardInfo>> CloseHandlerOf(FreeToolTipPopup* popup) {
	return Engine::MakeDelegate(popup, &FreeToolTipPopup::RewardAdClosed);
}

} // namespace

void FreeToolTipPopup::BuildView() {
	Engine::GameObject* panel = Kit::PopupFrame(this, {0, 0}, {860, 900});
	Kit::PanelTitle(panel, {0, -110}, {800, 120}, "FREE SEARCH", 64, TEXT_COLOR, "Head");
	backGroundLight = Kit::Rect("Light", panel, {0.5f, 1}, {0, -330}, {360, 360});
	Kit::AddImage(backGroundLight, Kit::Icon("Star"), LIGHT_COLOR)->SetRaycastTarget(false);
	Engine::GameObject* icon = Kit::Rect("Icon", panel, {0.5f, 1}, {0, -330}, {200, 200});
	Kit::AddImage(icon, Kit::Icon("Search"), Color::White())->SetRaycastTarget(false);
	Engine::GameObject* describe = Kit::Rect("Describe", panel, {0.5f, 0.5f}, {0, -110}, {760, 160});
	Kit::AddLabel(describe, "Watch a video to get 1 free search.", 44, TEXT_COLOR, Engine::Text::FontStyle::Normal);
	collectButton = Kit::MakeButton<KvButton>("Collect", panel, {0.5f, 0}, {0, 130}, {420, 130},
	                                          Kit::Icon("button_green"), "FREE", 56)
	                    ->gameObject();
	closeButton = Kit::MakeButton<KvButton>("Close", panel, {1, 1}, {-60, -60}, {100, 100}, Kit::Icon("Close"), "", 0)
	                  ->gameObject();
}

void FreeToolTipPopup::Initialize() {
	// A set collectButton marks the view as built, so a view its creator has already built is not
	// built twice.
	if (!collectButton)
		BuildView();
	Pelkan::Popup::Initialize();
	// The result is kept so that a second Initialize does not bind another handler and ask for two
	// ads per press.
	if (!collectBound)
		collectBound = AddClickListener(collectButton, [this] { OnCollectClick(); });
}

void FreeToolTipPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	_HasClick = false;
	if (backGroundLight) {
		Engine::Transform* light = backGroundLight->GetTransform();
		// The turn loops without end, so an earlier one is killed before a new one starts on the
		// same light.
		Engine::Tweens::Kill(light);
		// Each loop adds 360 degrees to the last angle at an even 18 degrees a second, so no jump
		// shows between turns.
		Engine::TransformTweens::LocalRotate(light, 360, LIGHT_TURN_SECONDS)
		    ->SetRelative(true)
		    .SetEase(Engine::Ease::Linear)
		    .SetLoops(-1, Engine::LoopType::Incremental);
	}
	Pelkan::AnimHelper::AnimShowByZoom(collectButton);
}

void FreeToolTipPopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	if (backGroundLight)
		Engine::Tweens::Kill(backGroundLight->GetTransform());
	if (!_HasClick)
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::CheckWatchAdButtonStatus());
}

void FreeToolTipPopup::OnCollectClick() {
	// Set before the ad is asked for, so a hide during the request already counts as pressed.
	_HasClick = true;
	auto reward = std::make_shared<Pelkan::Ads::RewardInfo>();
	reward->Source = Id();
	reward->RewardType = "Search";
	reward->RewardAmount = 1;
	CommHelper::WatchRewardAd(Id(), true, reward, CloseHandlerOf(this));
}

void FreeToolTipPopup::RewardAdClosed(std::shared_ptr<Pelkan::Ads::RewardInfo> reward) {
	if (auto* ads = Pelkan::Ads::IMobileAds::Current())
		ads->Events().OnRewardAdClosed.Remove(CloseHandlerOf(this));
	// Without a reward there is nothing to log; the popup hides either way.
	if (reward) {
		auto entity =
		    CommHelper::CreateEventEntity(TypeName(), Pelkan::EventCategory::Feedback, "GetFreeTool",
		                                  Engine::Format::Fill("{0}个{1}", reward->RewardAmount, reward->RewardType),
		                                  "获取免费道具", Pelkan::EventPriority::Normal);
		Pelkan::EventLog::Instance().Info(entity);
	}
	Hide(false, {});
}

} // namespace Gridwell
