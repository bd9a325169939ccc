#pragma once

#include "core/framework/ObjPool.h"
#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"

#include <memory>
#include <string>

namespace Engine {
class GameObject;
class RectTransform;
class Transform;
} // namespace Engine

namespace Gridwell {

class InnerBoxItem;
class KvButton;

// The inbox: one row per pending reward with its claim button. A claim pays the reward, marks it
// collected and saves in one step, then the collect popup shows what was paid. Slides in from the left;
// closes cancelled with an empty output. Main thread only.
class InnerBoxPopup : public Pelkan::Popup {
public:
	// Scene references.
	Engine::GameObject* scrollRect = nullptr;
	Engine::ObjectTemplate itemPrefab;
	Engine::Transform* itemContianer = nullptr;
	Engine::RectTransform* maskContainer = nullptr;
	Engine::GameObject* blankContiner = nullptr;
	Engine::GameObject* maskButton = nullptr;
	std::unique_ptr<Pelkan::ObjPool> itemPool;

	// Builds the view in code.
	void BuildView();

	std::string Id() const override { return "InnerBoxPopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;
	void CloseButtonClick() override;

	// The claim action of every row.
	void Collect(InnerBoxItem* item);

	static constexpr const char* _LogTag = "InnerBoxPopup";
	static constexpr float SLIDE_X = -937;

private:
	Engine::Routine SlideIn();
	Engine::Routine Display();
	Engine::Routine SlideOut();
	bool closing = false;
};

} // namespace Gridwell
