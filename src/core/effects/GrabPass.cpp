#include "core/effects/GrabPass.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

namespace Pelkan {

void GrabPass::Awake() {
	image = gameObject()->GetComponent<Engine::Image>();
	// Every image draws with a material (the default one counts), so every image gets the blur.
	if (image) {
		material = std::make_shared<Engine::Material>(SHADER);
	}
}

void GrabPass::Update() {
	if (material) {
		material->SetFloat("_Distortion", Distortion);
		material->SetColor("_Color", color);
	}
}

} // namespace Pelkan
