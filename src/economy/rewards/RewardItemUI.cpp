/*
 * Builds a row with one slot per key and later shows, hides and fills those slots by key. Both
 * builders give a slot the same named children and enter its container and label in two maps,
 * which the other methods read. A slot has no map entry of its own: it is reached as the parent of
 * its container, so the container has to stay a direct child of the slot.
 */
#include "economy/rewards/RewardItemUI.h"

#include "core/pages/ViewKit.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace Kit = ViewKit;

namespace {

constexpr Engine::Vector2 CONTAINER_SIZE{220, 200};
constexpr Engine::Vector2 ICON_SIZE{120, 120};

// Tests each child and then that child's whole subtree before the next sibling. The root itself is
// not tested, and null means no descendant has the name.
Engine::GameObject* FindDepthFirst(Engine::GameObject* root, const std::string& name) {
	for (Engine::GameObject* child : root->Children()) {
		if (child->Name() == name)
			return child;
		if (Engine::GameObject* found = FindDepthFirst(child, name))
			return found;
	}
	return nullptr;
}

} // namespace

RewardItemUI* RewardItemUI::Build(Engine::GameObject* parent, Engine::Color countColor) {
	// Four slots of 220 make the row 880 wide; a fifth key would need a wider row.
	Engine::GameObject* row = Kit::Rect("RewardItems", parent, {0.5f, 0.5f}, {0, 0}, {4 * CONTAINER_SIZE.x, 220});
	auto* layout = row->AddComponent<Engine::HorizontalLayoutGroup>();
	layout->SetChildAlignment(Engine::TextAnchor::MiddleCenter);
	// The layout group only places the slots. With size control and forced expansion off, they
	// keep the sizes set below.
	layout->SetChildControlWidth(false);
	layout->SetChildControlHeight(false);
	layout->SetChildForceExpandWidth(false);
	layout->SetChildForceExpandHeight(false);
	auto* items = row->AddComponent<RewardItemUI>();
	for (const char* key : KEYS) {
		Engine::GameObject* slot = Kit::Rect(key, row, {0.5f, 0.5f}, {}, CONTAINER_SIZE);
		// GetAnimTransform finds the icon by these two names, so they must change together with
		// it.
		Engine::GameObject* icon =
		    Kit::Rect(std::string(key) == "Coin" ? "CoinIcon" : "ToolIcon", slot, {0.5f, 0.5f}, {0, 30}, ICON_SIZE);
		Kit::AddImage(icon, Kit::Icon(key), Engine::Color::White());
		Engine::GameObject* count = Kit::Rect("Count", slot, {0.5f, 0}, {0, 30}, {CONTAINER_SIZE.x, 60});
		// The flights start here; the collection moves it to where the reward showed.
		items->containers[key] = Kit::Rect("Container", slot, {0.5f, 0.5f}, {}, ICON_SIZE);
		items->texts[key] = Kit::AddLabel(count, "0", 48, countColor);
	}
	return items;
}

RewardItemUI* RewardItemUI::BuildInline(Engine::GameObject* parent, float height, int fontSize, Engine::Color color) {
	Engine::GameObject* row = Kit::Fill("RewardItems", parent);
	auto* layout = row->AddComponent<Engine::HorizontalLayoutGroup>();
	layout->SetChildAlignment(Engine::TextAnchor::MiddleLeft);
	layout->SetChildControlWidth(false);
	layout->SetChildControlHeight(false);
	layout->SetChildForceExpandWidth(false);
	layout->SetChildForceExpandHeight(false);
	layout->SetSpacing(height * 0.3f);
	auto* items = row->AddComponent<RewardItemUI>();
	const float icon = height;
	// The label width grows with the font: height 40 and font size 30 give a 40 icon, a 78 label
	// and a slot 118 wide.
	const float count = fontSize * 2.6f;
	for (const char* key : KEYS) {
		Engine::GameObject* slot = Kit::Rect(key, row, {0.5f, 0.5f}, {}, {icon + count, height});
		Engine::GameObject* image =
		    Kit::Rect(std::string(key) == "Coin" ? "CoinIcon" : "ToolIcon", slot, {0, 0.5f}, {icon / 2, 0}, {icon, icon});
		// The picture takes no raycasts, so it does not catch taps meant for what lies behind the
		// row.
		Kit::AddImage(image, Kit::Icon(key), Engine::Color::White())->SetRaycastTarget(false);
		items->containers[key] = Kit::Rect("Container", slot, {0, 0.5f}, {icon / 2, 0}, {icon, icon});
		Engine::GameObject* label = Kit::Rect("Count", slot, {0, 0.5f}, {icon + 6 + count / 2, 0}, {count, height});
		items->texts[key] = Kit::AddLabel(label, "0", fontSize, color);
		items->texts[key]->SetAlignment(Engine::TextAnchor::MiddleLeft);
	}
	return items;
}

// Walks the slots and not the counts, so a key without a slot is ignored, and a slot whose key is
// missing or not above 0 is hidden. Call it again to change the row, as each call sets every slot
// anew.
void RewardItemUI::Initial(const Counts& counts) {
	for (const auto& [key, container] : containers) {
		auto count = counts.find(key);
		const bool shown = count != counts.end() && count->second > 0;
		container->Parent()->SetActive(shown);
		if (shown)
			texts[key]->SetText(std::to_string(count->second));
	}
}

Engine::GameObject* RewardItemUI::GetContainer(const std::string& key) {
	auto found = containers.find(key);
	return found == containers.end() ? nullptr : found->second;
}

Engine::Text* RewardItemUI::GetText(const std::string& key) {
	auto found = texts.find(key);
	return found == texts.end() ? nullptr : found->second;
}

Engine::RectTransform* RewardItemUI::GetAnimTransform(const std::string& key) {
	Engine::GameObject* container = GetContainer(key);
	if (!container)
		return nullptr;
	// The icon sits beside the flight container, within the key's slot.
	Engine::GameObject* icon = FindDepthFirst(container->Parent(), key == "Coin" ? "CoinIcon" : "ToolIcon");
	return icon ? Engine::RectTransform::Of(icon) : nullptr;
}

} // namespace Gridwell
