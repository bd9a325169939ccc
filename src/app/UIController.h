#pragma once

#include "core/effects/ParticleControl.h"
#include "core/framework/SingletonComponent.h"
#include "platform/base/Event.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"
#include "platform/ui/CanvasScaler.h"

#include <memory>
#include <set>
#include <string>

namespace Engine {
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
} // namespace Engine

namespace Pelkan {
class Popup;
class Screen;
} // namespace Pelkan

namespace Gridwell {

class CoinController;
class KvButton;
class StoreButton;
class Theme;

// Prepares the interface: shows the loader while the app starts, fits the root canvas and the
// background to the screen, insets it below and above a notch, records the screen facts, starts the
// theme registry and shows Home no sooner than 1.5 s after launch. It keeps the top bar in step with
// the page on top and logs every page switch. Main thread only; its scene references are set before
// the driver's creation hook runs.
class UIController : public Pelkan::SingletonComponent<UIController> {
public:
	UIController();
	~UIController() override;

	// Scene references.
	bool autoScaleBackground = true;
	Engine::Image* backgroundImage = nullptr;
	Engine::GameObject* topContainer = nullptr;
	Engine::GameObject* loaderPage = nullptr;
	StoreButton* storeButton = nullptr;
	KvButton* lotteryButton = nullptr;
	CoinController* coinController = nullptr;
	Engine::GameObject* levelCompletePageWordsContainer = nullptr;

	// The registry of decorative effects, hidden under full-screen popups; made with the controller.
	Pelkan::ParticleControl PtclControl;

	// State.
	Engine::RectTransform* RootTransform = nullptr;
	// Real seconds since launch when AfterAwake ran.
	float InitialBeginTime = 0;
	Engine::CanvasGroup* _TopContainerCG = nullptr;
	int _TopContainerSiblingIndex = 0;
	const std::set<std::string> _IgnoreSet = {"ToolsContainerPopup", "TopMessagePopup", "DictionaryPopup"};
	bool KeepStoreStatus() const { return _KeepStoreStatus; }
	void SetKeepStoreStatus(bool value) { _KeepStoreStatus = value; }
	Engine::GameObject* LevelCompletePageWordsContainer() const { return levelCompletePageWordsContainer; }

	// Start-up, in the driver's order.
	void AfterAwake();
	void BeforeStart();
	// The UI start-up routine; the game controller's start-up waits for its end.
	Engine::Routine Initial();

	// Top bar.
	void DisableTopButton(bool isDisable, bool setFirstIndex);
	void ShowStoreShiny();
	void ShowLotteryButton(const std::string& screenId);
	void ChangeTheme(const std::shared_ptr<Theme>& theme);
	void SetCoinsText(int coins, bool playAnimination);
	// Layout.
	// The side a canvas scaler follows so that the whole reference layout stays on screen: the height
	// (1) on a screen wider than the reference, the width (0) on a taller one. Following the other side
	// would crop the layout, and a portrait layout in a landscape window would pile up on itself.
	static float FitMatch(float screenWidth, float screenHeight, float referenceWidth, float referenceHeight);
	// Shows or hides the banner by the ad removal, the settings, the level, the screen and the popups.

	// A screen switch: (screen left, screen entered); the game controller hangs its handler here.
	Engine::Event<const std::string&, const std::string&> ScreenSwitching;

	// The version text of this build; the start-up records it for the upgrade rule.
	static inline std::string ApplicationVersion = "1.0.0";

	static constexpr const char* _LogTag = "UIController";

protected:
	void LateUpdate() override;
	// Takes its handlers off the bus and the page managers, which may outlive it.
	void OnDestroy() override;

private:
	void InstallHooks();
	void OnScreenShown(Pelkan::Screen* screen);
	void OnScreenSwitching(Pelkan::Screen* previous, Pelkan::Screen* next);
	void OnPopupBeforeShow(Pelkan::Popup* popup);
	void OnPopupHidden(Pelkan::Popup* popup);
	void OnTopPopupChanged(Pelkan::Popup* popup);
	void OnAllPopupsHidden();
	void OnLevelCompelted(const Engine::Args& data);
	Engine::Routine CollectAnim(std::shared_ptr<Theme> theme);

	bool _KeepStoreStatus = false;
	// The canvas scaler fitted to the screen, and the screen it was fitted to.
	Engine::Ref<Engine::CanvasScaler> fittedScaler;
	int fittedWidth = 0;
	int fittedHeight = 0;
};

} // namespace Gridwell
