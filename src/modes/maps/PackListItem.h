#pragma once

#include "core/lists/ExpandableListItem.h"
#include "platform/render/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Image;
class RectTransform;
class Text;
} // namespace Engine

namespace Pelkan {
class ObjPool;
}

namespace Gridwell {

class CategoryButton;
class CategoryInfo;
class KvButton;
class LevelData;
class LevelListItem;
class PackInfo;

// A chapter row of the chapter map: name, level range, padlock or completed mark; open, one tab per
// category and the levels of the selected one, taken from the map's shared level row pool. A level
// picked here starts on "Game". Main thread only.
class PackListItem : public Pelkan::ExpandableListItem<std::shared_ptr<PackInfo>> {
public:
	// The shipped chapters have 5 to 7 categories.
	static constexpr int TabCount = 7;
	static constexpr float DefaultExpandHeight = 1220;

	Engine::Text* packNameText = nullptr;
	Engine::Text* levelRangeText = nullptr;
	Engine::GameObject* lockedIcon = nullptr;
	Engine::GameObject* completedIcon = nullptr;
	Engine::RectTransform* levelListContent = nullptr;
	KvButton* button = nullptr;
	Engine::GameObject* categoryContainer = nullptr;
	std::vector<CategoryButton*> categoryButtons;
	Engine::Image* headerBkg = nullptr;
	std::shared_ptr<const Engine::Sprite> foldStatusHeaderBkg;
	std::shared_ptr<const Engine::Sprite> openStatusHeaderBkg;
	std::shared_ptr<PackInfo> Data;
	Pelkan::ObjPool* _LevelItemPool = nullptr;
	std::vector<LevelListItem*> _LevelList;

	// Accordion item.
	void Initialize(const std::shared_ptr<PackInfo>& dataObject) override;
	void Initialize() override;
	void Renew(const std::shared_ptr<PackInfo>& dataObject) override;
	float GetExpandHeigh() override;
	void BeforeExpand() override;
	void Removed() override;
	void Collapse(bool expandNewItem, bool playAnim) override;

	// Content.
	void SetLevelItemPool(Pelkan::ObjPool* pool) { _LevelItemPool = pool; }
	void SelectCategory(int categoryNum);
	void CreateLevelItems(int categoryNum);
	void DeleteLevelItems();
	void ExpandContent(bool autoScroll);
	void SetFoldStatus();
	void SetOpenStatus();

	// Lock rules over the passed level.
	static bool IsLock(const PackInfo& pack);
	static bool IsLock(const CategoryInfo& category);
	static bool IsCompleted(const PackInfo& pack);
	static bool IsCompleted(const CategoryInfo& category);
	static bool IsActive(const PackInfo& pack);

	// Builds a chapter row under parent; the template of the accordion.
	static Engine::GameObject* Build(Engine::GameObject* parent);

	static constexpr const char* _LogTag = "PackListItem";

private:
	void OnLevelSelected(std::shared_ptr<LevelData> level);
	Engine::Routine FoldAfterCollapse();

	Engine::RoutineHandle foldRoutine;
};

} // namespace Gridwell
