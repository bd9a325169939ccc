#pragma once

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

#include <memory>
#include <random>
#include <vector>

namespace Engine {

// A simple particle effect drawn in the UI: particles leave the rectangle's centre (within its
// area when emitFromRect is set) in random directions within a cone, fall with gravity and fade over
// their life. Emission runs while playing, at a rate per second, for a duration (looping or not); Emit
// adds particles at once. Game time drives it. A sorting order puts it on its own canvas layer.
class ParticleSystem : public Graphic {
public:
	struct Particle {
		Vector2 position;
		Vector2 velocity;
		float age = 0;
		float lifetime = 1;
		float size = 10;
		float rotation = 0;
		float spin = 0;
	};

	// Settings.
	std::shared_ptr<const Sprite> sprite;
	float duration = 1;
	bool loop = true;
	bool playOnAwake = false;
	float emissionRate = 10;
	float startLifetime = 1;
	float startSpeed = 200;
	float startSize = 20;
	Color startColor = Color::White();
	// Degrees either side of straight up.
	float coneAngle = 180;
	Vector2 gravity{0, -400};
	bool emitFromRect = false;
	int maxParticles = 500;

	void Play();
	// Stops emitting; with clear, the particles in flight go too.
	void Stop(bool clear = false);
	void Emit(int count);
	void Clear() { particles.clear(); }
	bool isPlaying() const { return playing; }
	bool IsAlive() const { return playing || !particles.empty(); }
	const std::vector<Particle>& Particles() const { return particles; }
	void SetSeed(unsigned seed) { random.seed(seed); }

	int sortingOrder() const { return order; }
	void SetSortingOrder(int value);

	void Draw(Renderer& renderer, float screenHeight, float alpha) override;
	bool Raycast(Vector2) const override { return false; }

protected:
	void Awake() override;
	void Update() override;
	void OnPopulateMesh(VertexHelper& mesh) override;
	const Texture* MainTexture(Renderer& renderer) override;

private:
	std::vector<Particle> particles;
	std::mt19937 random{12345};
	bool playing = false;
	float elapsed = 0;
	float pending = 0;
	int order = 0;
};

} // namespace Engine
