/*
 * Keeps a combo badge in step with play through two events: one sets the multiplier and shows the
 * badge, the other moves the progress ring. Initial needs the scene references in place, since it
 * blanks the display before it registers the handlers, and the destructor takes them off again.
 */
#include "play/view/GameComboControl.h"

#include "core/controls/RadisProgressBar.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameViewHooks.h"

namespace Gridwell {

using Engine::Format::Fill;

GameComboControl::~GameComboControl() {
	// Only a control whose Initial registered the handlers has any to remove; left on the bus,
	// they would point at a destroyed object.
	if (!handlersAdded)
		return;
	auto& bus = Pelkan::EventManager::Instance();
	bus.UnRegisterEventHandler(Pelkan::EventId::ShowComboEffects(),
	                           Engine::MakeDelegate(this, &GameComboControl::OnShowComboEffects));
	bus.UnRegisterEventHandler(Pelkan::EventId::FoundLevelWord(),
	                           Engine::MakeDelegate(this, &GameComboControl::OnFoundLevelWord));
}

void GameComboControl::Initial() {
	if (comboNumContainer)
		comboNumContainer->SetActive(false);
	if (scoreContainer)
		scoreContainer->SetActive(false);
	SetProgress(0);
	// A repeated Initial resets the display but must not register twice, or each event would be
	// handled twice.
	if (handlersAdded)
		return;
	auto& bus = Pelkan::EventManager::Instance();
	bus.RegisterEventHandler(Pelkan::EventId::ShowComboEffects(),
	                         Engine::MakeDelegate(this, &GameComboControl::OnShowComboEffects));
	bus.RegisterEventHandler(Pelkan::EventId::FoundLevelWord(),
	                         Engine::MakeDelegate(this, &GameComboControl::OnFoundLevelWord));
	handlersAdded = true;
}

void GameComboControl::SetActive(bool show) {
	// The level number is read at each showing; with no current level the old text stays.
	if (show && levelText) {
		std::shared_ptr<ActiveLevel> level =
		    GameViewHooks::CurrentActiveLevel ? GameViewHooks::CurrentActiveLevel() : nullptr;
		if (level)
			levelText->SetText(Fill("Level {0}", level->CurrentLevelNumber()));
	}
	gameObject()->SetActive(show);
}

void GameComboControl::SetProgress(float value) {
	if (radisProgressBar)
		radisProgressBar->SetValue(value);
}

// Hides the multiplier alone; the score container and _ComboNum keep their state until the next
// combo event.
void GameComboControl::FoundWordFailed() {
	if (comboNumContainer)
		comboNumContainer->SetActive(false);
}

void GameComboControl::OnShowComboEffects(const Engine::Args& data) {
	const int* combo = Engine::ArgAt<int>(data, 0);
	if (!combo)
		return;
	_ComboNum = *combo;
	if (comboNumText)
		comboNumText->SetText(Fill("X{0}", _ComboNum));
	if (comboNumContainer)
		comboNumContainer->SetActive(true);
	std::shared_ptr<ActiveLevel> level =
	    GameViewHooks::CurrentActiveLevel ? GameViewHooks::CurrentActiveLevel() : nullptr;
	// Once the level is completed, the score part is neither reset to X0 nor opened.
	if (level && !level->IsCompleted()) {
		if (scoreText)
			scoreText->SetText(Fill("X{0}", 0));
		if (scoreContainer)
			scoreContainer->SetActive(true);
	}
}

void GameComboControl::OnFoundLevelWord(const Engine::Args& data) {
	// The level is the event's second argument; a progress of 0.5 sets the ring to half, and a
	// missing or null level leaves it alone.
	const auto* level = Engine::ArgAt<std::shared_ptr<ActiveLevel>>(data, 1);
	if (level && *level)
		SetProgress(static_cast<float>((*level)->Progress()));
}

} // namespace Gridwell
