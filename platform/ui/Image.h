#pragma once

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace Engine {

// Shows a sprite (or a plain colour without one) over its rectangle: stretched, 9-sliced by the sprite's
// border, or filled part way (for bars and timers). Its preferred size is the sprite's size in pixels.
class Image : public Graphic {
public:
	enum class Type { Simple, Sliced, Filled };
	enum class FillMethod { Horizontal, Vertical, Radial360 };
	// Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1. Radial: Bottom 0, Right 1, Top 2, Left 3.
	enum Origin { Left = 0, Right = 1, Bottom = 0, Top = 1 };

	const std::shared_ptr<const Sprite>& sprite() const { return spriteValue; }
	void SetSprite(std::shared_ptr<const Sprite> value);
	Type type() const { return typeValue; }
	void SetType(Type value);
	FillMethod fillMethod() const { return method; }
	void SetFillMethod(FillMethod value);
	int fillOrigin() const { return origin; }
	void SetFillOrigin(int value);
	// Clamped to 0..1.
	float fillAmount() const { return amount; }
	void SetFillAmount(float value);
	bool fillClockwise() const { return clockwise; }
	void SetFillClockwise(bool value);
	bool preserveAspect() const { return keepAspect; }
	void SetPreserveAspect(bool value);
	// Resizes the rectangle to the sprite's size.
	void SetNativeSize();

	float preferredWidth() const override;
	float preferredHeight() const override;

protected:
	void OnPopulateMesh(VertexHelper& mesh) override;
	const Texture* MainTexture(Renderer& renderer) override;

private:
	void Simple(VertexHelper& mesh, RectF r) const;
	void Sliced(VertexHelper& mesh, RectF r) const;
	void Filled(VertexHelper& mesh, RectF r) const;
	UIVertex At(RectF r, float x, float y) const;

	std::shared_ptr<const Sprite> spriteValue;
	Type typeValue = Type::Simple;
	FillMethod method = FillMethod::Horizontal;
	int origin = 0;
	float amount = 1;
	bool clockwise = true;
	bool keepAspect = false;
};

} // namespace Engine
