/*
 * Lays out the reward slots and plays one showing of a bundle as a single routine. BeforeShow
 * starts Display, which clears the slots, fills one per reward while building a
 * CollectRewardContext, then waits and passes that context to ToolsContainerPopup. Nothing is paid
 * here: whether the bundle is already credited travels on in the context. Display relies on the
 * order BuildView gives the slots, taking slot 0's parent as the group to show or hide.
 */
#include "economy/rewards/CollectRewardPopup.h"

#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "data/hub/CommHelper.h"
#include "economy/rewards/RewardRecords.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0xFFF4DC);

CollectRewardPopup::CollectRewardSubUI Slot(GameObject* parent, const std::string& name, Engine::Vector2 offset) {
	CollectRewardPopup::CollectRewardSubUI slot;
	slot.contianer = Kit::Rect(name, parent, {0.5f, 0.5f}, offset, {260, 300});
	GameObject* image = Kit::Rect("Image", slot.contianer, {0.5f, 0.5f}, {0, 40}, {200, 200});
	slot.image = Kit::AddImage(image, "", Color::White());
	GameObject* text = Kit::Rect("Text", slot.contianer, {0.5f, 0}, {0, 40}, {260, 80});
	slot.text = Kit::AddLabel(text, "", 64, TEXT_COLOR);
	return slot;
}

} // namespace

void CollectRewardPopup::BuildView() {
	Kit::PopupMask(this, 0.75f);
	GameObject* panel = Kit::PopupPanel(this, {0, 0}, {1000, 900});
	Kit::PanelTitle(panel, {0, -100}, {900, 140}, "CONGRATULATIONS", 72, TEXT_COLOR);
	// Slot 0 and those past 2 sit in a group of their own, shown only for three rewards or more; slots 1
	// and 2 alone make the pair of a smaller bundle.
	GameObject* group = Kit::Rect("Group", panel, {0.5f, 0.5f}, {0, 0}, {1000, 700});
	uis.push_back(Slot(group, "Slot0", {0, 160}));
	uis.push_back(Slot(panel, "Slot1", {-170, -160}));
	uis.push_back(Slot(panel, "Slot2", {170, -160}));
	// Slots 3 and 4 flank slot 0 in the upper row. There are just these two offsets, so a sixth
	// slot would lie on top of slot 4.
	for (int i = 3; i < SLOTS; ++i)
		uis.push_back(Slot(group, "Slot" + std::to_string(i), {i == 3 ? -340.0f : 340.0f, 160}));
}

void CollectRewardPopup::Initialize() {
	// Display reads uis[0] unchecked, so the slots must exist before the first showing.
	if (uis.empty())
		BuildView();
	Pelkan::Popup::Initialize();
}

void CollectRewardPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	const auto* input = Engine::ArgAt<std::shared_ptr<MultiRewardEntity>>(inData, 0);
	// Without a record an empty bundle runs the same course and credits nothing.
	StartCoroutine(Display(input && *input ? *input : std::make_shared<MultiRewardEntity>()));
}

// Holding the entity by value keeps it alive across the wait, whatever the caller does with its
// own pointer.
Engine::Routine CollectRewardPopup::Display(std::shared_ptr<MultiRewardEntity> entity) {
	for (const CollectRewardSubUI& slot : uis)
		slot.contianer->SetActive(false);
	auto context = std::make_shared<CollectRewardContext>();
	const size_t count = entity->Rewards.size();
	GameObject* group = uis[0].contianer->Parent();
	group->SetActive(count >= 3);
	// Five rewards fill slots 0 to 4, two fill 1 and 2, and a single one takes slot 1, left of the
	// centre.
	size_t index = count >= 3 ? 0 : 1;
	for (const auto& [key, quantity] : entity->Rewards) {
		// Rewards past the last slot are logged and left out of the context as well as the
		// display.
		if (index >= uis.size()) {
			Pelkan::Log::Error("CollectRewardPopup", Engine::Format::Fill("奖励槽位不足:{0}", count));
			break;
		}
		const CollectRewardSubUI& slot = uis[index++];
		slot.contianer->SetActive(true);
		slot.image->SetSprite(CommHelper::GetRewardSprite(key));
		slot.text->SetText(Engine::Format::Fill("{0}{1}", "+", quantity));
		auto reward = std::make_shared<RewardEntity>();
		reward->Title = entity->Title;
		reward->RewardType = key;
		reward->RewardQuantity = quantity;
		reward->CollectAnimTrans = Engine::RectTransform::Of(slot.image->gameObject());
		context->Rewards[key] = reward;
	}
	co_await Engine::Wait::Seconds(DISPLAY_SECONDS);
	context->Title = entity->Title;
	context->SubTitle = entity->SubTitle;
	context->Remark = entity->Remark;
	context->Credited = entity->Credited;
	context->OnCredited = entity->OnCredited;
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Show("ToolsContainerPopup", Engine::MakeArgs(context));
	Hide(false, {});
}

} // namespace Gridwell
