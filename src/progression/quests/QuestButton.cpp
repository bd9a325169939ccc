/*
 * Shows the state of the first open quest on a button and opens the quests popup on a tap.
 * SetActive asks EnableShow, fills the button through SetInfo and only then activates it. While
 * the button is visible, the quest status event runs SetInfo again. The quest data comes from
 * QuestsManager at each refresh; the button itself keeps only the id that decides whether the
 * in-game one may show.
 */
#include "progression/quests/QuestButton.h"

#include "core/controls/CountDownControl.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "data/profile/UserInfo.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/sources/ActiveLevel.h"
#include "progression/quests/QuestsManager.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;

namespace {

QuestsManager& Manager() {
	return QuestsManager::Instance();
}

Engine::Text* CountField(GameObject* parent, const std::string& name, float x) {
	GameObject* box = Kit::Rect(name, parent, {0.5f, 0.5f}, {x, 0}, {56, 40});
	Kit::AddPanel(box, Color::FromRgb(0x2E3B55));
	return Kit::AddLabel(box, "00", 26, Color::White());
}

} // namespace

void QuestButton::Awake() {
	KvButton::Awake();
	AddListener([] {
		if (auto* popups = Pelkan::PopupManager::Instance())
			popups->Insert("QuestsPopup");
	});
	statusToken = Pelkan::EventManager::Instance().RegisterEventHandler(Pelkan::EventId::QuestCompletedStatus(),
	                                                                    [this](const Engine::Args&) {
		                                                                    // A hidden button skips the refresh, because
		                                                                    // SetActive runs SetInfo before it shows the button
		                                                                    // again.
		                                                                    if (gameObject()->ActiveInHierarchy())
			                                                                    SetInfo();
	                                                                    });
}

void QuestButton::OnDestroy() {
	KvButton::OnDestroy();
	// The handler captures this, so it must be gone before the object is.
	Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::QuestCompletedStatus(), statusToken);
}

void QuestButton::BuildView() {
	GameObject* self = gameObject();
	GameObject* picture = Kit::Rect("Image", self, {0.5f, 0.5f}, {0, 0}, {110, 110});
	image = Kit::AddImage(picture, Kit::Icon("Quest"), Color::White());
	image->SetRaycastTarget(false);
	GameObject* count = Kit::Rect("DateNum", self, {0.5f, 0.5f}, {0, 0}, {110, 60});
	dateNum = Kit::AddLabel(count, "", 44, Color::White());
	dateNum->SetRaycastTarget(false);
	completedIcon = Kit::Rect("CompletedIcon", self, {1, 1}, {-18, -18}, {44, 44});
	Kit::AddImage(completedIcon, Kit::Icon("Star"), Color::FromRgb(0xE0584A))->SetRaycastTarget(false);
	completedIcon->SetActive(false);
	// inGame has to be set before BuildView, as it decides how far below the button the countdown
	// sits.
	GameObject* countdown = Kit::Rect("CountDown", self, {0.5f, 0}, {0, inGame ? -26.0f : -80.0f}, {190, 40});
	countDownControl = countdown->AddComponent<Pelkan::CountDownControl>();
	countDownControl->hourText = CountField(countdown, "Hours", -62);
	countDownControl->minuteText = CountField(countdown, "Minutes", 0);
	countDownControl->secondText = CountField(countdown, "Seconds", 62);
	countdown->SetActive(false);
}

void QuestButton::SetActive(bool show, bool) {
	if (show && EnableShow()) {
		SetInfo();
		gameObject()->SetActive(true);
	} else {
		gameObject()->SetActive(false);
	}
}

bool QuestButton::EnableShow() {
	// HasStart stays false until the manager has finished its setup, so neither kind of button
	// shows before that.
	if (!Manager().HasStart())
		return false;
	if (!inGame)
		return true;
	// The search runs once per button. Finding nothing counts as well: _Entity then stays empty
	// and the in-game button stays hidden.
	if (!_HasInitial) {
		_HasInitial = true;
		for (const auto& quest : UserInfo::Instance().Quests)
			if (quest.QuestType == Pelkan::Model::QuestType::Daily && quest.ShowInGame && !quest.IsOver()) {
				_Entity = quest.Id;
				break;
			}
	}
	if (!_Entity)
		return false;
	// The quest is looked up by id each time, since it may have left the list after it was picked.
	// A null result hides the button.
	const auto* quest = QuestsManager::Find(*_Entity);
	return quest && !quest->IsOver();
}

bool QuestButton::EnableShow(const ActiveLevel* level) {
	if (level && level->IsCompleted())
		return false;
	return EnableShow();
}

void QuestButton::SetInfo() {
	auto [picture, timer, endTime, text] = Manager().GetInfoForQuestButton();
	if (picture && image)
		image->SetSprite(picture);
	if (countDownControl) {
		if (timer && endTime) {
			// The result of SetValue decides whether the countdown shows at all; the callback
			// hides it again later.
			const bool ahead = countDownControl->SetValue(gameObject()->Name(), *endTime,
			                                              [this] { countDownControl->SetActive(false); });
			countDownControl->SetActive(ahead);
		} else {
			countDownControl->SetActive(false);
		}
	}
	if (dateNum) {
		// The text is absent only when no quest is open. A daily quest gives an empty string, so
		// its label stays active but blank.
		dateNum->gameObject()->SetActive(text.has_value());
		if (text)
			dateNum->SetText(*text);
	}
	SetCompletedIcon();
}

void QuestButton::SetCompletedIcon() {
	if (!completedIcon)
		return;
	// This asks about every quest in the profile, so the mark can show for a quest other than the
	// one pictured.
	const bool waiting = Manager().CheckGlobalStageCompletedStatus();
	if (completedIcon->ActiveSelf() != waiting)
		completedIcon->SetActive(waiting);
}

Engine::Transform* QuestButton::IconTran() const {
	return image ? image->gameObject()->GetTransform() : gameObject()->GetTransform();
}

} // namespace Gridwell
