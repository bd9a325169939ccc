#pragma once

#include "core/framework/ObjPool.h"
#include "core/pages/Popup.h"
#include "platform/base/DateTime.h"
#include "platform/routine/Routine.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Engine {
class CanvasGroup;
class GameObject;
class GridLayoutGroup;
class Image;
class RectTransform;
} // namespace Engine

namespace Pelkan {
class ProgressBar;
namespace Ads {
struct RewardInfo;
}
} // namespace Pelkan

namespace Gridwell {

class ComplexDailyPuzzleButton;
class DailyPuzzleItem;
class DailyPuzzleRewardItem;
class KvButton;
class KvText;

// One milestone payment, kept while it runs.
struct DailyPuzzleRewardEntity {
	std::string Id;
	int RequireScore = 0;
	std::map<std::string, int> Reward;
	std::map<std::string, int> VipReward;
	bool HasCollect = false;
	bool IsCollectVip = false;
	std::string Name() const;
};

// The daily puzzle's month calendar "DailyPuzzleMainPopup": the days of today's month with the ones
// completed, the pick of today or a past day (free, for coins or after a rewarded ad), the next regular
// level when the pick cannot be played, and a bar of five star milestones paying coins. Which milestones
// are paid is decided from the saved record of the daily source, not from this run's animation: every
// showing pays what the month's completed days have reached and the record lacks, credit and mark in one
// step before a save. Main thread only.
class DailyPuzzleMainPopup : public Pelkan::Popup {
public:
	static constexpr std::array<int, 5> StarCount{1, 5, 10, 15, 25};
	static constexpr std::array<int, 5> RewardCount{15, 75, 100, 150, 500};

	// Scene references.
	KvText* titleText = nullptr;
	Engine::GameObject* calendarContainer = nullptr;
	Engine::GridLayoutGroup* calendarGrid = nullptr;
	std::vector<Engine::GameObject*> starObjs;
	std::vector<DailyPuzzleRewardItem*> rewards;
	KvText* ScoreText = nullptr;
	Engine::Image* scoreImage = nullptr;
	ComplexDailyPuzzleButton* playDailyPuzzleButton = nullptr;
	KvButton* playButton = nullptr;
	Pelkan::ProgressBar* progressBar = nullptr;
	Engine::GameObject* animDes = nullptr;
	Engine::GameObject* particleContainer = nullptr;
	Engine::GameObject* particle = nullptr;

	void BuildView();

	// Page.
	std::string Id() const override { return "DailyPuzzleMainPopup"; }
	bool EnableShowAd() const override { return false; }
	bool EnableShowStore() const override { return true; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	// Operations.
	void Click(DailyPuzzleItem* item, bool anim);
	void UpdateButton(bool anim);
	bool CheckBeforePlay();
	Engine::DateTime GetSelectedDate() const;
	void PlaySelectedDailyPuzzle();
	// The bar's fraction for a count of completed days in a month of that many days.
	static float CalculateProgress(int days, int daysInMonth);
	float CalculateProgress(int days) const;
	// Blank cells before the 1st (its weekday, Sunday 0) and the grid's row spacing for that month.
	static int LeadingBlanks(int year, int month);
	static float RowSpacing(int year, int month);

	// State.
	std::map<int, DailyPuzzleItem*> _Items;
	DailyPuzzleItem* _SelectedItem = nullptr;
	std::set<Engine::DateTime> _FreeDays;
	bool _HasRenew = true;
	bool _HasShowAnim = false;

	static constexpr const char* _LogTag = "DailyPuzzleMainPopup";

protected:
	void OnDestroy() override;

private:
	Engine::Routine Display(int score, bool thenAnim);
	Engine::Routine ShowAnim();
	Engine::Routine ShowAnim(DailyPuzzleItem* cell, int from, int to);
	void OnDailyPuzzleCompleted(const Engine::Args& data);
	void OnPlayClick();
	void OnLevelClick();
	void DealWhenWatchAdOver(std::shared_ptr<Pelkan::Ads::RewardInfo> reward);
	// Pays the milestones the month has reached and the record lacks; from, when set, holds one back for
	// the animation that is about to light it.
	void PayOwedMilestones(int holdBack);
	void Collect(const std::vector<int>& milestones);
	void BlockInput(bool blocked);
	void RenewMilestones(int total);
	Engine::DateTime Today() const;

	std::unique_ptr<Pelkan::ObjPool> itemPool;
	std::unique_ptr<Pelkan::ObjPool> starPool;
	Engine::CanvasGroup* _CanvasGroup = nullptr;
	Engine::RoutineHandle displayRoutine;
	Engine::RoutineHandle animRoutine;
};

} // namespace Gridwell
