#pragma once

#include "core/framework/ObjPool.h"
#include "platform/routine/Routine.h"
#include "play/view/ToolButtonUI.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class RectTransform;
class Text;
} // namespace Engine

namespace Pelkan {
class ProgressBar;
class RadisProgressBar;
} // namespace Pelkan

namespace Gridwell {

class ActiveLevel;
class KvButton;

// The bonus-words button of the game views: the count of the level's bonus words, a panel listing them,
// and the stages that span all levels, each paying FoundBounsWordsRewardCoins. A stage is counted and paid
// in the same step as its last word, and saved, before its burst plays, so a kill never loses or repeats
// it. Only levels not completed before, outside the daily puzzle, count. Main thread only.
class BonusWordsButton : public ToolButtonUI {
public:
	// Scene parts; BuildView makes them when the scene gave none.
	Engine::ObjectTemplate itemTemplate;
	Engine::GameObject* scrollArea = nullptr;
	Engine::GameObject* bounsWordsContainer = nullptr;
	Pelkan::RadisProgressBar* radisProgressBar = nullptr;
	Pelkan::ProgressBar* progressBar = nullptr;
	Engine::Text* currentText = nullptr;
	Engine::GameObject* wordsContianer = nullptr;
	Engine::GameObject* buttonMask = nullptr;
	Engine::Text* coinNumber = nullptr;
	KvButton* closeButton = nullptr;
	Engine::GameObject* uiContainer = nullptr;
	Engine::GameObject* bonusWordCompleteParticle = nullptr;
	Engine::GameObject* tipText = nullptr;
	Engine::GameObject* heightContainer = nullptr;
	Engine::GameObject* popupHeader = nullptr;

	// The panel goes under panelParent (the game view), over everything else of the view.
	void BuildView(Engine::GameObject* panelParent);

	using ToolButtonUI::Initial;
	void Initial(std::function<int()> getCurrentBoundsWordsCount);
	void Renew(bool levelCompleted, bool initial);
	void SetHeaderStatus(bool completed);
	// One new bonus word, already added to the level's found bonus words.
	Engine::Routine FoundBonusWord(bool levelCompleted);
	// Opens the panel with the words in the order given, or closes it when it is open.
	void Show(const std::vector<std::string>& words, bool levelCompleted);
	// The view's entry: the level's found bonus words; true when the panel opened.
	bool OpenList(const std::set<std::string>& words, bool levelCompleted);
	void Hide();
	void Shake();
	void SetParticleDown();
	// Presents a completed stage's coins, paid already when the stage completed.
	void Reward(int total);
	static int GetCurrentDestionNum(int stage);

	Engine::RectTransform* TextContainer() const { return textContainer; }
	std::function<void()> AfterHide;
	// Whether a bonus word of the given level is this button's to count; every view has a button of its
	// own, and only the view playing the level counts it. Unset: every word counts.
	std::function<bool(const ActiveLevel&)> CountsFor;
	// The count of the level's found bonus words; kept for the views that read it.
	std::function<int()> FoundCount;

	bool _AnimFlag = false;
	bool _ContainerShaking = false;
	int _BonusWordsCount = 0;

	static constexpr const char* _LogTag = "BonusWordsButton";

private:
	void Run(Engine::Routine routine);
	Engine::Routine ShakeRoutine();
	Engine::Routine Pulse();
	void ShowProgress(float progress);
	// Counts the word towards its stage; pays and saves a completed stage. True when a stage completed.
	bool CountWord(int& target);

	Engine::RectTransform* textContainer = nullptr;
	std::unique_ptr<Pelkan::ObjPool> itemPool;
	bool hooked = false;
	bool isOpen = false;
};

} // namespace Gridwell
