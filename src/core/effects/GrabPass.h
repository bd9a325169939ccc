#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/render/Color.h"
#include "platform/ui/Material.h"

#include <memory>

namespace Engine {
class Image;
}

namespace Pelkan {

// Gives the image on its object the blur material of the screen behind it and keeps the material's
// distortion and colour up to date every frame.
class GrabPass : public BaseBehaviour {
public:
	static constexpr const char* SHADER = "UI/GrabPassBlur";

	// Set on the component.
	float Distortion = 1.25f;
	Engine::Color color = Engine::Color::White();

	std::shared_ptr<Engine::Material> material;

protected:
	void Awake() override;
	void Update() override;

private:
	Engine::Image* image = nullptr;
};

} // namespace Pelkan
