#pragma once

#include "modes/daily/DailyPuzzleButton.h"

namespace Gridwell {

// The calendar's play button: the picked day and one of three looks, free, for coins or after a
// rewarded ad. The calendar attaches the click and decides the look. Main thread only.
class ComplexDailyPuzzleButton : public DailyPuzzleButton {
public:
	enum class PlayStatus { Free = 0, ByCoin = 1, ByWatchAd = 2 };

	Engine::GameObject* freeContianer = nullptr;
	Engine::GameObject* byCoinContainer = nullptr;
	KvText* costCoinText = nullptr;
	Engine::GameObject* byWatchAdContainer = nullptr;

	PlayStatus Status() const { return status; }
	// Shows exactly the look of the status.
	void SetStatus(PlayStatus value);
	// Shows the given day; with playAnim an inactive button zooms in, else it is simply shown.
	void SetActive(bool show, bool playAnim, const Engine::DateTime& date);
	using DailyPuzzleButton::SetActive;

	static ComplexDailyPuzzleButton* Build(Engine::GameObject* parent, Engine::Vector2 offset);

private:
	PlayStatus status = PlayStatus::Free;
};

} // namespace Gridwell
