/*
 * Builds the popup that announces an opened tournament and hands the player on to the next level.
 * Initialize builds the view, BeforeFirstShow wires the play button, and BeforeShow takes the
 * caller's callback, writes the level caption and starts the countdown from the manager's Context.
 * Play then passes control to that callback or, without one, to the game screen. The tournament's
 * state is read here and not changed.
 */
#include "progression/tournament/GroupLeaderboardBeginPopup.h"

#include "core/controls/CountDownControl.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"
#include "progression/tournament/GroupLeaderboardManager.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;

namespace {

constexpr Color INK = Color::FromRgb(0x3B2A1A);

Engine::Text* CountField(GameObject* parent, const std::string& name, float x) {
	GameObject* field = Kit::Rect(name, parent, {0.5f, 0.5f}, {x, 0}, {110, 90});
	Kit::AddPanel(field, Color::FromRgb(0x2E3B55));
	return Kit::AddLabel(field, "00", 54, Color::White());
}

} // namespace

void GroupLeaderboardBeginPopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, 0}, {900, 1080});
	Kit::PanelTitle(panel, {0, -90}, {760, 100}, "TOURNAMENT", 76, INK);
	Kit::PopupCloseButton(this, panel);
	GameObject* cup = Kit::Rect("Cup", panel, {0.5f, 1}, {0, -290}, {240, 240});
	Kit::AddImage(cup, Kit::Icon("Cup"), Color::White());
	GameObject* describe = Kit::Rect("Describe", panel, {0.5f, 0.5f}, {0, 20}, {800, 160});
	Kit::AddLabel(describe, "Find words in new levels to score.\nThe top 10 win coins!", 44, INK,
	              Engine::Text::FontStyle::Normal);
	GameObject* countdown = Kit::Rect("CountDown", panel, {0.5f, 0.5f}, {0, -140}, {460, 100});
	countDownControl = countdown->AddComponent<Pelkan::CountDownControl>();
	countDownControl->hourText = CountField(countdown, "Hours", -150);
	countDownControl->minuteText = CountField(countdown, "Minutes", 0);
	countDownControl->secondText = CountField(countdown, "Seconds", 150);
	playButton = Kit::MakeButton<KvButton>("PlayButton", panel, {0.5f, 0}, {0, 150}, {520, 150},
	                                       Kit::Icon("button_green"), "", 0);
	playButtonText = Kit::AddLabel(playButton->gameObject(), "", 64, Color::White());
}

void GroupLeaderboardBeginPopup::Initialize() {
	// A view whose playButton is already set is kept; building again would stack a second panel on
	// the first.
	if (!playButton)
		BuildView();
	Pelkan::Popup::Initialize();
}

void GroupLeaderboardBeginPopup::BeforeFirstShow() {
	Pelkan::Popup::BeforeFirstShow();
	playButton->AddListener([this] { Play(); });
}

void GroupLeaderboardBeginPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	const auto* callBack = Engine::ArgAt<std::function<void()>>(inData, 0);
	// Assigned on each show, also when argument 0 is missing, so a callback left from an earlier
	// show cannot run for this one.
	_CallBack = callBack ? *callBack : nullptr;
	// The caption names the level after the last passed one: with 12 passed it reads "LEVEL 13".
	playButtonText->SetText(Engine::Format::Fill("LEVEL {0}", UserInfo::Instance().PassedLevel() + 1));
	const GroupLeaderboardManager& group = GroupLeaderboardManager::Instance();
	if (group.IsRunning()) {
		// The result of SetValue decides whether the countdown is shown; when the time runs out,
		// the callback puts the default value back.
		const bool ahead =
		    countDownControl->SetValue(Id(), group.Context.EndTime, [this] { countDownControl->SetDefaultValue(); });
		countDownControl->SetActive(ahead);
	} else {
		countDownControl->SetDefaultValue();
	}
}

void GroupLeaderboardBeginPopup::Play() {
	// The callback is taken out and the member cleared before Hide and the call, so a callback
	// that shows this popup again can store a new one without losing it here.
	auto callBack = std::move(_CallBack);
	_CallBack = nullptr;
	Hide(false, {});
	if (callBack) {
		callBack();
		return;
	}
	auto parameters = std::make_shared<GameParameters>();
	parameters->Source = Id();
	if (auto* screens = Pelkan::ScreenManager::Instance())
		screens->Show("Game", Engine::MakeArgs(parameters));
}

void GroupLeaderboardBeginPopup::BeforeHide() {
	countDownControl->SetActive(false);
	Pelkan::Popup::BeforeHide();
}

} // namespace Gridwell
