/*
 * Simulates particles on the CPU and draws each as a rotated quad in the graphic's mesh. Update
 * emits what the rate calls for, then moves, ages and removes particles and marks the mesh for
 * rebuilding; OnPopulateMesh turns the survivors into vertices. Stopping ends only the timed
 * emission, so particles in flight live on unless they are cleared.
 */
#include "platform/ui/ParticleSystem.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void ParticleSystem::Awake() {
	SetRaycastTarget(false);
	if (playOnAwake) {
		Play();
	}
}

void ParticleSystem::Play() {
	playing = true;
	elapsed = 0;
	pending = 0;
}

void ParticleSystem::Stop(bool clear) {
	playing = false;
	if (clear) {
		particles.clear();
	}
}

void ParticleSystem::SetSortingOrder(int value) {
	order = value;
	Canvas* layer = gameObject()->GetComponent<Canvas>();
	if (!layer) {
		layer = gameObject()->AddComponent<Canvas>();
	}
	layer->SetOverrideSorting(true);
	layer->SetSortingOrder(value);
}

// Once maxParticles is reached the rest of the count is dropped, not saved for later. Each
// particle takes its random draws in a fixed order, so adding or moving a draw changes what a
// given seed produces.
void ParticleSystem::Emit(int count) {
	const RectF r = rectTransform() ? rectTransform()->rect() : RectF{};
	std::uniform_real_distribution<float> unit(0, 1);
	for (int i = 0; i < count && static_cast<int>(particles.size()) < maxParticles; ++i) {
		Particle p;
		p.position = emitFromRect ? Vector2{r.x + unit(random) * r.width, r.y + unit(random) * r.height}
		                          : Vector2{r.x + r.width / 2, r.y + r.height / 2};
		// The angle is centred on 90 degrees, straight up; a cone of 30 gives 60 to 120.
		const double angle = (90 + (unit(random) * 2 - 1) * coneAngle) * 3.14159265358979 / 180;
		const float speed = startSpeed * (0.5f + unit(random) * 0.5f);
		p.velocity = {static_cast<float>(std::cos(angle)) * speed, static_cast<float>(std::sin(angle)) * speed};
		// The floor keeps the lifetime above zero, because the fade divides by it.
		p.lifetime = std::max(0.01f, startLifetime * (0.75f + unit(random) * 0.5f));
		p.size = startSize * (0.75f + unit(random) * 0.5f);
		p.spin = (unit(random) * 2 - 1) * 180;
		particles.push_back(p);
	}
	SetVerticesDirty();
}

void ParticleSystem::Update() {
	const float dt = static_cast<float>(Time::deltaTime());
	if (playing) {
		elapsed += dt;
		pending += emissionRate * dt;
		const int now = static_cast<int>(pending);
		// The fraction carries over. At 10 per second and 0.016 s a frame, the seventh frame
		// reaches 1.12, emits one and keeps 0.12.
		pending -= now;
		Emit(now);
		if (!loop && elapsed >= duration) {
			playing = false;
		} else if (loop && elapsed >= duration) {
			// The floor avoids a zero divisor when duration is 0.
			elapsed = std::fmod(elapsed, std::max(0.001f, duration));
		}
	}
	for (Particle& p : particles) {
		p.age += dt;
		// Velocity changes before position, so the new speed already applies to this step.
		p.velocity = p.velocity + gravity * dt;
		p.position = p.position + p.velocity * dt;
		p.rotation += p.spin * dt;
	}
	std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
	// Testing dt as well redraws the frame in which the last particle expired, which empties the
	// mesh.
	if (!particles.empty() || dt > 0) {
		SetVerticesDirty();
	}
}

void ParticleSystem::OnPopulateMesh(VertexHelper& mesh) {
	for (const Particle& p : particles) {
		Color c = startColor;
		c.r *= color().r;
		c.g *= color().g;
		c.b *= color().b;
		c.a *= color().a * std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f);
		const double radians = p.rotation * 3.14159265358979 / 180;
		const float half = p.size / 2;
		// Both factors include the half size, so corners at -1 and 1 span the full size.
		const float cs = static_cast<float>(std::cos(radians)) * half,
		            sn = static_cast<float>(std::sin(radians)) * half;
		auto corner = [&](float x, float y, float u, float v) {
			return UIVertex{{p.position.x + x * cs - y * sn, p.position.y + x * sn + y * cs}, c, u, v};
		};
		mesh.AddQuad({corner(-1, -1, 0, 1), corner(-1, 1, 0, 0), corner(1, 1, 1, 0), corner(1, -1, 1, 1)});
	}
}

const Texture* ParticleSystem::MainTexture(Renderer& renderer) {
	return sprite && sprite->Image() ? sprite->Image()->TextureFor(renderer) : nullptr;
}

void ParticleSystem::Draw(Renderer& renderer, float screenHeight, float alpha) {
	if (!particles.empty()) {
		Graphic::Draw(renderer, screenHeight, alpha);
	}
}

} // namespace Engine
