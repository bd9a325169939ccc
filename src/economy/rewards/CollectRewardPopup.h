#pragma once

#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"

#include <memory>
#include <vector>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Gridwell {

struct MultiRewardEntity;

// Shows a bundle, one slot per reward with its icon and "+count", for DISPLAY_SECONDS without a button,
// then hands it to the collection popup and closes. One or two rewards take slots 1 and 2; three or more
// show slot 0's group and fill from slot 0. Input: [MultiRewardEntity].
// Main thread only.
class CollectRewardPopup : public Pelkan::Popup {
public:
	struct CollectRewardSubUI {
		Engine::GameObject* contianer = nullptr;
		Engine::Image* image = nullptr;
		Engine::Text* text = nullptr;
	};

	// Scene references: the slots, in order.
	std::vector<CollectRewardSubUI> uis;

	// Builds the view in code; called by Initialize when the scene gave none.
	void BuildView();

	std::string Id() const override { return "CollectRewardPopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

	static constexpr double DISPLAY_SECONDS = 2;
	// Covers the largest bundle: one entry per reward key.
	static constexpr int SLOTS = 5;

private:
	Engine::Routine Display(std::shared_ptr<MultiRewardEntity> entity);
};

} // namespace Gridwell
