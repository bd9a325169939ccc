/*
 * Settles a pick before anything moves on screen. SelectGift draws into _RewardType and
 * _RewardCount, credits and saves through Pay, and then starts a chain of tweens in which the next
 * step is started by the completion of the one before. The chain ends in ShowReward, which reads
 * the two fields again, hands them to the reward popup and hides this one. Which chest was tapped
 * has no part in the draw. The popup object is reused, so BeforeShow and the end of Open together
 * put the chests back for the next opening.
 */
#include "economy/gifts/DailyRewardPopup.h"

#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "economy/gifts/DailyRewardButton.h"
#include "economy/rewards/IRewardCollection.h"
#include "economy/rewards/RewardCredit.h"
#include "economy/store/StoreHooks.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Engine::TransformTweens;
using Engine::UiTweens;
using Engine::Format::Fill;
using Pelkan::Log;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0xFFF4DC);
constexpr Engine::Vector2 CENTER{0.5f, 0.5f};

DailyRewardButton* MakeChest(const std::string& name, GameObject* parent, float x) {
	GameObject* object = Kit::Rect(name, parent, CENTER, {x, 0}, {260, 260});
	auto* chest = object->AddComponent<DailyRewardButton>();
	chest->backgroundImage = Kit::AddImage(object, Kit::Icon("Chest"), Color::White());
	GameObject* lid = Kit::Rect("Lid", object, {0.5f, 1}, {0, -50}, {260, 100});
	chest->lid = Kit::AddImage(lid, Kit::Icon("panel"), Color::FromRgb(0xC8862E));
	// The lid lies over the chest, so its image must let taps through to the button; the same goes
	// for the particle image.
	chest->lid->SetRaycastTarget(false);
	chest->particle = Kit::Rect("Particle", object, CENTER, {0, 0}, {420, 420});
	Kit::AddImage(chest->particle, Kit::Icon("Star"), Color{1, 0.9f, 0.5f, 0.5f})->SetRaycastTarget(false);
	chest->particle->SetActive(false);
	return chest;
}

} // namespace

void DailyRewardPopup::BuildView() {
	Kit::PopupMask(this, 0.75f);
	GameObject* panel = Kit::PopupPanel(this, {0, 0}, {960, 900});
	Kit::PanelTitle(panel, {0, -110}, {900, 120}, "DAILY REWARD", 72, TEXT_COLOR);
	GameObject* hint = Kit::Rect("Hint", panel, {0.5f, 0}, {0, 150}, {900, 90});
	Kit::AddLabel(hint, "Pick a chest!", 52, TEXT_COLOR);
	boxContainer = Kit::Rect("BoxContainer", panel, CENTER, {0, 0}, {900, 320});
	box1Button = MakeChest("Box1", boxContainer, -300);
	box2Button = MakeChest("Box2", boxContainer, 0);
	box3Button = MakeChest("Box3", boxContainer, 300);
	GameObject* image = Kit::Rect("RewardImage", panel, CENTER, {0, 0}, {200, 200});
	rewardImage = Kit::AddImage(image, "", Color::White());
	image->SetActive(false);
}

void DailyRewardPopup::Initialize() {
	// box1Button stands for the whole view: when it is already set, the view is taken as built and
	// just the listeners are added.
	if (!box1Button)
		BuildView();
	Pelkan::Popup::Initialize();
	for (DailyRewardButton* chest : {box1Button, box2Button, box3Button})
		chest->AddListener([this, chest] { SelectGift(chest); });
}

void DailyRewardPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	opening = false;
	boxContainer->SetActive(true);
	for (DailyRewardButton* chest : {box1Button, box2Button, box3Button}) {
		chest->gameObject()->SetActive(true);
		chest->SetCanvas(1);
		TransformTweens::Scale(chest->gameObject()->GetTransform(), 1.0f, 0.01);
	}
	// The coin list is read and the pulse started on the first opening; later openings of the same
	// object keep both.
	if (!_IsInitialed)
		Initial();
}

namespace {

// Parts that are not integers, or are 0 or less, are dropped without stopping the rest:
// "10,x,-5,20" gives 10 and 20. Order and duplicates are kept, so an amount listed twice is drawn
// twice as often.
std::vector<int> PositiveAmounts(const std::string& setting) {
	std::vector<int> amounts;
	for (const std::string& part : Engine::Format::Split(setting, ','))
		if (auto amount = Engine::Format::ParseInt(part); amount && *amount > 0)
			amounts.push_back(*amount);
	return amounts;
}

} // namespace

std::vector<int> DailyRewardPopup::ParseCoinList(const std::string& setting) {
	std::vector<int> amounts = PositiveAmounts(setting);
	// The draw indexes the list, so a setting with no usable amount falls back to the shipped one.
	if (amounts.empty()) {
		Log::Warn(_LogTag, Fill("每日奖励金币列表无效:[{0}],使用默认列表", setting));
		amounts = PositiveAmounts(DEFAULT_COIN_LIST);
	}
	return amounts;
}

void DailyRewardPopup::Initial() {
	coinList = ParseCoinList(ConfigHelper::Instance().DailyRewardListStr);
	std::string joined;
	for (int amount : coinList)
		joined += (joined.empty() ? "" : ",") + std::to_string(amount);
	Log::Info(_LogTag, "每日奖励金币列表:" + joined);
	// An endless pulse: the chest swings between its own size and 1.1, half a second each way.
	for (DailyRewardButton* chest : {box1Button, box2Button, box3Button})
		TransformTweens::Scale(chest->gameObject()->GetTransform(), 1.1f, 0.5)
		    ->SetEase(Engine::Ease::Linear)
		    .SetLoops(-1, Engine::LoopType::Yoyo);
	_IsInitialed = true;
}

bool DailyRewardPopup::Multi() const {
	const UserInfo& user = UserInfo::Instance();
	if (user.IsFirstTimeOpen())
		return true;
	const auto& last = user.LastGetDailyRewardDate();
	// The coin limit is inclusive: a player with 199 coins can still be doubled, one with 200
	// cannot. A missing last claim ends here too, which is what lets the last line read it.
	if (CommHelper::EnabledShowRewardAd() || user.Coins() > 199 || user.HasFreeTool() || !last)
		return false;
	// Without a network date the gap since the last claim cannot be measured, so nothing is
	// doubled.
	if (!user.NetDate)
		return false;
	// Calendar days count, not hours: a claim late on Monday and a visit early on Thursday are 3
	// days apart, though little more than 48 hours have passed.
	return (user.NetDate->Date() - last->Date()).TotalDays() >= 3;
}

void DailyRewardPopup::SelectGift(DailyRewardButton* chest) {
	// One chest a day: a second tap while the first opens must not draw again.
	if (opening || !chest)
		return;
	// Stays set after the chest has opened; BeforeShow clears it for the next opening.
	opening = true;
	const int a = std::uniform_int_distribution<int>(0, 9)(random);
	// Asked before Pay, which moves the last claim to NetDate and may add coins; asked afterwards,
	// the gap in days would read 0.
	const bool doubled = Multi();
	// A reward that was doubled here is not offered for doubling by an ad as well.
	_EnableDoubleByWatchAd = !doubled;
	Draw(a, doubled);
	Pay();
	for (DailyRewardButton* other : {box1Button, box2Button, box3Button})
		if (other != chest)
			other->SetActive(false, true);
	chest->SetInteractable(false);
	Engine::Transform* at = chest->gameObject()->GetTransform();
	// Kept because the chest is about to leave its place in the row; Open moves it back there once
	// it is out of sight.
	const Engine::Vector3 place = at->LocalPosition();
	TransformTweens::LocalMove(at, Engine::Vector3{0, 0, 0}, 0.5)->OnComplete([this, chest, place] {
		Open(chest, place);
	});
}

void DailyRewardPopup::Draw(int a, bool doubled) {
	const UserInfo& user = UserInfo::Instance();
	// Coins come for a from 0 to 4, half of the draws, and for any a on the first run or below 5
	// passed levels.
	if (user.IsFirstTimeOpen() || a < 5 || user.PassedLevel() < 5) {
		// Needs a list with at least one amount, as ParseCoinList gives; an empty one would ask
		// for a range from 0 to -1. A drawn 20 pays 40 when doubled.
		const int index = std::uniform_int_distribution<int>(0, static_cast<int>(coinList.size()) - 1)(random);
		const int amount = coinList[index] * (doubled ? 2 : 1);
		Log::Info(_LogTag, Fill("奖励{0}金币,已翻倍:{1}", amount, doubled));
		_RewardType = "Coin";
		_RewardCount = amount;
		return;
	}
	// Here a is 5 to 9: 5 and 8 leave 2 when divided by 3 and give LettersHint, while 6, 7 and 9
	// give Shuffle. Search needs all tools unlocked, fewer than 100 coins and no free tool.
	if (user.PassedLevel() < ConfigHelper::Instance().AllToolsUnlockLevel() || user.Coins() >= 100 ||
	    user.HasFreeTool())
		_RewardType = a % 3 == 2 ? "LettersHint" : "Shuffle";
	else
		_RewardType = "Search";
	if (rewardImage)
		rewardImage->SetSprite(CommHelper::GetRewardSprite(_RewardType));
	_RewardCount = doubled ? 2 : 1;
	Log::Info(_LogTag, Fill("奖励道具,类型:{0},数量:{1},已翻倍:{2}", _RewardType, _RewardCount, doubled));
}

// The reward, the day's claim and the login quest's day land in one save, so no stop between them can
// pay the day twice or lose it.
void DailyRewardPopup::Pay() {
	UserInfo& user = UserInfo::Instance();
	RewardCredit::Credit(_RewardType, _RewardCount);
	user.SetLastGetDailyRewardDate(user.NetDate);
	// The hook may be unset; the claim then goes through without quest progress.
	if (StoreHooks::AddLoginQuestDays)
		StoreHooks::AddLoginQuestDays(1);
	Pelkan::SaveManager::Instance().Save();
}

void DailyRewardPopup::Open(DailyRewardButton* chest, Engine::Vector3 place) {
	Engine::Transform* at = chest->gameObject()->GetTransform();
	TransformTweens::LocalJump(at, Engine::Vector3{0, 0, 0}, 100, 1, 0.5)->SetEase(Engine::Ease::Linear);
	chest->Particle()->SetActive(true);
	CommHelper::PlayAudio(ResPath::DailyRewardShow);
	// The lid starts to fade 0.3 seconds in and is gone at 0.8, after the 0.5 second jump has
	// landed. With the move before it and the closing steps after it, the reward appears about 1.7
	// seconds after the tap.
	UiTweens::Fade(chest->Lid(), 0, 0.5)->SetDelay(0.3).OnComplete([this, chest, at, place] {
		TransformTweens::Scale(animContainer, 0.0f, 0.1)->SetEase(Engine::Ease::Linear);
		UiTweens::Fade(CanvasGroup(), 0.0f, 0.1)->SetEase(Engine::Ease::Linear).OnComplete([this, chest, at, place] {
			// The content gets its size back while the popup is at alpha 0, so the growth is not
			// seen; alpha returns when that is done.
			TransformTweens::Scale(animContainer, 1.0f, 0.01)->SetDelay(0.3).OnComplete([this, chest, at, place] {
				CanvasGroup()->alpha = 1;
				chest->SetActive(false, true);
				// BeforeShow does not reset the lid, the place, the particle or the button's taps,
				// so they must be restored here or the chest would come back open next time.
				Kit::SetAlpha(chest->Lid(), 1);
				TransformTweens::Scale(at, 1.0f, 0.01);
				TransformTweens::LocalMove(at, place, 0.01);
				chest->Particle()->SetActive(false);
				chest->SetInteractable(true);
				ShowReward();
			});
		});
	});
}

void DailyRewardPopup::ShowReward() {
	auto entity = std::make_shared<SingRewardEntity>();
	entity->Title = "DailyReward";
	entity->RewardType = _RewardType;
	entity->RewardQuantity = _RewardCount;
	entity->EnableDouble = _EnableDoubleByWatchAd;
	entity->Remark = "签到奖励";
	entity->DoubleRewrdInstruction = "签到奖励翻倍";
	// Pay has credited this much already, so the reward popup has to count it as paid.
	entity->PaidQuantity = _RewardCount;
	// Without a popup manager only the display is lost; the reward is already credited and saved.
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Insert(
		    "CollectSingleRewardPopup", [](bool, const Engine::Args&) {}, Engine::MakeArgs(entity));
	Hide(false, {});
}

} // namespace Gridwell
