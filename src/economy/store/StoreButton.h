#pragma once

#include "core/themes/KvButton.h"
#include "platform/routine/RoutineScheduler.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Engine {
class Routine;
}

namespace Gridwell {

// The store button of the top bar: opens the store, shows a sale badge to players who never paid, and
// advertises itself with a shine every few seconds while it is shown. Main thread only.
class StoreButton : public KvButton {
public:
	// The animated show or hide; the shine runs while the button is shown.
	void SetActive(bool show, bool playAnim) override;
	void ShowGiftPackageTimer(const std::string& screenId) {}
	// No value: re-evaluate unless a sale timer shows; true: re-evaluate; false: hide the badge.
	void ShowStoreSaleImage(std::optional<bool> show = std::nullopt);

	// Parts; each may be missing.
	Engine::GameObject* saleTimerContainer = nullptr;
	Engine::GameObject* storeSaleImage = nullptr;
	Engine::GameObject* coinIcon = nullptr;
	// The light that sweeps over the coin icon (the shine), and the stars after it.
	Engine::GameObject* ScanLight = nullptr;
	Engine::GameObject* coinStarPointParticle = nullptr;
	Engine::GameObject* shopIcon = nullptr;
	bool EnableClick = true;
	float delayShowParticle = 1.2f;
	// The pause between two shines.
	float shineLoopDelay = 2.0f;
	static constexpr float FIRST_SHINE_SECONDS = 5.0f;

	bool ShineRunning() const { return running; }

protected:
	// The click opens the store, unless it is on top already.
	void Awake() override;
	void Start() override;
	void OnDestroy() override;

private:
	Engine::Routine Shine();

	Engine::RoutineHandle shineLoop;
	bool running = false;
	uint64_t showHandler = 0;
};

} // namespace Gridwell
