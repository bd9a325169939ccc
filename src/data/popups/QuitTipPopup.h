#pragma once

#include "core/pages/Popup.h"
#include "core/themes/KvButton.h"
#include "platform/routine/Routine.h"

#include <functional>

namespace Gridwell {

// The quit confirmation: stay closes it as cancelled, quit as not cancelled; what a close means is the
// opener's callback. Its buttons come in one after the other. Main thread only.
class QuitTipPopup : public Pelkan::Popup {
public:
	KvButton* stayButton = nullptr;
	KvButton* quitButton = nullptr;
	bool _IsQuit = false;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();
	std::string Id() const override { return "QuitTipPopup"; }
	bool HideActiveScreen() const override { return false; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

	// Asks before quitting; a confirmed quit pauses the ads, logs the quit event, flushes the telemetry
	// and stops the app.
	static void QuitApp();

	static constexpr const char* _LogTag = "QuitTipPopup";

private:
	Engine::Routine ShowButtons();
};

} // namespace Gridwell
