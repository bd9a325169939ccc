/*
 * Steps a running launch for scripted plays and reads its state back. The lookups go through the
 * screen and popup managers, so they answer for whatever the game shows at that moment, and the
 * acting helpers build on them: they find a button, tap it and run frames so that the tap can take
 * effect. Waiting is counted in frames of the launch's clock and not in wall time, which keeps a
 * play the same on a slow machine. Pages and popups are looked up by id and cast unchecked, so an
 * id and its type here must stay in step.
 */
#include "PlayKit.h"

#include "Launch.h"
#include "app/HomePage.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/Toast.h"
#include "core/themes/KvButton.h"
#include "data/save/FileHelper.h"
#include "data/settings/ResPath.h"
#include "economy/rewards/CollectSingleRewardPopup.h"
#include "economy/store/GiftPackageManager.h"
#include "economy/store/PiggyBankManager.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/AdSdk.h"
#include "platform/threading/Task.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "progression/complete/LevelCompletePage.h"
#include "tests/support/HeadlessUi.h"

#include <algorithm>
#include <cstdlib>

namespace QuillTest {

// Corners 0 and 2 lie diagonally opposite, so their mean is the middle: (100, 200) and (300, 260)
// give (200, 230).
Engine::Vector2 Centre(Engine::GameObject* object) {
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

// The cast comes before the division, or a 540-wide window would give 0 in whole numbers where it
// must give 0.5.
float Px() {
	return static_cast<float>(Engine::Device::ScreenWidth()) / 1080;
}

// Corner 0 is taken as the origin and corner 2 as the far end, which holds for an object that is
// not rotated: (100, 200) and (300, 260) give a width of 200 and a height of 60.
Engine::RectF ScreenRect(Engine::GameObject* object) {
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	return {corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}

void TapCentre(Launch& launch, Engine::GameObject* object) {
	// Measured once, so that the release lands where the press did even when the object moves or
	// goes away in the frame between.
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
		// The whole list of reported values is searched for exactly 0.35; a neighbouring value
		// does not end the loop. After 60 frames the caller is not told that it was missed.
		if (std::find(progress.begin(), progress.end(), 0.35f) != progress.end())
			break;
		launch.Frame();
	}
}

bool RunUntil(Launch& launch, double maxSeconds, const std::function<bool()>& condition) {
	// A limit of 0.5 seconds allows 30 frames. The condition is asked before each frame, so one
	// that already holds costs none.
	for (int frame = 0; frame < maxSeconds * 60; ++frame) {
		if (condition())
			return true;
		// As in Settle: pool tasks (a board's search) finish within the frames they would on any machine,
		// or a loaded one would see the frame clock time them out.
		if (frame % 10 == 0)
			Engine::Task::WaitAllForTests();
		launch.Frame();
	}
	// The loop leaves right after a frame, so the outcome of that last frame still has to be
	// looked at.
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
	// Parsing with exceptions off turns damaged text into a discarded value, which is no object
	// and so ends as null below.
	Json saved = Json::parse(Engine::PreferenceStore::GetString("Game_Full_Data", "{}"), nullptr, false);
	if (!saved.is_object() || !saved.contains(id))
		return Json();
	const Json& record = saved[id];
	return record.is_string() ? Json::parse(record.get<std::string>(), nullptr, false) : record;
}

// A popup that was built earlier and is hidden now, itself or through a parent, counts as not
// shown.
Pelkan::Popup* ShownPopup(const std::string& id) {
	Pelkan::Popup* popup = Pelkan::PopupManager::Instance()->GetPopupById(id);
	return popup && popup->gameObject()->ActiveInHierarchy() ? popup : nullptr;
}

std::vector<std::string> CloseLevelStartOffers(Launch& launch) {
	// Static, so that the lambda below can read it without a capture. The order here is also the
	// order of closing.
	static const char* const offers[] = {"GiftPackagePopup", "PiggyBankPopup"};
	auto shown = [] {
		for (const char* id : offers)
			if (ShownPopup(id))
				return true;
		return false;
	};
	// An offer may still come while the gift package can pop up, a full bank can, or a request waits.
	auto mayCome = [] {
		const auto& piggy = Gridwell::PiggyBankManager::Instance().Context;
		return Gridwell::GiftPackageManager::Instance().EnableShowGiftPackage() ||
		       (piggy.HasStart && piggy.HasMaxedOut && !piggy.HasPurchased) ||
		       Pelkan::PopupManager::Instance()->CheckPopupInQueue(std::nullopt);
	};
	// The level start offers half a second after the board is laid out, which follows the screen's entrance.
	RunUntil(launch, 4, [&] { return shown() || !mayCome(); });
	std::vector<std::string> closed;
	// Each id is looked up at its own turn, so a piggy bank that came up while the gift package
	// was being closed is still found. A popup that stays up two seconds after the tap is left out
	// of the result.
	for (const char* id : offers) {
		Pelkan::Popup* popup = ShownPopup(id);
		if (!popup || !popup->closeButton)
			continue;
		// It takes taps once its entrance has played.
		launch.Settle(0.6);
		launch.Tap(popup->closeButton);
		if (RunUntil(launch, 2, [id] { return !ShownPopup(id); }))
			closed.push_back(id);
	}
	return closed;
}

void SaveSettingsFile(const nlohmann::json& settings) {
	Pelkan::Tools::FileHelper::SaveBinary(Gridwell::ResPath::AppConfigFileFullName(), settings.dump(), true);
}

// Taps one button at the most: claimButton when it is active, otherwise directClaimButton. With
// neither up yet it returns false without running a frame, so a play can ask again later.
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
	// True says that a prompt was up, not that it is gone: the loop gives up after 12 taps, six
	// seconds of frames.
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
	// The request is carried out by the next frame, so this frame has to run before the file is
	// copied and the result is read.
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
