/*
 * Lets the player switch music and sound, reach other popups, restore purchases and connect or
 * disconnect an account. Initialize attaches the handlers, BeforeFirstShow copies the profile's
 * switches into the view, and BeforeShow refreshes the version and the account caption on each
 * opening. The handlers write to the shared UserInfo and reach ads, purchase and login services
 * through DataHooks, whose entries may be unset. Parts of the view may be missing, so most uses of
 * a view pointer are guarded.
 */
#include "data/popups/SettingsPopup.h"

#include "core/controls/ToggleSlider.h"
#include "core/framework/Log.h"
#include "core/framework/ResultEntity.h"
#include "core/framework/SoundManager.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/MsgBox.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvText.h"
#include "data/hooks/DataHooks.h"
#include "data/hub/CommHelper.h"
#include "data/levels/GameDataHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/GameContext.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
namespace Kit = ViewKit;

namespace {

constexpr Color INK = Color::FromRgb(0x3B2A1A);

Pelkan::PopupManager* Popups() {
	return Pelkan::PopupManager::Instance();
}

// Builds a caption and a slider on one row; y is measured from the parent's top edge, so lower
// rows have more negative values. The caption also names the objects: "Music" gives "MusicLabel"
// and "MusicToggle".
Pelkan::ToggleSlider* MakeToggle(GameObject* parent, float y, const std::string& caption) {
	GameObject* label = Kit::Rect(caption + "Label", parent, {0.5f, 1}, {-170, y}, {360, 90});
	Engine::Text* text = Kit::AddLabel(label, caption, 52, INK);
	text->SetAlignment(Engine::TextAnchor::MiddleLeft);
	GameObject* track = Kit::Rect(caption + "Toggle", parent, {0.5f, 1}, {220, y}, {200, 90});
	Engine::Image* image = Kit::AddImage(track, Kit::Icon("shade"), Color::White());
	auto* button = track->AddComponent<Engine::Button>();
	GameObject* handle = Kit::Rect("Handle", track, {0.5f, 0.5f}, {0, 0}, {80, 80});
	Kit::AddImage(handle, Kit::Icon("panel"), Color::White());
	// The track object carries the image, the button and the slider component together. The
	// slider's references are filled in here because no scene does it for a view built in code.
	auto* toggle = track->AddComponent<Pelkan::ToggleSlider>();
	toggle->backgroundButton = button;
	toggle->backgroundImage = image;
	toggle->handle = Engine::RectTransform::Of(handle);
	toggle->handleSlideArea = Engine::RectTransform::Of(track);
	return toggle;
}

GameObject* Entry(GameObject* parent, const std::string& name, float y, const std::string& caption) {
	auto* button =
	    Kit::MakeButton<KvButton>(name, parent, {0.5f, 1}, {0, y}, {640, 110}, Kit::Icon("button_blue"), caption, 46);
	return button->gameObject();
}

} // namespace

// A mask that was already set is kept, and only the rest is built.
void SettingsPopup::BuildView() {
	GameObject* self = gameObject();
	if (!maskLayer) {
		maskLayer = Kit::Fill("Mask", self);
		Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.6f});
	}
	GameObject* panel = Kit::Rect("Panel", self, {0.5f, 0.5f}, {0, 0}, {860, 1340});
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	animContainer = Engine::RectTransform::Of(panel);
	GameObject* title = Kit::Rect("Title", panel, {0.5f, 1}, {0, -80}, {700, 100});
	Kit::AddLabel(title, "SETTINGS", 70, INK);
	closeButton = Kit::MakeButton<KvButton>("Close", panel, {1, 1}, {-60, -60}, {90, 90}, Kit::Icon("Close"), "", 0)
	                  ->gameObject();
	musicToggle = MakeToggle(panel, -220, "Music");
	soundToggle = MakeToggle(panel, -330, "Sound");
	// The rating and contact entries share the row at -460. That works because Initialize hides
	// the rating entry; showing both would put one on top of the other.
	rate = Entry(panel, "Rate", -460, "RATE US");
	connectUs = Entry(panel, "ConnectUs", -460, "CONTACT US");
	privacy = Entry(panel, "Privacy", -590, "PRIVACY");
	restoreButton = Entry(panel, "Restore", -720, "RESTORE PURCHASES");
	editProfileButton = Entry(panel, "EditProfile", -850, "EDIT PROFILE");
	facebookButton = Kit::MakeButton<KvButton>("Facebook", panel, {0.5f, 1}, {0, -980}, {640, 110},
	                                           Kit::Icon("button_green"), "CONNECT", 46);
	GameObject* version = Kit::Rect("Version", panel, {0.5f, 0}, {0, 70}, {700, 60});
	versionInfo = Kit::AddLabel(version, "", 36, INK, Engine::Text::FontStyle::Normal);
}

// Meant to run once per popup: a second run would add every listener again and shorten the panel
// again.
void SettingsPopup::Initialize() {
	if (!musicToggle)
		BuildView();
	Pelkan::Popup::Initialize();
	if (musicToggle)
		musicToggle->OnValueChanged.Add(Engine::MakeDelegate(this, &SettingsPopup::OnMusicChanged));
	if (soundToggle)
		soundToggle->OnValueChanged.Add(Engine::MakeDelegate(this, &SettingsPopup::OnSoundChanged));
	if (rate) {
		AddClickListener(rate, [this] {
			// The next popup is handed to the manager before this one closes, so it is already
			// waiting when this one goes. The privacy and profile entries follow the same order.
			Popups()->Insert("RatePopup", Engine::MakeArgs(false));
			Hide(false, {});
		});
		rate->SetActive(false);
	}
	if (connectUs)
		AddClickListener(connectUs, [this] {
			Hide(false, {});
			CommHelper::SendEmial("邮件反馈", "");
		});
	if (privacy)
		AddClickListener(privacy, [this] {
			// The notice text is fetched at click time and becomes the first argument, the one
			// ConsentPopup reads in BeforeShow.
			Popups()->Insert("ConsentPopup", Engine::MakeArgs(ConfigHelper::Instance().PrivacyPolicyContent()));
			Hide(false, {});
		});
	if (DataHooks::SubscribeRestoreFinished)
		DataHooks::SubscribeRestoreFinished([this](const Pelkan::ResultEntity& result) { OnRestoreFinished(result); });
	if (restoreButton) {
		// Where restoring is not offered, the entry is hidden and the panel loses 100 units of
		// height; the built view goes from 1340 to 1240.
		if (!PlatformRestores) {
			restoreButton->SetActive(false);
			if (animContainer) {
				const Engine::Vector2 size = animContainer->sizeDelta();
				animContainer->SetSizeDelta({size.x, size.y - 100});
			}
		}
		// The loading mask goes up before the request starts, so the player cannot act on the
		// popup meanwhile. A failed result takes the mask down here and shows the error; a
		// successful one returns early and leaves the mask for OnRestoreFinished to remove.
		AddClickListener(restoreButton, [this] {
			if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
				mask->Show(RectT(), true, nullptr);
			if (DataHooks::RestorePurchases)
				DataHooks::RestorePurchases([](const Pelkan::ResultEntity& result) {
					if (result.Success)
						return;
					if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
						mask->Hide();
					Pelkan::MsgBox::Toast(result.ErrorMsg);
				});
		});
	}
	if (editProfileButton)
		AddClickListener(editProfileButton, [this] {
			Popups()->Insert("EditProfilePopup");
			Hide(false, {});
		});
	if (facebookButton)
		facebookButton->AddListener([this] { OnAccountClick(); });
}

// The handlers are already attached at this point. If setting a switch notifies them, they find
// the value equal to the profile's and return without effect.
void SettingsPopup::BeforeFirstShow() {
	const UserInfo& user = UserInfo::Instance();
	if (musicToggle)
		musicToggle->SetToggle(user.IsMusicOn(), false);
	if (soundToggle)
		soundToggle->SetToggle(user.IsSoundOn(), false);
}

void SettingsPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	if (versionInfo)
		versionInfo->SetText("version " + Pelkan::Model::GameContext::Instance().AppVersion());
	SetFacebookButtonText();
}

// Besides the caption, this makes the button usable again after OnAccountClick has disabled it, so
// it is also the closing step of a login or logout that succeeded.
void SettingsPopup::SetFacebookButtonText() {
	if (!facebookButton)
		return;
	if (KvText* text = facebookButton->Text())
		text->SetText(UserInfo::Instance().LoginSuccess() ? "DISCONNECT" : "CONNECT");
	facebookButton->SetInteractable(true);
}

// The profile is updated before any music call, so code reached from here reads the new setting.
void SettingsPopup::OnMusicChanged(bool value) {
	UserInfo& user = UserInfo::Instance();
	if (value == user.IsMusicOn())
		return;
	user.SetIsMusicOn(value);
	Pelkan::SoundManager* sound = Pelkan::SoundManager::Instance();
	if (!value) {
		if (sound)
			sound->Stop(Pelkan::SoundType::Music);
		return;
	}
	// With the remembered track id cleared, no track counts as current when ChangeBackgroundMusic
	// picks one for the screen. Without a screen manager it gets an empty screen id.
	GameDataHelper::Instance().CurrentBackgroundMusicId.clear();
	Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Instance();
	CommHelper::ChangeBackgroundMusic(screens ? screens->CurrentScreenId() : std::string());
}

void SettingsPopup::OnSoundChanged(bool value) {
	UserInfo& user = UserInfo::Instance();
	if (value == user.IsSoundOn())
		return;
	user.SetIsSoundOn(value);
	// Effects are switched as a whole sound type, while music is stopped and started by track.
	if (Pelkan::SoundManager* sound = Pelkan::SoundManager::Instance())
		sound->SetSoundTypeOnOff(Pelkan::SoundType::SoundEffect, value);
}

// The result is not looked at: the mask comes down for success and failure alike.
void SettingsPopup::OnRestoreFinished(const Pelkan::ResultEntity&) {
	// The restore's own handler has logged it, restored what it could and told the player.
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
}

// The button is disabled first so that a second tap cannot start another login while one is
// running. Each path below enables it again: logout and login success through
// SetFacebookButtonText, failure directly.
void SettingsPopup::OnAccountClick() {
	facebookButton->SetInteractable(false);
	UserInfo& user = UserInfo::Instance();
	if (user.LoginSuccess()) {
		if (DataHooks::Logout)
			DataHooks::Logout();
		user.SetFacebookId("");
		// The login flag has to be cleared before the caption is refreshed, because the caption is
		// chosen from it.
		user.SetLoginSuccess(false);
		user.SetIsFirstLogin(std::nullopt);
		SetFacebookButtonText();
		Pelkan::MsgBox::Toast("Logout success.");
		return;
	}
	// The login answer may come after the popup is gone. The callbacks therefore hold a Ref and
	// test it before touching the popup, instead of capturing the plain pointer.
	Engine::Ref<SettingsPopup> self(this);
	auto success = [self] {
		if (self)
			self->SetFacebookButtonText();
	};
	auto failure = [self] {
		if (self && self->facebookButton)
			self->facebookButton->SetInteractable(true);
	};
	if (DataHooks::Login)
		DataHooks::Login(success, failure);
	else
		failure();
}

// Storing itself in _Button also guards against a repeated Start, which would otherwise add a
// second listener. The popup is opened by the id that SettingsPopup::Id returns, "SettingPopup",
// which differs from the class name.
void SettingButton::Start() {
	if (_Button)
		return;
	_Button = this;
	AddListener([] {
		if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance())
			popups->Insert("SettingPopup");
	});
}

} // namespace Gridwell
