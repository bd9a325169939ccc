#pragma once

#include "core/framework/ObjPool.h"
#include "core/lists/LoopScrollDataProvider.h"
#include "core/pages/Popup.h"
#include "modes/quotes/QuotesMapParameters.h"
#include "platform/routine/Routine.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/tween/Tween.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class LoopVerticalScrollRect;
class RectTransform;
} // namespace Engine

namespace Gridwell {

class KvButton;
class LevelData;
class QuotesLevelMapUI;

// The quotes map "QuotesLevelMapPopup": a bottom-up path of sub-maps, one per category of quotes plus its
// gift, topped by "Coming Soon", on a recycling list that makes only the sub-maps in view. Built once,
// hidden, as soon as the quotes load; each show re-positions at the current level, or after a first
// completion plays the progress sequence (lotus move, gift, next level) on the dispatcher's host, so that
// it outlives the map. Main thread only.
class QuotesLevelMapPopup : public Pelkan::Popup {
public:
	// Scene references.
	std::vector<Engine::ObjectTemplate> quotesLevelItemUIs;
	Engine::LoopVerticalScrollRect* scrollRect = nullptr;
	Engine::GameObject* levelMapBottomContainer = nullptr;
	KvButton* gotoCurrentLevelButton = nullptr;
	Engine::GameObject* templateHolder = nullptr;
	Engine::GameObject* guideMask = nullptr;
	Engine::GameObject* guideFinger = nullptr;
	Engine::GameObject* guideTextContainer = nullptr;

	// State.
	std::vector<std::unique_ptr<Pelkan::ObjPool>> quotesLevelItemUIPool;
	bool _IsFirstUpdatePackLevel = true;
	int _FirstLevelNum = 1;
	int _LevelsCountPerCategory = 1;
	bool _QuotesCategoryRewardFlag = false;
	QuotesMapParameters _Data;
	bool _ScrollShowAnimBgFlag = false;
	Engine::TweenPtr guideFingerAnimSeq;
	bool _HasInitial = false;
	// Quote level number to sub-map index, counted from 0 at the bottom.
	std::map<int, int> _LevelDic;
	Pelkan::LoopScrollDataProvider provider;
	// The map takes no touches while the progress sequence runs.
	bool sequenceRunning = false;

	static constexpr int LevelMapSubMapTemplateNum = 3;
	static constexpr const char* _LogTag = "QuotesLevelMapPopup";

	int _LastLevelNum() const;

	QuotesLevelMapPopup();
	~QuotesLevelMapPopup() override;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();

	// Page.
	std::string Id() const override { return "QuotesLevelMapPopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;
	void CloseButtonClick() override;

	// Map.
	Engine::Routine GotoLevelMap(bool forceRenew, bool location);
	void CreateLevelMapData();
	Engine::Routine GotoSpecialLevel(int levelNum, std::function<void()> callback, bool fromGoToCurBtn);
	Engine::Routine DealScroll(int level, Engine::RectTransform* content, std::function<void()> callback,
	                           bool fromGoToCurBtn);
	int GetLevelButtonPosition(const std::string& levelNumText, Engine::RectTransform* content) const;
	Engine::Routine LevelChangeAnim();
	void ShowSubMapAnimBg(bool show);
	void ShowSubMapBtnAnim(bool show);
	// The sub-maps now in the list's content, bottom first.
	std::vector<QuotesLevelMapUI*> SubMapsInContent() const;

	// The tap on a slot, or the sequence's own request.
	void OnLevelClicked(std::shared_ptr<LevelData> level);
	// The rows the list now shows.
	void OnViewChanged(std::vector<Engine::GameObject*> rows);

	// First-visit guide.
	void FirstEnterGuide();
	Engine::Routine GuideFingerAnim();
	void ClearGuide();

protected:
	void OnDestroy() override;

private:
	class BottomUp;

	void OnQuotesLoaded();
	Engine::Routine PreBuild();
	void AfterPositioned();
	void OnGotoCurrent();

	std::unique_ptr<BottomUp> bottomUp;
	uint64_t loadedToken = 0;
	uint64_t clickToken = 0;
	uint64_t viewToken = 0;
	Engine::RoutineHandle guideRoutine;
};

} // namespace Gridwell
