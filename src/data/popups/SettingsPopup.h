#pragma once

#include "core/pages/Popup.h"
#include "core/themes/KvButton.h"

#include <functional>
#include <string>

namespace Engine {
class Text;
}

namespace Pelkan {
struct ResultEntity;
class ToggleSlider;
} // namespace Pelkan

namespace Gridwell {

// The settings popup "SettingPopup": music and sound switches, the feedback mail, the privacy notice,
// restoring purchases (iOS and macOS only), profile editing, the social account and the version. It only
// changes the profile and asks services to act; the profile is saved at the next save point. It builds
// its own view when none was set. Main thread only.
class SettingsPopup : public Pelkan::Popup {
public:
	// Scene references.
	Pelkan::ToggleSlider* musicToggle = nullptr;
	Pelkan::ToggleSlider* soundToggle = nullptr;
	Engine::GameObject* rate = nullptr;
	Engine::GameObject* connectUs = nullptr;
	Engine::GameObject* privacy = nullptr;
	Engine::GameObject* restoreButton = nullptr;
	Engine::GameObject* editProfileButton = nullptr;
	KvButton* facebookButton = nullptr;
	Engine::Text* versionInfo = nullptr;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();
	std::string Id() const override { return "SettingPopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;

	void SetFacebookButtonText();
	void OnRestoreFinished(const Pelkan::ResultEntity& result);
	void OnMusicChanged(bool value);
	void OnSoundChanged(bool value);

	// iOS and macOS offer restoring; the desktop and Android do not.
	static inline bool PlatformRestores = false;

	static constexpr const char* _LogTag = "SettingsPopup";

private:
	void OnAccountClick();
};

// A button on the screens that opens the settings popup, unless another button was set in the scene.
class SettingButton : public KvButton {
public:
	KvButton* _Button = nullptr;

protected:
	void Start() override;
};

} // namespace Gridwell
