/*
 * Draws the tournament ranking: a countdown, the player's own row and a scrolling list of pooled
 * rows, all fed by GroupLeaderboardManager. BeforeFirstShow creates the pool that DisplayData
 * takes rows from, so it has to run before rows are displayed. BeforeShow subscribes to renewals
 * and starts Display, which polls the manager's loading state and calls DisplayData; a renewal
 * restarts that routine through Renew. BeforeHide undoes the subscription, the routine and the
 * full mask, tracked in renewToken, displayRoutine and fullMaskShown.
 */
#include "progression/tournament/GroupLeaderBoardPopup.h"

#include "core/controls/CountDownControl.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/cache/CacheHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "platform/base/Format.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "play/guide/GuidParameters.h"
#include "progression/tournament/GroupLeaderboardManager.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;

namespace {

constexpr Color INK = Color::FromRgb(0x3B2A1A);
constexpr Color MY_ROW = Color{0.84f, 1, 0.97f, 1};
// Indexed by rank - 1. The first three ranks share one cup sprite, so the tint is what tells them
// apart.
constexpr Color RANK_TINTS[3] = {Color::FromRgb(0xF2B722), Color::FromRgb(0xB9C3CF), Color::FromRgb(0xCD7F45)};

Engine::Text* PlainLabel(GameObject* parent, int size, Engine::TextAnchor alignment) {
	Engine::Text* text = Kit::AddLabel(parent, "", size, INK);
	// Names come from the cloud: shown as typed, never as markup.
	text->SetSupportRichText(false);
	text->SetAlignment(alignment);
	return text;
}

GroupLeaderboardManager& Group() {
	return GroupLeaderboardManager::Instance();
}

// Returns the label rather than its box, because the countdown control writes to the label. "00"
// stands there until it does.
Engine::Text* CountField(GameObject* parent, const std::string& name, float x) {
	GameObject* field = Kit::Rect(name, parent, {0.5f, 0.5f}, {x, 0}, {90, 70});
	Kit::AddPanel(field, Color::FromRgb(0x2E3B55));
	return Kit::AddLabel(field, "00", 44, Color::White());
}

} // namespace

// Cuts UTF-8 text after count code points without splitting one. "Zoë" takes four bytes: a count
// of 3 keeps all four, since the second byte of ë is skipped along with its first, and a count of
// 2 gives "Zo". Shorter text comes back whole.
std::string GroupLeaderBoardItemUI::CharacterPrefix(const std::string& text, size_t count) {
	size_t at = 0;
	for (size_t taken = 0; at < text.size() && taken < count; ++taken) {
		++at;
		// Continuation bytes belong to the character before them.
		while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
			++at;
	}
	return text.substr(0, at);
}

// Inserts commas from the right, so earlier insertions do not move the places still to come:
// 1234567 becomes 1234,567 at place 4, then 1,234,567 at place 1. Three digits or fewer get none.
// The sign is put back last, so it is not counted as a digit.
std::string GroupLeaderBoardItemUI::GroupDigits(int value) {
	// Widened before negating, because the lowest int has no positive counterpart in int.
	std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
	for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
		digits.insert(static_cast<size_t>(at), ",");
	return value < 0 ? "-" + digits : digits;
}

// Row.

GameObject* GroupLeaderBoardItemUI::Build(GameObject* parent) {
	// Makes an empty row with its parts linked; Initial fills it. It serves both as the pool's
	// factory and for the player's own row, so a change here alters both.
	GameObject* row = Kit::Rect("GroupLeaderBoardItem", parent, {0.5f, 0.5f}, {0, 0}, {860, 118});
	auto* item = row->AddComponent<GroupLeaderBoardItemUI>();
	item->background = Kit::AddPanel(row, Color::White());
	GameObject* right = Kit::Rect("RightBackground", row, {1, 0.5f}, {-6, 0}, {12, 110});
	Kit::AddPanel(right, Color::FromRgb(0xF2B722))->SetRaycastTarget(false);
	item->rightBackground = right;
	GameObject* rankNumber = Kit::Rect("RankNum", row, {0, 0.5f}, {60, 0}, {100, 90});
	item->rankNumText = PlainLabel(rankNumber, 46, Engine::TextAnchor::MiddleCenter);
	// Lies in the same place as the rank number; Initial shows one of the two and hides the other.
	GameObject* rankIcon = Kit::Rect("RankImage", row, {0, 0.5f}, {60, 0}, {84, 84});
	item->rankImage = Kit::AddImage(rankIcon, "", Color::White());
	GameObject* head = Kit::Rect("Head", row, {0, 0.5f}, {170, 0}, {92, 92});
	item->headImage = Kit::AddImage(head, "", Color::White());
	GameObject* name = Kit::Rect("Name", row, {0, 0.5f}, {390, 0}, {330, 80});
	item->nameText = PlainLabel(name, 38, Engine::TextAnchor::MiddleLeft);
	GameObject* score = Kit::Rect("Score", row, {1, 0.5f}, {-330, 0}, {150, 80});
	item->scoreText = PlainLabel(score, 42, Engine::TextAnchor::MiddleRight);
	GameObject* reward = Kit::Rect("Reward", row, {1, 0.5f}, {-130, 0}, {200, 90});
	item->rewardContainer = reward;
	GameObject* rewardIcon = Kit::Rect("RewardImage", reward, {0, 0.5f}, {40, 0}, {70, 70});
	item->rewardImage = Kit::AddImage(rewardIcon, "", Color::White());
	GameObject* coins = Kit::Rect("Coins", reward, {1, 0.5f}, {-60, 0}, {120, 70});
	item->coinText = PlainLabel(coins, 36, Engine::TextAnchor::MiddleLeft);
	return row;
}

// Rows are reused for other players, so each branch sets the visible state both ways instead of
// relying on a new row. A rank sprite replaces the number, a rank of 0 or less leaves the number
// blank, and zero coins hide the whole reward.
void GroupLeaderBoardItemUI::Initial(const GroupLeaderBoardEntity& data, int coins,
                                     std::shared_ptr<const Engine::Sprite> rankSprite,
                                     std::shared_ptr<const Engine::Sprite> rewardSprite, int rank) {
	// Copied before UpdateUI, which draws from these fields and can therefore run again later
	// without the entity.
	dataId = data.Id;
	dataName = data.Name;
	dataImage = data.Image;
	dataScore = data.Score;
	if (rankNumText)
		rankNumText->SetText(rank > 0 ? std::to_string(rank) : "");
	UpdateUI();
	if (rankSprite) {
		if (rankNumText)
			rankNumText->gameObject()->SetActive(false);
		rankImage->gameObject()->SetActive(true);
		rankImage->SetSprite(rankSprite);
		rankImage->SetColor(rank >= 1 && rank <= 3 ? RANK_TINTS[rank - 1] : Color::White());
	} else {
		if (rankNumText)
			rankNumText->gameObject()->SetActive(true);
		rankImage->gameObject()->SetActive(false);
	}
	if (coins > 0) {
		if (rewardImage && rewardSprite)
			rewardImage->SetSprite(rewardSprite);
		if (rewardContainer)
			rewardContainer->SetActive(true);
		if (coinText)
			coinText->SetText(std::to_string(coins));
	} else if (rewardContainer) {
		rewardContainer->SetActive(false);
	}
	if (rightBackground)
		rightBackground->SetActive(rankSprite != nullptr);
}

void GroupLeaderBoardItemUI::UpdateUI() {
	if (CacheHelper* cache = CacheHelper::Instance())
		if (auto sprite = cache->GetHeadImage("LeaderBoard", dataId, dataImage, 100, 100, ".jpg"))
			headImage->SetSprite(sprite);
	nameText->SetText(CharacterPrefix(dataName, MAX_NAME_LENGTH));
	scoreText->SetText(GroupDigits(dataScore));
	// The tint is set in both cases, so a reused row that once showed the player loses it.
	if (background)
		background->SetColor(dataId == UserInfoEx::GetKey(UserInfo::Instance()) ? MY_ROW : Color::White());
}

// Popup.

void GroupLeaderBoardPopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, -20}, {960, 1600});
	Kit::PanelTitle(panel, {0, -80}, {700, 100}, "TOURNAMENT", 72, INK);
	Kit::PopupCloseButton(this, panel);

	GameObject* countdown = Kit::Rect("CountDown", panel, {0.5f, 1}, {0, -180}, {420, 80});
	countDownControl = countdown->AddComponent<Pelkan::CountDownControl>();
	countDownControl->hourText = CountField(countdown, "Hours", -130);
	countDownControl->minuteText = CountField(countdown, "Minutes", 0);
	countDownControl->secondText = CountField(countdown, "Seconds", 130);

	GameObject* score = Kit::Rect("Score", panel, {0, 1}, {200, -270}, {320, 70});
	GameObject* scoreIcon = Kit::Rect("Icon", score, {0, 0.5f}, {30, 0}, {60, 60});
	Kit::AddImage(scoreIcon, Kit::Icon("Star"), Color::White());
	scoreText = Kit::AddLabel(score, "0", 48, INK);
	GameObject* rank = Kit::Rect("Rank", panel, {1, 1}, {-200, -270}, {320, 70});
	GameObject* rankIcon = Kit::Rect("Icon", rank, {0, 0.5f}, {30, 0}, {60, 60});
	Kit::AddImage(rankIcon, Kit::Icon("Cup"), Color::White());
	rankText = Kit::AddLabel(rank, "", 48, INK);

	scrollRect = Kit::Rect("Scroll", panel, {0.5f, 0.5f}, {0, -60}, {900, 1000});
	Engine::RectTransform* column = Kit::ScrollColumn(scrollRect, 8);
	container = column;
	commItem = &GroupLeaderBoardItemUI::Build;

	// The player's own row uses the same class as the list but sits outside the scroll area. Build
	// centres it, so it is anchored again to the bottom edge of the panel.
	GameObject* mineRow = GroupLeaderBoardItemUI::Build(panel);
	mineRow->SetName("Mine");
	Engine::RectTransform* mineRect = Engine::RectTransform::Of(mineRow);
	mineRect->SetAnchorMin({0.5f, 0});
	mineRect->SetAnchorMax({0.5f, 0});
	mineRect->SetAnchoredPosition({0, 110});
	mine = mineRow->GetComponent<GroupLeaderBoardItemUI>();
	// The player's picture opens the profile editor.
	myImage = mine->headImage->gameObject()->AddComponent<KvButton>();

	maskLayerContainer = Engine::RectTransform::Of(scrollRect);
	maskLayerContainerSmall = Kit::Rect("LoadingSmall", panel, {1, 1}, {-160, -180}, {70, 70});
	loadingImage = Kit::Rect("Spinner", maskLayerContainerSmall, {0.5f, 0.5f}, {0, 0}, {60, 60});
	Kit::AddImage(loadingImage, Kit::Icon("Settings"), Color::White());
	maskLayerContainerSmall->SetActive(false);

	// The length of rankSprites decides how many ranks show an icon instead of a number. In
	// rewardSprites the first entry is for ranks 1 to 3 and the second for the other ranks that
	// win coins.
	auto cup = Engine::Resources::LoadSprite(Kit::Icon("Cup"));
	rankSprites = {cup, cup, cup};
	rewardSprites = {Engine::Resources::LoadSprite(Kit::Icon("Chest")),
	                 Engine::Resources::LoadSprite(Kit::Icon("Coin"))};
}

void GroupLeaderBoardPopup::Initialize() {
	// container doubles as the mark that BuildView has run.
	if (!container)
		BuildView();
	Pelkan::Popup::Initialize();
}

// Holds the work that must not be repeated on each show: a second listener would open the profile
// editor twice for one press.
void GroupLeaderBoardPopup::BeforeFirstShow() {
	Pelkan::Popup::BeforeFirstShow();
	Engine::Transform* pool =
	    Pelkan::ObjPool::CreatePoolContainer(scrollRect->GetTransform(), std::string(_LogTag) + "Pool");
	itemPool = std::make_unique<Pelkan::ObjPool>(commItem, 20, pool);
	myImage->AddListener([this] { ModifyMyProfile(); });
	// Three whole turns in 6 s, half a turn each second. Whole turns at an even speed let each
	// loop start where the last one ended, without a jump.
	Engine::TransformTweens::LocalRotate(loadingImage->GetTransform(), -1080, 6)
	    ->SetEase(Engine::Ease::Linear)
	    .SetRelative()
	    .SetLoops(-1);
	DisplayData(&Group().GetData());
}

void GroupLeaderBoardPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	GroupLeaderboardManager& group = Group();
	scoreText->SetText(std::to_string(group.Context.Score));
	// Zero means not subscribed, which keeps a repeated BeforeShow from adding a second handler.
	// It is added before CheckNeedRenew is called, so a renewal that follows from that call is
	// heard.
	if (renewToken == 0)
		renewToken = group.AfterRenewData.Add(Engine::Delegate<>(std::function<void()>([this] { Renew(); })));
	rankText->SetText("");
	InitialMyInfo();
	if (group.Context.Status == GroupLeaderBoardStatus::Completed) {
		// A finished tournament with nothing to renew shows its final state. WhenOver starts the
		// display itself, hence the return; falling through would start it twice.
		if (!group.CheckNeedRenew()) {
			WhenOver();
			return;
		}
		countDownControl->SetDefaultValue();
	} else {
		countDownControl->SetValue(_LogTag, group.Context.EndTime, [this] { countDownControl->SetDefaultValue(); });
		// Called for its effect only; the display starts whatever it answers.
		group.CheckNeedRenew();
	}
	StartDisplay();
}

// Keeps a single Display running, so two polling loops never work on the same rows and masks.
void GroupLeaderBoardPopup::StartDisplay() {
	if (displayRoutine.IsRunning())
		StopCoroutine(displayRoutine);
	displayRoutine = StartCoroutine(Display());
}

// Works in two ways. With more rows than VirtualUserCount, the present list is shown at once, and
// a small indicator stays up while a load runs. With fewer, the list area is covered by the full
// mask until loading ends, and the rows are drawn after that. The state is polled once a second,
// so the screen can lag behind it by about that long.
Engine::Routine GroupLeaderBoardPopup::Display() {
	GroupLeaderboardManager& group = Group();
	using Status = GroupLeaderboardManager::LoadingStatus;
	if (group.LoadDataStatus == Status::Loading) {
		if (group.LeaderBoardList.size() > static_cast<size_t>(GroupLeaderboardManager::VirtualUserCount)) {
			maskLayerContainerSmall->SetActive(true);
		} else if (auto* masks = Pelkan::LoadingMaskLayer::Instance()) {
			// The mask layer is shared, so the flag records that this popup raised the mask and
			// has to take it down.
			masks->Show(maskLayerContainer, true, nullptr);
			fullMaskShown = true;
		}
	}
	if (group.LeaderBoardList.size() > static_cast<size_t>(GroupLeaderboardManager::VirtualUserCount)) {
		DisplayData(&group.GetData());
		// A completed refresh displays again; a failed one only has to take the indicator away.
		while (group.LoadDataStatus == Status::Loading)
			co_await Engine::Wait::Seconds(1);
		HideMasks();
		co_return;
	}
	while (group.LoadDataStatus == Status::Loading)
		co_await Engine::Wait::Seconds(1);
	// Loading has ended here, well or badly, so DisplayData also removes the masks, even when the
	// list is empty.
	DisplayData(&group.GetData());
}

void GroupLeaderBoardPopup::DisplayData(std::vector<GroupLeaderBoardEntity>* rows) {
	GroupLeaderboardManager& group = Group();
	const bool loading = group.LoadDataStatus == GroupLeaderboardManager::LoadingStatus::Loading;
	if (!rows || rows->empty()) {
		scrollRect->SetActive(false);
		Log::Warn(_LogTag, "分组排榜行数据为空");
		if (!loading)
			HideMasks();
		return;
	}
	// While a load runs the rank may still change, so it stays blank, as it does for a player
	// without a rank.
	rankText->SetText(group.Context.MyRank >= 1 && !loading ? std::to_string(group.Context.MyRank) : "");
	InitialMyInfo();
	// With an unchanged row count the views are refilled in place, and _Items[i] goes on showing
	// row i. Otherwise all views go back to the pool and are taken out anew. The pool keeps the
	// views; _Items only points at them.
	if (!_Items.empty() && _Items.size() == rows->size()) {
		Log::Info(_LogTag, "刷新界面");
		for (size_t i = 0; i < rows->size(); ++i)
			InitialEntity(_Items[i], (*rows)[i]);
	} else {
		itemPool->ReturnAllObjectsToPool();
		_Items.clear();
		for (const auto& row : *rows) {
			auto* view = itemPool->GetObject<GroupLeaderBoardItemUI>(container);
			// A skipped view leaves _Items shorter than the rows, so the next call sees different
			// sizes and rebuilds the list.
			if (!view)
				continue;
			InitialEntity(view, row);
			_Items.push_back(view);
		}
	}
	// Each refresh moves the column back to its start, so the player's scroll position is not
	// kept.
	container->SetLocalPosition({0, 0, 0});
	scrollRect->SetActive(true);
	if (!loading)
		HideMasks();
	UserInfo& user = UserInfo::Instance();
	auto* popups = Pelkan::PopupManager::Instance();
	// The nickname guide waits for a scene that has the guide popup.
	if (!user.GuidContext().HasDisplayLeaderboard && popups && popups->GetPopupById("GuidPopup")) {
		// Set before the guide is shown, so further refreshes do not bring it up again.
		user.GuidContext().HasDisplayLeaderboard = true;
		Log::Info(_LogTag, "首次进入排行榜");
		auto guide = std::make_shared<GuidParameters>();
		guide->GuidId = "GroupLeaderboardNickName";
		guide->CloneObj = myImage->gameObject();
		guide->ClickAction = [this] { ModifyMyProfile(); };
		popups->Show("GuidPopup", Engine::MakeArgs(guide));
	}
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::GroupLeaderboardScoreChanged());
}

// Ranks count from 1. With three sprites, rank 4 gives null, which tells Initial to show the
// number.
std::shared_ptr<const Engine::Sprite> GroupLeaderBoardPopup::RankSprite(int rank) const {
	return rank >= 1 && rank <= static_cast<int>(rankSprites.size()) ? rankSprites[rank - 1] : nullptr;
}

// Zero coins and no prize sprite keep the reward hidden in the player's own row.
void GroupLeaderBoardPopup::InitialMyInfo() {
	const GroupLeaderBoardEntity& row = Group().Mine();
	mine->Initial(row, 0, RankSprite(row.Rank), nullptr, row.Rank);
}

// RewardList is indexed by rank - 1: if its second entry holds 200 under "Coin", rank 2 gets 200
// coins and the first reward sprite. A rank outside the list, or an entry without "Coin", gives 0,
// and the row shows no reward.
void GroupLeaderBoardPopup::InitialEntity(GroupLeaderBoardItemUI* view, const GroupLeaderBoardEntity& row) {
	const auto& rewards = Group().RewardList;
	int coins = 0;
	std::shared_ptr<const Engine::Sprite> prize;
	if (row.Rank >= 1 && row.Rank <= static_cast<int>(rewards.size())) {
		auto it = rewards[row.Rank - 1].find("Coin");
		coins = it == rewards[row.Rank - 1].end() ? 0 : it->second;
	}
	if (coins > 0 && rewardSprites.size() >= 2)
		prize = row.Rank <= 3 ? rewardSprites[0] : rewardSprites[1];
	view->Initial(row, coins, RankSprite(row.Rank), prize, row.Rank);
}

// Writes the rank at once; DisplayData replaces it when the display routine gets there.
void GroupLeaderBoardPopup::WhenOver() {
	countDownControl->SetDefaultValue();
	rankText->SetText(Engine::Format::Fill("{0}", Group().Context.MyRank));
	StartDisplay();
}

// Runs when the manager reports renewed data, and picks the view by the status as it is then.
void GroupLeaderBoardPopup::Renew() {
	if (Group().Context.Status == GroupLeaderBoardStatus::Completed)
		WhenOver();
	else
		StartDisplay();
}

void GroupLeaderBoardPopup::ModifyMyProfile() {
	auto* popups = Pelkan::PopupManager::Instance();
	if (!popups)
		return;
	popups->Show("EditProfilePopup",
	             [this](bool cancelled, const Engine::Args&) {
		             if (cancelled)
			             return;
		             InitialMyInfo();
		             Log::Info(_LogTag, "刷新界面");
		             // The rows draw copies of their data: they are filled again, so the player's row takes
		             // the new name and picture.
		             std::vector<GroupLeaderBoardEntity>& rows = Group().GetData();
		             // Equal sizes mean that views and rows still match by index. Otherwise each
		             // view only redraws from its own copies.
		             if (rows.size() == _Items.size()) {
			             for (size_t i = 0; i < rows.size(); ++i)
				             InitialEntity(_Items[i], rows[i]);
		             } else {
			             for (auto* item : _Items)
				             item->UpdateUI();
		             }
	             },
	             {});
}

// May run with no mask up: the flag keeps it from hiding a full mask that this popup did not
// raise.
void GroupLeaderBoardPopup::HideMasks() {
	maskLayerContainerSmall->SetActive(false);
	if (fullMaskShown)
		if (auto* masks = Pelkan::LoadingMaskLayer::Instance())
			masks->Hide();
	fullMaskShown = false;
}

void GroupLeaderBoardPopup::BeforeHide() {
	if (fullMaskShown)
		if (auto* masks = Pelkan::LoadingMaskLayer::Instance())
			masks->Hide();
	fullMaskShown = false;
	// Without this the routine could go on polling and filling rows after the popup has closed.
	if (displayRoutine.IsRunning())
		StopCoroutine(displayRoutine);
	// The handler captures this, so it must not stay subscribed past the popup. Resetting the
	// token lets the next show subscribe again.
	if (renewToken != 0)
		Group().AfterRenewData.RemoveToken(renewToken);
	renewToken = 0;
	Pelkan::Popup::BeforeHide();
}

// False before the view is built, and also when the last display found no rows.
bool GroupLeaderBoardPopup::ListShown() const {
	return scrollRect && scrollRect->ActiveSelf();
}

bool GroupLeaderBoardPopup::SmallMaskShown() const {
	return maskLayerContainerSmall && maskLayerContainerSmall->ActiveSelf();
}

} // namespace Gridwell
