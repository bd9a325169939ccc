/*
 * Lays out the rows of the quests popup and of the finished-quest banner, and fills them from the
 * profile. Initial stores the quest's id, calls the virtual UpdateUI and then wires the collect
 * button and the countdown where the row has them. Both row types share BuildParts and Initial and
 * differ in UpdateUI. A row keeps no quest pointer: Data searches the list again at each use, so a
 * change to the list cannot leave it with a dangling one.
 */
#include "progression/quests/QuestsItemUI.h"

#include "core/controls/CountDownControl.h"
#include "core/controls/ProgressBar.h"
#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/QuestEntity.h"
#include "data/settings/ResPath.h"
#include "economy/rewards/IRewardCollection.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/hooks/ProgressionHooks.h"
#include "progression/quests/QuestsManager.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
using Pelkan::Model::QuestEntity;
using Pelkan::Model::QuestType;

namespace {

constexpr Color INK = Color::FromRgb(0x3B2A1A);
// Dark enough under the white count, filled or not.
constexpr Color BAR_TRACK = Color::FromRgb(0x5A4632);
constexpr Color BAR_FILL = Color::FromRgb(0x2E7D32);

Engine::Text* Label(GameObject* parent, const std::string& name, Engine::Vector2 anchor, Engine::Vector2 offset,
                    Engine::Vector2 size, int fontSize, Engine::TextAnchor alignment) {
	GameObject* box = Kit::Rect(name, parent, anchor, offset, size);
	Engine::Text* text = Kit::AddLabel(box, "", fontSize, INK);
	text->SetAlignment(alignment);
	// Labels ignore taps, so they cannot block what lies beneath them.
	text->SetRaycastTarget(false);
	return text;
}

Engine::Text* CountField(GameObject* parent, const std::string& name, float x) {
	GameObject* box = Kit::Rect(name, parent, {0.5f, 0.5f}, {x, 0}, {56, 40});
	Kit::AddPanel(box, Color::FromRgb(0x2E3B55));
	return Kit::AddLabel(box, "00", 26, Color::White());
}

} // namespace

// Builds what both rows have in common and stores it in item, which must already be attached to
// row.
void QuestsItemUI::BuildParts(GameObject* row, QuestsItemUI* item) {
	Kit::AddImage(row, Kit::Icon("panel"), Color::White());
	GameObject* header = Kit::Rect("Header", row, {0, 0.5f}, {100, 0}, {140, 140});
	item->headerImage = Kit::AddImage(header, "", Color::White());
	item->headerImage->SetRaycastTarget(false);
	// The login quest's days on a badge in the picture's corner, clear of the picture's middle.
	GameObject* badge = Kit::Rect("ContentBadge", header, {1, 1}, {-22, -22}, {44, 44});
	Kit::AddPanel(badge, Color::FromRgb(0x2E3B55))->SetRaycastTarget(false);
	item->contentBadge = badge;
	item->contentInHeader =
	    Label(badge, "Content", {0.5f, 0.5f}, {}, {44, 44}, 30, Engine::TextAnchor::MiddleCenter);
	item->contentInHeader->SetColor(Color::White());
	// The badge starts hidden; the base UpdateUI shows it once there is a text to put on it.
	badge->SetActive(false);
	item->titleText = Label(row, "Title", {0, 1}, {430, -40}, {420, 56}, 32, Engine::TextAnchor::MiddleLeft);
	item->describeText = Label(row, "Describe", {0, 1}, {430, -100}, {420, 64}, 26, Engine::TextAnchor::MiddleLeft);
	item->describeText->SetFontStyle(Engine::Text::FontStyle::Normal);
	// Without this hook rewardItemUI stays null, and both UpdateUI methods then skip the reward.
	if (ProgressionHooks::BuildRewardItem) {
		GameObject* reward = Kit::Rect("Reward", row, {1, 1}, {-130, -70}, {220, 110});
		item->rewardItemUI = ProgressionHooks::BuildRewardItem(reward);
	}
}

GameObject* QuestsItemUI::Build(GameObject* parent) {
	GameObject* row = Kit::Rect("QuestsItem", parent, {0.5f, 0.5f}, {0, 0}, {880, 260});
	auto* item = row->AddComponent<QuestsItemUI>();
	BuildParts(row, item);
	item->headerText = Label(row, "HeaderText", {0, 0}, {100, 30}, {190, 40}, 18, Engine::TextAnchor::MiddleCenter);

	GameObject* back = Kit::Rect("Bar", row, {0, 0}, {430, 60}, {400, 50});
	Kit::AddPanel(back, BAR_TRACK);
	GameObject* fill = Kit::Fill("Fill", back);
	Engine::Image* image = Kit::AddPanel(fill, BAR_FILL);
	// The fill spans the whole track and is cut horizontally by its fill amount, starting at 0, so
	// progress never changes its size.
	image->SetType(Engine::Image::Type::Filled);
	image->SetFillMethod(Engine::Image::FillMethod::Horizontal);
	image->SetFillAmount(0);
	item->progressBar = back->AddComponent<Pelkan::ProgressBar>();
	item->progressBar->fillImage = image;
	GameObject* barText = Kit::Rect("Text", back, {0.5f, 0.5f}, {}, {400, 50});
	item->progressBar->progressText = Kit::AddLabel(barText, "", 32, Color::White());

	// The button sits at the same anchor and offset as the bar. UpdateUI shows one and hides the
	// other, so they never overlap on screen.
	item->collectButton = Kit::MakeButton<KvButton>("Collect", row, {0, 0}, {430, 60}, {300, 90},
	                                                Kit::Icon("button_green"), "COLLECT", 40)
	                          ->gameObject();
	item->collectButton->SetActive(false);

	GameObject* countdown = Kit::Rect("CountDown", row, {1, 0}, {-115, 60}, {190, 40});
	item->countDownControl = countdown->AddComponent<Pelkan::CountDownControl>();
	item->countDownControl->hourText = CountField(countdown, "Hours", -62);
	item->countDownControl->minuteText = CountField(countdown, "Minutes", 0);
	item->countDownControl->secondText = CountField(countdown, "Seconds", 62);
	countdown->SetActive(false);
	return row;
}

QuestEntity* QuestsItemUI::Data() const {
	// The pointer leads into the profile's quest vector, so use it at once and do not keep it
	// across anything that adds or removes quests.
	return hasData ? QuestsManager::Find(dataId) : nullptr;
}

KvButton* QuestsItemUI::CollectButton() const {
	return collectButton ? collectButton->GetComponent<KvButton>() : nullptr;
}

void QuestsItemUI::Initial(QuestEntity* quest, CollectCallback collect) {
	hasData = quest != nullptr;
	dataId = quest ? quest->Id : std::string();
	// The id must be stored before this call, because UpdateUI reads the quest through Data.
	UpdateUI();
	if (KvButton* button = CollectButton()) {
		// A row that is filled again would otherwise run its earlier collect callbacks too.
		button->RemoveAllListeners();
		button->AddListener([this, button, collect] {
			// The button is off while the callback runs, so a further tap cannot start a second
			// collection during that call. The quest is looked up at the tap, not captured, so the
			// callback receives null if the quest has left the list by then.
			button->SetInteractable(false);
			if (collect)
				collect(Data());
			button->SetInteractable(true);
		});
	}
	if (!countDownControl)
		return;
	QuestEntity* data = Data();
	// Only a daily quest with a running timer counts down. QuestsManager clears EnableTimer when a
	// daily quest is completed, which keeps the countdown hidden while its reward waits.
	if (data && data->QuestType == QuestType::Daily && data->EnableTimer && data->EndTime) {
		const std::string id = data->Id;
		// The callback captures the id and searches again, since the quest may be gone when the
		// countdown ends. It stops the timer in the profile as well, so a later fill of the row
		// does not start it anew.
		const bool ahead = countDownControl->SetValue("DailyQuest_" + id, *data->EndTime, [this, id] {
			if (QuestEntity* open = QuestsManager::Find(id))
				open->EnableTimer = false;
			countDownControl->SetActive(false);
		});
		countDownControl->SetActive(ahead);
	} else {
		countDownControl->SetActive(false);
	}
}

void QuestsItemUI::UpdateUI() {
	QuestEntity* quest = Data();
	auto current = quest ? quest->GetCurrentQuestsStage() : std::nullopt;
	// No quest, or a quest without a current stage, leaves nothing to draw, so the whole row is
	// hidden and the rest is skipped.
	if (!current) {
		gameObject()->SetActive(false);
		return;
	}
	QuestsManager& manager = QuestsManager::Instance();
	const QuestEntity::QuestStage& stage = *current->second;
	if (headerImage)
		if (auto picture = manager.GetSprite(*quest))
			headerImage->SetSprite(picture);
	if (headerText)
		headerText->SetText(quest->Title);
	if (titleText)
		titleText->SetText(quest->Title);
	if (describeText)
		describeText->SetText(current->first);
	if (contentInHeader) {
		// Only the login quest has a content, its target number of days. The rows of other quests
		// get an empty string, and the badge hides with it.
		const std::string content = manager.GetContent(*quest);
		contentInHeader->SetText(content);
		if (contentBadge)
			contentBadge->SetActive(!content.empty());
	}
	Log::DebugLog(_LogTag,
	              Engine::Format::Fill("Quest:{0},Current Stage:{1},Current value:{2},Current total:{3},Collect "
	                                   "index:{4}",
	                                   quest->Name, stage.CurrentStage, stage.CurrentValue, stage.CurrentStageTotal(),
	                                   stage.CollectIndex));
	if (rewardItemUI) {
		// The reward view takes its own Counts type, so the stage's rewards are copied over pair
		// by pair.
		IRewardItemUI::Counts counts;
		for (const auto& [key, count] : stage.Reward)
			counts[key] = count;
		rewardItemUI->Initial(counts);
	}
	// A stage that waits for collection swaps the bar for the button and needs no deadline any
	// more.
	const bool waiting = stage.IsEnableCollect();
	if (waiting && countDownControl)
		countDownControl->SetActive(false);
	if (collectButton)
		collectButton->SetActive(waiting);
	if (progressBar) {
		progressBar->gameObject()->SetActive(!waiting);
		// The value is set even while the bar is hidden, so it is right when the bar shows again.
		progressBar->SetValue(stage.DisplayValue(), stage.DisplayTotal());
	}
}

// Completed row.

GameObject* QuestsCompletedItemUI::Build(GameObject* parent) {
	// This row has no header text, collect button or countdown. Those fields stay null, and
	// Initial skips the steps that need them.
	GameObject* row = Kit::Rect("QuestsCompletedItem", parent, {0.5f, 0.5f}, {0, 0}, {880, 260});
	auto* item = row->AddComponent<QuestsCompletedItemUI>();
	BuildParts(row, item);
	GameObject* back = Kit::Rect("Bar", row, {0, 0}, {430, 60}, {400, 50});
	Kit::AddPanel(back, BAR_TRACK);
	GameObject* fill = Kit::Fill("Fill", back);
	Engine::Image* image = Kit::AddPanel(fill, BAR_FILL);
	image->SetType(Engine::Image::Type::Filled);
	image->SetFillMethod(Engine::Image::FillMethod::Horizontal);
	image->SetFillAmount(0);
	item->progressBar = back->AddComponent<Pelkan::ProgressBar>();
	item->progressBar->fillImage = image;
	GameObject* stamp = Kit::Rect("CompleteFlag", row, {1, 0.5f}, {-120, -30}, {140, 140});
	item->questsCompleteFlag = Kit::AddImage(stamp, Kit::Icon("Star"), Color::FromRgb(0xE0584A));
	stamp->SetActive(false);
	return row;
}

void QuestsCompletedItemUI::UpdateUI() {
	QuestEntity* quest = Data();
	// Unlike the base row, this one stays visible without a quest and simply keeps what it showed
	// before.
	if (!quest)
		return;
	// The picture is the quest's, whichever stage is done.
	if (headerImage)
		if (auto picture = QuestsManager::Instance().GetSprite(*quest))
			headerImage->SetSprite(picture);
	// By the time the banner shows, the quest may already be on its next stage, so title and
	// reward come from the last completed stage and not from the current one.
	auto completed = quest->GetLatestCompletedStage();
	if (!completed)
		return;
	if (titleText)
		titleText->SetText(completed->first);
	if (rewardItemUI) {
		IRewardItemUI::Counts counts;
		for (const auto& [key, count] : completed->second)
			counts[key] = count;
		rewardItemUI->Initial(counts);
	}
	if (progressBar) {
		// The bar goes back to empty first, so the animation has the full way to fill.
		progressBar->SetValue(0.0f, true);
		progressBar->StartCoroutine(progressBar->ProgressBarAnim(500, 1, 0.4f, false, 0));
	}
	if (questsCompleteFlag)
		StartCoroutine(ShowStamp());
}

Engine::Routine QuestsCompletedItemUI::ShowStamp() {
	// The stamp is inactive and faded out during the one-second wait. It is then activated, its
	// sound plays and it fades in, so sound and stamp come together.
	questsCompleteFlag->gameObject()->SetActive(false);
	Engine::UiTweens::Fade(questsCompleteFlag, 0.0f, 0.2);
	co_await Engine::Wait::Seconds(1);
	questsCompleteFlag->gameObject()->SetActive(true);
	CommHelper::PlayAudio(ResPath::QuestCompleted);
	Engine::UiTweens::Fade(questsCompleteFlag, 1.0f, 0.2);
}

} // namespace Gridwell
