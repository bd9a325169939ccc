#pragma once

#include "core/pages/Popup.h"

#include <string>

namespace Engine {
class Text;
}

namespace Gridwell {

class KvButton;

// "LoginTooltipPopup": invites the player to log in with the social network; connect closes it and
// starts the login. Main thread only.
class LoginTipPopup : public Pelkan::Popup {
public:
	// Scene references.
	Engine::Text* coinText = nullptr;
	KvButton* connectButton = nullptr;

	void BuildView();

	std::string Id() const override { return "LoginTooltipPopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

	static constexpr const char* _LogTag = "LoginTipPopup";
};

} // namespace Gridwell
