/*
 * Keeps the score label current from two sources: the ScoreChanged event, whose first argument is
 * the new score, and the profile, read when the button is shown with animation. Awake registers
 * the handler and the destructor takes it off again.
 */
#include "economy/rewards/ScoreButton.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/themes/KvText.h"
#include "data/profile/UserInfo.h"
#include "platform/scene/GameObject.h"

#include <string>

namespace Gridwell {

ScoreButton::~ScoreButton() {
	// A button destroyed before Awake has nothing to unregister. The delegate must name the same
	// object and method as in Awake to match.
	if (handlerAdded)
		Pelkan::EventManager::Instance().UnRegisterEventHandler(
		    Pelkan::EventId::ScoreChanged(), Engine::MakeDelegate(this, &ScoreButton::OnScoreChanged));
}

void ScoreButton::Awake() {
	KvButton::Awake();
	// Clears what the base Awake may have attached, so a tap runs OpenShare alone.
	RemoveAllListeners();
	AddListener([this] { OpenShare(); });
	Pelkan::EventManager::Instance().RegisterEventHandler(Pelkan::EventId::ScoreChanged(),
	                                                      Engine::MakeDelegate(this, &ScoreButton::OnScoreChanged));
	handlerAdded = true;
}

void ScoreButton::OpenShare() {
	Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
	// Until the share popup is part of the scene a tap has nothing to open.
	if (!popups || !popups->_PopupDic.count("SharePopup")) {
		Pelkan::Log::Info("ScoreButton", "没有分享弹窗");
		return;
	}
	popups->Insert("SharePopup");
}

void ScoreButton::OnScoreChanged(const Engine::Args& data) {
	if (!scoreText || data.empty())
		return;
	// An argument of another type gives null and leaves the label unchanged.
	if (const int* score = Engine::ArgAt<int>(data, 0))
		scoreText->SetText(std::to_string(*score));
}

void ScoreButton::SetActive(bool show, bool showAnim) {
	// A plain show does not read the profile again and keeps the label's last text.
	if (show && showAnim) {
		RenewScoreToUI();
		Pelkan::AnimHelper::AnimShowByZoom(gameObject());
		return;
	}
	gameObject()->SetActive(show);
}

void ScoreButton::RenewScoreToUI() {
	if (scoreText)
		scoreText->SetText(std::to_string(UserInfo::Instance().GameScore()));
}

} // namespace Gridwell
