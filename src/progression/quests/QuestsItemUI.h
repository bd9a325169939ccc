#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/routine/Routine.h"

#include <functional>
#include <string>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Pelkan {
class CountDownControl;
class ProgressBar;
namespace Model {
class QuestEntity;
}
} // namespace Pelkan

namespace Gridwell {

class IRewardItemUI;
class KvButton;

// One quest in the quests popup: picture, title, the stage text, the stage's reward and either the
// progress bar or, while a stage waits, the collect button; a daily quest counts down to its deadline.
// The row follows its quest by id, so a quest that left the list hides the row. Main thread only.
class QuestsItemUI : public Pelkan::BaseBehaviour {
public:
	using CollectCallback = std::function<void(Pelkan::Model::QuestEntity*)>;

	// Scene references; the optional ones may stay null.
	Engine::Image* headerImage = nullptr;
	Engine::Text* headerText = nullptr;
	Engine::Text* titleText = nullptr;
	Engine::Text* describeText = nullptr;
	IRewardItemUI* rewardItemUI = nullptr;
	Pelkan::ProgressBar* progressBar = nullptr;
	Engine::GameObject* collectButton = nullptr;
	Pelkan::CountDownControl* countDownControl = nullptr;
	Engine::Text* contentInHeader = nullptr;
	// The badge it is drawn on, shown only with a content.
	Engine::GameObject* contentBadge = nullptr;

	// A row laid out in code under parent.
	static Engine::GameObject* Build(Engine::GameObject* parent);

	virtual void Initial(Pelkan::Model::QuestEntity* quest, CollectCallback collect);
	virtual void UpdateUI();

	// The quest in the profile's list, or null once it left.
	Pelkan::Model::QuestEntity* Data() const;
	KvButton* CollectButton() const;

	static constexpr const char* _LogTag = "QuestsItemUI";

protected:
	static void BuildParts(Engine::GameObject* row, QuestsItemUI* item);

	std::string dataId;
	bool hasData = false;
};

// The finished-quest banner's row: the stage just completed, the bar filling up and the stamp.
class QuestsCompletedItemUI : public QuestsItemUI {
public:
	Engine::Image* questsCompleteFlag = nullptr;

	static Engine::GameObject* Build(Engine::GameObject* parent);

	void UpdateUI() override;

private:
	Engine::Routine ShowStamp();
};

} // namespace Gridwell
