/*
 * Runs a wheel whose spins are earned by watching ads. _LotteryTimes is what the day still allows
 * and _AvailableTimes what has been earned and not yet spun; an ad moves one from the first to the
 * second, and a spin uses up one of the second. Initial loads both on the first opening, or starts
 * a new day, and may start a two-step guide that swaps the button listeners for a free spin.
 * Lottery picks and saves the prize before the wheel turns, so Spin merely plays out a result that
 * is already fixed.
 */
#include "economy/gifts/LotteryPopup.h"

#include "core/controls/CountDownControl.h"
#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/MsgBox.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "economy/ads/IAd.h"
#include "economy/rewards/RewardCredit.h"
#include "economy/rewards/RewardRecords.h"
#include "platform/base/Format.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <array>

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::DateTime;
using Engine::GameObject;
using Engine::Format::Fill;
using Pelkan::Log;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0xFFF4DC);
constexpr Engine::Vector2 CENTER{0.5f, 0.5f};
constexpr float WHEEL_SIZE = 760;

// One wedge of the wheel. A segment's position in SEGMENTS is the index a Draw carries, so
// reordering the table means changing the indexes in GenerateReward and RewardFor too.
struct Segment {
	// Reward type and icon name in one. A segment with amount 0 gets neither icon nor text.
	const char* key;
	int amount;
	// Degrees counter-clockwise from the top. The six angles must stay 60 apart or the wedges
	// would overlap.
	float angle;
	Color color;
};

// Segment 5 is on the wheel but never drawn. The colours are deep enough for the cream amounts.
const std::array<Segment, 6> SEGMENTS = {{
    {"Coin", 25, 120, Color::FromRgb(0xB8701A)},
    {"LettersHint", 1, 60, Color::FromRgb(0x4E8FD8)},
    {"Coin", 50, 360, Color::FromRgb(0xD9534F)},
    {"Shuffle", 1, 300, Color::FromRgb(0x3A8A3A)},
    {"Search", 1, 240, Color::FromRgb(0x8E6BC8)},
    {"", 0, 180, Color::FromRgb(0x7A7A7A)},
}};

// A guide banner, hidden until its step begins. It takes no taps, so it cannot block the buttons
// the guide points at.
GameObject* GuideStep(const std::string& name, GameObject* parent, Engine::Vector2 offset, const std::string& text) {
	GameObject* step = Kit::Rect(name, parent, {0.5f, 0}, offset, {900, 90});
	Kit::AddImage(step, Kit::Icon("panel"), Color{0, 0, 0, 0.6f})->SetRaycastTarget(false);
	Kit::AddLabel(step, text, 44, TEXT_COLOR)->SetRaycastTarget(false);
	step->SetActive(false);
	return step;
}

} // namespace

void LotteryPopup::BuildView() {
	Kit::PopupMask(this, 0.75f);
	GameObject* panel = Kit::PopupPanel(this, {0, 0}, {980, 1500});
	Kit::PanelTitle(panel, {0, -100}, {800, 120}, "LUCKY WHEEL", 72, TEXT_COLOR);
	Kit::PopupCloseButton(this, panel);

	lotteryTrans = Kit::Rect("Wheel", panel, CENTER, {0, 100}, {WHEEL_SIZE, WHEEL_SIZE});
	for (size_t index = 0; index < SEGMENTS.size(); ++index) {
		const Segment& segment = SEGMENTS[index];
		// A wedge filled clockwise from the top covers 60 degrees; turned by angle + 30 its middle points
		// at the segment's angle, counter-clockwise from the top.
		GameObject* wedge = Kit::Fill("Wedge" + std::to_string(index), lotteryTrans);
		Engine::Image* fill = Kit::AddImage(wedge, Kit::Icon("dot"), segment.color);
		fill->SetType(Engine::Image::Type::Filled);
		fill->SetFillMethod(Engine::Image::FillMethod::Radial360);
		fill->SetFillOrigin(2);
		fill->SetFillClockwise(true);
		fill->SetFillAmount(1.0f / 6);
		fill->SetRaycastTarget(false);
		// The segment at 60 is turned by 90, so its wedge covers 30 to 90.
		wedge->GetTransform()->SetLocalRotation(segment.angle + 30);
		// The spoke fills the whole wheel and is turned about its centre, so an icon placed at its
		// top edge ends up at the segment's angle.
		GameObject* spoke = Kit::Fill("Segment" + std::to_string(index), lotteryTrans);
		spoke->GetTransform()->SetLocalRotation(segment.angle);
		GameObject* icon = Kit::Rect("Icon", spoke, {0.5f, 1}, {0, -130}, {120, 120});
		if (segment.amount > 0)
			Kit::AddImage(icon, Kit::Icon(segment.key), Color::White())->SetRaycastTarget(false);
		GameObject* label = Kit::Rect("Amount", spoke, {0.5f, 1}, {0, -230}, {200, 70});
		Kit::AddLabel(label, segment.amount > 0 ? Fill("x{0}", segment.amount) : "", 48, TEXT_COLOR)
		    ->SetRaycastTarget(false);
	}
	// A child of the panel, not of the wheel, so it stays put during a spin. The wheel's centre is
	// at 100 and its radius is 380, which puts the pointer at 490, 10 above the rim.
	GameObject* pointer = Kit::Rect("Pointer", panel, CENTER, {0, 100 + WHEEL_SIZE / 2 + 10}, {90, 90});
	Kit::AddImage(pointer, Kit::Icon("Star"), Color::White())->SetRaycastTarget(false);

	startIobj =
	    Kit::MakeButton<KvButton>("StartButton", panel, CENTER, {0, 100}, {240, 240}, Kit::Icon("dot"), "SPIN", 56)
	        ->gameObject();
	startButtonLightImage = Kit::Icon("button_gold");
	startButtonGrayImage = Kit::Icon("shade");
	GameObject* counter = Kit::Rect("Counter", startIobj, CENTER, {0, -70}, {220, 60});
	startText = Kit::AddLabel(counter, "", 40, TEXT_COLOR);
	startText->SetRaycastTarget(false);

	watchAdObj = Kit::MakeButton<KvButton>("WatchAdButton", panel, {0.5f, 0}, {0, 220}, {560, 140},
	                                       Kit::Icon("button_green"), "FREE SPIN", 56)
	                 ->gameObject();
	GameObject* adIcon = Kit::Rect("Video", watchAdObj, {0, 0.5f}, {70, 0}, {80, 80});
	Kit::AddImage(adIcon, Kit::Icon("Video"), Color::White())->SetRaycastTarget(false);
	// Lies exactly where the watch button is; RenewWatcAdButton shows one and hides the other.
	grayButton = Kit::Rect("GrayButton", panel, {0.5f, 0}, {0, 220}, {560, 140});
	Kit::AddImage(grayButton, Kit::Icon("button_blue"), Color{0.6f, 0.6f, 0.6f, 1});
	grayButtonText = Kit::AddLabel(grayButton, "PLEASE WAIT", 48, TEXT_COLOR);
	grayButton->SetActive(false);

	GameObject* countdown = Kit::Rect("CountDown", panel, {0.5f, 0}, {0, 110}, {360, 70});
	countDownControl = countdown->AddComponent<Pelkan::CountDownControl>();
	// The fields stand at -110, 0 and 110 and become hours, minutes and seconds in that order.
	for (int part = 0; part < 3; ++part) {
		GameObject* field =
		    Kit::Rect("Field" + std::to_string(part), countdown, CENTER, {-110.0f + 110 * part, 0}, {100, 70});
		Engine::Text* text = Kit::AddLabel(field, "00", 44, TEXT_COLOR);
		(part == 0   ? countDownControl->hourText
		 : part == 1 ? countDownControl->minuteText
		             : countDownControl->secondText) = text;
	}
	countdown->SetActive(false);

	firstStep = GuideStep("FirstStep", panel, {0, 340}, "Tap to get a FREE spin!");
	secondStep = GuideStep("SecondStep", panel, {0, 340}, "Now tap SPIN!");
}

void LotteryPopup::Initialize() {
	if (!lotteryTrans)
		BuildView();
	Pelkan::Popup::Initialize();
	// From here on a save can ask for GetSaveData, even before the popup has been opened.
	Pelkan::SaveManager::Instance().Register(this);
	_StartButton = startIobj->GetComponent<KvButton>();
	_StartButtonImage = startIobj->GetComponent<Engine::Image>();
	_StartButton->RemoveAllListeners();
	_StartButton->AddListener([this] { Lottery(); });
	_WatchAdButton = watchAdObj->GetComponent<KvButton>();
	_WatchAdButton->RemoveAllListeners();
	_WatchAdButton->AddListener([this] { WatchAd(); });
	_CloseButton = closeButton ? closeButton->GetComponent<KvButton>() : nullptr;
	// No spin is known yet, so the button starts gray; SetAvailableTimes turns it on once the
	// counters are loaded.
	_StartButton->SetInteractable(false);
	if (_StartButtonImage)
		_StartButtonImage->SetSprite(Engine::Resources::LoadSprite(startButtonGrayImage));
	countDownControl->SetActive(false);
}

void LotteryPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	lotteryTrans->GetTransform()->SetLocalRotation(0);
	if (!_HasInitial)
		Initial();
	CanvasGroup()->interactable = true;
	// With the day's allowance used up, the watch button gives way to the gray one as soon as the
	// popup opens.
	if (_LotteryTimes <= 0)
		RenewWatcAdButton(true);
	RenewText();
}

nlohmann::ordered_json LotteryPopup::GetSaveData() {
	// Before the first opening the counters are not loaded: the stored day stands as it was.
	if (!_HasInitial) {
		const nlohmann::ordered_json& stored = Pelkan::SaveManager::Instance().LoadSave(this);
		return stored.is_object() && !stored.empty() ? stored : nlohmann::ordered_json();
	}
	// Initial reads these same keys back. The date is the day the counters belong to, not the
	// moment of saving.
	return nlohmann::ordered_json{{"LastSaveDate", Engine::Format::DateText(_LastSaveDate)},
	                              {"LotteryTimes", _LotteryTimes},
	                              {"AvailableTimes", _AvailableTimes}};
}

void LotteryPopup::Initial() {
	// From now on GetSaveData writes the live counters instead of passing on the stored ones.
	_HasInitial = true;
	const nlohmann::ordered_json& stored = Pelkan::SaveManager::Instance().LoadSave(this);
	const DateTime today = CommHelper::LocalToday();
	if (stored.is_object() && !stored.empty() && stored.contains("LastSaveDate")) {
		// get_ptr gives null when the value is not a string. That and an unreadable date both
		// become MinValue, which is far in the past and so starts a new day.
		const auto* text = stored["LastSaveDate"].get_ptr<const std::string*>();
		_LastSaveDate =
		    text ? Engine::Format::ParseDateTime(*text).value_or(DateTime::MinValue()) : DateTime::MinValue();
		Log::Info(_LogTag, "上次保存日期:" + Engine::Format::DateText(_LastSaveDate));
		// The same day gives 0. A stored day later than today gives a negative number and counts
		// as today as well, so setting the clock back brings no new spins.
		if ((today - _LastSaveDate).TotalDays() < 1) {
			// A counter that is missing or not an integer reads as 0.
			auto number = [&stored](const char* key) {
				auto it = stored.find(key);
				return it != stored.end() && it->is_number_integer() ? it->get<int>() : 0;
			};
			SetLotteryTimes(number("LotteryTimes"));
			RenewText();
			SetAvailableTimes(number("AvailableTimes"));
			return;
		}
		Log::Info(_LogTag, "需要重置非今天数据");
	}
	SetLotteryTimes(ConfigHelper::Instance().MaxLotteryTimesPerDay);
	// Spins earned on an earlier day and not used are dropped.
	SetAvailableTimes(0);
	_LastSaveDate = today;
	Log::Info(_LogTag, Fill("剩余次数:{0},可用次数:{1}", _LotteryTimes, _AvailableTimes));
	CheckShowOperateGuide();
}

void LotteryPopup::SetLotteryTimes(int value) {
	_LotteryTimes = value;
	RenewText();
}

void LotteryPopup::SetAvailableTimes(int value) {
	Log::Info(_LogTag, Fill("可用抽奖次数:{0}-->{1}", _AvailableTimes, value));
	_AvailableTimes = value;
	// Both the taps and the picture follow the count, so the button looks live exactly when a spin
	// is ready.
	_StartButton->SetInteractable(value > 0);
	if (_StartButtonImage)
		_StartButtonImage->SetSprite(
		    Engine::Resources::LoadSprite(value >= 1 ? startButtonLightImage : startButtonGrayImage));
	RenewText();
}

void LotteryPopup::RenewText() {
	// Ready spins first, then the ads still allowed today: after the first ad of a day with 5, it
	// reads (1/4).
	startText->SetText(Fill("({0}/{1})", _AvailableTimes, _LotteryTimes));
}

void LotteryPopup::CheckShowOperateGuide() {
	UserInfo& user = UserInfo::Instance();
	if (user.GuidContext().HasGuideLotteryOperate)
		return;
	// Set as the guide starts, not when it ends, so a later call does not begin it again.
	user.GuidContext().HasGuideLotteryOperate = true;
	SetCloseAvailable(false);
	firstStep->SetActive(true);
	_WatchAdButton->RemoveAllListeners();
	_WatchAdButton->AddListener([this] { StepA(); });
}

// The guide's free spin: no ad.
void LotteryPopup::StepA() {
	// Gives the spin without lowering _LotteryTimes, so the day's allowance stays full and Lottery
	// still sees this as the first spin.
	SetAvailableTimes(1);
	firstStep->SetActive(false);
	secondStep->SetActive(true);
	// Off until StepB, so no ad can be started between the two steps; the normal listener is
	// already put back for later.
	_WatchAdButton->SetInteractable(false);
	_WatchAdButton->RemoveAllListeners();
	_WatchAdButton->AddListener([this] { WatchAd(); });
	_StartButton->RemoveAllListeners();
	_StartButton->AddListener([this] { StepB(); });
}

void LotteryPopup::StepB() {
	secondStep->SetActive(false);
	_WatchAdButton->SetInteractable(true);
	SetCloseAvailable(true);
	// Spins through the normal path, then the start button is handed back to Lottery so that later
	// taps do not repeat the guide's step.
	Lottery();
	_StartButton->RemoveAllListeners();
	_StartButton->AddListener([this] { Lottery(); });
}

// While the guide runs the close button takes no taps, and it is drawn faded so it does not look as if it would.
void LotteryPopup::SetCloseAvailable(bool available) {
	if (!_CloseButton)
		return;
	_CloseButton->SetInteractable(available);
	Engine::GameObject* object = _CloseButton->gameObject();
	// The group is added the first time and reused after that.
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	(group ? group : object->AddComponent<Engine::CanvasGroup>())->alpha = available ? 1.0f : 0.35f;
}

void LotteryPopup::WatchAd() {
	auto reward = std::make_shared<Pelkan::Ads::RewardInfo>();
	reward->Source = "LotteryPopup";
	reward->RewardType = "Lottery";
	reward->RewardAmount = 1;
	const CommHelper::RewardHandler closed(
	    [this](std::shared_ptr<Pelkan::Ads::RewardInfo> earned) { RewardByWatachVideo(std::move(earned)); });
	// The watch button goes gray only when the call returns true; otherwise it stays for another
	// try.
	if (CommHelper::WatchRewardAd("LotteryPopup", false, reward, closed))
		RenewWatcAdButton(true);
}

void LotteryPopup::RewardByWatachVideo(std::shared_ptr<Pelkan::Ads::RewardInfo> reward) {
	// WatchRewardAd keeps exactly one close handler per ad and drops it before the next one.
	if (!reward) {
		// No reward was earned: the watch button comes back and neither counter changes.
		RenewWatcAdButton(false);
		return;
	}
	// One ad moves one spin across, so (0/5) becomes (1/4).
	SetAvailableTimes(_AvailableTimes + 1);
	SetLotteryTimes(_LotteryTimes - 1);
	// The earned spin is saved with the ad that paid for it.
	Pelkan::SaveManager::Instance().Save();
	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Feedback,
	                                                                "GetLotteryTimes", std::to_string(_LotteryTimes),
	                                                                "获取抽奖机会", Pelkan::EventPriority::Normal));
	if (_LotteryTimes > 0) {
		// The next ad has to wait out this interval. The gray button put up by WatchAd stays until
		// the countdown's callback brings the watch button back.
		const DateTime end = DateTime::UtcNow().AddSeconds(ConfigHelper::Instance().LotteryIntervalSeconds);
		if (countDownControl->SetValue("LotteryPopup", end, [this] {
			    countDownControl->SetActive(false);
			    RenewWatcAdButton(false);
		    }))
			countDownControl->SetActive(true);
		return;
	}
	// The allowance has just run out, so this call changes the gray button's text to the one for
	// tomorrow.
	RenewWatcAdButton(true);
}

void LotteryPopup::RenewWatcAdButton(bool hide) {
	if (hide) {
		watchAdObj->SetActive(false);
		// While ads are left the text is not touched, and the button goes on asking the player to
		// wait.
		if (_LotteryTimes <= 0)
			grayButtonText->SetText("COME BACK TOMORROW");
		grayButton->SetActive(true);
		return;
	}
	watchAdObj->SetActive(true);
	grayButton->SetActive(false);
}

void LotteryPopup::Lottery() {
	try {
		if (spinning)
			return;
		if (_AvailableTimes <= 0) {
			Pelkan::MsgBox::Toast("Come back tomorrow !");
			return;
		}
		// An untouched allowance marks the first spin. A spin from an ad has already lowered
		// _LotteryTimes by one when it was earned, while the guide's free spin has not.
		const Draw draw = GenerateReward(_LotteryTimes == ConfigHelper::Instance().MaxLotteryTimesPerDay);
		// The spin is taken and its prize paid in one save, before the wheel turns.
		RewardCredit::Credit(std::get<0>(draw), std::get<1>(draw));
		SetAvailableTimes(_AvailableTimes - 1);
		Pelkan::SaveManager::Instance().Save();
		// Set after the save, so an exception in the steps above does not leave the popup locked.
		// Both stay in force until the collect popup closes.
		spinning = true;
		CanvasGroup()->interactable = false;
		StartCoroutine(Spin(draw));
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "抽奖", std::current_exception());
	}
}

// Chooses the prize by the first rule that fits: the very first spin of a new player gets 50
// coins, a player without all the tools gets 25, and everyone else draws by chance.
LotteryPopup::Draw LotteryPopup::GenerateReward(bool first) {
	const UserInfo& user = UserInfo::Instance();
	if (user.IsFirstTimeOpen() && first) {
		Log::Info(_LogTag, "首次打开首次抽奖奖励金币");
		return {"Coin", 50, 2};
	}
	if (user.PassedLevel() < ConfigHelper::Instance().AllToolsUnlockLevel()) {
		Log::Info(_LogTag, "当前关卡等级奖励金币");
		return {"Coin", 25, 0};
	}
	// A first spin starts at 250, which leaves out the whole band of 25 coins and shares the draw
	// among the other four prizes.
	return RewardFor(std::uniform_int_distribution<int>(first ? 250 : 0, 999)(random));
}

// Maps 0 to 999 onto bands: 25 coins 25%, LettersHint 10%, 50 coins 5%, Shuffle 35% and Search
// 25%. Upper bounds are exclusive, so 399 still gives 50 coins and 400 gives Shuffle. The last
// value of a result is the segment where the wheel stops and must show the same prize.
LotteryPopup::Draw LotteryPopup::RewardFor(int r) {
	const double x = r / 1000.0;
	if (x < 0.25)
		return {"Coin", 25, 0};
	if (x < 0.35)
		return {"LettersHint", 1, 1};
	if (x < 0.40)
		return {"Coin", 50, 2};
	if (x < 0.75)
		return {"Shuffle", 1, 3};
	return {"Search", 1, 4};
}

float LotteryPopup::SegmentAngle(int segment) {
	// An index outside the table gives 0, so a wrong one cannot read past its end.
	return segment >= 0 && segment < static_cast<int>(SEGMENTS.size()) ? SEGMENTS[segment].angle : 0;
}

Engine::Routine LotteryPopup::Spin(Draw draw) {
	const float angle = SegmentAngle(std::get<2>(draw));
	Log::Info(_LogTag, Fill("下标:{0},角度:{1}", std::get<2>(draw), angle));
	// Four full turns are 1440 degrees, and the minus sign turns the wheel clockwise, which brings
	// a segment from its counter-clockwise angle up to the pointer. LettersHint at 60 gives -1500.
	Engine::TransformTweens::LocalRotate(lotteryTrans->GetTransform(), -(1440 + angle), SPIN_SECONDS)
	    ->SetEase(Engine::Ease::InOutQuart);
	// Starting the tween does not wait for it, so this pause is what holds the prize back while
	// the wheel turns.
	co_await Engine::Wait::Seconds(SETTLE_SECONDS);
	auto entity = std::make_shared<MultiRewardEntity>();
	entity->Rewards[std::get<0>(draw)] = std::get<1>(draw);
	entity->Title = "Lottery";
	entity->SubTitle = RewardText::SubTitle(std::get<0>(draw), std::get<1>(draw));
	entity->Remark = "抽奖";
	// Lottery has credited the prize already, so the collect popup must not pay it again.
	entity->Credited = true;
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Show(
		    "CollectRewardPopup",
		    [this](bool, const Engine::Args&) {
			    // The next spin becomes possible here, once the collect popup has closed.
			    spinning = false;
			    CanvasGroup()->interactable = true;
		    },
		    Engine::MakeArgs(entity));
}

} // namespace Gridwell
