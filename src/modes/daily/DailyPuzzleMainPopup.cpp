/*
 * Runs the month's calendar of daily puzzles: shows the finished days, starts a chosen one and
 * pays coins as the month's count reaches milestones. BeforeShow takes one of three paths: Display
 * rebuilds the grid, ShowAnim plays a fresh completion, or the count is just refreshed. A tap on a
 * cell sets the selected day, from which UpdateButton derives the button and its price. The
 * completion event only sets a flag for a show to consume. Milestone payments all end in Collect,
 * which marks, credits and saves before the reward popup appears.
 */
#include "modes/daily/DailyPuzzleMainPopup.h"

#include "core/anim/AnimHelper.h"
#include "core/controls/ProgressBar.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "core/themes/KvText.h"
#include "data/hub/CommHelper.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "economy/ads/IAd.h"
#include "modes/daily/ComplexDailyPuzzleButton.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "modes/daily/DailyPuzzleItem.h"
#include "modes/hooks/ModesHooks.h"
#include "platform/base/Format.h"
#include "platform/base/Guid.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/time/Time.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "play/view/GameViewHooks.h"

#include <algorithm>

namespace Gridwell {

using Engine::Color;
using Engine::DateTime;
using Engine::GameObject;
using Engine::Format::Fill;
using Pelkan::Log;
namespace Kit = ViewKit;

namespace {

// Fractions of the bar's width: left end, five milestones, right end. BuildView places the stars
// by them and CalculateProgress fills to them, so a fill that reaches a milestone ends at its
// star's centre.
constexpr std::array<float, 7> ANCHORS{0, 0.06f, 0.28f, 0.5f, 0.72f, 0.946f, 1.0f};
constexpr Color DARK_TEXT = Color::FromRgb(0x3B2A1A);
constexpr float BAR_WIDTH = 760;
constexpr float CELL = 116;

CrushGameDailyPuzzleHandler& Daily() {
	return CrushGameDailyPuzzleHandler::Instance();
}

void SetLabel(KvText* text, const std::string& value) {
	if (text)
		text->SetText(value);
}

// The date is that of the puzzle day being played or bought, which may be earlier than today.
void SendFeedback(const std::string& sub, const DateTime& date, const std::string& remark) {
	Pelkan::EventLog::Instance().Info(
	    CommHelper::CreateEventEntity("DailyPuzzleMainPopup", Pelkan::EventCategory::Feedback, sub,
	                                  Engine::Format::DateText(date), remark, Pelkan::EventPriority::Normal));
}

} // namespace

std::string DailyPuzzleRewardEntity::Name() const {
	return Fill("收集[{0}]颗星", RequireScore);
}

void DailyPuzzleMainPopup::BuildView() {
	GameObject* self = gameObject();
	maskLayer = Kit::Fill("Mask", self);
	Kit::AddPanel(maskLayer, Color{0, 0, 0, 0.6f});
	GameObject* panel = Kit::Rect("Panel", self, {0.5f, 0.5f}, {0, -40}, {980, 1560});
	Kit::AddImage(panel, Kit::Icon("panel"), Color::White());
	animContainer = Engine::RectTransform::Of(panel);
	closeButton = Kit::MakeButton<KvButton>("Close", panel, {1, 1}, {-70, -70}, {100, 100}, Kit::Icon("Close"), "", 0)
	                  ->gameObject();
	GameObject* title = Kit::Rect("Title", panel, {0.5f, 1}, {0, -80}, {700, 110});
	titleText = Kit::AddLabel(title, "", 72, DARK_TEXT)->gameObject()->AddComponent<KvText>();

	// The month's count: a star and the number of completed days.
	GameObject* score = Kit::Rect("Score", panel, {0.5f, 1}, {-40, -190}, {90, 90});
	scoreImage = Kit::AddImage(score, "", Color::White());
	// The star beside the count is also the landing point of the flying stars and the parent of
	// their pool.
	particleContainer = score;
	GameObject* scoreValue = Kit::Rect("ScoreText", panel, {0.5f, 1}, {40, -190}, {120, 90});
	Engine::Text* scoreLabel = Kit::AddLabel(scoreValue, "0", 60, DARK_TEXT);
	ScoreText = scoreLabel->gameObject()->AddComponent<KvText>();
	animDes = Kit::Rect("AnimDes", panel, {0.5f, 1}, {130, -170}, {120, 70});
	Kit::AddLabel(animDes, "+1", 50, Color::FromRgb(0xD9982A));
	// The "+1" and the glow stay hidden until the completion animation shows them.
	animDes->SetActive(false);
	particle = Kit::Rect("Particle", score, {0.5f, 0.5f}, {}, {140, 140});
	Kit::AddImage(particle, Kit::Icon("Star"), Color{1, 0.9f, 0.4f, 0.35f})->SetRaycastTarget(false);
	particle->SetActive(false);

	// The bar with the five milestones on it and their coins beneath.
	GameObject* bar = Kit::Rect("ProgressBar", panel, {0.5f, 1}, {0, -310}, {BAR_WIDTH, 34});
	Kit::AddImage(bar, Kit::Icon("shade"), Color::FromRgb(0xC9B893));
	GameObject* fill = Kit::Fill("Fill", bar);
	Engine::Image* fillImage = Kit::AddPanel(fill, Color::FromRgb(0x9ED27F));
	fillImage->SetType(Engine::Image::Type::Filled);
	fillImage->SetFillMethod(Engine::Image::FillMethod::Horizontal);
	GameObject* percent = Kit::Rect("Percent", panel, {0.5f, 1}, {BAR_WIDTH / 2 - 60, -250}, {160, 40});
	progressBar = bar->AddComponent<Pelkan::ProgressBar>();
	progressBar->fillImage = fillImage;
	progressBar->progressText = Kit::AddLabel(percent, "0%", 26, DARK_TEXT);
	for (size_t i = 0; i < StarCount.size(); ++i) {
		// i + 1 skips the bar's left end. The offset is from the bar's centre: the first star is
		// at 0.06 * 760 - 380 = -334.4 and the third at 0.5 * 760 - 380 = 0.
		const float x = ANCHORS[i + 1] * BAR_WIDTH - BAR_WIDTH / 2;
		GameObject* star = Kit::Rect("Star" + std::to_string(i + 1), bar, {0.5f, 0.5f}, {x, 0}, {76, 76});
		// The picture has to stay the star's first child: RenewMilestones and the animation reach
		// it with GetChild(0). The count beside it is found by its type.
		Engine::Image* image = Kit::AddImage(Kit::Rect("Image", star, {0.5f, 0.5f}, {}, {76, 76}), "", Color::White());
		image->SetRaycastTarget(false);
		GameObject* count = Kit::Rect("Count", star, {0.5f, 0.5f}, {0, -2}, {76, 40});
		Kit::AddLabel(count, std::to_string(StarCount[i]), 26, DARK_TEXT);
		starObjs.push_back(star);

		GameObject* label = Kit::Rect("Reward" + std::to_string(i + 1), panel, {0.5f, 1}, {x, -390}, {150, 60});
		auto* reward = label->AddComponent<DailyPuzzleRewardItem>();
		GameObject* coin = Kit::Rect("Coin", label, {0, 0.5f}, {22, 0}, {44, 44});
		reward->rewardImage = Kit::AddImage(coin, Kit::Icon("Coin"), Color::White());
		GameObject* text = Kit::Rect("Text", label, {0.5f, 0.5f}, {22, 0}, {100, 60});
		reward->rewardText = Kit::AddLabel(text, "", 34, DARK_TEXT)->gameObject()->AddComponent<KvText>();
		reward->getedIcon = Kit::Rect("Geted", label, {1, 1}, {-4, -4}, {40, 40});
		Kit::AddImage(reward->getedIcon, Kit::Icon("Check"), Color::FromRgb(0x6FA35A));
		reward->getedIcon->SetActive(false);
		reward->vipIcon = Kit::Rect("Vip", label, {0, 1}, {0, 6}, {60, 26});
		Kit::AddLabel(reward->vipIcon, "VIP", 22, Color::FromRgb(0xD9982A));
		reward->vipIcon->SetActive(false);
		rewards.push_back(reward);
	}

	// Weekday heads and the month's grid of seven columns.
	const char* heads[] = {"S", "M", "T", "W", "T", "F", "S"};
	// Columns are 128 apart (cell 116 plus gap 12), so the heads run from -384 to 384 and the
	// middle one is at 0.
	for (int d = 0; d < 7; ++d) {
		GameObject* head = Kit::Rect(std::string("Week") + std::to_string(d), panel, {0.5f, 1},
		                             {(d - 3) * (CELL + 12), -480}, {CELL, 50});
		Kit::AddLabel(head, heads[d], 38, Color::FromRgb(0x8A7657));
	}
	// Exactly seven cells and six gaps wide, 884, which keeps the columns under their heads. Both
	// use the same gap of 12, so change them together.
	calendarContainer = Kit::Rect("Calendar", panel, {0.5f, 1}, {0, -890}, {7 * CELL + 6 * 12, 740});
	calendarGrid = calendarContainer->AddComponent<Engine::GridLayoutGroup>();
	calendarGrid->SetCellSize({CELL, CELL});
	calendarGrid->SetSpacing({12, 0});
	calendarGrid->SetConstraint(Engine::GridLayoutGroup::Constraint::FixedColumnCount);
	calendarGrid->SetConstraintCount(7);

	playDailyPuzzleButton = ComplexDailyPuzzleButton::Build(panel, {0, 150});
	playButton = Kit::MakeButton<KvButton>("LevelButton", panel, {0.5f, 0}, {0, 150}, {560, 170},
	                                       Kit::Icon("button_blue"), "", 0);
	Kit::SetCaption(playButton, "LEVEL 1", 64, Color::White());
	// The two buttons share one place, so both start hidden and UpdateButton shows one of them.
	playDailyPuzzleButton->gameObject()->SetActive(false);
	playButton->gameObject()->SetActive(false);
}

void DailyPuzzleMainPopup::Initialize() {
	// The calendar container doubles as the sign that the view is already built.
	if (!calendarContainer)
		BuildView();
	Pelkan::Popup::Initialize();
	// BlockInput switches the whole popup through this group, so one is added when the object has
	// none.
	_CanvasGroup = gameObject()->GetComponent<Engine::CanvasGroup>();
	if (!_CanvasGroup)
		_CanvasGroup = gameObject()->AddComponent<Engine::CanvasGroup>();
	// Beside the grid, not in it: the grid lays out every child it has.
	Engine::Transform* cells =
	    Pelkan::ObjPool::CreatePoolContainer(calendarContainer->Parent()->GetTransform(), Id() + "Pool");
	itemPool = std::make_unique<Pelkan::ObjPool>(&DailyPuzzleItem::Build, 5, cells);
	Engine::Transform* stars = Pelkan::ObjPool::CreatePoolContainer(particleContainer->GetTransform(), "StarPool");
	// Flying stars are pooled too: each goes back when its flight completes.
	starPool = std::make_unique<Pelkan::ObjPool>(
	    [](GameObject* parent) {
		    GameObject* star = Kit::Rect("FlyingStar", parent, {0.5f, 0.5f}, {}, {40, 40});
		    Kit::AddImage(star, Kit::Icon("Star"), Color::White())->SetRaycastTarget(false);
		    return star;
	    },
	    1, stars);
	playDailyPuzzleButton->AddListener([this] { OnPlayClick(); });
	playButton->AddListener([this] { OnLevelClick(); });
	// OnDestroy must unregister with the same event name, object and method, or the event would
	// still be sent to a destroyed popup.
	Pelkan::EventManager::Instance().RegisterEventHandler(
	    "DailyPuzzleCompleted", Engine::MakeDelegate(this, &DailyPuzzleMainPopup::OnDailyPuzzleCompleted));
}

void DailyPuzzleMainPopup::OnDestroy() {
	Pelkan::EventManager::Instance().UnRegisterEventHandler(
	    "DailyPuzzleCompleted", Engine::MakeDelegate(this, &DailyPuzzleMainPopup::OnDailyPuzzleCompleted));
	Pelkan::Popup::OnDestroy();
}

void DailyPuzzleMainPopup::OnDailyPuzzleCompleted(const Engine::Args&) {
	// Nothing is animated at the event itself. The flag waits for BeforeShow, or for a Display
	// that was started with the animation asked for.
	_HasShowAnim = true;
}

DateTime DailyPuzzleMainPopup::Today() const {
	const std::optional<DateTime>& net = UserInfo::Instance().NetDate;
	// The network date wins when it is known. Date() drops the time of day, so the dates derived
	// from this one can be compared as whole days.
	return net ? net->Date() : CommHelper::Today().Date();
}

void DailyPuzzleMainPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	UserInfo& user = UserInfo::Instance();
	// Ownership of the VIP product can show up in the purchased goods before the flag is set. The
	// flag is then set here, and the calendar is rebuilt.
	if (!user.HasPurchaseVip && user.PurchasedGoods().contains(ResPath::DailyPuzzleVipProductId)) {
		Log::Info(_LogTag, "从已购买商品列表检测到已购买过VIP");
		user.HasPurchaseVip = true;
		_HasRenew = true;
	}
	for (size_t i = 0; i < rewards.size(); ++i) {
		// The label shows what Collect will pay: a reward of 50 reads 100 for a VIP.
		SetLabel(rewards[i]->rewardText, std::to_string(RewardCount[i] * (user.HasPurchaseVip ? 2 : 1)));
		rewards[i]->vipIcon->SetActive(user.HasPurchaseVip);
	}
	// A build still under way from an earlier show must end first, or two of them would fill the
	// same pool and the same _Items.
	if (displayRoutine.IsRunning())
		StopCoroutine(displayRoutine);
	// A rebuild comes first because the animation needs the cells. Display starts the animation
	// itself once they exist.
	if (_HasRenew) {
		displayRoutine = StartCoroutine(Display(Daily().GetCurrentScore(), _HasShowAnim));
	} else if (_HasShowAnim) {
		_HasShowAnim = false;
		animRoutine = StartCoroutine(ShowAnim());
	} else {
		const DateTime offered = Daily().GetCurrentPuzzleDate();
		// Selecting the offered day again also refreshes the play button, even when its cell is
		// already selected.
		auto cell = _Items.find(offered.Day());
		if (cell != _Items.end())
			Click(cell->second, false);
		// The cells stay as built; the count and the bar follow days completed since.
		const int total = Daily().GetCurrentMonthScore();
		ScoreText->SetText(std::to_string(total));
		progressBar->SetValue(CalculateProgress(total), total > 0);
		RenewMilestones(total);
		// Pays milestones reached without the animation. Zero holds none back.
		PayOwedMilestones(0);
	}
}

void DailyPuzzleMainPopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	// Display hides the loading mask at its end; closing the popup earlier must not leave the mask
	// up.
	if (Pelkan::LoadingMaskLayer* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
}

int DailyPuzzleMainPopup::LeadingBlanks(int year, int month) {
	// The weekday number of the 1st serves as the count of empty cells before it: a month whose
	// 1st has number 3 gets three blanks, and its first day lands in the fourth column.
	return DateTime(year, month, 1).DayOfWeek();
}

float DailyPuzzleMainPopup::RowSpacing(int year, int month) {
	// Up to 35 cells fit five rows, 36 or more need a sixth. Five rows with gaps of 30 are 5 * 116
	// + 4 * 30 = 700 high and six without gaps 696, so both fit the container's 740.
	return LeadingBlanks(year, month) + DateTime::DaysInMonth(year, month) < 36 ? 30.0f : 0.0f;
}

float DailyPuzzleMainPopup::CalculateProgress(int days, int daysInMonth) {
	// A full month fills the bar. Returning here also keeps days below the last threshold, which
	// the division further down relies on.
	if (days >= daysInMonth)
		return 1;
	if (days <= 0)
		return ANCHORS[0];
	std::array<int, 6> thresholds{};
	std::copy(StarCount.begin(), StarCount.end(), thresholds.begin());
	// The month's length acts as a sixth threshold, so the bar still moves between the last
	// milestone and the end of the month.
	thresholds[5] = daysInMonth;
	// Finds the last milestone reached; the thresholds have to be in rising order. Below the first
	// one, k stays -1 and the bar stays empty.
	int k = -1;
	for (int i = 0; i < static_cast<int>(StarCount.size()); ++i)
		if (thresholds[i] <= days)
			k = i;
	if (k < 0)
		return 0;
	// Linear between the two neighbouring anchors. At the third milestone k is 2 and the result
	// 0.5; halfway to the fourth it is 0.5 + 0.22 / 2 = 0.61. As days lies from thresholds[k] up
	// to, but not including, thresholds[k + 1], the divisor is above zero.
	return ANCHORS[k + 1] + (ANCHORS[k + 2] - ANCHORS[k + 1]) * static_cast<float>(days - thresholds[k]) /
	                            static_cast<float>(thresholds[k + 1] - thresholds[k]);
}

float DailyPuzzleMainPopup::CalculateProgress(int days) const {
	const DateTime today = Today();
	return CalculateProgress(days, DateTime::DaysInMonth(today.Year(), today.Month()));
}

void DailyPuzzleMainPopup::RenewMilestones(int total) {
	for (size_t i = 0; i < starObjs.size(); ++i) {
		// Star and check follow the count passed in, not the paid marks, so Display can pass a
		// count without the latest day and leave its milestone for the animation to light.
		const bool reached = total >= StarCount[i];
		if (auto* image = starObjs[i]->GetChild(0)->GetComponent<Engine::Image>())
			image->SetSprite(DailyPuzzleButton::StarSprite(reached, false));
		rewards[i]->getedIcon->SetActive(reached);
	}
}

Engine::Routine DailyPuzzleMainPopup::Display(int score, bool thenAnim) {
	ScoreText->gameObject()->SetActive(false);
	// The count is hidden and the bar emptied before the first wait, so old values do not show
	// while the grid is rebuilt.
	progressBar->SetValue(0.0f, true);
	co_await Engine::Wait::NextFrame();
	itemPool->ReturnAllObjectsToPool();
	int total = Daily().GetCurrentMonthScore();
	// With an animation to come, the latest day is left out: a count of 8 appears as 7, and
	// ShowAnim raises it to 8.
	if (score > 0 && _HasShowAnim)
		total -= score;
	const DateTime today = Today();
	titleText->SetText(Fill("{0} {1}", CommHelper::GetMonthShortName(today.Month()), today.Year()));
	co_await Engine::Wait::NextFrame();
	// The old cells are back in the pool, so the pointers to them, the selected one included, must
	// be dropped before new cells are taken.
	_Items.clear();
	_SelectedItem = nullptr;
	const int lead = LeadingBlanks(today.Year(), today.Month());
	const int days = DateTime::DaysInMonth(today.Year(), today.Month());
	// Blanks are taken before the days so that the 1st lands under its weekday. Their keys -1, -2
	// and so on cannot meet a day number.
	for (int i = 1; i <= lead; ++i) {
		auto* blank = itemPool->GetObject<DailyPuzzleItem>(calendarContainer->GetTransform());
		blank->Initial(-i, -1, 0, nullptr);
		_Items[-i] = blank;
	}
	Log::Info(_LogTag, Fill("当前月份天数:{0},当前日期:{1}", days, Engine::Format::DateText(today)));
	auto& daily = Daily();
	for (int d = 1; d <= days; ++d) {
		// Stepping from today stays within the month: on the 15th, day 3 is today minus 12 days.
		// The same difference is the cell's position, negative for past days.
		const DateTime date = today.AddDays(d - today.Day());
		auto* cell = itemPool->GetObject<DailyPuzzleItem>(calendarContainer->GetTransform());
		cell->Initial(d, daily.HasCompleted(date) ? 1 : -1, d - today.Day(),
		              [this](DailyPuzzleItem* item, bool anim) { Click(item, anim); });
		_Items[d] = cell;
	}
	const float spacing = RowSpacing(today.Year(), today.Month());
	calendarGrid->SetSpacing({12, spacing});
	Log::DebugLog(_LogTag, Fill("纵向间距为{0}", spacing));
	RenewMilestones(total);
	const DateTime offered = daily.GetCurrentPuzzleDate();
	// The day the source offers costs nothing, even when today is done and it is an earlier day.
	_FreeDays.insert(offered);
	if (auto cell = _Items.find(offered.Day()); cell != _Items.end())
		Click(cell->second, false);
	ScoreText->SetText(std::to_string(total));
	ScoreText->gameObject()->SetActive(true);
	// The bar was emptied at the start, so a count of zero needs no further change.
	if (total > 0)
		progressBar->SetValue(CalculateProgress(total), true);
	scoreImage->SetSprite(DailyPuzzleButton::StarSprite(total > 0, false));
	_HasRenew = false;
	animDes->SetActive(false);
	if (Pelkan::LoadingMaskLayer* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	// The flag is cleared before the animation starts, so one completion plays once. Without an
	// animation, milestones owed are paid here.
	if (thenAnim && _HasShowAnim) {
		_HasShowAnim = false;
		animRoutine = StartCoroutine(ShowAnim());
	} else {
		PayOwedMilestones(0);
	}
}

void DailyPuzzleMainPopup::Click(DailyPuzzleItem* item, bool anim) {
	if (!item)
		return;
	// A second tap keeps the selection and only brings the button up to date, for instance after
	// the coin balance has changed.
	if (item->IsSelected) {
		UpdateButton(false);
		return;
	}
	// Clearing all the cells first keeps at most one border lit.
	for (auto& [day, cell] : _Items)
		cell->SetSelect(false);
	item->SetSelect(true);
	_SelectedItem = item;
	UpdateButton(anim);
}

DateTime DailyPuzzleMainPopup::GetSelectedDate() const {
	const DateTime today = Today();
	// Without a selection the date is today. With today on the 15th and cell 12 selected, it is
	// three days back.
	return _SelectedItem ? today.AddDays(_SelectedItem->Day - today.Day()) : today;
}

void DailyPuzzleMainPopup::UpdateButton(bool anim) {
	if (!_SelectedItem)
		return;
	// Both buttons are hidden first, so whichever branch follows leaves one of them showing.
	playDailyPuzzleButton->gameObject()->SetActive(false);
	playButton->gameObject()->SetActive(false);
	const DateTime date = GetSelectedDate();
	if (_SelectedItem->Day > 0 && Daily().CanPlay(date)) {
		using Status = ComplexDailyPuzzleButton::PlayStatus;
		// Today and days already unlocked are free. Another day costs coins when the balance
		// covers the price, and an advert when it does not.
		if (date == Today() || _FreeDays.contains(date))
			playDailyPuzzleButton->SetStatus(Status::Free);
		else if (UserInfo::Instance().Coins() >= ConfigHelper::Instance().DailyPuzzleCostPerDay)
			playDailyPuzzleButton->SetStatus(Status::ByCoin);
		else
			playDailyPuzzleButton->SetStatus(Status::ByWatchAd);
		playDailyPuzzleButton->SetActive(true, anim, date);
		Pelkan::AnimHelper::AnimShowByZoom(playDailyPuzzleButton->gameObject());
		return;
	}
	// The day cannot be played, so the normal game is offered instead. Its next level is asked for
	// only after its levels have loaded; until then the caption is empty.
	std::shared_ptr<LevelData> next = CrushGameNormalHandler::Instance().LoadLevelsCompleted()
	                                      ? CrushGameNormalHandler::Instance().GetNextLevel()
	                                      : nullptr;
	if (KvText* caption = playButton->Text())
		caption->SetText(next ? Fill("LEVEL {0}", next->GameLevelNumber) : std::string());
	Pelkan::AnimHelper::AnimShowByZoom(playButton->gameObject());
}

bool DailyPuzzleMainPopup::CheckBeforePlay() {
	// Checked again at the tap, since the day's state may have changed after the button was drawn.
	if (_SelectedItem && _SelectedItem->Day > 0 && Daily().CanPlay(GetSelectedDate()))
		return true;
	Log::Error(_LogTag, Engine::Format::DateText(Today()) + "每日挑战不可玩");
	return false;
}

void DailyPuzzleMainPopup::OnPlayClick() {
	if (!CheckBeforePlay())
		return;
	const DateTime date = GetSelectedDate();
	using Status = ComplexDailyPuzzleButton::PlayStatus;
	// Follows the price the button shows, so the player gets the terms that were on screen.
	switch (playDailyPuzzleButton->Status()) {
	case Status::ByWatchAd: {
		auto reward = std::make_shared<Pelkan::Ads::RewardInfo>();
		reward->RewardType = "DailyPuzzle";
		reward->RewardAmount = 1;
		reward->Source = Id();
		CommHelper::WatchRewardAd(Id(), false, reward,
		                          Engine::MakeDelegate(this, &DailyPuzzleMainPopup::DealWhenWatchAdOver));
		return;
	}
	case Status::Free:
		PlaySelectedDailyPuzzle();
		return;
	case Status::ByCoin: {
		const int cost = ConfigHelper::Instance().DailyPuzzleCostPerDay;
		// The balance may have dropped since the button was drawn. Too few coins opens the store,
		// and the day stays locked.
		if (UserInfo::Instance().Coins() < cost) {
			SendFeedback("ShortOfCoinInDailyPuzzle", date, "补玩每日挑战时金币不足");
			CommHelper::OpenStore(false, nullptr);
			return;
		}
		if (GameViewHooks::GiveCoins)
			GameViewHooks::GiveCoins(-cost, true, false);
		// Records the day as unlocked, so returning to it in this popup does not charge again.
		_FreeDays.insert(date);
		SendFeedback("PlayDailyPuzzleByCoin", date, Fill("花[{0}]金币补玩每日挑战", cost));
		PlaySelectedDailyPuzzle();
		return;
	}
	}
}

void DailyPuzzleMainPopup::DealWhenWatchAdOver(std::shared_ptr<Pelkan::Ads::RewardInfo> reward) {
	// No reward means the day is not unlocked and play does not start.
	if (!reward)
		return;
	const DateTime date = GetSelectedDate();
	_FreeDays.insert(date);
	SendFeedback("PlayDailyPuzzleByWatchAd", date, "看激励视频补玩每日挑战");
	PlaySelectedDailyPuzzle();
}

void DailyPuzzleMainPopup::PlaySelectedDailyPuzzle() {
	// The source must hold the chosen day before the game screen opens in daily mode. ShowAnim
	// later reads that same day back through CurrentDate.
	Daily().InitialDate(GetSelectedDate());
	Hide(false, {});
	auto parameters = std::make_shared<GameParameters>();
	parameters->PlayMode = PlayMode::DailyChallenge;
	parameters->Source = Id();
	if (Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Instance())
		screens->ForceShow("Game", Engine::MakeArgs(parameters));
}

void DailyPuzzleMainPopup::OnLevelClick() {
	Hide(false, {});
	// The play mode is left at its default here, unlike the daily start above.
	auto parameters = std::make_shared<GameParameters>();
	parameters->Source = Id();
	if (Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Instance())
		screens->Show("Game", Engine::MakeArgs(parameters));
}

void DailyPuzzleMainPopup::BlockInput(bool blocked) {
	// The top buttons lie outside this popup's canvas group, so they are switched through their
	// own hook. Each block has to be matched by a release on every way out.
	if (GameViewHooks::DisableTopButton)
		GameViewHooks::DisableTopButton(blocked, false);
	if (_CanvasGroup) {
		_CanvasGroup->interactable = !blocked;
		_CanvasGroup->blocksRaycasts = !blocked;
	}
}

Engine::Routine DailyPuzzleMainPopup::ShowAnim() {
	BlockInput(true);
	UpdateButton(false);
	ScoreText->gameObject()->SetActive(false);
	co_await Engine::Wait::NextFrame();
	auto& daily = Daily();
	// The day just played, as set by InitialDate, which need not be today or the selected cell.
	const DateTime date = daily.CurrentDate();
	const int stars = daily.GetCurrentScore();
	const int to = daily.GetCurrentMonthScore();
	Log::Info(_LogTag, Fill("完成[{0}]挑战,分数:{1},本月总分:{2}", Engine::Format::DateText(date), stars, to));
	auto cell = _Items.find(date.Day());
	if (cell != _Items.end())
		cell->second->SetStar(stars);
	ScoreText->SetText(std::to_string(to - stars));
	ScoreText->gameObject()->SetActive(true);
	// With no completed day or no cell for it there is nothing to fly, so input is released and
	// owed milestones are paid before leaving.
	if (stars <= 0 || cell == _Items.end()) {
		BlockInput(false);
		PayOwedMilestones(0);
		co_return;
	}
	scoreImage->SetSprite(DailyPuzzleButton::StarSprite(true, false));
	// Passes the count before and after this day, for example 7 and 8.
	co_await ShowAnim(cell->second, to - stars, to);
}

Engine::Routine DailyPuzzleMainPopup::ShowAnim(DailyPuzzleItem* cell, int from, int to) {
	// The milestone this animation lights is paid at its end; any other one owed is paid now.
	int lit = 0;
	// Finds a milestone crossed by this step. With one at 5, going from 4 to 5 lights it, while 5
	// to 6 does not because from is no longer below it.
	for (size_t i = 0; i < StarCount.size() && lit == 0; ++i)
		if (from < StarCount[i] && StarCount[i] <= to)
			lit = StarCount[i];
	PayOwedMilestones(lit);
	co_await Engine::Wait::Seconds(0.5);
	CommHelper::PlayAudio("score_count");
	for (int i = 0; i < to - from; ++i) {
		Engine::Image* image = cell->GetImage(i);
		// One star flies for each point gained, from the matching picture in the cell; a point
		// without a picture is skipped.
		GameObject* star = image ? starPool->GetObject(particleContainer->GetTransform()) : nullptr;
		if (!star)
			continue;
		Engine::Transform* flying = star->GetTransform();
		flying->SetPosition(image->transform()->Position());
		auto flight = Engine::Tweens::MakeSequence();
		// Growing takes 0.5 s, then the jump and the shrinking run together for 0.7 s. The wait of
		// 1.2 s after the loop matches that sum, so the count changes as the star lands.
		flight->Append(Engine::TransformTweens::Scale(flying, 2.0f, 0.5))
		    .Append(Engine::TransformTweens::Jump(flying, particleContainer->GetTransform()->Position(), 30, 1, 0.7))
		    .Join(Engine::TransformTweens::Scale(flying, 1.0f, 0.7))
		    .OnComplete([star] {
			    CommHelper::PlayAudio("attaboy_01");
			    Pelkan::ObjPool::ReturnObjectToPool(star);
		    });
		flight->SetTarget(flying);
	}
	co_await Engine::Wait::Seconds(1.2);
	ScoreText->SetText(std::to_string(to));
	animDes->SetActive(true);
	particle->SetActive(true);
	Engine::Transform* des = animDes->GetTransform();
	// The resting height is noted before the move, so the label can be put back for the next
	// animation.
	const float desY = des->LocalPosition().y;
	auto pop = Engine::Tweens::MakeSequence();
	pop->Append(Engine::TransformTweens::Scale(des, 1.5f, 0.3)).Append(Engine::TransformTweens::Scale(des, 1.0f, 0.3));
	pop->SetTarget(des);
	// The label rises while it pops, then goes back unseen.
	Engine::Ref<GameObject> label(animDes);
	Engine::TransformTweens::LocalMoveY(des, desY + 50, 0.5)->OnComplete([label, desY] {
		if (GameObject* live = label.Get()) {
			live->SetActive(false);
			Engine::TransformTweens::LocalMoveY(live->GetTransform(), desY, 0.01);
		}
	});
	co_await Engine::Wait::Seconds(0.5);
	// The bar sweeps between the fills for the old and the new count, by the same rule as a plain
	// refresh.
	const float start = CalculateProgress(from);
	const float end = CalculateProgress(to);
	// On real time, so a slow frame does not stretch the sweep.
	const double sweepStart = Engine::Time::realtimeSinceStartup();
	for (double t = 0; t < 0.5; t = Engine::Time::realtimeSinceStartup() - sweepStart) {
		progressBar->SetValue(start + (end - start) * static_cast<float>(t / 0.5), false);
		co_await Engine::Wait::NextFrame();
	}
	// The loop stops once 0.5 s has passed, usually without having drawn the exact end, so the
	// final value is set here.
	progressBar->SetValue(end, true);
	CommHelper::PlayAudio("game_win_progress_bar");
	// No milestone crossed: the animation ends here and gives input back itself.
	if (lit == 0) {
		co_await Engine::Wait::Seconds(0.2);
		BlockInput(false);
		particle->SetActive(false);
		co_return;
	}
	// lit was taken from StarCount, so the search finds it. The index also picks the star object
	// and the reward label.
	const size_t index = static_cast<size_t>(std::find(StarCount.begin(), StarCount.end(), lit) - StarCount.begin());
	Log::Info(_LogTag, Fill("点亮第{0}颗星,数量:{1}", index + 1, lit));
	GameObject* starObject = starObjs[index];
	Engine::Transform* star = starObject->GetTransform();
	Engine::Text* count = starObject->GetComponentInChildren<Engine::Text>();
	if (count)
		Engine::UiTweens::Fade(count, 0, 0.2);
	co_await Engine::Wait::Seconds(0.1);
	// Grows while its picture turns about the upright axis (its width flipping) four times, then settles back.
	Engine::TransformTweens::Scale(star, 2.0f, 0.3);
	Engine::Transform* picture = starObject->GetChild(0)->GetTransform();
	Engine::Ref<GameObject> spun(starObject);
	// Four loops of 0.2 s take 0.8 s. The upright scale is then set explicitly before the star
	// shrinks back in 0.3 s.
	Engine::TransformTweens::ScaleX(picture, -1.0f, 0.2)
	    ->SetEase(Engine::Ease::Linear)
	    .SetLoops(4, Engine::LoopType::Yoyo)
	    .OnComplete([spun, picture] {
		    if (GameObject* live = spun.Get()) {
			    picture->SetLocalScale({1, 1, 1});
			    Engine::TransformTweens::Scale(live->GetTransform(), 1.0f, 0.3);
		    }
	    });
	// At 0.6 s the picture is still turning, so the change to the lit star happens during the
	// spin.
	co_await Engine::Wait::Seconds(0.6);
	// Only the star lights here; its reward's check comes once the reward has grown.
	if (auto* image = starObject->GetChild(0)->GetComponent<Engine::Image>())
		image->SetSprite(DailyPuzzleButton::StarSprite(true, false));
	co_await Engine::Wait::Seconds(0.35);
	if (auto* effect = starObject->GetComponentInChildren<Engine::ParticleSystem>())
		effect->Play();
	// The waits add up to 0.6 + 0.35 + 0.15 = 1.1 s, the length of the spin and the shrinking
	// together, so the number fades back in once the star is at rest.
	co_await Engine::Wait::Seconds(0.15);
	if (count)
		Engine::UiTweens::Fade(count, 1, 0.2);
	CommHelper::PlayAudio(ResPath::DailyPuzzleCollectStar);
	DailyPuzzleRewardItem* reward = rewards[index];
	Engine::Transform* item = reward->gameObject()->GetTransform();
	auto grow = Engine::Tweens::MakeSequence();
	grow->Append(Engine::TransformTweens::Scale(item, 1.2f, 0.8))
	    .Append(Engine::TransformTweens::Scale(item, 1.0f, 0.3));
	grow->SetTarget(item);
	Engine::Ref<GameObject> geted(reward->getedIcon);
	// The check appears after the reward's 1.1 s of growing and settling. It takes 0.3 s more,
	// which fits in the wait of 1.5 s below.
	grow->OnComplete([geted] {
		GameObject* check = geted.Get();
		// The object may be gone by now, or its check already shown by a refresh; neither needs
		// the fade.
		if (!check || check->ActiveSelf())
			return;
		check->GetTransform()->SetLocalScale({0, 0, 0});
		check->SetActive(true);
		if (auto* image = check->GetComponent<Engine::Image>()) {
			Kit::SetAlpha(image, 0);
			Engine::UiTweens::Fade(image, 1, 0.3);
		}
		Engine::TransformTweens::Scale(check->GetTransform(), 1.0f, 0.3);
	});
	co_await Engine::Wait::Seconds(1.5);
	particle->SetActive(false);
	// Collect takes over the blocked input and releases it when its popup calls back. A milestone
	// already paid releases it at once.
	if (!Daily().IsMilestonePaid(lit))
		Collect({lit});
	else
		BlockInput(false);
}

// Pays in one go what the month's count has earned and the source has not marked as paid. holdBack
// names the milestone an animation will pay at its end.
void DailyPuzzleMainPopup::PayOwedMilestones(int holdBack) {
	const int total = Daily().GetCurrentMonthScore();
	std::vector<int> owed;
	// With unpaid milestones at 5 and 10 and a count of 12, both are owed. Those already marked
	// are passed over, so repeated calls do not pay twice.
	for (int milestone : StarCount)
		if (milestone <= total && milestone != holdBack && !Daily().IsMilestonePaid(milestone))
			owed.push_back(milestone);
	if (!owed.empty())
		Collect(owed);
}

// Expects values from StarCount. Several milestones become one sum, one save and one popup, with
// each named in the remark.
void DailyPuzzleMainPopup::Collect(const std::vector<int>& milestones) {
	try {
		const bool vip = UserInfo::Instance().HasPurchaseVip;
		int coins = 0;
		std::string names;
		for (int milestone : milestones) {
			// A milestone's place in StarCount is also the place of its reward in RewardCount, so
			// the two lists must stay in step.
			const size_t index =
			    static_cast<size_t>(std::find(StarCount.begin(), StarCount.end(), milestone) - StarCount.begin());
			DailyPuzzleRewardEntity entity;
			entity.Id = Engine::Guid::NewGuid().ToString();
			entity.RequireScore = milestone;
			entity.Reward = {{"Coin", RewardCount.at(index)}};
			entity.VipReward = {{"Coin", 2 * RewardCount.at(index)}};
			entity.HasCollect = true;
			entity.IsCollectVip = vip;
			Log::Info(_LogTag, entity.Name() + "(" + entity.Id + (vip ? ")获得VIP奖励" : ")获得奖励"));
			// A VIP gets the doubled amount in place of the normal one, not on top of it: 100 for
			// a reward of 50, not 150.
			coins += (vip ? entity.VipReward : entity.Reward).at("Coin");
			names += (names.empty() ? "" : ",") + entity.Name() + "(" + entity.Id + ")";
			Daily().MarkMilestonePaid(milestone);
		}
		// The coins and the paid marks reach the save file in one write; the popups only show them.
		if (GameViewHooks::GiveCoins)
			GameViewHooks::GiveCoins(coins, false, false);
		Pelkan::SaveManager::Instance().Save();
		// Input stays blocked while the reward popup is up; its callback releases it.
		BlockInput(true);
		const std::string remark = "完成任务[" + names + "]" + (vip ? ",VIP奖励" : "");
		// Marks and coins are saved by this point, so without a popup only input remains to be
		// released.
		if (!ModesHooks::ShowCreditedRewards) {
			Log::Error(_LogTag, "No reward popup is set up: the milestone coins are credited without it.");
			BlockInput(false);
			return;
		}
		ModesHooks::ShowCreditedRewards("DailyPuzzle", {{"Coin", coins}}, remark, [this] { BlockInput(false); });
	} catch (...) {
		// Releases input first, so a failed payment does not leave the popup deaf to taps, and
		// then reports the exception.
		BlockInput(false);
		Pelkan::EventLog::Instance().ReportException(_LogTag, "领取每日挑战奖励", std::current_exception());
	}
}

} // namespace Gridwell
