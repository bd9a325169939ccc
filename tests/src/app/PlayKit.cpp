#include "PlayKit.h"

#include "Launch.h"
#include "app/HomePage.h"
#include "core/pages/ScreenManager.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/AdSdk.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/HeadlessUi.h"

namespace QuillTest {

Engine::Vector2 Centre(Engine::GameObject* object) {
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

void TapCentre(Launch& launch, Engine::GameObject* object) {
	const Engine::Vector2 at = Centre(object);
	FeedMouse(SDL_MOUSEBUTTONDOWN, at);
	launch.Frame();
	FeedMouse(SDL_MOUSEBUTTONUP, at);
	launch.Frame();
}

Engine::AdPanels* AdPanels() {
	Engine::Scene* scene = Engine::Scene::Active();
	return scene ? scene->FindObjectOfType<Engine::AdPanels>() : nullptr;
}

void AdvanceAds(Launch& launch, double seconds) {
	Engine::AdSdk::Instance().Advance(seconds);
	for (int i = 0; i < 3; ++i)
		launch.Frame();
}

bool RunUntil(Launch& launch, double maxSeconds, const std::function<bool()>& condition) {
	for (int frame = 0; frame < maxSeconds * 60; ++frame) {
		if (condition())
			return true;
		launch.Frame();
	}
	return condition();
}

Gridwell::HomePage* Home() {
	return static_cast<Gridwell::HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
}

nlohmann::json SavedRecord(const std::string& id) {
	using Json = nlohmann::json;
	Json saved = Json::parse(Engine::PreferenceStore::GetString("Game_Full_Data", "{}"), nullptr, false);
	if (!saved.is_object() || !saved.contains(id))
		return Json();
	const Json& record = saved[id];
	return record.is_string() ? Json::parse(record.get<std::string>(), nullptr, false) : record;
}

} // namespace QuillTest
