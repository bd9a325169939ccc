#pragma once

#include "core/pages/Popup.h"

#include <functional>

namespace Engine {
class Text;
}

namespace Pelkan {
class CountDownControl;
}

namespace Gridwell {

class KvButton;

// Announces an opened tournament run ("GroupLeaderboardBeginPopup") with the window's countdown and a
// play button for the next level. Input: [callback] or nothing; without a callback play opens the game
// screen on the next normal level. Main thread only.
class GroupLeaderboardBeginPopup : public Pelkan::Popup {
public:
	// Scene references.
	KvButton* playButton = nullptr;
	Engine::Text* playButtonText = nullptr;
	Pelkan::CountDownControl* countDownControl = nullptr;

	void BuildView();

	std::string Id() const override { return "GroupLeaderboardBeginPopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	void Play();

private:
	std::function<void()> _CallBack;
};

} // namespace Gridwell
