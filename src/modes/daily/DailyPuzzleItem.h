#pragma once

#include "core/framework/BaseBehaviour.h"
#include "core/themes/KvButton.h"

#include <functional>
#include <vector>

namespace Engine {
class GameObject;
class Image;
} // namespace Engine

namespace Gridwell {

class KvText;

// One cell of the daily calendar: a day of the month (or a blank before the first), its look as a past
// day, today or a future day, its star and the selection border. Pooled by the calendar.
class DailyPuzzleItem : public KvButton {
public:
	using ClickAction = std::function<void(DailyPuzzleItem*, bool anim)>;

	Engine::GameObject* contentContainer = nullptr;
	KvText* dayText = nullptr;
	Engine::GameObject* defaultContainer = nullptr;
	Engine::GameObject* todayContainer = nullptr;
	Engine::GameObject* selectedBorder = nullptr;
	Engine::GameObject* starContainer = nullptr;
	std::vector<Engine::Image*> starImages;
	int Day = -1;
	int StartNum = -1;
	bool IsSelected = false;

	// A negative day makes a blank cell; position is the day minus today's day.
	void Initial(int day, int stars, int position, ClickAction click);
	using KvButton::Initial;
	void SetSelect(bool selected);
	// n lit stars (1 for a completed day), the rest grey.
	void SetStar(int n);
	Engine::Image* GetImage(int index) const;

	static Engine::GameObject* Build(Engine::GameObject* parent);

	static constexpr const char* _LogTag = "DailyPuzzleItem";

private:
	bool hasListener = false;
	ClickAction clickAction;
};

// A milestone label under the calendar's bar: its coins and the mark once collected.
class DailyPuzzleRewardItem : public Pelkan::BaseBehaviour {
public:
	Engine::GameObject* getedIcon = nullptr;
	KvText* rewardText = nullptr;
	Engine::Image* rewardImage = nullptr;
	Engine::GameObject* vipIcon = nullptr;
};

} // namespace Gridwell
