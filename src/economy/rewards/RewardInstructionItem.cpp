/*
 * Lays out a gift picture and a reward row under one root and fills both from the caller's sprite
 * and counts. Build must come first, because Initial uses the two references it stores.
 */
#include "economy/rewards/RewardInstructionItem.h"

#include "core/pages/ViewKit.h"
#include "economy/rewards/RewardItemUI.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell {

RewardInstructionItem* RewardInstructionItem::Build(Engine::GameObject* parent) {
	Engine::GameObject* root = Engine::RectTransform::Create("RewardInstructionItem", parent);
	Engine::RectTransform::Of(root)->SetSizeDelta({900, 200});
	auto* item = root->AddComponent<RewardInstructionItem>();
	Engine::GameObject* gift = ViewKit::Rect("giftImage", root, {0, 0.5f}, {110, 0}, {180, 180});
	item->giftImage = ViewKit::AddImage(gift, ViewKit::Icon("Gift"), Engine::Color::White());
	Engine::GameObject* row = ViewKit::Rect("rewardItem", root, {0.5f, 0.5f}, {110, 0}, {660, 180});
	item->rewardItem = RewardItemUI::Build(row);
	return item;
}

void RewardInstructionItem::Initial(const std::shared_ptr<const Engine::Sprite>& sprite,
                                    const IRewardItemUI::Counts& rewards) {
	// Without a sprite the picture stays as it is: the Gift icon from Build, or the sprite of an
	// earlier call.
	if (sprite) {
		giftImage->SetSprite(sprite);
	}
	// The row hides the slots whose key is missing or not above 0.
	rewardItem->Initial(rewards);
}

} // namespace Gridwell
