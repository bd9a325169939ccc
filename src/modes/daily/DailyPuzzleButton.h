#pragma once

#include "core/controls/EdgeLightButton.h"
#include "platform/base/DateTime.h"

#include <memory>

namespace Engine {
class GameObject;
class Image;
class Sprite;
} // namespace Engine

namespace Gridwell {

class KvText;

// Home's way into the daily puzzle: the day of the month on offer, a lit star once that day is done
// and a badge while it is not. It reads the daily source and starts nothing; Home attaches the click.
// Main thread only.
class DailyPuzzleButton : public EdgeLightButton {
public:
	Engine::Image* dayBackground = nullptr;
	Engine::Image* dayBackgroundEdge = nullptr;
	KvText* dayText = nullptr;
	Engine::GameObject* lightStar = nullptr;
	Engine::GameObject* grayStar = nullptr;
	Engine::GameObject* newIcon = nullptr;
	Engine::DateTime CurrentDate;

	// Shows the day the daily source offers; a button already shown only refreshes. The flag is unused.
	void SetActive(bool show, bool playAnim) override;

	// Builds the button under parent, with its day badge, stars and "new" mark.
	static DailyPuzzleButton* Build(Engine::GameObject* parent, Engine::Vector2 size);

	// The star sprites of the shared sprite source, or the icon sheet's stars when it has none.
	static std::shared_ptr<const Engine::Sprite> StarSprite(bool lit, bool small);

protected:
	// The day's number and which star shows.
	void ShowDay(const Engine::DateTime& date);
	static void Fill(DailyPuzzleButton* button);
};

} // namespace Gridwell
