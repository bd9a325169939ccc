/*
 * Builds the mesh that shows a sprite or a plain colour over a rectangle. The setters store a
 * setting and mark the graphic dirty; OnPopulateMesh later reads the stored state, fits the
 * rectangle to the sprite's proportions if asked, and hands it to one of three builders. Positions
 * are in the rectangle's own space with y running up, while texture coordinates run down, so each
 * builder has to flip v, mostly through At.
 */
#include "platform/ui/Image.h"

#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void Image::SetSprite(std::shared_ptr<const Sprite> value) {
	// Setting the same sprite again costs no rebuild. A new one dirties more than the vertices,
	// since the texture and the preferred size come from the sprite too.
	if (value != spriteValue) {
		spriteValue = std::move(value);
		SetAllDirty();
	}
}

void Image::SetType(Type value) {
	typeValue = value;
	SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod value) {
	method = value;
	SetVerticesDirty();
}

void Image::SetFillOrigin(int value) {
	origin = value;
	SetVerticesDirty();
}

void Image::SetFillAmount(float value) {
	// Compared after clamping, so a bar already at 1 that is set to 1.7 does not rebuild.
	const float clamped = std::clamp(value, 0.0f, 1.0f);
	if (clamped != amount) {
		amount = clamped;
		SetVerticesDirty();
	}
}

void Image::SetFillClockwise(bool value) {
	clockwise = value;
	SetVerticesDirty();
}

void Image::SetPreserveAspect(bool value) {
	keepAspect = value;
	SetVerticesDirty();
}

void Image::SetNativeSize() {
	if (spriteValue && rectTransform()) {
		rectTransform()->SetSizeWithCurrentAnchors(0, spriteValue->rect().width);
		rectTransform()->SetSizeWithCurrentAnchors(1, spriteValue->rect().height);
	}
}

float Image::preferredWidth() const {
	if (!spriteValue) {
		return 0;
	}
	// A sliced image asks just for room for its borders, as its middle can stretch: borders of 10
	// and 12 give 22, whatever the sprite's width.
	return typeValue == Type::Sliced ? spriteValue->border().left + spriteValue->border().right
	                                 : spriteValue->rect().width;
}

float Image::preferredHeight() const {
	if (!spriteValue) {
		return 0;
	}
	return typeValue == Type::Sliced ? spriteValue->border().bottom + spriteValue->border().top
	                                 : spriteValue->rect().height;
}

const Texture* Image::MainTexture(Renderer& renderer) {
	return spriteValue && spriteValue->Image() ? spriteValue->Image()->TextureFor(renderer) : nullptr;
}

// Turns a position into its fraction of r and takes the same fraction of the sprite's texture
// area. The bottom edge (fy 0) gets the largest v. A rectangle with no width or height uses
// fraction 0 instead of dividing by zero.
UIVertex Image::At(RectF r, float x, float y) const {
	const RectF uv = spriteValue ? spriteValue->UvRect() : RectF{0, 0, 1, 1};
	const float fx = r.width != 0 ? (x - r.x) / r.width : 0;
	const float fy = r.height != 0 ? (y - r.y) / r.height : 0;
	return {{x, y}, color(), uv.x + fx * uv.width, uv.y + (1 - fy) * uv.height};
}

void Image::OnPopulateMesh(VertexHelper& mesh) {
	RectF r = rectTransform() ? rectTransform()->rect() : RectF{};
	// Shrinks the side that is too long and shares the freed space by the pivot. A square sprite
	// in a 200 x 100 rectangle becomes 100 wide, and a pivot of 0.5 moves it 50 to the right. The
	// height checks guard the two divisions.
	if (keepAspect && spriteValue && spriteValue->rect().height > 0 && r.height > 0) {
		const float spriteRatio = spriteValue->rect().width / spriteValue->rect().height;
		if (r.width / r.height > spriteRatio) {
			const float w = r.height * spriteRatio;
			r.x += (r.width - w) * rectTransform()->pivot().x;
			r.width = w;
		} else {
			const float h = r.width / spriteRatio;
			r.y += (r.height - h) * rectTransform()->pivot().y;
			r.height = h;
		}
	}
	// Sliced without a sprite or without borders has nothing to slice and ends up in Simple.
	if (typeValue == Type::Sliced && spriteValue && !spriteValue->border().IsZero()) {
		Sliced(mesh, r);
	} else if (typeValue == Type::Filled) {
		Filled(mesh, r);
	} else {
		Simple(mesh, r);
	}
}

void Image::Simple(VertexHelper& mesh, RectF r) const {
	mesh.AddQuad(
	    {At(r, r.x, r.y), At(r, r.x, r.y + r.height), At(r, r.x + r.width, r.y + r.height), At(r, r.x + r.width, r.y)});
}

void Image::Sliced(VertexHelper& mesh, RectF r) const {
	SpriteBorder b = spriteValue->border();
	// Borders wider than the rectangle shrink in proportion, so the corners never overlap.
	const float fitX = b.left + b.right > r.width && b.left + b.right > 0 ? r.width / (b.left + b.right) : 1;
	// With borders of 30 and 30 in a height of 40 the factor is 2/3, so each takes 20 and they
	// meet in the middle.
	const float fitY = b.bottom + b.top > r.height && b.bottom + b.top > 0 ? r.height / (b.bottom + b.top) : 1;
	const float xs[4] = {r.x, r.x + b.left * fitX, r.x + r.width - b.right * fitX, r.x + r.width};
	const float ys[4] = {r.y, r.y + b.bottom * fitY, r.y + r.height - b.top * fitY, r.y + r.height};
	const RectF uv = spriteValue->UvRect();
	const RectF px = spriteValue->rect();
	// Texture cuts use the unshrunk borders, so a squeezed corner still shows its whole artwork,
	// only smaller. A left border of 10 on a 100 pixel sprite cuts at a tenth of the texture area.
	const float us[4] = {uv.x, uv.x + b.left / px.width * uv.width, uv.x + (1 - b.right / px.width) * uv.width,
	                     uv.x + uv.width};
	// v runs down the texture while y runs up the rectangle.
	const float vs[4] = {uv.y + uv.height, uv.y + (1 - b.bottom / px.height) * uv.height,
	                     uv.y + b.top / px.height * uv.height, uv.y};
	for (int row = 0; row < 3; ++row) {
		for (int column = 0; column < 3; ++column) {
			// Skips cells without area, such as the left column when that border is 0 or the
			// middle when the borders use up the space.
			if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row]) {
				continue;
			}
			const Color c = color();
			mesh.AddQuad({{{xs[column], ys[row]}, c, us[column], vs[row]},
			              {{xs[column], ys[row + 1]}, c, us[column], vs[row + 1]},
			              {{xs[column + 1], ys[row + 1]}, c, us[column + 1], vs[row + 1]},
			              {{xs[column + 1], ys[row]}, c, us[column + 1], vs[row]}});
		}
	}
}

void Image::Filled(VertexHelper& mesh, RectF r) const {
	if (amount <= 0) {
		return;
	}
	if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
		RectF part = r;
		if (method == FillMethod::Horizontal) {
			part.width = r.width * amount;
			if (origin == Right) {
				part.x = r.x + r.width - part.width;
			}
		} else {
			part.height = r.height * amount;
			if (origin == Top) {
				part.y = r.y + r.height - part.height;
			}
		}
		// The corners are mapped against the full r, not part, so the sprite is cropped instead of
		// squeezed: 0.25 of a 200 wide bar draws 50 units showing the sprite's first quarter, or
		// its last quarter from the Right origin.
		mesh.AddQuad({At(r, part.x, part.y), At(r, part.x, part.y + part.height),
		              At(r, part.x + part.width, part.y + part.height), At(r, part.x + part.width, part.y)});
		return;
	}
	// Radial: a fan from the centre to the rectangle's edge, starting at the origin side's middle.
	const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
	// Indexed by the radial origins Bottom, Right, Top, Left. Angles count counter-clockwise from
	// the right, hence the negative sweep for clockwise: a quarter from Top goes from 90 to 0
	// degrees.
	const float startDegrees[4] = {-90, 0, 90, 180};
	const float start = startDegrees[std::clamp(origin, 0, 3)];
	const float sweep = 360 * amount * (clockwise ? -1 : 1);
	// The segment count follows the amount: 64 for a full turn, 16 for a quarter, and at least 2
	// for a sliver.
	const int steps = std::max(2, static_cast<int>(std::ceil(64 * amount)));
	const int centre = mesh.AddVert(At(r, cx, cy));
	for (int i = 0; i <= steps; ++i) {
		const double radians = (start + sweep * i / steps) * 3.14159265358979 / 180;
		const float dx = static_cast<float>(std::cos(radians)), dy = static_cast<float>(std::sin(radians));
		// Scale the direction out to the rectangle's edge.
		const float tx = dx != 0 ? (r.width / 2) / std::fabs(dx) : 1e9f;
		const float ty = dy != 0 ? (r.height / 2) / std::fabs(dy) : 1e9f;
		// The nearer side is the one the ray meets first. In a 200 x 100 rectangle at 45 degrees,
		// tx is about 141 and ty about 71, so the point lies 50 right and 50 up from the centre.
		const float t = std::min(tx, ty);
		mesh.AddVert(At(r, cx + dx * t, cy + dy * t));
		// The first rim vertex has no predecessor to form a triangle with. Later ones join the
		// centre, the previous rim vertex (centre + i) and themselves.
		if (i > 0) {
			mesh.AddTriangle(centre, centre + i, centre + i + 1);
		}
	}
}

} // namespace Engine
