#pragma once

#include "core/themes/KvButton.h"
#include "platform/scene/Ref.h"

#include <string>

namespace Gridwell {

class KvText;

// A themed button with a caption and a glowing edge that pulses for ever from its first frame (also
// while the button is hidden). Showing pops it with a scale tween instead of the button's fade.
class EdgeLightButton : public KvButton {
public:
	Engine::Ref<KvText> text;
	// Carries a canvas group.
	Engine::Ref<Engine::GameObject> edgeLight;

	std::string Text() const;
	void SetText(const std::string& value);

	void SetActive(bool show, bool playAnim) override;

protected:
	void Start() override;
};

} // namespace Gridwell
