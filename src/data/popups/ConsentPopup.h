#pragma once

#include "core/pages/Popup.h"
#include "core/themes/KvButton.h"

namespace Engine {
class Text;
}

namespace Gridwell {

// The privacy notice with an OK button and a link to the privacy policy page. Input: [optional notice
// text]; without one the previous text stays. Main thread only.
class ConsentPopup : public Pelkan::Popup {
public:
	KvButton* okButton = nullptr;
	KvButton* linkButton = nullptr;
	Engine::Text* contentText = nullptr;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();
	std::string Id() const override { return "ConsentPopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

private:
};

} // namespace Gridwell
