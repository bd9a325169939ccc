/*
 * Fills a scrolling list with pooled rows for the open quests and pays out a stage when its row
 * calls back. BeforeFirstShow makes the row pool, which has to exist before BeforeShow starts
 * Display. _QuestsItems maps quest ids to live rows and is shared by Display, OnCollect and the
 * handler of the manager's two events; once a quest is over its entry is dropped, and later calls
 * for that id do nothing. The second popup slides a finished quest in from the top and closes
 * itself.
 */
#include "progression/quests/QuestsPopup.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/MsgBox.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/profile/QuestEntity.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "modes/hooks/ModesHooks.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "play/view/GameViewHooks.h"
#include "progression/quests/QuestsItemUI.h"
#include "progression/quests/QuestsManager.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
using Pelkan::Model::QuestEntity;

namespace {

constexpr Color INK = Color::FromRgb(0x3B2A1A);

// Coins and free tools reach the profile through the game controller, which logs each change.
void Credit(const std::map<std::string, int>& reward) {
	for (const auto& [key, count] : reward) {
		// A zero or negative count is skipped, so a reward can never take coins or tools away.
		if (count <= 0)
			continue;
		if (key == "Coin") {
			if (GameViewHooks::GiveCoins)
				GameViewHooks::GiveCoins(count, false, false);
		} else if (key == "Shuffle" || key == "Search" || key == "LettersHint") {
			// The hook takes the new total, not the increase: with 2 free uses held and a reward
			// of 3 it is given 5.
			if (GameViewHooks::SetFreeToolTimes)
				GameViewHooks::SetFreeToolTimes(key, UserInfoEx::GetFreeToolTimes(UserInfo::Instance(), key) + count);
		} else {
			// The loop goes on after this, so one unknown key does not hold back the rest of the
			// reward.
			Log::Error(QuestsPopup::_LogTag, "A quest reward of an unknown kind is not paid: " + key);
		}
	}
}

} // namespace

void QuestsPopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, -20}, {960, 1400});
	Kit::PanelTitle(panel, {0, -80}, {700, 100}, "QUESTS", 72, INK);
	Kit::PopupCloseButton(this, panel);

	scrollRect = Kit::Rect("Scroll", panel, {0.5f, 0.5f}, {0, -60}, {900, 1160});
	Engine::RectTransform* column = Kit::ScrollColumn(scrollRect, 16);
	scrollContent = column;
	// The mask covers the scroll area itself here, which makes maskGroup and listGroup the same
	// group in Initialize.
	maskLayerContianer = Engine::RectTransform::Of(scrollRect);
	itemPrefab = &QuestsItemUI::Build;
}

void QuestsPopup::Initialize() {
	// A view whose scrollContent is already assigned is kept; it must then bring scrollRect,
	// maskLayerContianer and itemPrefab too, as they are used unchecked below.
	if (!scrollContent)
		BuildView();
	Pelkan::Popup::Initialize();
	_CanvasGroup = gameObject()->GetComponent<Engine::CanvasGroup>();
	if (!_CanvasGroup)
		_CanvasGroup = gameObject()->AddComponent<Engine::CanvasGroup>();
	listGroup = scrollRect->GetComponent<Engine::CanvasGroup>();
	if (!listGroup)
		listGroup = scrollRect->AddComponent<Engine::CanvasGroup>();
	// The mask container gets a group of its own only when it is a different object from the list.
	maskGroup = listGroup;
	if (maskLayerContianer->gameObject() != scrollRect) {
		maskGroup = maskLayerContianer->gameObject()->GetComponent<Engine::CanvasGroup>();
		if (!maskGroup)
			maskGroup = maskLayerContianer->gameObject()->AddComponent<Engine::CanvasGroup>();
	}
	QuestsManager& manager = QuestsManager::Instance();
	// One handler serves both events, since an expired and a completed stage need the same row
	// refresh.
	auto changed = [this](QuestEntity* quest) { AfterQuestStatusChanged(quest); };
	manager.QuestExpiredAction.Add(Engine::Delegate<QuestEntity*>(std::function<void(QuestEntity*)>(changed)));
	manager.QuestCompletedAction.Add(Engine::Delegate<QuestEntity*>(std::function<void(QuestEntity*)>(changed)));
}

void QuestsPopup::BeforeFirstShow() {
	Pelkan::Popup::BeforeFirstShow();
	Engine::Transform* pool =
	    Pelkan::ObjPool::CreatePoolContainer(scrollRect->GetTransform(), std::string(Id()) + "Pool");
	itemPool = std::make_unique<Pelkan::ObjPool>(itemPrefab, 5, pool);
}

void QuestsPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// This list only tells Display whether there is anything to show; the rows come from a second
	// read after the wait.
	StartCoroutine(Display(QuestsManager::Instance().GetQuests()));
}

void QuestsPopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	HideMask();
}

void QuestsPopup::HideMask() {
	if (auto* masks = Pelkan::LoadingMaskLayer::Instance())
		masks->Hide();
	maskShown = false;
}

Engine::Routine QuestsPopup::Display(std::vector<QuestEntity*> list) {
	// An earlier rebuild may have faded a separate mask container to 0, and the mask would then be
	// invisible on this show.
	maskGroup->alpha = 1;
	listGroup->alpha = 1;
	// _HasRenew starts true and is cleared by the first build. Later shows refresh the rows in
	// place, without mask or delay, and rebuild only once the map has become empty.
	if (!_HasRenew && !_QuestsItems.empty()) {
		for (auto& [id, item] : _QuestsItems)
			item->UpdateUI();
		co_return;
	}
	if (auto* masks = Pelkan::LoadingMaskLayer::Instance()) {
		masks->Show(maskLayerContianer, true, nullptr);
		maskShown = true;
	}
	// The map holds plain pointers to pooled rows. It is emptied as they go back, or a quest event
	// could update a row already reused for another quest.
	_QuestsItems.clear();
	itemPool->ReturnAllObjectsToPool();
	scrollRect->SetActive(false);
	co_await Engine::Wait::Seconds(0.5);
	if (list.empty()) {
		Log::Info(_LogTag, "任务列表没有数据");
		Pelkan::MsgBox::Toast("There is no quests");
		_HasRenew = false;
		co_return;
	}
	// The quests are read again: one may have ended while the mask showed.
	for (QuestEntity* quest : QuestsManager::Instance().GetQuests()) {
		auto* item = itemPool->GetObject<QuestsItemUI>(scrollContent);
		if (!item)
			continue;
		item->Initial(quest, [this](QuestEntity* collected) { OnCollect(collected); });
		_QuestsItems[quest->Id] = item;
	}
	// Made transparent before it is activated, so the new rows do not flash at full opacity ahead
	// of the fade.
	listGroup->alpha = 0;
	scrollRect->SetActive(true);
	Engine::UiTweens::Fade(listGroup, 1.0f, 0.4);
	// With a shared group this second fade would work against the fade-in just started.
	if (maskGroup != listGroup)
		Engine::UiTweens::Fade(maskGroup, 0.0f, 0.2);
	// The mask goes halfway through the list's 0.4 s fade, so the rows are already partly visible
	// when it lifts.
	co_await Engine::Wait::Seconds(0.2);
	HideMask();
	_HasRenew = false;
}

void QuestsPopup::OnCollect(QuestEntity* quest) {
	try {
		if (!quest) {
			Log::Error(_LogTag, "未初始化");
			return;
		}
		// Copied because AfterCollectReward can remove the quest, while the id is still needed for
		// the lookups after it.
		const std::string id = quest->Id;
		// A quest without a row was already forgotten here, so a late callback for it pays
		// nothing.
		auto row = _QuestsItems.find(id);
		if (row == _QuestsItems.end())
			return;
		if (quest->CanCollect()) {
			// Blocks further taps on the popup until the reward display calls back, or until just
			// after the save when no display is hooked up.
			_CanvasGroup->blocksRaycasts = false;
			// Marked collected, credited and saved in one step: a kill at any point pays it exactly once.
			const std::map<std::string, int> reward = quest->Collect();
			Credit(reward);
			Pelkan::SaveManager::Instance().Save();
			std::vector<std::pair<std::string, int>> pairs(reward.begin(), reward.end());
			const std::string remark = Engine::Format::Fill("完成任务[{0}-{1}]", quest->Name,
			                                                quest->StageDetail ? quest->StageDetail->CollectIndex : 0);
			if (ModesHooks::ShowCreditedRewards)
				ModesHooks::ShowCreditedRewards("Quest", pairs, remark,
				                                [this] { _CanvasGroup->blocksRaycasts = true; });
			else
				_CanvasGroup->blocksRaycasts = true;
		} else {
			Log::Error(_LogTag, "当前不可以收集金币");
		}
		// Refreshed before AfterCollectReward, while the quest behind the row is still in place.
		row->second->UpdateUI();
		if (QuestEntity* open = QuestsManager::Find(id)) {
			QuestsManager::Instance().AfterCollectReward(*open);
			// AfterCollectReward may take the quest off the list, after which open must not be
			// read. The id is looked up again first, and IsOver is skipped when nothing is found.
			if (!QuestsManager::Find(id) || open->IsOver())
				_QuestsItems.erase(id);
		}
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "收集任务奖励", std::current_exception());
	}
}

void QuestsPopup::AfterQuestStatusChanged(QuestEntity* quest) {
	if (!quest)
		return;
	auto row = _QuestsItems.find(quest->Id);
	if (row == _QuestsItems.end())
		return;
	row->second->UpdateUI();
	// Erased only after the row had its last update; the row object itself still belongs to the
	// pool.
	if (quest->IsOver())
		_QuestsItems.erase(row);
}

// Banner.

void QuestsFinishMessagePopup::BuildView() {
	GameObject* self = gameObject();
	GameObject* panel = Kit::Rect("Panel", self, {0.5f, 1}, {0, 0}, {900, 280});
	animContainer = Engine::RectTransform::Of(panel);
	animContainer->SetPivot({0.5f, 1});
	// With the pivot on its top edge and a height of 280, a Y of 316 puts the panel's lower edge
	// 36 units above the top of the screen area, out of sight.
	animContainer->SetAnchoredPosition({0, 316});
	GameObject* row = QuestsCompletedItemUI::Build(panel);
	questsItem = row->GetComponent<QuestsCompletedItemUI>();
}

void QuestsFinishMessagePopup::Initialize() {
	if (!questsItem)
		BuildView();
	Pelkan::Popup::Initialize();
}

void QuestsFinishMessagePopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	const auto* quest = Engine::ArgAt<QuestEntity*>(inData, 0);
	if (!quest || !*quest)
		return;
	questsItem->Initial(*quest, nullptr);
	StartCoroutine(ShowAnim());
}

Engine::Routine QuestsFinishMessagePopup::ShowAnim() {
	Engine::RectTransform* rect = animContainer;
	// Puts the panel back at its hidden position in case an earlier show left it elsewhere.
	Engine::UiTweens::AnchorPosY(rect, 316, 0.01);
	co_await Engine::Wait::Seconds(0.01);
	Engine::UiTweens::AnchorPosY(rect, 0, 0.3);
	// Includes the 0.3 s slide, which leaves the banner at rest for 2 s.
	co_await Engine::Wait::Seconds(2.3);
	Engine::UiTweens::AnchorPosY(rect, 316, 0.3);
	// Twice the length of the slide out, so the panel has left before the popup hides.
	co_await Engine::Wait::Seconds(0.6);
	Hide(false, {});
}

} // namespace Gridwell
