#pragma once

#include "core/themes/KvButton.h"

#include <optional>
#include <string>

namespace Gridwell {

// The store button of the top bar with its sale badge. Main thread only.
class StoreButton : public KvButton {
public:
	// The animated show or hide.
	void SetActive(bool show, bool playAnim) override;
	void ShowGiftPackageTimer(const std::string& screenId) {}
	// No value: re-evaluate unless a sale timer shows; true: re-evaluate; false: hide the badge.
	void ShowStoreSaleImage(std::optional<bool> show = std::nullopt);

	// The badge object, or null.
	Engine::GameObject* saleImage = nullptr;
	bool showingSaleTimer = false;

protected:
	// The click opens the store, unless it is on top already.
	void Awake() override;
};

} // namespace Gridwell
