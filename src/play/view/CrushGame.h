#pragma once

#include "play/view/GameBase.h"

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

// The word-search view on the "Game" screen, one instance for normal levels and the daily puzzle: the play
// mode of the level in play picks its source. For now it lays out the board panel, the word-list area,
// the hint line and the tool bar, and greets each level with the begin banner; the grid, the word list
// and the tools fill it in. Main thread only.
class CrushGame : public GameBase {
public:
	~CrushGame() override;

	// Scene references of its own.
	// The fixed-size panel inside the board area that holds the grid.
	Engine::GameObject* boardPanel = nullptr;
	Engine::GameObject* wordListContainer = nullptr;
	Engine::GameObject* searchButton = nullptr;
	Engine::GameObject* lettersHintButton = nullptr;
	Engine::Text* levelHintText = nullptr;

	ToolButtonUI* lettersHintTool = nullptr;
	ToolButtonUI* searchTool = nullptr;

	// GameBase.
	IGamePlay* GamePlay() override;
	void AfterSynachronizedData() override {}
	Engine::Routine CompleteLevelCore(std::shared_ptr<ActiveLevel> level, bool isFirstCompleted,
	                                  bool isFromSelect) override;
	std::vector<ToolButtonUI*> GetToolButtons() override { return {lettersHintTool, searchTool}; }
	void RenewToolButton(const std::string& type, int freeNumber) override {}
	std::string _LogTag() const override { return "CrushGame"; }
	void Initial() override;
	void AfterShow() override;
	// The watch-ad button from passed level 5 on, while the tool bar is fully on screen.
	bool EnableShowWatchAdButton() override;
	// The rate prompt on the first level of the odd categories from the third on, in normal play.
	bool EnableShowRate() override;

private:
	void OnFadeOutLevelBeginHint(const Engine::Args& data);

	bool initialised = false;
	// The sources this view plays for.
	std::vector<IGamePlay*> viewOf;
};

} // namespace Gridwell
