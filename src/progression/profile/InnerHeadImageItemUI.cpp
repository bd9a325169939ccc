/*
 * Builds one avatar tile in code and then binds it to a picture, a stored name and a tap callback.
 * Build must run first, because Initial uses the head image without a null check. Initial can be
 * called again on the same tile, since it resets both the selection and the listeners.
 */
#include "progression/profile/InnerHeadImageItemUI.h"

#include "core/pages/ViewKit.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

namespace Gridwell {

namespace Kit = ViewKit;

Engine::GameObject* InnerHeadImageItemUI::Build(Engine::GameObject* parent) {
	Engine::GameObject* root = Kit::Rect("InnerHeadImageItem", parent, {0.5f, 0.5f}, {0, 0}, {170, 170});
	Engine::GameObject* selected = Kit::Fill("Selected", root);
	Kit::AddPanel(selected, Engine::Color::FromRgb(0xF2B722));
	Engine::GameObject* head = Kit::Rect("Head", root, {0.5f, 0.5f}, {0, 0}, {150, 150});
	auto* item = root->AddComponent<InnerHeadImageItemUI>();
	item->selectedBackground = selected;
	item->headImage = Kit::AddImage(head, "", Engine::Color::White());
	item->headImage->SetRaycastTarget(false);
	// The frame takes the taps.
	Kit::AddPanel(root, Engine::Color{1, 1, 1, 0.01f});
	selected->SetActive(false);
	return root;
}

void InnerHeadImageItemUI::Initial(std::shared_ptr<const Engine::Sprite> sprite, std::string name,
                                   std::function<void(InnerHeadImageItemUI*)> onClick) {
	headImage->SetSprite(std::move(sprite));
	imageName = std::move(name);
	SeStatus(false);
	// A reused tile would otherwise also call the onClick of its previous use.
	RemoveAllListeners();
	AddListener([this, onClick] {
		if (onClick)
			onClick(this);
	});
}

void InnerHeadImageItemUI::SeStatus(bool selected) {
	// The flag is kept even when there is no highlight object to switch.
	hasSelected = selected;
	if (selectedBackground)
		selectedBackground->SetActive(selected);
}

} // namespace Gridwell
