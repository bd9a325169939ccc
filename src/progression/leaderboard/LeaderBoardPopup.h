#pragma once

#include "core/framework/BaseBehaviour.h"
#include "core/pages/Popup.h"
#include "core/themes/KvButton.h"
#include "platform/base/DateTime.h"
#include "platform/routine/Routine.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/ObjectTemplate.h"
#include "progression/leaderboard/LeaderBoardEntity.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;
} // namespace Engine

namespace Pelkan {
class ObjPool;
}

namespace Gridwell {

// One board row: rank, head image, name and score; the player's own row is tinted. Main thread only.
class LeaderBoardItemUI : public Pelkan::BaseBehaviour {
public:
	// Scene references; rankNumText may stay null.
	Engine::Text* rankNumText = nullptr;
	Engine::Image* rankImage = nullptr;
	Engine::Text* nameText = nullptr;
	Engine::Text* scoreText = nullptr;
	Engine::Image* rawImage = nullptr;
	Engine::Image* background = nullptr;

	static Engine::GameObject* Build(Engine::GameObject* parent);

	void Initial(const Pelkan::Model::LeaderBoardEntity& entity, std::shared_ptr<const Engine::Sprite> rankSprite,
	             const std::string& rankText);
	// The number a row shows without a rank image: the rank text, else its rank while it has scored.
	static std::string RankNumber(const Pelkan::Model::LeaderBoardEntity& entity, const std::string& rankText);

	static constexpr size_t MAX_NAME_LENGTH = 45;
};

// A tab of the board popup; the underline marks the tab shown.
class LeaderboardButtonUI : public KvButton {
public:
	Engine::GameObject* line = nullptr;

	void Initial(std::function<void()> action);
	void SetStatus(bool selected);
};

// "LeaderboardPopup": the Global, Weekly and Friends boards under three tabs, with the player's row,
// weekly score and the days left in the week. A board not loaded yet loads behind a mask; one whose
// load fails drops the mask and shows what it has, and the next opening or tab tries again.
// Main thread only.
class LeaderBoardPopup : public Pelkan::Popup {
public:
	// Scene references.
	Engine::GameObject* topContianer = nullptr;
	Engine::Text* scoreText = nullptr;
	Engine::Text* dayText = nullptr;
	Engine::ObjectTemplate commItem;
	LeaderBoardItemUI* mineItem = nullptr;
	Engine::GameObject* scrollRect = nullptr;
	KvButton* bottomContianer = nullptr;
	Engine::RectTransform* maskLayerContainer = nullptr;
	Engine::RectTransform* uiContainer = nullptr;
	LeaderboardButtonUI* wordButton = nullptr;
	LeaderboardButtonUI* weekButton = nullptr;
	LeaderboardButtonUI* friendsButton = nullptr;
	Engine::GameObject* friendsLeaderboardBlankContainer = nullptr;
	KvButton* facebookButton = nullptr;
	Engine::GameObject* firstTimeTipMsgContainer = nullptr;
	Engine::RectTransform* container = nullptr;

	void BuildView();

	std::string Id() const override { return "LeaderboardPopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	// "{0} Day{1} Left" for a UTC date: the days to the end of its week, which begins on Sunday.
	static std::string DaysLeftText(const Engine::DateTime& utc);

	// Inspection.
	LeaderboardType CurrentType() const { return _CurrentLeaderboardType; }
	bool MaskShown() const { return maskShown; }
	bool ListShown() const;
	std::vector<LeaderBoardItemUI*> Rows() const;

	static constexpr const char* _LogTag = "LeaderBoardPopup";

protected:
	void Start() override;

private:
	void ChangeTab(LeaderboardType type);
	void StartLoad();
	Engine::Routine LoadRoutine();
	void ShowBoard(LeaderboardType type);
	void DisplayData(LeaderboardType type);
	void HideMask();
	void OpenProfileEditor();

	std::unique_ptr<Pelkan::ObjPool> itemPool;
	LeaderboardType _CurrentLeaderboardType = LeaderboardType::Weekly;
	Engine::RoutineHandle loadRoutine;
	bool maskShown = false;
};

} // namespace Gridwell
