#pragma once

#include "platform/render/Renderer.h"
#include "platform/scene/Vector.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Engine {
class AdPanels;
class GameObject;
} // namespace Engine

namespace Pelkan {
class Popup;
} // namespace Pelkan

namespace Gridwell {
class CrushGame;
class HomePage;
class LevelCompletePage;
} // namespace Gridwell

namespace QuillTest {

class Launch;

// Small steps the scripted plays share, on the launch's manual clock.

// The centre of an object's rectangle in screen pixels (y up), from its world corners.
Engine::Vector2 Centre(Engine::GameObject* object);
// The object's rectangle in screen pixels (y up), from its world corners.
Engine::RectF ScreenRect(Engine::GameObject* object);
// Pixels of the launch's window per pixel of a 1080-wide one, for distances a play measures on that one.
float Px();
// Presses and releases the mouse at that centre, a frame each.
void TapCentre(Launch& launch, Engine::GameObject* object);
// The ad SDK's panels in the active scene; null when there is no scene.
Engine::AdPanels* AdPanels();
// Lets the ad SDK's manual clock run, then three frames deliver what it answered.
void AdvanceAds(Launch& launch, double seconds);
// Runs frames, 60 at the most, until the loading bar passed the loaded profile, so a play can seed it.
void RunUntilProfileLoaded(Launch& launch);
// Runs frames of 1/60 s, letting pool tasks finish, until the condition holds; false when the time ran out.
bool RunUntil(Launch& launch, double maxSeconds, const std::function<bool()>& condition);
// The Home screen, built or not yet.
Gridwell::HomePage* Home();
// The board view of the game screen; null before the game screen is built.
Gridwell::CrushGame* View();
// The level-complete page, built or not yet.
Gridwell::LevelCompletePage* CompletePage();
// One record of the clear copy of the last save, as the next launch reads it; records may be stored as JSON
// text. Null when there is none.
nlohmann::json SavedRecord(const std::string& id);
// The popup when it is open in the scene; null otherwise.
Pelkan::Popup* ShownPopup(const std::string& id);
// Lets a level start's offers come up (a gift package, a full piggy bank), then closes each with its close
// button as a player does; the ids of the popups closed, in order.
std::vector<std::string> CloseLevelStartOffers(Launch& launch);
// Claims a reward card (a finished category's, a theme's) when its claim is up, without the ad that would
// double it, then runs a second of frames; false when no card was waiting.
bool ClaimRewardCard(Launch& launch);
// Closes the rating prompt a level start may bring, as a player who does not rate; false when none was up.
bool CloseRatePrompt(Launch& launch);
// The last toast's text, emptied so that the next read sees only a new toast.
std::string TakeToast();
// Writes the settings file the game keeps from its last remote configuration (enciphered, read at start-up),
// as a player's device holds it; values are texts, as the remote configuration sends them.
void SaveSettingsFile(const nlohmann::json& settings);
// Renders the next frame to the file, kept in $QUILL_SHOT_DIR too when that is set; false when nothing was
// written.
bool Shoot(Launch& launch, const std::filesystem::path& file);
// A screenshot file kept outside the test's folder, to be looked at: the name in the given temporary folder,
// made if missing.
std::filesystem::path KeptShot(const std::string& folder, const std::string& name);

} // namespace QuillTest
