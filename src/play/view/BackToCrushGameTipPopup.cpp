/*
 * Shows a popup with a message and a play button that leads to the game screen. The view is built
 * once and reused, and each showing resets its callback, text, heading and icon from the
 * arguments. A click hides the popup, runs the callback if there is one, then opens the game.
 */
#include "play/view/BackToCrushGameTipPopup.h"

#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;

namespace {

constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);

} // namespace

void BackToCrushGameTipPopup::BuildView() {
	Engine::GameObject* panel = Kit::PopupFrame(this, {0, 0}, {860, 900});
	headText = Kit::PanelTitle(panel, {0, -110}, {800, 120}, "BACK TO LEVEL", 64, TEXT_COLOR, "Head");
	normalIcon = Kit::Rect("NormalIcon", panel, {0.5f, 1}, {0, -300}, {220, 220});
	Kit::AddImage(normalIcon, Kit::Icon("Play"), Color::White());
	// Takes the same place as the normal icon; BeforeShow makes exactly one of the two active.
	completeAllLevelsIcon = Kit::Rect("CompleteAllIcon", panel, {0.5f, 1}, {0, -300}, {220, 220});
	Kit::AddImage(completeAllLevelsIcon, Kit::Icon("Cup"), Color::White());
	Engine::GameObject* describe = Kit::Rect("Describe", panel, {0.5f, 0.5f}, {0, -80}, {760, 220});
	describeText = Kit::AddLabel(describe, "", 44, TEXT_COLOR, Engine::Text::FontStyle::Normal);
	playButton =
	    Kit::MakeButton<KvButton>("Play", panel, {0.5f, 0}, {0, 130}, {420, 130}, Kit::Icon("button_green"), "PLAY", 56)
	        ->gameObject();
}

void BackToCrushGameTipPopup::Initialize() {
	// BuildView sets playButton last, so a null button means the view has not been built yet.
	if (!playButton)
		BuildView();
	Pelkan::Popup::Initialize();
}

void BackToCrushGameTipPopup::BeforeFirstShow() {
	Pelkan::Popup::BeforeFirstShow();
	AddClickListener(playButton, [this] { OnPlayClick(); });
}

void BackToCrushGameTipPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	bool allCompleted = false;
	// Cleared first, so a showing without a callback can't run the one left from an earlier
	// showing.
	_CallBack = nullptr;
	std::string message;
	if (!inData.empty()) {
		// Arguments go by position: callback, message, completed flag. One that yields no pointer
		// leaves its default: no callback, empty text, not completed.
		if (const auto* action = Engine::ArgAt<std::function<void()>>(inData, 0))
			_CallBack = *action;
		if (const auto* text = Engine::ArgAt<std::string>(inData, 1))
			message = *text;
		if (const bool* completed = Engine::ArgAt<bool>(inData, 2))
			allCompleted = *completed;
	}
	describeText->SetText(message);
	headText->SetText(allCompleted ? "CONGRATULATIONS" : "BACK TO LEVEL");
	normalIcon->SetActive(!allCompleted);
	completeAllLevelsIcon->SetActive(allCompleted);
}

void BackToCrushGameTipPopup::OnPlayClick() {
	Hide(false, {});
	// Runs before the game screen is requested, so whatever the callback changes is in place by
	// then.
	if (_CallBack)
		_CallBack();
	auto parameters = std::make_shared<GameParameters>();
	parameters->Source = "BackToCrushGameTipPopup";
	if (auto* screens = Pelkan::ScreenManager::Instance())
		screens->ForceShow("Game", Engine::MakeArgs(parameters));
}

} // namespace Gridwell
