#pragma once

#include "core/pages/Popup.h"
#include "core/themes/KvButton.h"

namespace Engine {
class FrameAnimation;
}

namespace Gridwell {

// The promotion of the maker's other game; its buttons open that game's store page. Main thread only.
class MoreGamesPopup : public Pelkan::Popup {
public:
	KvButton* sceneButton = nullptr;
	KvButton* androidButton = nullptr;
	Engine::GameObject* iosButton = nullptr;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();
	std::string Id() const override { return "MoreGamesPopup"; }
	void Initialize() override;
	void GoToMarket();

	static constexpr const char* OTHER_GAME_PACKAGE = "com.kv.wordgame.quillmoor.tiles";
	static constexpr const char* OTHER_GAME_NAME = "Quillmoor Tiles";
	static std::string MarketLink();

private:
};

// The Home button of the promotion; its frame animation loops while it shows.
class MoreGamesButton : public KvButton {
public:
	Engine::FrameAnimation* frameAnimation = nullptr;
	void SetActive(bool show, bool playAnim) override;
};

} // namespace Gridwell
