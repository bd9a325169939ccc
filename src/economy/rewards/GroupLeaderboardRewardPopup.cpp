/*
 * Presents a tournament rank with its coin prize and passes the bundle on when claimed.
 * BeforeFirstShow prepares the view and the listener, while BeforeShow reads up to three arguments
 * and keeps the bundle and the paid flag for Claim. Claim queues the bundle only if there is one
 * and it has not been paid yet; in either case the popup closes.
 */
#include "economy/rewards/GroupLeaderboardRewardPopup.h"

#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "economy/rewards/RewardRecords.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);

} // namespace

void GroupLeaderboardRewardPopup::BuildView() {
	Engine::GameObject* panel = Kit::PopupFrame(this, {0, 0}, {900, 1000});
	Engine::GameObject* rank = Kit::Rect("Rank", panel, {0.5f, 1}, {0, -160}, {400, 180});
	rankText = Kit::AddLabel(rank, "", 120, TEXT_COLOR);
	Engine::GameObject* describe = Kit::Rect("Describe", panel, {0.5f, 0.5f}, {0, 120}, {820, 160});
	describeText = Kit::AddLabel(describe, "", 48, TEXT_COLOR);
	Engine::GameObject* coin = Kit::Rect("Coin", panel, {0.5f, 0.5f}, {0, -80}, {500, 140});
	Engine::GameObject* icon = Kit::Rect("CoinIcon", coin, {0, 0.5f}, {70, 0}, {120, 120});
	Kit::AddImage(icon, Kit::Icon("Coin"), Color::White());
	coinText = Kit::AddLabel(coin, "", 84, TEXT_COLOR);
	claimButton = Kit::MakeButton<KvButton>("ClaimButton", panel, {0.5f, 0}, {0, 140}, {420, 130},
	                                        Kit::Icon("button_green"), "CLAIM", 56);
}

// The setup runs here and not in BeforeShow, so that repeated showings don't add a second listener
// and make one tap claim twice.
void GroupLeaderboardRewardPopup::BeforeFirstShow() {
	if (!claimButton)
		BuildView();
	Pelkan::Popup::BeforeFirstShow();
	claimButton->AddListener([this] { Claim(); });
}

void GroupLeaderboardRewardPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	const auto* input = Engine::ArgAt<std::shared_ptr<MultiRewardEntity>>(inData, 0);
	const int* rank = Engine::ArgAt<int>(inData, 1);
	const bool* paid = Engine::ArgAt<bool>(inData, 2);
	entity = input ? *input : nullptr;
	// A missing third argument counts as unpaid. Assigned on each showing, so a paid prize can't
	// make a later one skip its collection.
	alreadyPaid = paid && *paid;
	claimButton->SetInteractable(true);
	if (!entity)
		return;
	// Shows the count of the first entry, whatever its key; an empty bundle shows "0". Further
	// entries are not displayed but still travel with the bundle in Claim.
	coinText->SetText(entity->Rewards.empty() ? "0" : std::to_string(entity->Rewards.begin()->second));
	// A missing rank shows as 0. Rank 3 gives "3" above "Your rank is 3, collect your prize!".
	const int place = rank ? *rank : 0;
	rankText->SetText(std::to_string(place));
	describeText->SetText(Engine::Format::Fill("Your rank is {0}, collect your prize!", place));
}

void GroupLeaderboardRewardPopup::Claim() {
	// Disabled before queuing, so a second tap can't queue the same bundle again while the popup
	// closes.
	claimButton->SetInteractable(false);
	if (entity && !alreadyPaid)
		if (auto* popups = Pelkan::PopupManager::Instance())
			popups->Enqueue("CollectRewardPopup", Engine::MakeArgs(entity));
	Hide(false, {});
}

} // namespace Gridwell
