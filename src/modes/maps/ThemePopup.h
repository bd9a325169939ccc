#pragma once

#include "core/framework/ObjPool.h"
#include "core/pages/Popup.h"
#include "platform/scene/ObjectTemplate.h"

#include <memory>

namespace Engine {
class GameObject;
class RectTransform;
} // namespace Engine

namespace Gridwell {

class Theme;

// The theme chooser "ThemePopup", opened from Home's themes button: every theme of the registry in
// order, the active one marked, each locked one with its unlock level and the pending one with its
// progress. Tapping an unlocked theme switches to it through the UI controller and closes; the rows
// are pooled and refilled on every showing. Main thread only.
class ThemePopup : public Pelkan::Popup {
public:
	Engine::ObjectTemplate themeListItemTemplate;
	Engine::RectTransform* themeListContainer = nullptr;
	Engine::GameObject* scroll = nullptr;
	std::unique_ptr<Pelkan::ObjPool> themeListItemPool;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();

	// Page.
	std::string Id() const override { return "ThemePopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;

	// A row's click.
	void OnThemeListItemSelected(const std::shared_ptr<Theme>& theme);

	static constexpr const char* _LogTag = "ThemePopup";

private:
	void FillList();
};

} // namespace Gridwell
