/*
 * Implements three offers: coins for an ad, a hint for an ad, and a welcome gift. The two ad
 * offers start the ad from their button and close in a reward handler, where a null reward means
 * none was earned; the handlers log and close but credit nothing themselves. The welcome gift
 * needs no ad and hands a reward record to another popup. Each builds its view in Initialize if no
 * button was supplied, then refreshes its state in BeforeShow.
 */
#include "economy/rewards/OfferPopups.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/settings/ConfigHelper.h"
#include "economy/ads/IAd.h"
#include "economy/rewards/IRewardCollection.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Pelkan::Ads::RewardInfo;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);

// Sends one feedback event at normal priority; the two ad handlers share it, and call it only when
// a reward was earned.
void LogFeedback(const std::string& module, const std::string& subCategory, const std::string& third,
                 const std::string& remark) {
	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
	    module, Pelkan::EventCategory::Feedback, subCategory, third, remark, Pelkan::EventPriority::Normal));
}

} // namespace

void FreeCoinCollectTipsPage::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, 0}, {860, 800});
	Kit::PanelTitle(panel, {0, -120}, {800, 140}, "FREE COINS", 64, TEXT_COLOR);
	// The offer may always be turned down: the close button leaves without collecting.
	Kit::PopupCloseButton(this, panel);
	GameObject* icon = Kit::Rect("CoinIcon", panel, {0.5f, 0.5f}, {0, 60}, {200, 200});
	Kit::AddImage(icon, Kit::Icon("Coin"), Color::White());
	GameObject* count = Kit::Rect("Count", panel, {0.5f, 0.5f}, {0, -100}, {500, 110});
	coinText = Kit::AddLabel(
	    count, Engine::Format::Fill("{0}{1}", "+", ConfigHelper::Instance().CoinsWhenWatchRewardAd), 84, TEXT_COLOR);
	collectButton = Kit::MakeButton<KvButton>("CollectButton", panel, {0.5f, 0}, {0, 130}, {460, 130},
	                                          Kit::Icon("button_gold"), "WATCH", 56);
}

void FreeCoinCollectTipsPage::Initialize() {
	if (!collectButton)
		BuildView();
	Pelkan::Popup::Initialize();
	collectButton->AddListener([this] {
		// Set before the ad call, so BeforeHide already sees it if the handler closes the page
		// during that call.
		_HasClick = true;
		CommHelper::WatchRewardAd(Id(), true, nullptr,
		                          CommHelper::RewardHandler(this, &FreeCoinCollectTipsPage::RewardByWatchAd));
	});
}

void FreeCoinCollectTipsPage::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// Cleared for each showing; otherwise a click from an earlier one would keep BeforeHide from
	// sending its event.
	_HasClick = false;
	// The count is optional: 50 shows "+50", and without it the label keeps its text, which
	// BuildView fills from CoinsWhenWatchRewardAd.
	if (const int* count = Engine::ArgAt<int>(inData, 0))
		coinText->SetText(Engine::Format::Fill("{0}{1}", "+", *count));
	Pelkan::AnimHelper::AnimShowByZoom(collectButton->gameObject());
}

// Runs when the ad attempt ends. The page closes with or without a reward; only the log entry
// depends on it.
void FreeCoinCollectTipsPage::RewardByWatchAd(std::shared_ptr<RewardInfo> reward) {
	if (reward)
		LogFeedback("FreeCoinCollectTipsPage", "GetFreeCoinByWatchAd",
		            Engine::Format::Fill("{0}个{1}", reward->RewardAmount, reward->RewardType), "获取免费金币");
	Hide(false, {});
}

void FreeCoinCollectTipsPage::BeforeHide() {
	// With the ad watched, the common close handler raises it.
	if (!_HasClick)
		Pelkan::EventManager::Instance().SendEvent("CheckWatchAdButtonStatus");
	Pelkan::Popup::BeforeHide();
}

void ContinousErrorTipWatchAd::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, 0}, {860, 900});
	Kit::PanelTitle(panel, {0, -120}, {800, 160}, "Need a hint?", 64, TEXT_COLOR);
	// Closed, the offer is cancelled and gives no hint.
	Kit::PopupCloseButton(this, panel);
	backGroundLight = Kit::Rect("Light", panel, {0.5f, 0.5f}, {0, 40}, {420, 420});
	// The light is decoration, so it must not take touches.
	Kit::AddImage(backGroundLight, Kit::Icon("Star"), Color{1, 0.85f, 0.4f, 0.35f})->SetRaycastTarget(false);
	GameObject* icon = Kit::Rect("ToolIcon", panel, {0.5f, 0.5f}, {0, 40}, {200, 200});
	Kit::AddImage(icon, Kit::Icon("LettersHint"), Color::White());
	getHintButton = Kit::MakeButton<KvButton>("GetHintButton", panel, {0.5f, 0}, {0, 140}, {460, 130},
	                                          Kit::Icon("button_gold"), "FREE HINT", 56);
}

void ContinousErrorTipWatchAd::Initialize() {
	if (!getHintButton)
		BuildView();
	Pelkan::Popup::Initialize();
	getHintButton->AddListener([this] {
		// A new record for each click, so nothing changed on an earlier one carries over into the
		// next ad.
		auto reward = std::make_shared<RewardInfo>();
		reward->Source = Id();
		reward->RewardType = "LettersHint";
		reward->RewardAmount = 1;
		CommHelper::WatchRewardAd(Id(), false, reward,
		                          CommHelper::RewardHandler(this, &ContinousErrorTipWatchAd::RewardByWatachVideo));
	});
}

void ContinousErrorTipWatchAd::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// Update turns the light only between here and BeforeHide.
	turning = true;
	Pelkan::AnimHelper::AnimShowByZoom(getHintButton->gameObject());
}

void ContinousErrorTipWatchAd::Update() {
	if (!turning || !backGroundLight)
		return;
	auto* rect = Engine::RectTransform::Of(backGroundLight);
	// A full turn takes LIGHT_TURN_SECONDS whatever the frame rate: at 20 seconds, a frame of 0.1
	// s turns it by 360 * 0.1 / 20 = 1.8 degrees. Unscaled time keeps that pace independent of the
	// game's time scale.
	const double step = 360.0 * Engine::Time::unscaledDeltaTime() / LIGHT_TURN_SECONDS;
	// The remainder keeps the angle within one turn, so it doesn't grow and lose float precision.
	// It keeps its sign: -359 less 1.8 is -360.8, which becomes -0.8.
	rect->SetLocalRotation(static_cast<float>(std::fmod(rect->LocalRotation() - step, 360.0)));
}

void ContinousErrorTipWatchAd::RewardByWatachVideo(std::shared_ptr<RewardInfo> reward) {
	if (reward)
		LogFeedback("ContinousErrorTipWatchAd", "ContinousErrorTipWatchAd", reward->RewardType,
		            Engine::Format::Fill("连续错误看视频奖励{0}个{1}", reward->RewardAmount, reward->RewardType));
	// The first argument marks the close as cancelled. An earned reward passes false, which is how
	// the opener learns that the hint is due.
	Hide(reward == nullptr, {});
}

void ContinousErrorTipWatchAd::BeforeHide() {
	turning = false;
	Pelkan::Popup::BeforeHide();
}

void FreeRewardPopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, 0}, {860, 900});
	GameObject* tip = Kit::Rect("Tip", panel, {0.5f, 1}, {0, -160}, {780, 200});
	tipText = Kit::AddLabel(tip, "", 52, TEXT_COLOR);
	GameObject* icon = Kit::Rect("CoinIcon", panel, {0.5f, 0.5f}, {0, 40}, {200, 200});
	Kit::AddImage(icon, Kit::Icon("Coin"), Color::White());
	GameObject* count = Kit::Rect("Count", panel, {0.5f, 0.5f}, {0, -110}, {500, 110});
	coinText = Kit::AddLabel(count, "", 84, TEXT_COLOR);
	claimButton = Kit::MakeButton<KvButton>("ClaimButton", panel, {0.5f, 0}, {0, 140}, {420, 130},
	                                        Kit::Icon("button_green"), "CLAIM", 56);
}

void FreeRewardPopup::Initialize() {
	if (!claimButton)
		BuildView();
	Pelkan::Popup::Initialize();
	claimButton->AddListener([this] { Claim(); });
}

// Takes no input: the amount comes from the configuration, so 200 fills both the sentence and the
// large count.
void FreeRewardPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	const int coins = ConfigHelper::Instance().FreeRewardCoins;
	tipText->SetText(Engine::Format::Fill("Enjoy your welcome gift of {0} FREE coins!", coins));
	coinText->SetText(std::to_string(coins));
	claimButton->SetInteractable(true);
}

// Credits nothing here; the coins leave as a RewardEntity for the next popup. The quantity is read
// from the same setting as in BeforeShow, not from the label.
void FreeRewardPopup::Claim() {
	// Stops a second tap from inserting another gift before the popup has closed.
	claimButton->SetInteractable(false);
	auto reward = std::make_shared<RewardEntity>();
	reward->Title = "Play Quillmoor";
	reward->RewardType = "Coin";
	reward->RewardQuantity = ConfigHelper::Instance().FreeRewardCoins;
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Insert("SingleRewardPopup", Engine::MakeArgs(reward));
	Hide(false, {});
}

} // namespace Gridwell
