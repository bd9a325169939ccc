#pragma once

#include "core/pages/Popup.h"

#include <string>

namespace Gridwell {

// How to play ("PlayHelpPopup"): a card of plain instructions with a close button.
class PlayHelpPopup : public Pelkan::Popup {
public:
	static constexpr const char* _LogTag = "PlayHelpPopup";

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();

	std::string Id() const override { return "PlayHelpPopup"; }
	void Initialize() override;
};

} // namespace Gridwell
