#pragma once

#include "core/pages/Popup.h"
#include "data/profile/FirebaseEntity.h"
#include "platform/render/Color.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Vector.h"

#include <memory>

namespace Engine {
class Text;
}

namespace Gridwell {

class KvButton;

// One record card of the cloud-or-local choice: the next level, the next quotes level, the coins and
// the date of the last save, each highlighted where it beats the record it is compared with.
class SynchronizeItem : public Engine::Component {
public:
	static constexpr Engine::Color HIGHLIGHT_COLOR{1, 0.43f, 0.078f, 1};
	static constexpr Engine::Color PLAIN_COLOR{0, 0, 0, 1};

	Engine::Text* levelNum = nullptr;
	Engine::Text* quotesLevelNum = nullptr;
	Engine::Text* coinNum = nullptr;
	Engine::Text* saveTimeText = nullptr;

	void Initial(const Pelkan::FirebaseEntity& data, const Pelkan::FirebaseEntity& compare);
};

// "SynchronizePopup": the player's cloud record is ahead of the device, so the two stand side by side,
// the player picks one and confirms, and the choice goes to the game controller. Input: the cloud record,
// then the local one. Closing without confirming applies nothing: the choice keeps waiting. Main thread
// only.
class SynchronizePopup : public Pelkan::Popup {
public:
	Engine::GameObject* compareContainer = nullptr;
	SynchronizeItem* cloudItem = nullptr;
	SynchronizeItem* localItem = nullptr;
	KvButton* cloudButton = nullptr;
	KvButton* localButton = nullptr;
	Engine::GameObject* confirmContainer = nullptr;
	Engine::Text* sourceText = nullptr;
	SynchronizeItem* item = nullptr;
	KvButton* confirmButton = nullptr;
	KvButton* chooseButton = nullptr;

	std::shared_ptr<Pelkan::FirebaseEntity> _LocalInfo;
	std::shared_ptr<Pelkan::FirebaseEntity> _CloudInfo;
	bool _UseCloud = true;
	std::shared_ptr<Pelkan::FirebaseEntity> _Info;

	static constexpr const char* _LogTag = "SynchronizePopup";

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();
	std::string Id() const override { return "SynchronizePopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	// The buttons' actions.
	void ChooseCloud();
	void ChooseLocal();
	void Confirm();
	void Choose();

private:
	Engine::Routine DisplayCompareContainer();
	Engine::Routine DisplayConfirmContainer();
	SynchronizeItem* BuildCard(const std::string& name, Engine::GameObject* parent, Engine::Vector2 offset,
	                           const std::string& title);
};

} // namespace Gridwell
