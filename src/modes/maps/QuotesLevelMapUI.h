#pragma once

#include "core/framework/BaseBehaviour.h"
#include "core/lists/IScrollItem.h"
#include "platform/base/Args.h"
#include "platform/base/Event.h"
#include "platform/routine/Routine.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Gridwell {

class LevelData;
class QuotesLevelItemUI;

// One sub-map of the quotes map: a winding path with six slots, bottom to top, for one category of
// quotes and its gift, or for the top's "Coming Soon". The recycling list fills it through SetUp each
// time it places it; while shown, its slots float along small triangles, each closing on itself.
// Main thread only.
class QuotesLevelMapUI : public Pelkan::BaseBehaviour, public Pelkan::IScrollItem {
public:
	// A level sub-map's entries; an empty list is the coming-soon sub-map.
	using Entry = std::vector<std::shared_ptr<LevelData>>;

	// Template values.
	std::string mapId;
	int levelCount = 6;
	Engine::GameObject* animBg = nullptr;
	std::vector<QuotesLevelItemUI*> slots;

	// The one click notification of every level slot of every sub-map.
	static Engine::Event<std::shared_ptr<LevelData>> OnLevelItemClicked;

	QuotesLevelItemUI* _MyFacebookItem = nullptr;
	bool _ShowAnimBg = true;
	bool _BtnAnimating = false;
	// Rest places of slot 0 (lowest) to slot 5 within the sub-map.
	static constexpr std::array<std::array<float, 2>, 6> posArr{
	    {{161, -760}, {-221, -503}, {-357, -91}, {26, 134}, {224, 529}, {-221, 759}}};
	static constexpr double LEG_SECONDS = 2.5;
	static constexpr const char* _LogTag = "QuotesLevelMapUI";

	// The three templates, in rotation order.
	static Engine::GameObject* BuildTemplate(int index, Engine::GameObject* parent);

	// The row interface.
	Engine::GameObject* GetItemObject() override;
	Engine::GameObject* GetSubItem(Engine::Vector3 point) override;
	void SetUp(const std::any& data) override;

	void ShowBgAnim(bool show);
	Engine::Routine ButtonAnim(bool show, bool preAnimState);
	void SetComingSoonMap();

protected:
	void Start() override;
	void OnEnable() override;
	void OnDestroy() override;

private:
	void ChangeProfile(const Engine::Args& data);
	void SetAnimBgFlag(const Engine::Args& data);

	Engine::RoutineHandle floating;
	bool pendingFloat = false;
	bool pendingPreAnimState = false;
};

} // namespace Gridwell
