#pragma once

#include "core/framework/BaseBehaviour.h"
#include "core/framework/EventCategory.h"
#include "core/framework/EventEntity.h"
#include "platform/base/Args.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Vector.h"
#include "play/game/GameEnums.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class GameObject;
class ParticleSystem;
class RectTransform;
class Text;
} // namespace Engine

namespace Pelkan::Ads {
struct AdContext;
struct RewardInfo;
} // namespace Pelkan::Ads

namespace Gridwell {

class ActiveLevel;
class BonusWordsButton;
class IGamePlay;
class KvButton;
class LevelBeginHint;
class LevelData;
class SelectedWordHandler;
class ToolButtonUI;

// The base of every view on the "Game" screen. It starts and completes a level, keeps the view's game
// state, the per-level play clock (summed over every visit to an unfinished level, for the run), the
// streaks of correct and wrong words and the accounting of tool use, wires the controls every view has
// and moves the layout for tall screens and a freed banner. The game screen drives it: Initial once, then
// per show StartLevel, BeforeShow, Show (which calls AfterShow), and BeforeHide on leaving. Main thread only.
class GameBase : public Pelkan::BaseBehaviour {
public:
	GameBase() = default;
	~GameBase() override;

	// Scene references, set before Initial; read by the subclasses too.
	Engine::Text* topBarLevelText = nullptr;
	Engine::RectTransform* boardContainer = nullptr;
	LevelBeginHint* levelBeginHintContainer = nullptr;
	Engine::GameObject* bonusWordsListContainer = nullptr;
	Engine::GameObject* topButtonContainer = nullptr;
	Engine::GameObject* bottomCotainer = nullptr;
	Engine::GameObject* hintSelectOverlay = nullptr;
	Engine::GameObject* watchAdButton = nullptr;
	Engine::ParticleSystem* watchAdButtonPartical = nullptr;
	Engine::GameObject* shuffleButton = nullptr;
	Engine::GameObject* bonusWordButton = nullptr;
	Engine::GameObject* backButton = nullptr;
	// The preview of the word being formed; built with the word list.
	SelectedWordHandler* selectedWordHandler = nullptr;
	Engine::GameObject* toolButtonsContainer = nullptr;

	// State shared with the subclasses.
	PlayMode CurrentPlayMode = PlayMode::Normal;
	GameMode CurrentGameMode = GameMode::Normal;
	bool DelaySceneChange = false;
	int TipWatchAdTotal = 0;
	int TipWatchAdCurrent = 0;
	int TipWatchAdCurrentSum = 0;
	bool HasShowGiftPackage = false;
	bool _HasTipGetFreeTool = false;
	bool _HasGuidMsgPopup = false;
	ToolButtonUI* watchAd = nullptr;
	ToolButtonUI* shuffleTool = nullptr;
	BonusWordsButton* bonusWordsButton = nullptr;
	KvButton* backBtn = nullptr;
	std::map<std::string, std::pair<Engine::GameObject*, std::vector<Engine::ParticleSystem*>>> _ParticleList;
	std::string _Source;
	double _BeginPlayTime = 0;
	bool _HasFeedbackShowWatchAdButton = false;
	bool _HasAdjustPostion = false;
	bool _NeedAdjustPostion = false;
	int _InterstitialAdLevel = 0;
	// Banked seconds of unfinished levels, by play mode and level number.
	std::map<PlayMode, std::map<int, double>> _HistoryPlayTime;
	Engine::Vector2 _BottomContainerPos;
	Engine::Vector2 _WordGridPos;
	Engine::Vector2 _BonusWordsListPos;
	std::vector<ToolButtonUI*> _ToolButtons;

	// The view's own slots.
	virtual IGamePlay* GamePlay() = 0;
	virtual void AfterSynachronizedData() = 0;
	virtual Engine::Routine CompleteLevelCore(std::shared_ptr<ActiveLevel> level, bool isFirstCompleted,
	                                          bool isFromSelect) = 0;
	virtual std::vector<ToolButtonUI*> GetToolButtons() = 0;
	virtual void RenewToolButton(const std::string& type, int freeNumber) = 0;
	virtual std::string _LogTag() const { return "GamePageBase"; }

	// Lifecycle, in the order the game screen calls them.
	virtual void Initial();
	virtual void BeforeFirstShow();
	// False (logged) when the view has no source or the source no level: nothing started.
	bool StartLevel(std::shared_ptr<LevelData> levelData, PlayMode playMode, const std::string& source);
	virtual void BeforeShow();
	void Show(bool back);
	virtual void AfterShow() {}
	virtual void BeforeHide();

	// Ad, rate and tip decisions.
	virtual bool EnableShowWatchAdButton() { return true; }
	virtual bool EnableShowRate() { return true; }
	virtual void DealWhenContinousError(int errorCount) {}
	virtual void ShowMask(bool show);
	virtual void ClearGuid();
	// Offers the watch-ad button where the view allows it and a rewarded ad may be shown, else hides it.
	void ShowWatchAdButton();
	// Hides the button and stops its particles.
	void HideWatchAdButton();
	virtual void FirstCloseIntertistialAd() {}
	// Taken when a level is shown, after _InterstitialAdLevel counted it.
	bool EnableShowIntertistialAd();
	bool EnableGuidRate();
	// The close handling of the in-game rewarded ad; the reward itself is paid by the ad layer.
	void RewardByWatchAd(std::shared_ptr<Pelkan::Ads::RewardInfo> rewardInfo);
	// One-time tips: after the first bonus word, and the first offer of the watch-ad button.
	void FirstFoundExtraWord();
	void FirstTipWatchAd();
	void FirstOpenWatchAd(const Pelkan::Ads::AdContext& context);
	// Puts every tool button's holder behind the tip mask, those of except (may be null) above it.
	void SetToolButtonMask(const std::vector<ToolButtonUI*>* except);
	void ClearToolButtonMask();
	// Draws those tool buttons over the view's tip mask, where they take the tap the tip asks for; a view
	// whose mask lies over its tool bar overrides it.
	virtual void RaiseToolButtons(const std::vector<ToolButtonUI*>& tools) { (void)tools; }

	// Layout. A positive height moves the bottom area, the board's lower edge and the bonus list down.
	virtual void AdjustLayout(float height);
	virtual void AfterBack();

	// Completion.
	void CompleteLevel(std::shared_ptr<ActiveLevel> level, bool isFromSelect);
	virtual void AfterLevelCompleted(std::shared_ptr<ActiveLevel> level, bool isFirstPlay);

	// Play clock, in real seconds.
	void StartCountdown(const ActiveLevel& level);
	double StopCountdown(const ActiveLevel* level, bool levelCompleted);

	// Streaks.
	void SetContinueSelectWord(bool success);
	int CurrentContinueSelectCorrectWord() const { return _CurrentContinueSelectCorrectWord; }
	void SetCurrentContinueSelectCorrectWord(int value);
	int MaxContinueSelectCorrectWord() const { return _MaxContinueSelectCorrectWord; }
	int MaxContinueErrorTimes() const { return _MaxContinueErrorTimes; }
	void SetMaxContinueErrorTimes(int value);

	// State.
	Gridwell::GameState GameState() const { return _GameState; }
	// Raises "GameStateChanged" [old, new] before the value changes, so handlers read the old state.
	void SetGameState(Gridwell::GameState value);
	std::shared_ptr<ActiveLevel> CurrentLevel();

	// Tools.
	void DealWhenUseTool(const std::string& type, int coins);
	void LackOfCoinWhenUseTool(const std::string& type);
	void ShakeContainer(Engine::RectTransform* rect, int shakes);

protected:
	void CheckIsNeedAdjustLayout();
	void LogAnalytics(Pelkan::EventCategory category, const std::string& sub, const std::string& third,
	                  const std::string& remark, const std::vector<Pelkan::EventParameters::Entry>& parameters);

private:
	void OnBonusWordsClick();
	void OnAdjustForAd(const Engine::Args& data);
	void OnSynchronizedData(const Engine::Args& data);
	void OnFreeToolTimesChanged(const Engine::Args& data);
	void OnCheckWatchAdButtonStatus(const Engine::Args& data);
	void OnWatchAdClick();
	void OnRewardAdLoaded(const Pelkan::Ads::AdContext& context);
	void OnInterstitialAdClosed(const Pelkan::Ads::AdContext& context);
	void OnOpenStore(const Engine::Args& data);
	void SubscribeAds();
	void UnsubscribeAds();
	Engine::Routine RevealWatchAdButton();
	// The rate prompt, or an interstitial, then AfterShow.
	void ShowLevel();
	void RecordPositions();
	Engine::Routine Shake(Engine::RectTransform* rect, int shakes);

	Gridwell::GameState _GameState = Gridwell::GameState::None;
	int _MaxContinueSelectCorrectWord = 0;
	int _CurrentContinueSelectCorrectWord = 0;
	int _MaxContinueErrorTimes = 0;
	bool busHandlersAdded = false;
	bool adHandlersAdded = false;
	bool removeAdTipHandlersAdded = false;
	Engine::RoutineHandle revealing;
};

} // namespace Gridwell
