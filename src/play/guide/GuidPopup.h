#pragma once

#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"

#include <memory>
#include <string>

namespace Engine {
class GameObject;
} // namespace Engine

namespace Gridwell {

struct GuidParameters;

// Introduces a Home feature once ("GuidPopup"): it dims the screen and shows the page of the guide id with
// a copy of the real control laid over it; tapping the copy does what the control does and closes the
// guide. The screen behind stays visible. The copy goes whenever the guide closes. Main thread only.
class GuidPopup : public Pelkan::Popup {
public:
	// Page containers and the placeholders of the copied controls.
	Engine::GameObject* questContainer = nullptr;
	Engine::GameObject* questButtonContainer = nullptr;
	Engine::GameObject* innerboxContainer = nullptr;
	Engine::GameObject* lotteryContainer = nullptr;
	Engine::GameObject* playDailuPuzzleContainer = nullptr;
	Engine::GameObject* dailyPuzzleButtonContainer = nullptr;
	Engine::GameObject* changeThemeContainer = nullptr;
	Engine::GameObject* changeThemeButtonContainer = nullptr;
	Engine::GameObject* groupLeaderboardContainer = nullptr;
	Engine::GameObject* groupLeaderboardButtonContainer = nullptr;
	Engine::GameObject* playQuotesContainer = nullptr;
	Engine::GameObject* quotesButtonContainer = nullptr;

	static constexpr const char* _LogTag = "GuidPopup";

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();

	// Page.
	std::string Id() const override { return "GuidPopup"; }
	bool EnableShowAd() const override { return false; }
	bool HideActiveScreen() const override { return false; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	// Hides every page.
	void Clear();

	// The copy of the current showing, if any.
	Engine::GameObject* Copy() const { return copy.Get(); }

private:
	void OnCopyClicked(std::shared_ptr<GuidParameters> parameters);
	Engine::Routine DestroyLater(Engine::Ref<Engine::GameObject> object);
	void DropCopy();

	// The copy stays over its control while the screen behind lays its row out again (a button joining it).
	void LateUpdate() override;

	Engine::Ref<Engine::GameObject> copy;
	// The copied control and the placeholder the copy fills.
	Engine::Ref<Engine::GameObject> copied;
	Engine::GameObject* copyPlace = nullptr;
	bool closing = false;
};

} // namespace Gridwell
