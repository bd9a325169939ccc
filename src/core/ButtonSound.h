#pragma once

#include "core/BaseBehaviour.h"

#include <string>

namespace Pelkan {

// Plays a click sound when the button on its own object is clicked; silent while no sound manager exists.
class ButtonSound : public BaseBehaviour {
public:
	static constexpr const char* DefaultId = "btn-click";

	std::string soundId = DefaultId;

	void PlaySound();

protected:
	void Awake() override;
};

} // namespace Pelkan
