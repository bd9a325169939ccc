#pragma once

#include "core/framework/ObjPool.h"
#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"
#include "platform/scene/ObjectTemplate.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class CanvasGroup;
class GameObject;
class RectTransform;
} // namespace Engine

namespace Pelkan::Model {
class QuestEntity;
}

namespace Gridwell {

class QuestsItemUI;

// The open quests, one row each; a completed stage is collected here. The rows are built once, behind
// a short loading mask, then only refreshed; rows of quests that ended hide and are forgotten.
// Collecting credits the stage's reward, marks it collected and saves in one step, then shows the paid
// bundle. Main thread only.
class QuestsPopup : public Pelkan::Popup {
public:
	// Scene references.
	Engine::GameObject* scrollRect = nullptr;
	Engine::RectTransform* scrollContent = nullptr;
	Engine::ObjectTemplate itemPrefab;
	Engine::RectTransform* maskLayerContianer = nullptr;

	void BuildView();

	std::string Id() const override { return "QuestsPopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	void OnCollect(Pelkan::Model::QuestEntity* quest);
	void AfterQuestStatusChanged(Pelkan::Model::QuestEntity* quest);

	// Inspection.
	const std::map<std::string, QuestsItemUI*>& Items() const { return _QuestsItems; }
	bool MaskShown() const { return maskShown; }

	static constexpr const char* _LogTag = "QuestsPopup";

private:
	Engine::Routine Display(std::vector<Pelkan::Model::QuestEntity*> list);
	void HideMask();

	Engine::CanvasGroup* _CanvasGroup = nullptr;
	Engine::CanvasGroup* listGroup = nullptr;
	Engine::CanvasGroup* maskGroup = nullptr;
	std::unique_ptr<Pelkan::ObjPool> itemPool;
	std::map<std::string, QuestsItemUI*> _QuestsItems;
	bool _HasRenew = true;
	bool maskShown = false;
};

// The quest-finished banner: slides in from the top with the finished stage, stays 2 s and closes.
// Input: [QuestEntity*]. Opened by its id only.
class QuestsFinishMessagePopup : public Pelkan::Popup {
public:
	QuestsItemUI* questsItem = nullptr;

	void BuildView();

	std::string Id() const override { return "QuestsFinishMessagePopup"; }
	bool HideActiveScreen() const override { return false; }
	bool BlockInQueue() const override { return false; }
	bool EnableRepeatInQueue() const override { return true; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

private:
	Engine::Routine ShowAnim();
};

} // namespace Gridwell
