/*
 * Pays out a collection of coins and tools and plays it as icons flying to their slots while the
 * balances count up. PlayAnim first sets the old balances, then credits, saves and starts the
 * flights; a second coroutine polls _AnimRunCompleted, closes the popup, runs the caller's action
 * and saves again. When the popup can't be shown, ProcessWhenFailedDisplay credits without the
 * flights. The order matters, because the counting takes the balance as already including the
 * reward.
 */
#include "play/words/ToolsContainerPopup.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/view/GameViewHooks.h"

#include <algorithm>

namespace Gridwell {

using Pelkan::Log;
namespace Kit = ViewKit;

namespace {

// The order must match the icons array in Initialize, which pairs keys and icons by index.
constexpr const char* SLOT_KEYS[] = {"Coin", "LettersHint", "Search", "Shuffle"};
constexpr const char* TOOL_KEYS[] = {"Shuffle", "Search", "LettersHint"};
constexpr int POOL_SIZE = 9;
// Also the number of offset rows that IconRows numbers from 0 to 8.
constexpr int MAX_ICONS = 9;
constexpr int SORTING_ORDER = 5;
constexpr double WARM_UP_SECONDS = 0.5;
constexpr double MOVE_OUT_SECONDS = 0.3;
constexpr double FLY_DELAY_SECONDS = 0.35;
constexpr double FLY_SECONDS = 0.55;
constexpr double ICON_STAGGER_SECONDS = 0.05;
constexpr double ICON_GONE_SECONDS = 0.9;
constexpr float COUNT_DELAY_SECONDS = 0.9f;
// Must outlast the last icon: with nine icons it starts 8 * 0.05 = 0.4 seconds late and lands at
// 0.35 + 0.4 + 0.55 = 1.3 seconds.
constexpr double FLY_IN_SECONDS = 1.4;
constexpr double POLL_SECONDS = 0.5;
constexpr double CLOSE_DELAY_SECONDS = 0.2;
constexpr double COUNT_STEP_SECONDS = 0.05;
constexpr double COIN_WORD_DELAY_SECONDS = 0.9;
constexpr int MAX_COIN_WORDS = 3;

// Reads the balance of any slot key, coins included.
int Current(const std::string& key) {
	return UserInfoEx::GetFreeToolTimes(UserInfo::Instance(), key);
}

// A flying copy of an icon: the same sprite at the same size.
Engine::ObjectTemplate IconTemplate(Engine::GameObject* icon) {
	auto* image = icon->GetComponent<Engine::Image>();
	std::shared_ptr<const Engine::Sprite> sprite = image ? image->sprite() : nullptr;
	const Engine::Vector2 size = Engine::RectTransform::Of(icon)->sizeDelta();
	// Sprite and size are captured by value, so later copies do not depend on the original icon.
	return [sprite, size](Engine::GameObject* parent) {
		Engine::GameObject* copy = Kit::Rect("FlyingIcon", parent, {0.5f, 0.5f}, {}, size);
		auto* image = copy->AddComponent<Engine::Image>();
		image->SetSprite(sprite);
		image->SetRaycastTarget(false);
		return copy;
	};
}

} // namespace

void ToolsContainerPopup::BuildView(IRewardItemUI* row, Engine::GameObject* rowObject) {
	Engine::GameObject* self = gameObject();
	// The screen dims while the rewards fly in, so the band reads over any screen; taps still pass to it.
	Kit::PopupMask(this, 0.45f)->GetComponent<Engine::Image>()->SetRaycastTarget(false);
	Engine::GameObject* content = Kit::Fill("Content", self);
	animContainer = Engine::RectTransform::Of(content);
	Engine::GameObject* panel = Kit::Rect("Panel", content, {0.5f, 0.5f}, {0, -200}, {1000, 300});
	Kit::AddImage(panel, Kit::Icon("shade"), Engine::Color::FromRgb(0x16203A));
	rowObject->SetParent(panel, false);
	rewardItems = row;
	// Gives null for a key the row has no icon for; Initialize then logs it and makes no slot.
	auto icon = [row](const char* key) {
		Engine::RectTransform* icon = row->GetAnimTransform(key);
		return icon ? icon->gameObject() : nullptr;
	};
	coinIcon = icon("Coin");
	lettersHintIcon = icon("LettersHint");
	searchToolIcon = icon("Search");
	shuffleToolIcon = icon("Shuffle");
}

void ToolsContainerPopup::Initialize() {
	Pelkan::Popup::Initialize();
	if (animContainer) {
		animContainer->gameObject()->AddComponent<Engine::CanvasGroup>()->alpha = 0;
		if (Engine::GameObject* parent = animContainer->gameObject()->Parent()) {
			parent->SetActive(true);
			StartCoroutine(WarmUp());
		}
	}
	_ContextDic.clear();
	Engine::GameObject* icons[] = {coinIcon, lettersHintIcon, searchToolIcon, shuffleToolIcon};
	for (size_t i = 0; i < std::size(SLOT_KEYS); ++i) {
		const std::string key = SLOT_KEYS[i];
		Engine::GameObject* container = rewardItems ? rewardItems->GetContainer(key) : nullptr;
		// Without a slot the reward can still be credited, but it gets no flight and no count.
		if (!container || !icons[i]) {
			Log::Error(_LogTag, key + "的奖励栏缺失");
			continue;
		}
		RewardContext slot;
		slot.Pool = std::make_unique<Pelkan::ObjPool>(IconTemplate(icons[i]), POOL_SIZE, container->GetTransform());
		slot.NumberText = rewardItems->GetText(key);
		slot.RewardImage = icons[i];
		_ContextDic.emplace_back(key, std::move(slot));
	}
	// Only the children of each icon are switched off. The icon object itself stays as it was,
	// since its position is the target of the flights.
	for (Engine::GameObject* icon : icons)
		if (icon)
			InactiveChild(icon);
}

// The content is laid out once while invisible, then the popup waits hidden for its first show.
Engine::Routine ToolsContainerPopup::WarmUp() {
	co_await Engine::Wait::Seconds(WARM_UP_SECONDS);
	// A show during the half-second warm-up has already set IsActive, and hiding the parent then
	// would take the open popup off the screen.
	if (Engine::GameObject* parent = animContainer->gameObject()->Parent())
		if (!IsActive)
			parent->SetActive(false);
	animContainer->gameObject()->GetComponent<Engine::CanvasGroup>()->alpha = 1;
}

void ToolsContainerPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	const auto* context = Engine::ArgAt<std::shared_ptr<CollectRewardContext>>(inData, 0);
	const auto* action = Engine::ArgAt<std::function<void()>>(inData, 1);
	// A missing context becomes an empty one, so the popup still runs its timing, closes and calls
	// the action.
	PlayAnim(context && *context ? **context : CollectRewardContext{}, action ? *action : nullptr);
}

void ToolsContainerPopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
}

// Returns null for an unknown key. The pointer leads into _ContextDic and holds only until that
// list is rebuilt.
ToolsContainerPopup::RewardContext* ToolsContainerPopup::Slot(const std::string& key) {
	for (auto& [slotKey, slot] : _ContextDic)
		if (slotKey == key)
			return &slot;
	return nullptr;
}

void ToolsContainerPopup::PlayAnim(const CollectRewardContext& context, std::function<void()> action) {
	Log::Info(_LogTag, "收集奖励...");
	// Reset before the coroutines start, or AnimCompleted would see the previous run's flag and
	// close at once.
	_AnimRunCompleted = false;
	try {
		for (auto& [key, slot] : _ContextDic) {
			if (!slot.NumberText)
				continue;
			// Rewards credited before the collection count up to the balance that already holds them.
			auto reward = context.Rewards.find(key);
			// With 120 coins held, 20 of them from this reward and already credited, the text
			// starts at 100. If not yet credited, the balance is still the old one and nothing is
			// subtracted.
			const int paid = context.Credited && reward != context.Rewards.end() && reward->second
			                     ? reward->second->RewardQuantity
			                     : 0;
			slot.NumberText->SetText(std::to_string(Current(key) - paid));
		}
		if (animContainer)
			animContainer->gameObject()->SetActive(true);
		// Comes after the texts are set, because Current would otherwise include the new reward.
		// Rewards credited earlier are not paid again, but their sounds still play.
		Credit(context, !context.Credited);
		if (context.OnCredited)
			context.OnCredited();
		// Saved at once: a quit before the close must not lose a reward whose origin is already spent.
		Pelkan::SaveManager::Instance().Save();
		// The coroutine outlives this call, so it gets its own list; the shared pointers keep the
		// rewards alive during the flights.
		std::vector<std::pair<std::string, std::shared_ptr<RewardEntity>>> rewards(context.Rewards.begin(),
		                                                                           context.Rewards.end());
		StartCoroutine(CollectRewards(std::move(rewards)));
		completion = StartCoroutine(AnimCompleted(action));
		auto entity = CommHelper::CreateEventEntity(TypeName(), Pelkan::EventCategory::Reward, context.Title,
		                                            context.SubTitle, context.Remark, Pelkan::EventPriority::Normal);
		Pelkan::EventLog::Instance().Info(entity);
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(Id(), "收集奖励", std::current_exception());
		// Whatever failed, the popup still closes and what was credited reaches the save and the cloud.
		Pelkan::SaveManager::Instance().Save();
		// Set by hand because CollectRewards may not have started, and AnimCompleted would then
		// poll forever.
		_AnimRunCompleted = true;
		// If the failure came after the completion routine started, a second one would run the
		// caller's action twice.
		if (!completion.IsRunning())
			completion = StartCoroutine(AnimCompleted(action));
	}
}

void ToolsContainerPopup::Credit(const CollectRewardContext& context, bool pay) {
	auto coins = context.Rewards.find("Coin");
	if (coins != context.Rewards.end() && coins->second && coins->second->RewardQuantity > 0) {
		if (pay && GameViewHooks::GiveCoins)
			GameViewHooks::GiveCoins(coins->second->RewardQuantity, false, false);
		StartCoroutine(PlayCollectCoinAudio(coins->second->RewardQuantity));
	}
	const bool hasTools = std::any_of(context.Rewards.begin(), context.Rewards.end(),
	                                  [](const auto& entry) { return entry.first != "Coin"; });
	// A collection of coins alone ends here, without the tool sound.
	if (!hasTools)
		return;
	for (const char* key : TOOL_KEYS) {
		auto tool = context.Rewards.find(key);
		if (tool == context.Rewards.end() || !tool->second || tool->second->RewardQuantity <= 0)
			continue;
		// The hook is given the new total, not the gain: 3 held plus 2 rewarded passes 5.
		if (pay && GameViewHooks::SetFreeToolTimes)
			GameViewHooks::SetFreeToolTimes(key, Current(key) + tool->second->RewardQuantity);
	}
	CommHelper::PlayAudio("collect_tool");
}

Engine::Routine
ToolsContainerPopup::CollectRewards(std::vector<std::pair<std::string, std::shared_ptr<RewardEntity>>> rewards) {
	// Each reward runs in its own coroutine, so all fly at the same time and one fixed wait covers
	// them.
	for (auto& [key, reward] : rewards) {
		// A key without a slot is credited by nobody here and flies nowhere.
		if (Slot(key) && reward)
			StartCoroutine(CollectRewardAnim(key, reward));
	}
	co_await Engine::Wait::Seconds(FLY_IN_SECONDS);
	_AnimRunCompleted = true;
}

std::vector<int> ToolsContainerPopup::IconRows(int quantity) {
	if (quantity <= 0)
		return {};
	// Up to five, the icon count equals the quantity and the last rows are used: 3 gives 6, 7, 8.
	// From six upward all nine rows are used.
	const int icons = quantity <= 5 ? quantity : MAX_ICONS;
	std::vector<int> rows;
	for (int i = MAX_ICONS - icons; i < MAX_ICONS; ++i)
		rows.push_back(i);
	// Two icons take the two lower side rows, not the last two.
	if (icons == 2)
		rows = {6, 7};
	return rows;
}

Engine::Routine ToolsContainerPopup::CollectRewardAnim(std::string rewardType, std::shared_ptr<RewardEntity> reward) {
	// The key must have a slot; CollectRewards checks this before starting the routine.
	RewardContext& slot = *Slot(rewardType);
	// Takes back icons still out from an earlier collection, so the pool can hand them out again.
	slot.Pool->ReturnAllObjectsToPool();
	const std::vector<int> rows = IconRows(reward->RewardQuantity);
	Engine::GameObject* container = rewardItems->GetContainer(rewardType);
	// Without a starting point no icon flies, but the number below still counts up.
	if (!reward->CollectAnimTrans) {
		Log::Error(_LogTag, rewardType + " Transform Is Null");
	} else if (!rows.empty()) {
		// The container is moved to where the reward came from, and each icon starts at its
		// position.
		container->GetTransform()->SetPosition(reward->CollectAnimTrans->Position());
		const Engine::Vector3 target = slot.RewardImage->GetTransform()->Position();
		for (size_t i = 0; i < rows.size(); ++i) {
			Engine::GameObject* icon = slot.Pool->GetObject(container->GetTransform());
			if (!icon)
				continue;
			Engine::Transform* flying = icon->GetTransform();
			flying->SetPosition(container->GetTransform()->Position());
			icon->SetActive(true);
			SetUIOrder(icon);
			const Engine::Vector2 offset = posBiasTemplate.at(static_cast<size_t>(rows[i]));
			const Engine::Vector3 out = flying->LocalPosition() + Engine::Vector3{offset.x, offset.y, 0};
			Engine::TransformTweens::LocalMove(flying, out, MOVE_OUT_SECONDS)->SetEase(Engine::Ease::OutBack);
			const double stagger = ICON_STAGGER_SECONDS * static_cast<double>(i);
			// The delay of 0.35 seconds lets the 0.3-second move outward finish first, so the two
			// tweens do not pull on the same icon together.
			Engine::TransformTweens::Move(flying, target, FLY_SECONDS)->SetDelay(FLY_DELAY_SECONDS + stagger);
			// The icon is hidden just as it lands: delay 0.35 plus flight 0.55 is 0.9, and both
			// sides carry the same stagger.
			StartCoroutine(DelayInactive(static_cast<float>(ICON_GONE_SECONDS + stagger), icon));
		}
	}
	// The balance already holds the reward here, so the starting number is found by subtracting
	// it.
	const int current = Current(rewardType);
	StartCoroutine(DisplayToolNumber(current - reward->RewardQuantity, current, slot.NumberText, COUNT_DELAY_SECONDS));
	if (rewardType == "Coin") {
		// The coin total elsewhere changes when the first icon arrives, together with the start of
		// the slot's count.
		co_await Engine::Wait::Seconds(COUNT_DELAY_SECONDS);
		if (GameViewHooks::SetCoinsText)
			GameViewHooks::SetCoinsText(UserInfo::Instance().Coins(), false);
	}
}

Engine::Routine ToolsContainerPopup::AnimCompleted(std::function<void()> action) {
	// The flag is looked at every half second, so a flight phase of 1.4 seconds is noticed at
	// about 1.5 and the popup closes at about 1.7.
	while (!_AnimRunCompleted)
		co_await Engine::Wait::Seconds(POLL_SECONDS);
	co_await Engine::Wait::Seconds(CLOSE_DELAY_SECONDS);
	Hide(false, {});
	// Runs after the hide and before the save, so whatever the action changes is included in it.
	if (action)
		action();
	SaveAndPush();
}

void ToolsContainerPopup::SaveAndPush() {
	Pelkan::SaveManager::Instance().Save();
	const UserInfo& user = UserInfo::Instance();
	// The local save is done by now; only the cloud push depends on this check.
	if (!user.CheckUserData()) {
		Log::Warn(_LogTag, "没有完成数据检查,无法同步数据到云端");
		return;
	}
	if (GameViewHooks::UpdateGameData)
		GameViewHooks::UpdateGameData(UserInfoEx::ToFirebaseEntity(user));
}

Engine::Routine ToolsContainerPopup::PlayCollectCoinAudio(int coins) {
	CommHelper::PlayAudio("collect_coins");
	co_await Engine::Wait::Seconds(COIN_WORD_DELAY_SECONDS);
	// Small amounts play fewer words: 2 coins give two, 3 or more give three.
	for (int i = 0; i < std::min(MAX_COIN_WORDS, coins); ++i) {
		CommHelper::PlayAudio("coin_word");
		co_await Engine::Wait::Seconds(ConfigHelper::Instance().RepeatPlayAudioInterval());
	}
}

std::vector<int> ToolsContainerPopup::CountSteps(int from, int to) {
	std::vector<int> steps;
	// Differences below 7 count one by one: 10 to 14 gives 11, 12, 13, 14. If the target is not
	// above the start, the list is empty and the text stays unchanged.
	if (to - from < 7) {
		for (int value = from + 1; value <= to; ++value)
			steps.push_back(value);
		return steps;
	}
	// Larger differences take five equal steps and then the exact target, since the division drops
	// the remainder: 100 to 123 steps by 4 through 104, 108, 112, 116 and 120, then shows 123.
	// Either way there are at most six steps, about 0.3 seconds.
	const int step = (to - from) / 5;
	for (int k = 1; k <= 5; ++k)
		steps.push_back(from + step * k);
	steps.push_back(to);
	return steps;
}

Engine::Routine ToolsContainerPopup::DisplayToolNumber(int from, int to, Engine::Text* toolText, float delay) {
	co_await Engine::Wait::Seconds(delay);
	for (int value : CountSteps(from, to)) {
		if (toolText)
			toolText->SetText(std::to_string(value));
		co_await Engine::Wait::Seconds(COUNT_STEP_SECONDS);
	}
}

Engine::Routine ToolsContainerPopup::DelayInactive(float delay, Engine::GameObject* obj) {
	// The object has to outlive this wait; pooled icons do, because they are switched off and
	// reused.
	co_await Engine::Wait::Seconds(delay);
	obj->SetActive(false);
}

void ToolsContainerPopup::ProcessWhenFailedDisplay(const Engine::Args& parameters) {
	Pelkan::Popup::ProcessWhenFailedDisplay({});
	Log::Warn(_LogTag, "弹窗无法展示,直接收集奖励");
	try {
		const auto* context = Engine::ArgAt<std::shared_ptr<CollectRewardContext>>(parameters, 0);
		// A context credited beforehand skips payment but still gets its callbacks below.
		if (context && *context && !(*context)->Credited) {
			auto coins = (*context)->Rewards.find("Coin");
			if (coins != (*context)->Rewards.end() && coins->second && coins->second->RewardQuantity > 0 &&
			    GameViewHooks::GiveCoins)
				GameViewHooks::GiveCoins(coins->second->RewardQuantity, false, false);
			// Coins were paid directly above, without the coin sounds, so they are removed before
			// Credit handles the tools. Erasing from a copy leaves the caller's context intact.
			CollectRewardContext toolsOnly = **context;
			toolsOnly.Rewards.erase("Coin");
			if (!toolsOnly.Rewards.empty())
				Credit(toolsOnly);
		}
		if (context && *context && (*context)->OnCredited)
			(*context)->OnCredited();
		if (const auto* action = Engine::ArgAt<std::function<void()>>(parameters, 1); action && *action)
			(*action)();
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(Id(), "直接收集奖励", std::current_exception());
	}
	// Placed after the catch, so whatever was credited before an exception is still saved.
	SaveAndPush();
}

void ToolsContainerPopup::SetUIOrder(Engine::GameObject* obj) {
	auto* canvas = obj->GetComponent<Engine::Canvas>();
	// Pooled icons keep their canvas, so it is added only on first use.
	if (!canvas)
		canvas = obj->AddComponent<Engine::Canvas>();
	// Without the override a nested canvas takes its parent's sorting, and the order set next
	// would have no effect.
	canvas->SetOverrideSorting(true);
	canvas->SetSortingOrder(SORTING_ORDER);
}

void ToolsContainerPopup::InactiveChild(Engine::GameObject* obj) {
	for (Engine::GameObject* child : obj->Children())
		child->SetActive(false);
}

} // namespace Gridwell
