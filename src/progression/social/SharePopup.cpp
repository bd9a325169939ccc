/*
 * Shows the player's level on a card and, on request, reads that card out of a rendered frame,
 * writes it as a PNG and hands the store link to a hook. Initialize builds the view if needed and
 * wires the buttons; BeforeShow starts the staged appearance in Display. Share sets isSharing and
 * starts ShareRoutine, which waits for the frame before it goes on to ShareLink or to the login
 * tip. The flag stays set across these steps, so a path that ends the share has to clear it, or
 * later presses are ignored.
 */
#include "progression/social/SharePopup.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/MsgBox.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/app/App.h"
#include "platform/base/Format.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/hooks/ProgressionHooks.h"

#include <cmath>
#include <memory>

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
namespace Format = Engine::Format;
namespace Kit = ViewKit;

namespace {

constexpr Color INK = Color::FromRgb(0x3B2A1A);
constexpr Color CARD_COLOR = Color::FromRgb(0xF4E9D2);

} // namespace

void SharePopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, 0}, {920, 1240});
	Kit::PopupCloseButton(this, panel);
	helpButton = Kit::MakeButton<KvButton>("Help", panel, {0, 1}, {70, -70}, {100, 100}, Kit::Icon("Search"), "", 0);

	GameObject* card = Kit::Rect("ShareRect", panel, {0.5f, 1}, {0, -540}, {760, 760});
	Kit::AddPanel(card, CARD_COLOR);
	shareRect = Engine::RectTransform::Of(card);
	GameObject* name = Kit::Rect("Name", card, {0.5f, 1}, {0, -90}, {700, 110});
	Kit::AddLabel(name, "QUILLMOOR", 72, INK);
	GameObject* level = Kit::Rect("Level", card, {0.5f, 0.5f}, {0, 90}, {700, 140});
	levelText = Kit::AddLabel(level, "LEVEL 1", 96, Color::FromRgb(0xC0571E));
	GameObject* line = Kit::Rect("Line", card, {0.5f, 0}, {0, 90}, {700, 90});
	Kit::AddLabel(line, "Can you find more words?", 44, INK, Engine::Text::FontStyle::Normal);

	shareButton = Kit::MakeButton<KvButton>("ShareButton", panel, {0.5f, 0}, {0, 150}, {480, 140},
	                                        Kit::Icon("button_blue"), "SHARE", 56);
}

void SharePopup::Initialize() {
	// BuildView sets shareButton last, so a null one means that the view has not been built; a
	// popup built by its creator is not built twice.
	if (!shareButton)
		BuildView();
	Pelkan::Popup::Initialize();
	shareButton->AddListener([this] {
		Log::Info(_LogTag, "分享");
		Share();
	});
	helpButton->AddListener([this] {
		Pelkan::PopupManager::Instance()->Insert("PlayHelpPopup");
		Hide(false, {});
	});
}

void SharePopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	isSharing = false;
	StartCoroutine(Display());
}

// Brings the card in by stages: the level first, the score counter and help after 0.2 s, the share
// button after 0.4 s. The buttons are switched off first so that a repeated show plays the same
// way.
Engine::Routine SharePopup::Display() {
	if (scoreButton)
		scoreButton->SetActive(false, false);
	helpButton->gameObject()->SetActive(false);
	shareButton->gameObject()->SetActive(false);
	// Without a hook to ask, the card falls back to level 1.
	const int level = ProgressionHooks::GetCurrentLevel ? ProgressionHooks::GetCurrentLevel() : 1;
	levelText->SetText(Format::Fill("LEVEL {0}", level));
	Pelkan::AnimHelper::AnimShowByZoom(levelText->gameObject());
	co_await Engine::Wait::Seconds(0.2);
	if (scoreButton)
		scoreButton->SetActive(true, true);
	Pelkan::AnimHelper::AnimShowByZoom(helpButton->gameObject());
	co_await Engine::Wait::Seconds(0.2);
	Pelkan::AnimHelper::AnimShowByZoom(shareButton->gameObject());
}

void SharePopup::Share() {
	if (isSharing) {
		Log::Info(_LogTag, "分享进行中");
		return;
	}
	isSharing = true;
	StartCoroutine(ShareRoutine());
}

// The smallest box around the four corners, grown and turned into frame rows. With x from 160 to
// 920 and y from 900 to 1660 in a frame 1920 high, width and height are 760 + 10 = 770, the centre
// is x 540 and row 1920 - 1280 = 640, and the result before clamping is {155, 255, 770, 770}.
Engine::PixelRect SharePopup::CaptureRect(const Engine::RectTransform& card, int frameWidth, int frameHeight) {
	Engine::Vector3 corners[4];
	card.GetWorldCorners(corners);
	float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
	for (const Engine::Vector3& corner : corners) {
		left = std::min(left, corner.x);
		right = std::max(right, corner.x);
		bottom = std::min(bottom, corner.y);
		top = std::max(top, corner.y);
	}
	// World points are pixels with y up; frame rows count from the top.
	const int width = static_cast<int>(right - left) + CAPTURE_MARGIN;
	const int height = static_cast<int>(top - bottom) + CAPTURE_MARGIN;
	const int centreX = static_cast<int>(std::lround((left + right) / 2));
	const int centreRow = frameHeight - static_cast<int>(std::lround((bottom + top) / 2));
	return Engine::ClampToFrame({centreX - width / 2, centreRow - height / 2, width, height}, frameWidth, frameHeight);
}

std::filesystem::path SharePopup::ScreenshotPath() {
	return Engine::Device::PersistentDataPath() / "facebook.png";
}

// The environment's package name comes first; the configured one serves when that is missing or
// empty. It is percent-encoded because it becomes a query value.
std::string SharePopup::StoreLink() {
	const auto& environment = UserInfo::Instance().EnvironmentInfo();
	std::string package = environment ? environment->PackageName() : "";
	if (package.empty())
		package = ConfigHelper::Instance().PackageName();
	return ConfigHelper::Instance().StoreAppDetailsUrl + "?id=" + Format::PercentEncode(package);
}

Engine::Routine SharePopup::ShareRoutine() {
	Engine::App* app = Engine::App::Current();
	if (app) {
		// The buttons stay out of the frame that is read.
		closeButton->SetActive(false);
		helpButton->gameObject()->SetActive(false);
		auto done = std::make_shared<bool>(false);
		Engine::Ref<SharePopup> self(this);
		// The callback sets done before its checks, so the wait below ends even when the popup or
		// its card is gone. Both sides share ownership of the flag, so it stays valid for
		// whichever ends last.
		app->RequestFramePixels([self, done](const std::vector<uint8_t>& rgba, int width, int height) {
			*done = true;
			SharePopup* popup = self.Get();
			if (!popup || !popup->shareRect)
				return;
			const Engine::PixelRect area = CaptureRect(*popup->shareRect, width, height);
			Log::Info(_LogTag,
			          Format::Fill("x:{0},y:{1},width:{2},height:{3}", area.x, area.y, area.width, area.height));
			popup->SaveCapture(rgba, width, height, area);
		});
		co_await Engine::Wait::Until([done] { return *done; });
		closeButton->SetActive(true);
		Pelkan::AnimHelper::AnimShowByZoom(helpButton->gameObject());
	} else {
		Log::Error(_LogTag, "No frame to take the share picture from");
	}
	// Reached with or without a picture: a failed capture is only logged. On the login path
	// isSharing stays set, since ShareLink and its callbacks clear it.
	if (UserInfo::Instance().HasLogin()) {
		ShareLink();
		co_return;
	}
	isSharing = false;
	Pelkan::PopupManager::Instance()->Insert("LoginTooltipPopup");
	Hide(false, {});
}

void SharePopup::SaveCapture(const std::vector<uint8_t>& rgba, int width, int height, Engine::PixelRect area) {
	const std::filesystem::path path = ScreenshotPath();
	std::optional<std::string> png = Engine::EncodeRgbPng(rgba, width, height, area);
	// Written whole or not at all, so a failed write keeps the last picture.
	if (!png || !Engine::WriteFileAtomic(path, *png)) {
		Log::Error(_LogTag, "保存截图到文件[" + path.string() + "]失败");
		return;
	}
	Log::Info(_LogTag, "保存截图到文件[" + path.string() + "]成功");
}

// The outcome arrives later through one of two callbacks, which hold a Ref because the popup may
// be gone by then. With no hook no callback would come, so the flag is cleared at once.
void SharePopup::ShareLink() {
	if (!ProgressionHooks::ShareLink) {
		isSharing = false;
		Log::Error(_LogTag, "Nothing shares links; the share is dropped");
		return;
	}
	Engine::Ref<SharePopup> self(this);
	ProgressionHooks::ShareLink(
	    StoreLink(),
	    [self](const std::string&) {
		    SharePopup* popup = self.Get();
		    if (!popup)
			    return;
		    popup->isSharing = false;
		    Pelkan::MsgBox::Toast("Share Success");
		    // The player may have closed the popup while the share ran; the success is still
		    // announced and logged, but nothing is left to hide.
		    if (popup->IsActive)
			    popup->Hide(false, {});
		    popup->LogShare("Success", "分享成功,");
	    },
	    [self](bool cancelled, const std::string& message) {
		    SharePopup* popup = self.Get();
		    if (!popup)
			    return;
		    popup->isSharing = false;
		    Pelkan::MsgBox::Toast(cancelled ? "Share Cancelled" : "Share Failed");
		    popup->LogShare(cancelled ? "Cancelled" : "Failed", cancelled ? "取消了分享" : message);
	    });
}

void SharePopup::LogShare(const std::string& result, const std::string& remark) {
	auto entity = CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Share, "Facebook", result, remark,
	                                            Pelkan::EventPriority::Normal);
	Pelkan::EventLog::Instance().Info(entity);
}

} // namespace Gridwell
