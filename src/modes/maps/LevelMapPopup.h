#pragma once

#include "core/framework/ObjPool.h"
#include "core/lists/ExpandableListHandler.h"
#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"
#include "platform/scene/ObjectTemplate.h"

#include <memory>
#include <string>

namespace Engine {
class GameObject;
class RectTransform;
class ScrollRect;
} // namespace Engine

namespace Gridwell {

class PackInfo;

// The chapter map "LevelMapPage": an accordion over the chapters of the normal catalogue. The list is
// built once, hidden, as soon as the normal levels are loaded, and re-aimed hidden at the chapter of the
// current level after a cloud merge and after each first completion of a word-search level, so that
// opening it is immediate; opened earlier, it shows the loading mask until the list is built. The
// re-aiming routine runs on the dispatcher's host, since it deactivates the popup on its way. Main
// thread only.
class LevelMapPopup : public Pelkan::Popup {
public:
	using ChapterList = Pelkan::ExpandableListHandler<std::shared_ptr<PackInfo>>;

	// Scene references.
	Engine::ScrollRect* scrollRect = nullptr;
	Engine::RectTransform* packListContainer = nullptr;
	Engine::ObjectTemplate packListItemTemplate;
	Engine::ObjectTemplate levelListItemTemplate;
	float expandAnimDuration = 0.2f;
	Engine::GameObject* contentContainer = nullptr;
	Engine::GameObject* loadingMaskContainer = nullptr;

	// State.
	std::unique_ptr<ChapterList> expandableListHandler;
	std::unique_ptr<Pelkan::ObjPool> levelListItemPool;
	// The list must be re-aimed at the current chapter.
	bool _HasRenew = true;
	// The list has been built.
	bool _HasInitialPopup = false;
	// The player opened the map and it is showing.
	bool _ClickMapButton = false;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();

	// Page.
	std::string Id() const override { return "LevelMapPage"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	// Routines.
	Engine::Routine Display(bool IsFromInitial);
	Engine::Routine ShowLoading();

	static constexpr const char* _LogTag = "LevelMapPage";

protected:
	void OnDestroy() override;

private:
	void OnSynchronizedData(const Engine::Args& data);
	void OnLevelCompelted(const Engine::Args& data);
	void OnLevelsLoaded();
	void StartRenew(bool IsFromInitial);
	void SetCloseInteractable(bool interactable);
	// Transparent, or opaque; a transparent map lets taps through to the screen under it.
	void SetVisible(bool visible);
	void AimAtCurrentChapter();

	uint64_t levelsLoadedToken = 0;
	bool maskShown = false;
};

} // namespace Gridwell
