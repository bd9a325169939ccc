/*
 * Lays out one inbox row and fills it with a reward. Build makes an empty row, and Initial binds
 * it to a message and a claim action; the row can be bound again for another reward, so Initial
 * replaces what the last use left behind. The claim itself is done by the callback.
 */
#include "economy/gifts/InnerBoxItem.h"

#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "economy/rewards/RewardItemUI.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;

namespace {
constexpr Color INK = Color::FromRgb(0x3B2A1A);
}

GameObject* InnerBoxItem::Build(GameObject* parent) {
	GameObject* row = Kit::Rect("InnerBoxItem", parent, {0.5f, 1}, {0, -110}, {860, 220});
	Kit::AddImage(row, Kit::Icon("panel"), Color::White());
	auto* item = row->AddComponent<InnerBoxItem>();
	GameObject* title = Kit::Rect("Title", row, {0, 1}, {240, -55}, {440, 60});
	item->title = Kit::AddLabel(title, "", 44, INK);
	item->title->SetAlignment(Engine::TextAnchor::MiddleLeft);
	GameObject* describe = Kit::Rect("Describe", row, {0, 1}, {240, -120}, {440, 50});
	item->describe = Kit::AddLabel(describe, "", 30, INK, Engine::Text::FontStyle::Normal);
	item->describe->SetAlignment(Engine::TextAnchor::MiddleLeft);
	GameObject* rewards = Kit::Rect("Rewards", row, {1, 0.5f}, {-390, 0}, {160, 200});
	// The scale applies to the badge and all it holds: the area of 160 by 200 is drawn as 112 by
	// 140.
	rewards->GetTransform()->SetLocalScale(Engine::Vector3{0.7f, 0.7f, 1});
	item->rewardItem = RewardItemUI::Build(rewards, INK);
	item->clamButton = Kit::MakeButton<KvButton>("ClaimButton", row, {1, 0.5f}, {-150, 0}, {240, 110},
	                                             Kit::Icon("button_green"), "CLAIM", 44)
	                       ->gameObject();
	return row;
}

void InnerBoxItem::Initial(const SystemMessageEntity& reward, std::function<void(InnerBoxItem*)> claim) {
	Data = reward;
	_ClamButton = clamButton->GetComponent<KvButton>();
	// A reused row still has its last listener; left in place, one tap would run the old claim
	// too.
	_ClamButton->RemoveAllListeners();
	_ClamButton->AddListener([this, claim] {
		// Turned off before the claim runs, so a second tap finds a dead button. UpdateUI turns it
		// on again when the row is filled anew.
		_ClamButton->SetInteractable(false);
		if (claim)
			claim(this);
	});
	UpdateUI();
}

// Needs _ClamButton, so Initial must have run first, even for a row without data.
void InnerBoxItem::UpdateUI() {
	if (!Data) {
		_ClamButton->SetInteractable(false);
		return;
	}
	_ClamButton->SetInteractable(true);
	title->SetText(Data->Title);
	describe->SetText(Data->Describe);
	RewardItemUI::Counts counts;
	counts[Data->RewardType] = Data->RewardQuantity;
	rewardItem->Initial(counts);
}

} // namespace Gridwell
