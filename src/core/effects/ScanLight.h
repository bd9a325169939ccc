#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/render/Color.h"
#include "platform/render/Sprite.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Material.h"

#include <memory>
#include <string>

namespace Engine {
class Image;
}

namespace Pelkan {

// A slanted band of light that sweeps once across the image of its object. The light's values go to its
// material every frame of a sweep; while the material is on the image a band graphic over the image
// draws the light from those values, added to what is below. The object needs an image with a sprite.
class ScanLight : public BaseBehaviour {
public:
	// Draws the band from the material's values: centred at the sweep's place, `_Lengthlitandlar` of the
	// width wide, slanted by `_SkewRadio` of the width, brightest in its middle.
	class LightBand : public Engine::Graphic {
	public:
		std::shared_ptr<const Engine::Material> material;
		void Draw(Engine::Renderer& renderer, float screenHeight, float alpha) override;
		bool Raycast(Engine::Vector2) const override { return false; }

	protected:
		void OnPopulateMesh(Engine::VertexHelper& mesh) override;
	};

	Engine::Image* targetImage = nullptr;
	std::shared_ptr<const Engine::ImageData> texture;
	float lightScale = 0.8f;
	float speed = 2;
	Engine::Color color = Engine::Color::White();
	std::string shader = "UI/Flowlight";
	// 0 to 1.
	float skewRadio = 0.2f;
	float largeWidth = 0.003f;
	float littleWidth = 0.0003f;
	// 0 to 0.5.
	float length = 0.1f;
	std::shared_ptr<Engine::Material> imageMat;
	// The sprite's place in its texture, as fractions of the texture's size (y from the bottom).
	float widthRate = 1;
	float heightRate = 1;
	float xOffsetRate = 0;
	float yOffsetRate = 0;

	void PlayOneTime(float duration);
	// Whether the light's material is on the image (a sweep runs).
	bool MaterialOnImage() const;

protected:
	void Awake() override;

private:
	Engine::Routine Sweep(float duration);
	void SetShaderValues(float moveTime);
	void PutMaterial(bool on);

	Engine::Ref<LightBand> band;
};

} // namespace Pelkan
