#include "PlayKit.h"

#include "Launch.h"
#include "app/HomePage.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/Toast.h"
#include "core/themes/KvButton.h"
#include "economy/rewards/CollectSingleRewardPopup.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/AdSdk.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "progression/complete/LevelCompletePage.h"
#include "tests/support/HeadlessUi.h"

#include <algorithm>
#include <cstdlib>

namespace QuillTest {

Engine::Vector2 Centre(Engine::GameObject* object) {
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

void TapCentre(Launch& launch, Engine::GameObject* object) {
	const Engine::Vector2 at = Centre(object);
	FeedMouse(SDL_MOUSEBUTTONDOWN, at);
	launch.Frame();
	FeedMouse(SDL_MOUSEBUTTONUP, at);
	launch.Frame();
}

Engine::AdPanels* AdPanels() {
	Engine::Scene* scene = Engine::Scene::Active();
	return scene ? scene->FindObjectOfType<Engine::AdPanels>() : nullptr;
}

void AdvanceAds(Launch& launch, double seconds) {
	Engine::AdSdk::Instance().Advance(seconds);
	for (int i = 0; i < 3; ++i)
		launch.Frame();
}

void RunUntilProfileLoaded(Launch& launch) {
	for (int frame = 0; frame < 60; ++frame) {
		const auto progress = launch.Progress();
		if (std::find(progress.begin(), progress.end(), 0.35f) != progress.end())
			break;
		launch.Frame();
	}
}

bool RunUntil(Launch& launch, double maxSeconds, const std::function<bool()>& condition) {
	for (int frame = 0; frame < maxSeconds * 60; ++frame) {
		if (condition())
			return true;
		launch.Frame();
	}
	return condition();
}

Gridwell::HomePage* Home() {
	return static_cast<Gridwell::HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
}

Gridwell::CrushGame* View() {
	auto* page = static_cast<Gridwell::GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
	return page ? page->crushGame : nullptr;
}

Gridwell::LevelCompletePage* CompletePage() {
	return static_cast<Gridwell::LevelCompletePage*>(
	    Pelkan::ScreenManager::Instance()->GetScreenById("LevelCompletePage"));
}

nlohmann::json SavedRecord(const std::string& id) {
	using Json = nlohmann::json;
	Json saved = Json::parse(Engine::PreferenceStore::GetString("Game_Full_Data", "{}"), nullptr, false);
	if (!saved.is_object() || !saved.contains(id))
		return Json();
	const Json& record = saved[id];
	return record.is_string() ? Json::parse(record.get<std::string>(), nullptr, false) : record;
}

Pelkan::Popup* ShownPopup(const std::string& id) {
	Pelkan::Popup* popup = Pelkan::PopupManager::Instance()->GetPopupById(id);
	return popup && popup->gameObject()->ActiveInHierarchy() ? popup : nullptr;
}

bool ClaimRewardCard(Launch& launch) {
	auto* card = static_cast<Gridwell::CollectSingleRewardPopup*>(ShownPopup("CollectSingleRewardPopup"));
	if (!card || !card->IsActive)
		return false;
	// A reward that an ad could double offers the plain claim below the ad's button, a moment later.
	for (Gridwell::KvButton* claim : {card->claimButton, card->directClaimButton})
		if (claim->gameObject()->ActiveInHierarchy()) {
			launch.Tap(claim->gameObject());
			launch.Settle(1.0);
			return true;
		}
	return false;
}

bool CloseRatePrompt(Launch& launch) {
	auto* popups = Pelkan::PopupManager::Instance();
	if (!popups->CheckPopupIsActive("RatePopup"))
		return false;
	// The prompt's opening demo takes no taps: the close is tapped again until the prompt is gone.
	for (int tries = 0; tries < 12 && popups->CheckPopupIsActive("RatePopup"); ++tries) {
		launch.Tap(popups->GetPopupById("RatePopup")->closeButton);
		launch.Settle(0.5);
	}
	return true;
}

std::string TakeToast() {
	auto* toast = Pelkan::Toast::Instance();
	if (!toast || !toast->displayText)
		return "";
	std::string text = toast->displayText->text();
	toast->displayText->SetText("");
	return text;
}

bool Shoot(Launch& launch, const std::filesystem::path& file) {
	launch.App().RequestScreenshot(file.string());
	launch.Frame();
	if (const char* keep = std::getenv("QUILL_SHOT_DIR"))
		std::filesystem::copy_file(file, std::filesystem::path(keep) / file.filename(),
		                           std::filesystem::copy_options::overwrite_existing);
	return launch.App().LastScreenshotWritten();
}

std::filesystem::path KeptShot(const std::string& folder, const std::string& name) {
	const auto shots = std::filesystem::temp_directory_path() / folder;
	std::filesystem::create_directories(shots);
	return shots / name;
}

} // namespace QuillTest
