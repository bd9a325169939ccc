#pragma once

#include "platform/scene/Component.h"
#include "platform/sdk/AdSdk.h"

#include <functional>

namespace Engine {

class GameObject;
class Text;

// Draws what the ad SDK stand-in shows, on a canvas of its own above everything: the banner as a
// strip of its height at the top or bottom, and interstitial and rewarded ads as panels with a
// countdown and a close button. A rewarded panel closed before its countdown ends earns nothing.
// Registers itself with the SDK while it lives. Main thread.
class AdPanels : public Component, public AdPresenter {
public:
	static constexpr double REWARDED_SECONDS = 5;
	static constexpr double INTERSTITIAL_SECONDS = 3;

	void ShowPanel(bool rewarded, std::function<void(bool)> closed) override;
	void ShowBanner(int heightInPixels, bool top) override;
	void HideBanner() override;
	int ScreenWidth() const override;
	int ScreenHeight() const override;

	// The shown panel's close button, or null; the banner strip.
	GameObject* CloseButton() const;
	GameObject* Banner() const { return banner; }

protected:
	void Awake() override;
	void Update() override;
	void OnDestroy() override;

private:
	void Close();
	void Build();

	GameObject* banner = nullptr;
	GameObject* panel = nullptr;
	GameObject* closeButton = nullptr;
	Text* countdown = nullptr;
	bool rewarded = false;
	double remaining = 0;
	std::function<void(bool)> closed;
};

} // namespace Engine
