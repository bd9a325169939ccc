#pragma once

#include "core/framework/BaseBehaviour.h"
#include "core/framework/ObjPool.h"
#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/ObjectTemplate.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;
} // namespace Engine

namespace Pelkan {
class CountDownControl;
}

namespace Gridwell {

class KvButton;
struct GroupLeaderBoardEntity;

// One row of the tournament board: rank (a number, or the top ranks' image), head, name, score and,
// for a prized rank, the prize coins. The player's own row is tinted. Main thread only.
class GroupLeaderBoardItemUI : public Pelkan::BaseBehaviour {
public:
	// Scene references; the optional ones may stay null.
	Engine::Text* rankNumText = nullptr;
	Engine::Image* rankImage = nullptr;
	Engine::Text* nameText = nullptr;
	Engine::Text* scoreText = nullptr;
	Engine::Image* headImage = nullptr;
	Engine::Image* rewardImage = nullptr;
	Engine::GameObject* rewardContainer = nullptr;
	Engine::GameObject* rightBackground = nullptr;
	Engine::Text* coinText = nullptr;
	Engine::Image* background = nullptr;

	static Engine::GameObject* Build(Engine::GameObject* parent);

	void Initial(const GroupLeaderBoardEntity& data, int coins, std::shared_ptr<const Engine::Sprite> rankSprite,
	             std::shared_ptr<const Engine::Sprite> rewardSprite, int rank);
	void UpdateUI();
	const std::string& DataId() const { return dataId; }
	const std::string& DataImage() const { return dataImage; }

	static constexpr size_t MAX_NAME_LENGTH = 45;
	// The first count characters (code points) of a UTF-8 text; "1,234,567" for 1234567.
	static std::string CharacterPrefix(const std::string& text, size_t count);
	static std::string GroupDigits(int value);

private:
	std::string dataId;
	std::string dataName;
	std::string dataImage;
	int dataScore = 0;
};

// The tournament board ("GroupLeaderboardPopup"): the ordered rows with their prizes, the player's
// own row, score, rank and the window's countdown. Redisplays after every completed refresh while
// shown. Main thread only.
class GroupLeaderBoardPopup : public Pelkan::Popup {
public:
	// Scene references.
	Engine::Text* scoreText = nullptr;
	Engine::Text* rankText = nullptr;
	Pelkan::CountDownControl* countDownControl = nullptr;
	Engine::ObjectTemplate commItem;
	GroupLeaderBoardItemUI* mine = nullptr;
	KvButton* myImage = nullptr;
	Engine::GameObject* scrollRect = nullptr;
	Engine::RectTransform* maskLayerContainer = nullptr;
	Engine::GameObject* maskLayerContainerSmall = nullptr;
	Engine::GameObject* loadingImage = nullptr;
	std::vector<std::shared_ptr<const Engine::Sprite>> rankSprites;
	std::vector<std::shared_ptr<const Engine::Sprite>> rewardSprites;
	Engine::RectTransform* container = nullptr;

	void BuildView();

	std::string Id() const override { return "GroupLeaderboardPopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	// Inspection.
	const std::vector<GroupLeaderBoardItemUI*>& Items() const { return _Items; }
	bool ListShown() const;
	bool FullMaskShown() const { return fullMaskShown; }
	bool SmallMaskShown() const;

	static constexpr const char* _LogTag = "GroupLeaderboardPopup";

private:
	Engine::Routine Display();
	void DisplayData(std::vector<GroupLeaderBoardEntity>* rows);
	void InitialMyInfo();
	void InitialEntity(GroupLeaderBoardItemUI* view, const GroupLeaderBoardEntity& row);
	std::shared_ptr<const Engine::Sprite> RankSprite(int rank) const;
	void WhenOver();
	void Renew();
	void StartDisplay();
	void ModifyMyProfile();
	void HideMasks();

	std::unique_ptr<Pelkan::ObjPool> itemPool;
	std::vector<GroupLeaderBoardItemUI*> _Items;
	Engine::RoutineHandle displayRoutine;
	uint64_t renewToken = 0;
	bool fullMaskShown = false;
};

} // namespace Gridwell
