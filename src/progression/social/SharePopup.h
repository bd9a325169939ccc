#pragma once

#include "core/pages/Popup.h"
#include "platform/render/PngImage.h"
#include "platform/routine/Routine.h"

#include <filesystem>
#include <string>

namespace Engine {
class RectTransform;
class Text;
} // namespace Engine

namespace Gridwell {

class KvButton;

// "SharePopup", opened from the score counter: a card of the player's level and score. Sharing saves a
// picture of the card as "facebook.png" in the data folder, then shares the store link through the social
// account, or offers the login tip to a player who is not logged in. The card's score counter is the
// composition's to build. Main thread only.
class SharePopup : public Pelkan::Popup {
public:
	static constexpr const char* _LogTag = "SharePopup";
	// Pixels added to the card's width and height, half on each side, so its border is in the picture.
	static constexpr int CAPTURE_MARGIN = 10;

	// Parts.
	Engine::Text* levelText = nullptr;
	// The score counter on the card (a ScoreButton); null until the composition sets it.
	KvButton* scoreButton = nullptr;
	KvButton* shareButton = nullptr;
	KvButton* helpButton = nullptr;
	Engine::RectTransform* shareRect = nullptr;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();
	std::string Id() const override { return "SharePopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

	// The share button's action; a press while a share is under way is ignored.
	void Share();

	// The frame pixels of the card: its corners on screen grown by the margin, clamped to the frame.
	static Engine::PixelRect CaptureRect(const Engine::RectTransform& card, int frameWidth, int frameHeight);
	static std::filesystem::path ScreenshotPath();
	// The store listing of the game, as shared.
	static std::string StoreLink();

private:
	Engine::Routine Display();
	Engine::Routine ShareRoutine();
	void SaveCapture(const std::vector<uint8_t>& rgba, int width, int height, Engine::PixelRect area);
	void ShareLink();
	void LogShare(const std::string& result, const std::string& remark);

	bool isSharing = false;
};

} // namespace Gridwell
