#pragma once

#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"
#include "platform/routine/RoutineScheduler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class CanvasGroup;
class Image;
class Sprite;
} // namespace Engine

namespace Gridwell {

class KvButton;

// "RatePopup": the player gives one to five stars. Five lead to the store rating (in the app or on the
// store page, as the one input element says), fewer to a feedback mail; the count is saved as the
// profile's RateStar. A player who never rated first sees a demo that lights all five stars. The in-app
// rating closes the popup when the plug-in answers, but only the show that asked for it, and only while it
// is still open. Main thread only.
class RatePopup : public Pelkan::Popup {
public:
	static constexpr const char* _LogTag = "RatePopup";
	static constexpr int STAR_COUNT = 5;

	// Parts.
	std::vector<KvButton*> starList;
	KvButton* rateButton = nullptr;
	std::shared_ptr<const Engine::Sprite> selectedSprite;
	std::shared_ptr<const Engine::Sprite> unSelectedSprite;
	Engine::Image* handlImage = nullptr;
	// Takes no input while the demo plays.
	Engine::CanvasGroup* content = nullptr;

	// State of the run.
	int startNum = 0;
	bool _HasClickRate = false;
	bool _InApp = true;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();
	std::string Id() const override { return "RatePopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	// The rate button's action.
	void GoToRate();
	// Chooses num stars (0 to 5); animated, the stars light 0.1 s apart.
	void SetStar(int num, bool playAnim);

private:
	Engine::Routine SetStarRoutine(int num, bool playAnim);
	Engine::Routine PlayAnim();
	void UpdateButton(int stars);
	void SetLit(int index, bool lit);
	void StopRoutines();
	void CloseAfterRating(uint64_t show);

	Engine::RoutineHandle starRoutine;
	Engine::RoutineHandle demoRoutine;
	// Counts the shows, so a late answer of the plug-in closes only the show that asked for it.
	uint64_t showSerial = 0;
};

} // namespace Gridwell
