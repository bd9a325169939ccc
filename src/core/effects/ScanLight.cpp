/*
 * Draws a moving light over an image with a separate child graphic, leaving the image's own mesh
 * alone. Awake builds the material and the hidden overlay, and PlayOneTime starts Sweep, which
 * shows the overlay and writes new values to the material each frame. Those values also mark the
 * band dirty, so OnPopulateMesh rebuilds its geometry from the material and Draw sends it to the
 * renderer. The material is thus the only channel between the component and its band.
 */
#include "core/effects/ScanLight.h"

#include "core/framework/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Pelkan {

void ScanLight::Awake() {
	targetImage = gameObject()->GetComponent<Engine::Image>();
	if (!targetImage || !targetImage->sprite()) {
		Log::Error("ScanLight", "ScanLight needs an image with a sprite on its object; it stays dark.");
		// Returning here leaves imageMat null, which is what makes PlayOneTime do nothing later.
		return;
	}
	const std::shared_ptr<const Engine::Sprite>& sprite = targetImage->sprite();
	texture = sprite->Image();
	imageMat = std::make_shared<Engine::Material>(shader);
	if (texture && texture->Width() > 0 && texture->Height() > 0) {
		Engine::RectF region = sprite->rect();
		// An empty region stands for the whole texture, which gives rates of 1 and offsets of 0.
		if (region.width <= 0 || region.height <= 0) {
			region = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
		}
		// A 50 by 100 region at (25, 20) in a 200 by 200 texture gives rates 0.25 and 0.5, an x
		// offset of 0.125 and a y offset of (200 - 20 - 100) / 200 = 0.4.
		const auto width = static_cast<float>(texture->Width());
		const auto height = static_cast<float>(texture->Height());
		widthRate = region.width / width;
		heightRate = region.height / height;
		xOffsetRate = region.x / width;
		// Regions count from the top; the light counts from the bottom, as texture space does.
		yOffsetRate = (height - region.y - region.height) / height;
	}
	Engine::GameObject* overlay = Engine::RectTransform::Create("ScanLightBand", gameObject());
	Engine::RectTransform::Of(overlay)->Stretch();
	LightBand* graphic = overlay->AddComponent<LightBand>();
	graphic->material = imageMat;
	band = graphic;
	// The band starts switched off and shows only while a sweep runs.
	PutMaterial(false);
}

bool ScanLight::MaterialOnImage() const {
	return band && band->gameObject()->ActiveSelf();
}

void ScanLight::PutMaterial(bool on) {
	if (LightBand* graphic = band.Get()) {
		graphic->gameObject()->SetActive(on);
		// Moved behind its siblings in order, so that it draws over children added to the image
		// since.
		graphic->transform()->gameObject()->SetAsLastSibling();
	}
}

void ScanLight::PlayOneTime(float duration) {
	if (!imageMat) {
		return;
	}
	StartCoroutine(Sweep(duration));
}

Engine::Routine ScanLight::Sweep(float duration) {
	// A sweep asked for on an inactive object runs on the global host and may outlive this component.
	Engine::Ref<ScanLight> self(this);
	PutMaterial(true);
	float moveTime = 0;
	// A duration of zero or less skips the loop, and the band is switched off again at once.
	while (moveTime < duration) {
		moveTime += static_cast<float>(Engine::Time::deltaTime());
		SetShaderValues(moveTime);
		co_await Engine::Wait::NextFrame{};
		// The component may be gone after the wait, so no member may be touched before this check;
		// moveTime and duration live in the coroutine itself.
		if (!self) {
			co_return;
		}
	}
	PutMaterial(false);
}

void ScanLight::SetShaderValues(float moveTime) {
	// The clamped values are written back to the public fields, so out-of-range settings are
	// corrected there too.
	skewRadio = std::clamp(skewRadio, 0.0f, 1.0f);
	length = std::clamp(length, 0.0f, 0.5f);
	imageMat->SetColor("_FlowlightColor", color);
	imageMat->SetFloat("_Power", lightScale);
	imageMat->SetFloat("_MoveSpeed", speed);
	imageMat->SetFloat("_LargeWidth", largeWidth);
	imageMat->SetFloat("_LittleWidth", littleWidth);
	imageMat->SetFloat("_SkewRadio", skewRadio);
	imageMat->SetFloat("_Lengthlitandlar", length);
	imageMat->SetFloat("_MoveTime", moveTime);
	imageMat->SetFloat("_WidthRate", widthRate);
	imageMat->SetFloat("_HeightRate", heightRate);
	imageMat->SetFloat("_XOffset", xOffsetRate);
	imageMat->SetFloat("_YOffset", yOffsetRate);
	if (LightBand* graphic = band.Get()) {
		// The band's shape is computed from these values when its mesh is built, so without this
		// it would stand still.
		graphic->SetVerticesDirty();
	}
}

void ScanLight::LightBand::OnPopulateMesh(Engine::VertexHelper& mesh) {
	mesh.Clear();
	Engine::RectTransform* rect = rectTransform();
	if (!material || !rect) {
		return;
	}
	const Engine::RectF r = rect->rect();
	// Width 200, length 0.1 and skew 0.2 give a half width of 10, a slant of 40 and a travel of
	// 260.
	const float half = material->GetFloat("_Lengthlitandlar") * r.width / 2;
	const float skew = material->GetFloat("_SkewRadio") * r.width;
	// Half a sweep a second at speed 1: the band enters fully left of the image and leaves fully right.
	const float travel = r.width + 2 * half + skew;
	// fmod wraps the progress, so a longer sweep starts over from the left. At speed 2 one pass
	// takes a second; at 0.5 seconds progress is 0.5 and, in the example above, the centre is at
	// r.x + 80.
	const float progress = std::fmod(material->GetFloat("_MoveTime") * material->GetFloat("_MoveSpeed") * 0.5f, 1.0f);
	const float centre = r.x - half - skew + progress * travel;
	Engine::Color light = material->GetColor("_FlowlightColor");
	light.a = std::clamp(light.a * material->GetFloat("_Power"), 0.0f, 1.0f);
	// Same colour with zero alpha, so the light fades out towards both sides without changing hue.
	Engine::Color dark = light;
	dark.a = 0;
	// Corners outside the image are pushed onto its border; a band wholly outside collapses to no
	// area.
	auto clampX = [&r](float x) { return std::clamp(x, r.x, r.x + r.width); };
	const float bottom = r.y;
	const float top = r.y + r.height;
	const float edges[3] = {centre - half, centre, centre + half};
	const Engine::Color shades[3] = {dark, light, dark};
	// Two quads meet at the centre line, the first going from dark to light and the second back to
	// dark. The top corners are shifted right by skew.
	for (int i = 0; i < 2; ++i) {
		const int first = mesh.AddVert({{clampX(edges[i]), bottom}, shades[i], 0, 0});
		mesh.AddVert({{clampX(edges[i] + skew), top}, shades[i], 0, 0});
		mesh.AddVert({{clampX(edges[i + 1] + skew), top}, shades[i + 1], 0, 0});
		mesh.AddVert({{clampX(edges[i + 1]), bottom}, shades[i + 1], 0, 0});
		mesh.AddTriangle(first, first + 1, first + 2);
		mesh.AddTriangle(first, first + 2, first + 3);
	}
}

void ScanLight::LightBand::Draw(Engine::Renderer& renderer, float screenHeight, float alpha) {
	Engine::RectTransform* rect = rectTransform();
	const Engine::VertexHelper& built = Mesh();
	if (!rect || built.vertices.empty()) {
		return;
	}
	const Engine::Matrix2D world = rect->LocalToWorld();
	std::vector<Engine::Vertex> vertices;
	vertices.reserve(built.vertices.size());
	for (const Engine::UIVertex& v : built.vertices) {
		const Engine::Vector3 p = world.Apply({v.position.x, v.position.y, 0});
		// The alpha is applied to a copy, so the built mesh stays unchanged for the next draw.
		Engine::Color c = v.color;
		c.a *= alpha;
		// The renderer's y runs the other way: world y 100 on a screen 1080 high becomes 980. The
		// vertex order is kept, so the built indices still fit.
		vertices.push_back({p.x, screenHeight - p.y, c, 0, 0});
	}
	renderer.DrawTriangles(vertices, built.indices, nullptr, Engine::BlendMode::Additive);
}

} // namespace Pelkan
