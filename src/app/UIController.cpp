/*
 * Brings the interface up, then keeps the top bar, store button, banner, sounds and decorative
 * effects in step with the screens and popups. Start-up depends on the order AfterAwake,
 * BeforeStart, Initial: the first hides the top bar, the second measures the screen and fits the
 * layout, the third installs the hooks and shows Home. From then on control arrives through
 * callbacks held by the screen and popup managers and through the event bus. OnDestroy takes back
 * the ones that point at this object. The measured screen facts go into the shared game context.
 */
#include "app/UIController.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/LoaderHelper.h"
#include "core/pages/Popup.h"
#include "core/pages/PopupManager.h"
#include "core/pages/Screen.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "core/themes/ThemeManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/GameContext.h"
#include "data/settings/ResPath.h"
#include "economy/ads/MobileAdsHelper.h"
#include "economy/rewards/CoinController.h"
#include "economy/store/StoreButton.h"
#include "platform/base/Format.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace Gridwell {

namespace Format = Engine::Format;
using Pelkan::Log;
using Pelkan::PopupManager;
using Pelkan::ScreenManager;
using Model = Pelkan::Model::GameContext;

namespace {

// Whole seconds, a half going to the even neighbour.
std::string WholeSeconds(const Engine::TimeSpan& span) {
	// A stay of 12.5 s is logged as "12" and one of 13.5 s as "14".
	return std::to_string(static_cast<long long>(Format::RoundHalfEven(span.TotalSeconds())));
}

// Screen switches and popup closings both report here: subCategory is the page being left,
// thirdCategory the whole seconds spent on it.
void LogPageSwitching(const std::string& subCategory, const std::string& thirdCategory, const std::string& remark) {
	Pelkan::EventLog::Instance().Info(
	    CommHelper::CreateEventEntity("UIController", Pelkan::EventCategory::PageSwitching, subCategory, thirdCategory,
	                                  remark, Pelkan::EventPriority::Normal));
}

// AfterAwake and Initial both read this clock, so the difference of their readings is the loading
// time in real seconds.
float RealNow() {
	return static_cast<float>(Engine::Time::realtimeSinceStartup());
}

} // namespace

// Publishes the address of a member, so the registry is reachable as soon as the controller exists
// and must be withdrawn before the controller goes.
UIController::UIController() {
	Pelkan::ParticleControl::SetCurrent(&PtclControl);
}

UIController::~UIController() {
	// Withdraws the registry only while it is still this controller's own; one set since by
	// another controller stays in place.
	if (Pelkan::ParticleControl::Current() == &PtclControl)
		Pelkan::ParticleControl::SetCurrent(nullptr);
}

// Compares height over width. With a 1000x2000 reference the limit is 2: a 2000x1000 window gives
// 0.5 and follows the height (1), a 1000x2500 screen gives 2.5 and follows the width (0). Equal
// shapes give 0, and a zero or negative width gives 1 before any division.
float UIController::FitMatch(float screenWidth, float screenHeight, float referenceWidth, float referenceHeight) {
	if (screenWidth <= 0 || referenceWidth <= 0)
		return 1;
	return screenHeight / screenWidth < referenceHeight / referenceWidth ? 1.0f : 0.0f;
}

// A window resized or turned keeps the layout whole, as at start-up.
void UIController::LateUpdate() {
	const int width = Engine::Device::ScreenWidth(), height = Engine::Device::ScreenHeight();
	// Does nothing until BeforeStart has stored a scaler, and afterwards works only on a frame
	// where the screen size differs from the one last fitted.
	if (!fittedScaler || (width == fittedWidth && height == fittedHeight))
		return;
	fittedWidth = width;
	fittedHeight = height;
	fittedScaler->matchWidthOrHeight =
	    FitMatch(static_cast<float>(width), static_cast<float>(height), fittedScaler->referenceResolution.x,
	             fittedScaler->referenceResolution.y);
}

void UIController::OnDestroy() {
	// The delegate must name the same object and method as the one registered in InstallHooks.
	Pelkan::EventManager::Instance().UnRegisterEventHandler(
	    "LevelCompelted", Engine::MakeDelegate(this, &UIController::OnLevelCompelted));
	if (ScreenManager::Exists()) {
		ScreenManager* screens = ScreenManager::Instance();
		// Only the callbacks that captured this are cleared. The screens' AfterHide and the
		// popups' AfterShow play a sound and capture nothing, so they can stay.
		screens->AfterShow = nullptr;
		screens->OnSwitching = nullptr;
	}
	if (PopupManager::Exists()) {
		PopupManager* popups = PopupManager::Instance();
		popups->BeforeShow = nullptr;
		popups->AfterHide = nullptr;
		popups->TopPopupChanged = nullptr;
		popups->AfterAllHide = nullptr;
	}
	Pelkan::SingletonComponent<UIController>::OnDestroy();
}

void UIController::AfterAwake() {
	// Start of the 1.5 s minimum that Initial enforces for the loader.
	InitialBeginTime = RealNow();
	if (loaderPage)
		loaderPage->SetActive(true);
	if (topContainer) {
		// Remembered before DisableTopButton can move the bar to the first place, since this index
		// is how it finds the way back.
		_TopContainerSiblingIndex = static_cast<int>(topContainer->SiblingIndex());
		_TopContainerCG = topContainer->GetComponent<Engine::CanvasGroup>();
		if (!_TopContainerCG)
			_TopContainerCG = topContainer->AddComponent<Engine::CanvasGroup>();
		// The bar stays invisible and lets touches through during loading. Initial restores the
		// alpha; blocksRaycasts is next written by DisableTopButton.
		_TopContainerCG->alpha = 0;
		_TopContainerCG->blocksRaycasts = false;
	}
	if (lotteryButton) {
		lotteryButton->AddListener([] {
			if (PopupManager* popups = PopupManager::Instance())
				popups->Insert("LotteryPopup");
		});
		lotteryButton->gameObject()->SetActive(ConfigHelper::Instance().EnableLottery);
	}
	Engine::Input::SetMultiTouchEnabled(false);
	if (ThemeManager* themes = ThemeManager::Instance()) {
		// The handler is added before Initial is called, so a completion raised during that call
		// still reaches it. It gives the themes their level ranges first, because the log lines
		// below read the start and unlock levels.
		themes->OnInitializeCompleted.Add(Engine::Delegate<>(std::function<void()>([] {
			ThemeManager* registry = ThemeManager::Instance();
			if (!registry || registry->Themes.empty())
				return;
			ThemeManager::AssignLevelRanges(registry->Themes);
			for (const auto& theme : registry->Themes)
				Log::Info(_LogTag, Format::Fill("主题:{0}(Id:{1}),起始关卡:{2},解锁关卡:{3}", theme->Name, theme->Id,
				                                theme->StartLevel, theme->UnlockLevel));
		})));
		themes->Initial();
	}
}

void UIController::BeforeStart() {
	Model& context = Model::Instance();
	// The background's parent serves twice: the root canvas is looked up from it here, and the
	// canvas scaler is taken from it further down.
	Engine::GameObject* backgroundParent = backgroundImage ? backgroundImage->gameObject()->Parent() : nullptr;
	Engine::Canvas* rootCanvas =
	    backgroundParent ? backgroundParent->GetComponentInParent<Engine::Canvas>(true) : nullptr;
	const float screenWidth = static_cast<float>(Engine::Device::ScreenWidth());
	const float screenHeight = static_cast<float>(Engine::Device::ScreenHeight());
	context.SetAppVersion(ApplicationVersion);
	context.SetScreenWidth(screenWidth);
	context.SetScreenHeight(screenHeight);
	context.SetDPI(Engine::Device::Dpi());
	context.SetRenderMode(Pelkan::Model::RenderMode::ScreenSpaceOverlay);
	context.SetRootCanvas(rootCanvas);
	// The top bar's parent is the rectangle that gets inset for a notch, so everything under it
	// moves together.
	RootTransform = topContainer ? Engine::RectTransform::Of(topContainer->Parent()) : nullptr;

	const Engine::Device::Rect safe = Engine::Device::SafeArea();
	// The safe area is measured from the bottom edge. On a screen 2400 high with a safe area at y
	// 60 and height 2240, total is 160, top 100 and bottom 60.
	const float total = screenHeight - safe.height;
	const float top = screenHeight - safe.height - safe.y;
	const float bottom = safe.y;
	Log::Info(_LogTag, Format::Fill("RenderMode:{0},Screen:{1}x{2},SafeArea:({3},{4},{5},{6}),total:{7},top:{8},"
	                                "bottom:{9},Model:{10},OS:{11}",
	                                static_cast<int>(context.RenderMode()), screenWidth, screenHeight, safe.x, safe.y,
	                                safe.width, safe.height, total, top, bottom, Engine::Device::Model(),
	                                Engine::Device::OperatingSystem()));
	// An iPad keeps the full height even when its safe area is smaller than the screen.
	if (total > 0 && !context.IsIpad()) {
		context.SetIsNotchScreen(true);
		context.SetTopNotchHeight(top);
		context.SetBottomNotchHeight(bottom);
		// Lowering offsetMax pulls the top edge down and raising offsetMin lifts the bottom edge,
		// so each inset shrinks the rectangle from its own side.
		if (RootTransform && top > 0)
			RootTransform->SetOffsetMax(RootTransform->offsetMax() - Engine::Vector2{0, top});
		if (RootTransform && bottom > 0)
			RootTransform->SetOffsetMin(RootTransform->offsetMin() + Engine::Vector2{0, bottom});
	}
	Log::Info(_LogTag, Format::Fill("是否适配刘海屏: {0}, 适配上刘海: {1}, 适配下刘海: {2}", context.IsNotchScreen(),
	                                top > 0, bottom > 0));

	Engine::CanvasScaler* scaler = backgroundParent ? backgroundParent->GetComponent<Engine::CanvasScaler>() : nullptr;
	// Without a scaler the reference size already held by the context is used, and it is written
	// back unchanged below.
	const float rx = scaler ? scaler->referenceResolution.x : context.ReferenceResolutionX();
	const float ry = scaler ? scaler->referenceResolution.y : context.ReferenceResolutionY();
	// The root rectangle's size in canvas units, from the screen and the insets at this reference.
	const float unit = screenWidth / rx;
	// Dividing the screen width by unit gives rx again, so the width equals the reference width
	// and the height carries the difference in shape. For a 1000x2000 reference on a 2000x5000
	// screen without insets, unit is 2, w is 1000 and a is 2500.
	const float w = RootTransform ? screenWidth / unit : rx;
	const float a = RootTransform ? (screenHeight - (context.IsNotchScreen() ? total : 0)) / unit : ry;
	context.SetReferenceResolutionX(rx);
	context.SetReferenceResolutionY(ry);
	context.SetGameAreaWidth(w);
	context.SetGameAreaHeight(a);
	// Screen pixels per reference unit, measured inside the safe area rather than over the whole
	// screen.
	context.SetXScale(safe.width / rx);
	context.SetYScale(safe.height / ry);
	const float r = a / w;
	const float reference = ry / rx;
	float scale = 1;
	float match = 0;
	// Either branch yields a scale of at least 1, the factor by which the area's shape departs
	// from the reference. With a reference ratio of 2, an area ratio of 1.6 gives 2 / 1.6 = 1.25
	// and one of 2.5 gives 2.5 / 2 = 1.25.
	if (r < reference) {
		Log::Info(_LogTag, Format::Fill("按宽裁剪,比例{0}", r));
		context.SetAspectMode(Pelkan::Model::AspectMode::WidthControlsHeight);
		scale = reference / r;
		match = 0;
	} else {
		Log::Info(_LogTag, Format::Fill("按高裁剪,比例{0}", r));
		context.SetAspectMode(Pelkan::Model::AspectMode::HeightControlsWidth);
		scale = r / reference;
		match = 1;
	}
	// The context holds width over height, the inverse of the ratios compared above: 0.5 for a
	// 1000x2000 reference.
	context.SetAspectRatio(1 / reference);
	Log::Info(_LogTag, context.ToString());
	if (backgroundImage) {
		if (auto* fitter = backgroundImage->gameObject()->GetComponent<Engine::AspectRatioFitter>()) {
			// The cast relies on the context's enum and the fitter's enum numbering their modes
			// alike.
			fitter->SetAspectMode(static_cast<Engine::AspectRatioFitter::AspectMode>(context.AspectMode()));
			fitter->SetAspectRatio(context.AspectRatio());
		}
	}
	(void)match;
	if (scaler) {
		// Uses the full screen size, not the inset area, just as LateUpdate does. Recording the
		// size here keeps LateUpdate idle until the window changes.
		scaler->matchWidthOrHeight = FitMatch(screenWidth, screenHeight, rx, ry);
		fittedScaler = scaler;
		fittedWidth = Engine::Device::ScreenWidth();
		fittedHeight = Engine::Device::ScreenHeight();
	}
	if (backgroundImage) {
		Engine::RectTransform* background = Engine::RectTransform::Of(backgroundImage->gameObject());
		// Multiplies the scale set in the scene instead of replacing it, so running this step
		// twice would enlarge the background twice.
		if (autoScaleBackground)
			background->SetLocalScale(background->LocalScale() * scale);
		background->SetAnchorMin({0, 0});
		background->SetAnchorMax({1, 1});
		background->SetOffsetMin({0, 0});
		background->SetOffsetMax({1, 1});
	}
	// Comes last, so the popups start with the screen facts already in the context.
	if (PopupManager* popups = PopupManager::Instance())
		popups->Initial();
}

Engine::Routine UIController::Initial() {
	Pelkan::LoaderHelper::RenewProgress(1);
	co_await Engine::Wait::NextFrame();
	Log::Info(_LogTag, "正在初始化界面...");
	// Installed before Home is shown, so the first screen already passes through the switching and
	// shown handlers.
	InstallHooks();
	const float elapsed = RealNow() - InitialBeginTime;
	// Holds the loader for the rest of the 1.5 s: if 0.6 s have passed since AfterAwake, this
	// waits another 0.9 s.
	if (elapsed < 1.5f) {
		Log::Info(_LogTag, Format::Fill("加载过快,延迟{0}s", 1.5f - elapsed));
		co_await Engine::Wait::Seconds(1.5 - elapsed);
	}
	if (ScreenManager* screens = ScreenManager::Instance())
		screens->Show("Home");
	// The bar hidden in AfterAwake appears once Home has been asked for, while the loader page is
	// still active.
	if (_TopContainerCG)
		_TopContainerCG->alpha = 1;
	Log::Info(_LogTag, Format::Fill("初始化界面完成,总耗时:{0}s", RealNow()));
	Pelkan::LoaderHelper::LoadCompleted();
	if (loaderPage)
		loaderPage->SetActive(false);
	Pelkan::EventManager::Instance().SendEvent("AdjustForAd");
	// Whoever waits for this routine resumes a second after the loader has gone.
	co_await Engine::Wait::Seconds(1);
}

// The lambdas hold a raw this, so each one added here that captures it needs a matching line in
// OnDestroy.
void UIController::InstallHooks() {
	Pelkan::EventManager::Instance().RegisterEventHandler("LevelCompelted",
	                                                      Engine::MakeDelegate(this, &UIController::OnLevelCompelted));
	if (ScreenManager* screens = ScreenManager::Instance()) {
		screens->AfterShow = [this](Pelkan::Screen* screen) { OnScreenShown(screen); };
		screens->OnSwitching = [this](Pelkan::Screen* previous, Pelkan::Screen* next) {
			OnScreenSwitching(previous, next);
		};
		screens->AfterHide = [](const std::string&) { CommHelper::PlayAudio(ResPath::ClosePageAudio); };
	}
	if (PopupManager* popups = PopupManager::Instance()) {
		popups->BeforeShow = [this](Pelkan::Popup* popup) { OnPopupBeforeShow(popup); };
		popups->AfterShow = [](Pelkan::Popup*) { CommHelper::PlayAudio(ResPath::OpenPageAudio); };
		popups->AfterHide = [this](Pelkan::Popup* popup) { OnPopupHidden(popup); };
		popups->TopPopupChanged = [this](Pelkan::Popup* popup) { OnTopPopupChanged(popup); };
		popups->AfterAllHide = [this] { OnAllPopupsHidden(); };
	}
}

void UIController::OnScreenShown(Pelkan::Screen* screen) {
	CommHelper::PlayAudio(ResPath::OpenPageAudio);
	// The settings are read after the bar is built: each screen shown shows or hides the wheel's button.
	if (screen)
		ShowLotteryButton(screen->Id());
	// Asked for on each screen shown, because a popup that allows no ads may have hidden the
	// banner.
	CommHelper::ShowBannerAd();
}

void UIController::OnScreenSwitching(Pelkan::Screen* previous, Pelkan::Screen* next) {
	// A missing screen becomes an empty id, which is also what the ScreenSwitching listeners
	// receive for it.
	const std::string from = previous ? previous->Id() : "";
	const std::string to = next ? next->Id() : "";
	Log::DebugLog(_LogTag, "页面切换:" + from + "-->" + to);
	if (storeButton) {
		if (next && next->EnableShowStore()) {
			storeButton->SetActive(true, true);
			storeButton->ShowGiftPackageTimer(to);
		} else {
			storeButton->SetActive(false, true);
		}
	}
	// The first screen has no predecessor, so no stay is logged for it, though the listeners below
	// are still told.
	if (previous) {
		const Engine::TimeSpan stay = ScreenManager::Instance()->ResidenceTime;
		LogPageSwitching(from, WholeSeconds(stay), "从[" + from + "]切换到[" + to + "]");
	}
	ScreenSwitching.Invoke(from, to);
}

void UIController::OnPopupBeforeShow(Pelkan::Popup* popup) {
	// The screen hidden here comes back in OnAllPopupsHidden, not when this one popup closes.
	if (popup->HideActiveScreen())
		ScreenManager::Instance()->HideCurrentScreen();
	Log::DebugLog(_LogTag, "Show " + popup->Id());
	if (!popup->EnableShowAd())
		Pelkan::Ads::MobileAdsHelper::Instance().HideBannerAd();
}

void UIController::OnPopupHidden(Pelkan::Popup* popup) {
	const std::string id = popup->Id();
	Log::DebugLog(_LogTag, "Hide " + id);
	CommHelper::PlayAudio(ResPath::ClosePageAudio);
	// The sale image is renewed when the store closes, ahead of the ignore check, which suppresses
	// nothing but the log entry.
	if (id == "StorePopup" && storeButton)
		storeButton->ShowStoreSaleImage();
	if (_IgnoreSet.count(id))
		return;
	LogPageSwitching(id, WholeSeconds(PopupManager::Instance()->ResidenceTime), "关闭页面[" + id + "]");
}

void UIController::OnTopPopupChanged(Pelkan::Popup* popup) {
	// There are three cases. With no popup, or one that allows the store, the bar is touchable in
	// its own place. With a popup that leaves the screen visible, the bar is blocked and moved to
	// the first place while the store button stays. With a popup that replaces the screen, the
	// store button goes and the bar is left alone. While _KeepStoreStatus is set, none of this
	// happens.
	if (!_KeepStoreStatus) {
		if (!popup || popup->EnableShowStore()) {
			DisableTopButton(false, false);
			if (storeButton)
				storeButton->SetActive(true, true);
		} else if (!popup->HideActiveScreen()) {
			DisableTopButton(true, true);
			if (storeButton)
				storeButton->SetActive(true, true);
		} else if (storeButton) {
			storeButton->SetActive(false, true);
		}
	}
	// Outside the check above, so the effects are hidden under a full-screen popup even while the
	// store status is kept.
	if (popup && popup->HideActiveScreen())
		PtclControl.HideItem();
}

// Undoes what the popup handlers did: the screen, the store button, the banner and the effects
// return. Clearing the flag limits a kept store status to one run of popups.
void UIController::OnAllPopupsHidden() {
	Log::DebugLog(_LogTag, "所有弹窗已关闭");
	ScreenManager::Instance()->ShowCurrentScreen();
	if (storeButton)
		storeButton->SetActive(true, true);
	CommHelper::ShowBannerAd();
	_KeepStoreStatus = false;
	PtclControl.ResumeItem();
}

void UIController::OnLevelCompelted(const Engine::Args&) {
	if (storeButton)
		storeButton->ShowStoreSaleImage();
}

// Blocking touches and changing the place are separate: setFirstIndex false puts the bar back at
// the index recorded in AfterAwake, whatever isDisable says.
void UIController::DisableTopButton(bool isDisable, bool setFirstIndex) {
	Log::DebugLog(_LogTag, Format::Fill("是否禁用顶部按钮:{0}", isDisable));
	if (!topContainer)
		return;
	if (_TopContainerCG)
		_TopContainerCG->blocksRaycasts = !isDisable;
	if (setFirstIndex)
		topContainer->SetAsFirstSibling();
	else
		topContainer->SetSiblingIndex(static_cast<size_t>(_TopContainerSiblingIndex));
}

void UIController::ShowStoreShiny() {
	if (storeButton)
		storeButton->SetActive(true, true);
}

void UIController::ShowLotteryButton(const std::string& screenId) {
	if (!ConfigHelper::Instance().EnableLottery || !lotteryButton)
		return;
	// An empty id stands for the current screen.
	const std::string id = screenId.empty() ? ScreenManager::Instance()->CurrentScreenId() : screenId;
	if (id == "Game")
		Pelkan::AnimHelper::AnimHide(lotteryButton->gameObject(), 0.2f);
	else if (!lotteryButton->gameObject()->ActiveSelf())
		Pelkan::AnimHelper::AnimShowByZoom(lotteryButton->gameObject());
}

void UIController::ChangeTheme(const std::shared_ptr<Theme>& theme) {
	if (!theme)
		return;
	Log::Info(_LogTag, "切换主题" + theme->Name);
	// The switch happens in a coroutine, so the new theme is not yet active when this returns.
	StartCoroutine(CollectAnim(theme));
}

// Takes the pointer by value: the coroutine keeps its own share, and the theme stays alive across
// the frame wait. It is unlocked before it is made active.
Engine::Routine UIController::CollectAnim(std::shared_ptr<Theme> theme) {
	co_await Engine::Wait::NextFrame();
	if (ThemeManager* themes = ThemeManager::Instance()) {
		themes->UnlockTheme(*theme);
		themes->SetActiveTheme(theme, true);
	}
}

void UIController::SetCoinsText(int coins, bool playAnimination) {
	if (coinController)
		coinController->SetCoinsText(coins, playAnimination);
}

} // namespace Gridwell
