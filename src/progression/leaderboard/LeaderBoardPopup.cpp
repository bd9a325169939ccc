/*
 * Shows the score boards as a popup with three tabs, building its own view and drawing rows from
 * an object pool. Every route to a board (showing the popup, tapping a tab, logging in, saving a
 * profile edit) goes through StartLoad, which restarts one coroutine. That coroutine hides the
 * list behind a mask, waits for LeaderBoardManager to hold the board or report an error, then
 * fills the rows. The current tab, the mask flag and the routine handle are shared by these steps,
 * so the tab must be set before StartLoad is called.
 */
#include "progression/leaderboard/LeaderBoardPopup.h"

#include "core/framework/Log.h"
#include "core/framework/ObjPool.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "data/cache/CacheHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/GameContext.h"
#include "platform/base/Format.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/AspectRatioFitter.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "progression/hooks/ProgressionHooks.h"
#include "progression/leaderboard/LeaderBoardManager.h"
#include "progression/tournament/GroupLeaderBoardPopup.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
namespace Format = Engine::Format;

namespace {

constexpr Color INK = Color::FromRgb(0x3B2A1A);
constexpr Color MY_ROW = Color{0.84f, 1, 0.97f, 1};
// Tints the dot placeholder of a row that has no picture. Real pictures are drawn with white
// instead, which leaves their colours unchanged.
constexpr Color NO_PICTURE = Color::FromRgb(0xB9C3CF);

LeaderBoardManager& Boards() {
	return LeaderBoardManager::Instance();
}

Engine::Text* PlainLabel(GameObject* parent, int size, Engine::TextAnchor alignment) {
	Engine::Text* text = Kit::AddLabel(parent, "", size, INK);
	// Names come from the cloud: shown as typed, never as markup.
	text->SetSupportRichText(false);
	text->SetAlignment(alignment);
	return text;
}

// Builds one tab with its underline. The underline stays visible until Initial or SetStatus sets
// it, so a tab needs one of them before it is shown.
LeaderboardButtonUI* Tab(GameObject* parent, const std::string& name, float x, const std::string& caption) {
	auto* tab = Kit::MakeButton<LeaderboardButtonUI>(name, parent, {0.5f, 0.5f}, {x, 0}, {280, 100}, "", caption, 44);
	if (auto* image = tab->gameObject()->GetComponent<Engine::Image>()) {
		image->SetColor(Color::FromRgb(0x2E3B55));
		tab->gameObject()->AddComponent<Kit::PlainPanel>();
	}
	GameObject* line = Kit::Rect("Line", tab->gameObject(), {0.5f, 0}, {0, 6}, {240, 10});
	Kit::AddPanel(line, Color::FromRgb(0xF2B722));
	tab->line = line;
	return tab;
}

} // namespace

// Row.

GameObject* LeaderBoardItemUI::Build(GameObject* parent) {
	GameObject* row = Kit::Rect("LeaderBoardItem", parent, {0.5f, 0.5f}, {0, 0}, {860, 118});
	auto* item = row->AddComponent<LeaderBoardItemUI>();
	item->background = Kit::AddPanel(row, Color::White());
	GameObject* rankNumber = Kit::Rect("RankNum", row, {0, 0.5f}, {60, 0}, {110, 90});
	item->rankNumText = PlainLabel(rankNumber, 40, Engine::TextAnchor::MiddleCenter);
	GameObject* rankIcon = Kit::Rect("RankImage", row, {0, 0.5f}, {60, 0}, {84, 84});
	item->rankImage = Kit::AddImage(rankIcon, "", Color::White());
	GameObject* head = Kit::Rect("Head", row, {0, 0.5f}, {170, 0}, {92, 92});
	item->rawImage = Kit::AddImage(head, Kit::Icon("dot"), NO_PICTURE);
	GameObject* name = Kit::Rect("Name", row, {0, 0.5f}, {420, 0}, {390, 80});
	item->nameText = PlainLabel(name, 36, Engine::TextAnchor::MiddleLeft);
	GameObject* score = Kit::Rect("Score", row, {1, 0.5f}, {-120, 0}, {200, 80});
	item->scoreText = PlainLabel(score, 42, Engine::TextAnchor::MiddleRight);
	// The rank number and the rank icon share the same spot at the left edge, so a new row starts
	// with the number alone and Initial swaps them.
	rankIcon->SetActive(false);
	return row;
}

// The rank text wins even for a row that has no score. Without it, rank 7 with score 120 gives
// "7", while score 0, or a rank of 0 or less, gives an empty string.
std::string LeaderBoardItemUI::RankNumber(const Pelkan::Model::LeaderBoardEntity& entity, const std::string& rankText) {
	if (!rankText.empty())
		return rankText;
	if (entity.Score <= 0)
		return "";
	return entity.Rank > 0 ? std::to_string(entity.Rank) : "";
}

// Fills a row from one entity. It must set every visible part on each call, because a pooled view
// still carries the values of its last use.
void LeaderBoardItemUI::Initial(const Pelkan::Model::LeaderBoardEntity& entity,
                                std::shared_ptr<const Engine::Sprite> rankSprite, const std::string& rankText) {
	// A sprite replaces the number. Both objects are switched each way, so a reused view cannot
	// show the two on top of each other.
	if (rankSprite) {
		if (rankNumText)
			rankNumText->gameObject()->SetActive(false);
		rankImage->gameObject()->SetActive(true);
		rankImage->SetSprite(std::move(rankSprite));
	} else if (rankNumText) {
		rankNumText->SetText(RankNumber(entity, rankText));
		rankNumText->gameObject()->SetActive(true);
		rankImage->gameObject()->SetActive(false);
	}
	// Row views are reused: a row without a picture (or whose download has just started) shows the
	// placeholder, never the picture of the player the view showed before.
	CacheHelper* cache = CacheHelper::Instance();
	auto sprite =
	    cache ? cache->GetHeadImage("LeaderBoard", entity.UserId, entity.HeadImage, 100, 100, ".jpg") : nullptr;
	if (sprite) {
		rawImage->SetSprite(sprite);
		// The tint has to be reset along with the sprite, or a view that last showed the
		// placeholder would colour the new picture grey.
		rawImage->SetColor(Color::White());
	} else {
		// Loaded on first need and then shared by all rows for the rest of the run.
		static const auto placeholder = Engine::Resources::LoadSprite(Kit::Icon("dot"));
		rawImage->SetSprite(placeholder);
		rawImage->SetColor(NO_PICTURE);
	}
	nameText->SetText(GroupLeaderBoardItemUI::CharacterPrefix(entity.Name, MAX_NAME_LENGTH));
	scoreText->SetText(GroupLeaderBoardItemUI::GroupDigits(entity.Score));
	// The row is recognised as the player's by key, not by name, so another player with the same
	// name is not tinted.
	if (background)
		background->SetColor(entity.UserId == UserInfoEx::GetKey(UserInfo::Instance()) ? MY_ROW : Color::White());
}

// Tab.

void LeaderboardButtonUI::Initial(std::function<void()> action) {
	RemoveAllListeners();
	AddListener(std::move(action));
	SetStatus(false);
}

void LeaderboardButtonUI::SetStatus(bool selected) {
	if (line)
		line->SetActive(selected);
}

// Popup.

std::string LeaderBoardPopup::DaysLeftText(const Engine::DateTime& utc) {
	const int days = 7 - utc.DayOfWeek();
	return Format::Fill("{0} Day{1} Left", days, days >= 2 ? "s" : "");
}

// Creates the whole view in code and fills the scene references that the other methods use without
// checking. Initialize runs it only while container is null, so container must be set here.
void LeaderBoardPopup::BuildView() {
	GameObject* self = gameObject();
	Kit::PopupMask(this, 0.6f);
	GameObject* ui = Kit::Fill("UIContainer", self);
	uiContainer = Engine::RectTransform::Of(ui);
	GameObject* panel = Kit::Rect("Panel", ui, {0.5f, 0.5f}, {0, -20}, {960, 1680});
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	animContainer = Engine::RectTransform::Of(panel);
	Kit::PanelTitle(panel, {0, -80}, {700, 100}, "LEADERBOARD", 68, INK);
	closeButton =
	    Kit::MakeButton<KvButton>("Close", panel, {1, 1}, {-70, -70}, {100, 100}, Kit::Icon("button_red"), "X", 50)
	        ->gameObject();

	GameObject* tabs = Kit::Rect("Tabs", panel, {0.5f, 1}, {0, -200}, {900, 100});
	// wordButton is the Global tab. The tabs are 280 wide with centres 300 apart, which leaves
	// gaps of 20 and spans 880 of the 900 available.
	wordButton = Tab(tabs, "Global", -300, "GLOBAL");
	weekButton = Tab(tabs, "Weekly", 0, "WEEKLY");
	friendsButton = Tab(tabs, "Friends", 300, "FRIENDS");

	topContianer = Kit::Rect("Top", panel, {0.5f, 1}, {0, -300}, {900, 80});
	GameObject* score = Kit::Rect("WeekScore", topContianer, {0, 0.5f}, {200, 0}, {400, 70});
	scoreText = Kit::AddLabel(score, "0", 44, INK);
	GameObject* days = Kit::Rect("DaysLeft", topContianer, {1, 0.5f}, {-200, 0}, {400, 70});
	dayText = Kit::AddLabel(days, "", 40, INK, Engine::Text::FontStyle::Normal);

	scrollRect = Kit::Rect("Scroll", panel, {0.5f, 0.5f}, {0, -20}, {900, 1040});
	Engine::RectTransform* column = Kit::ScrollColumn(scrollRect, 8);
	container = column;
	commItem = &LeaderBoardItemUI::Build;
	// Over the list's place; the list itself is hidden while its board loads.
	GameObject* maskArea = Kit::Rect("MaskArea", panel, {0.5f, 0.5f}, {0, -20}, {900, 1040});
	maskLayerContainer = Engine::RectTransform::Of(maskArea);
	maskArea->SetActive(false);

	// The player's row comes from the same builder as the list rows but sits on the panel, outside
	// the list, so it neither scrolls nor goes back to the pool.
	GameObject* mineRow = LeaderBoardItemUI::Build(panel);
	mineRow->SetName("Mine");
	Engine::RectTransform* mineRect = Engine::RectTransform::Of(mineRow);
	// Build anchors a row to the middle of its parent. Both anchors move to the bottom edge so
	// that the height of 250 is measured from there.
	mineRect->SetAnchorMin({0.5f, 0});
	mineRect->SetAnchorMax({0.5f, 0});
	mineRect->SetAnchoredPosition({0, 250});
	mineItem = mineRow->GetComponent<LeaderBoardItemUI>();

	bottomContianer = Kit::MakeButton<KvButton>("EditProfile", panel, {0.5f, 0}, {0, 100}, {480, 110},
	                                            Kit::Icon("button_blue"), "EDIT PROFILE", 44);
	firstTimeTipMsgContainer = Kit::Rect("FirstTimeTip", panel, {0.5f, 0}, {0, 370}, {760, 90});
	Kit::AddPanel(firstTimeTipMsgContainer, Color::FromRgb(0x2E3B55));
	Kit::AddLabel(firstTimeTipMsgContainer, "Set your name and avatar here!", 38, Color::White(),
	              Engine::Text::FontStyle::Normal);
	firstTimeTipMsgContainer->SetActive(false);

	// Takes the list's place on the Friends tab while the player is not logged in. LoadRoutine
	// switches between the two.
	friendsLeaderboardBlankContainer = Kit::Rect("FriendsBlank", panel, {0.5f, 0.5f}, {0, 0}, {860, 600});
	GameObject* invite = Kit::Rect("Invite", friendsLeaderboardBlankContainer, {0.5f, 1}, {0, -120}, {800, 200});
	Kit::AddLabel(invite, "Log in to see how your friends are doing!", 44, INK, Engine::Text::FontStyle::Normal);
	facebookButton = Kit::MakeButton<KvButton>("FacebookLogin", friendsLeaderboardBlankContainer, {0.5f, 0}, {0, 160},
	                                           {480, 130}, Kit::Icon("button_blue"), "CONNECT", 52);
	friendsLeaderboardBlankContainer->SetActive(false);
}

void LeaderBoardPopup::Initialize() {
	if (!container)
		BuildView();
	Pelkan::Popup::Initialize();
	wordButton->Initial([this] { ChangeTab(LeaderboardType::Global); });
	weekButton->Initial([this] { ChangeTab(LeaderboardType::Weekly); });
	friendsButton->Initial([this] { ChangeTab(LeaderboardType::Friends); });
	facebookButton->AddListener([this] {
		// The login hook is optional, and without it the button does nothing. Its callback reloads
		// whichever tab is current by then, which need not be the one where the login began.
		if (!ProgressionHooks::LoginFaceBook)
			return;
		ProgressionHooks::LoginFaceBook(
		    false, [this](const std::string&) { StartLoad(); }, nullptr);
	});
	bottomContianer->AddListener([this] { OpenProfileEditor(); });
	// Matches the initial value of _CurrentLeaderboardType. It has to follow the three Initial
	// calls, since each of them clears its underline.
	weekButton->SetStatus(true);
}

void LeaderBoardPopup::Start() {
	const Pelkan::Model::GameContext& context = Pelkan::Model::GameContext::Instance();
	auto* fitter = uiContainer->gameObject()->AddComponent<Engine::AspectRatioFitter>();
	// The setting is cast straight to the fitter's enum, so the numeric values of the two must
	// stay aligned.
	fitter->SetAspectMode(static_cast<Engine::AspectRatioFitter::AspectMode>(context.AspectMode()));
	fitter->SetAspectRatio(context.AspectRatio());
	uiContainer->SetLocalScale({1, 1, 1});
	uiContainer->Stretch();
	uiContainer->SetLocalPosition({0, 0, 0});
	Log::Info(_LogTag, Format::Fill("模式:{0},比例:{1}", Pelkan::Model::AspectModeName(context.AspectMode()),
	                                context.AspectRatio()));
}

// The pool is made from commItem and placed under scrollRect, so both must be set by now.
void LeaderBoardPopup::BeforeFirstShow() {
	Pelkan::Popup::BeforeFirstShow();
	Engine::Transform* pool =
	    Pelkan::ObjPool::CreatePoolContainer(scrollRect->GetTransform(), std::string("LeaderboardPopup") + "Pool");
	itemPool = std::make_unique<Pelkan::ObjPool>(commItem, 10, pool);
}

void LeaderBoardPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// Filled before loading starts, so the header is current while the board is still behind the
	// mask.
	scoreText->SetText(std::to_string(UserInfo::Instance().GameContext().ScoreInThisWeek()));
	dayText->SetText(DaysLeftText(Engine::DateTime::UtcNow()));
	StartLoad();
}

// Marks one tab and loads its board. Tapping the tab already shown goes the same way and loads it
// again.
void LeaderBoardPopup::ChangeTab(LeaderboardType type) {
	wordButton->SetStatus(type == LeaderboardType::Global);
	weekButton->SetStatus(type == LeaderboardType::Weekly);
	friendsButton->SetStatus(type == LeaderboardType::Friends);
	_CurrentLeaderboardType = type;
	StartLoad();
}

// At most one load routine runs at a time. Stopping the old one ends only its waiting, and it
// leaves the mask up with maskShown still true for the new routine to take over.
void LeaderBoardPopup::StartLoad() {
	if (loadRoutine.IsRunning())
		StopCoroutine(loadRoutine);
	loadRoutine = StartCoroutine(LoadRoutine());
}

Engine::Routine LeaderBoardPopup::LoadRoutine() {
	// The tab is copied once, so the routine keeps to one board across its waits.
	const LeaderboardType type = _CurrentLeaderboardType;
	firstTimeTipMsgContainer->SetActive(false);
	if (type == LeaderboardType::Friends && !UserInfo::Instance().HasLogin()) {
		mineItem->gameObject()->SetActive(false);
		scrollRect->SetActive(false);
		friendsLeaderboardBlankContainer->SetActive(true);
		// An interrupted load of another tab may have left the mask up, and this branch ends
		// without reaching ShowBoard.
		HideMask();
		co_return;
	}
	Log::Info(_LogTag, Format::Fill("正在加载{0}排行榜数据...", LeaderboardTypeName(type)));
	friendsLeaderboardBlankContainer->SetActive(false);
	mineItem->gameObject()->SetActive(false);
	scrollRect->SetActive(false);
	maskLayerContainer->gameObject()->SetActive(true);
	// When a restarted load finds the mask already up, it is not shown a second time, so one Hide
	// is enough to remove it.
	if (!maskShown)
		if (auto* masks = Pelkan::LoadingMaskLayer::Instance()) {
			masks->Show(maskLayerContainer, true, nullptr);
			maskShown = true;
		}
	co_await Engine::Wait::NextFrame();
	LeaderBoardManager& boards = Boards();
	if (boards.HasData(type)) {
		// Even a board already loaded stays behind the mask for 0.3 seconds. Otherwise the wait
		// below checks every half second.
		co_await Engine::Wait::Seconds(0.3f);
	} else {
		boards.LoadData(type);
		// A load that failed has ended: the board shows what it holds and the next load tries again.
		while (!boards.HasData(type) && boards.GetContext(type).Status != LoadingStatus::Error)
			co_await Engine::Wait::Seconds(0.5f);
	}
	ShowBoard(type);
}

void LeaderBoardPopup::ShowBoard(LeaderboardType type) {
	DisplayData(type);
	HideMask();
	UserInfo& user = UserInfo::Instance();
	// The flag is set as the tip appears, so later boards skip it. The tip stays until the next
	// load or until the profile editor is opened.
	if (!user.GuidContext().HasDisplayLeaderboard) {
		user.GuidContext().HasDisplayLeaderboard = true;
		Log::Info(_LogTag, "首次进入排行榜");
		firstTimeTipMsgContainer->SetActive(true);
	}
}

void LeaderBoardPopup::DisplayData(LeaderboardType type) {
	if (type != _CurrentLeaderboardType) {
		Log::Info(_LogTag, Format::Fill("当前仅展示{0}排行榜数据,不可展示{1}排行榜数据",
		                                LeaderboardTypeName(_CurrentLeaderboardType), LeaderboardTypeName(type)));
		return;
	}
	// The previous board's rows go back first; without this the new rows would be added after
	// them.
	itemPool->ReturnAllObjectsToPool();
	auto [rows, mine, rankText] = Boards().GetData(type);
	scoreText->SetText(std::to_string(UserInfo::Instance().GameContext().ScoreInThisWeek()));
	// No rank sprite is passed, so ranks appear as text. The player's row uses the rank text from
	// GetData, while list rows pass an empty one and fall back to their own rank.
	mineItem->Initial(mine, nullptr, rankText);
	if (rows.empty())
		Log::Warn(_LogTag, "排榜行数据为空");
	for (const auto& row : rows)
		if (auto* view = itemPool->GetObject<LeaderBoardItemUI>(container))
			view->Initial(row, nullptr, "");
	topContianer->SetActive(true);
	mineItem->gameObject()->SetActive(true);
	// The container keeps its scroll offset between boards, so it is moved back to show the first
	// row.
	container->SetLocalPosition({0, 0, 0});
	scrollRect->SetActive(true);
}

// Can be called when no mask is up: maskShown limits Hide to a mask this popup has shown, and the
// flag is cleared even if the mask layer no longer exists.
void LeaderBoardPopup::HideMask() {
	maskLayerContainer->gameObject()->SetActive(false);
	if (maskShown)
		if (auto* masks = Pelkan::LoadingMaskLayer::Instance())
			masks->Hide();
	maskShown = false;
}

void LeaderBoardPopup::OpenProfileEditor() {
	firstTimeTipMsgContainer->SetActive(false);
	// Opened at once over the board: a queued request would wait until the board itself had closed.
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Show("EditProfilePopup",
		             [this](bool cancelled, const Engine::Args&) {
			             // A cancelled edit leaves the board as it is. Any other close reloads it,
			             // so the player's new name and picture appear.
			             if (!cancelled)
				             StartLoad();
		             },
		             {});
}

void LeaderBoardPopup::BeforeHide() {
	HideMask();
	// A routine left running would resume after its wait and fill the list of a popup that is
	// being hidden.
	if (loadRoutine.IsRunning())
		StopCoroutine(loadRoutine);
	if (itemPool)
		itemPool->ReturnAllObjectsToPool();
	// Uses the same group name under which the rows request their head images. The rows return to
	// the pool before those images are released.
	if (CacheHelper* cache = CacheHelper::Instance())
		cache->DestroyHeadImage("LeaderBoard");
	Pelkan::Popup::BeforeHide();
}

bool LeaderBoardPopup::ListShown() const {
	return scrollRect && scrollRect->ActiveSelf();
}

// Lists the active rows in display order, leaving out hidden views and the player's separate row.
// The result is empty before the view is built.
std::vector<LeaderBoardItemUI*> LeaderBoardPopup::Rows() const {
	std::vector<LeaderBoardItemUI*> shown;
	if (!container)
		return shown;
	for (GameObject* child : container->gameObject()->Children())
		if (child->ActiveSelf())
			if (auto* row = child->GetComponent<LeaderBoardItemUI>())
				shown.push_back(row);
	return shown;
}

} // namespace Gridwell
