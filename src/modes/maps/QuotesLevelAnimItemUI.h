#pragma once

namespace Engine {
class GameObject;
}

namespace Gridwell {

// The parts of one map slot that the map's progress sequence animates: a level slot's marker, mask and
// ripple, or a gift slot's gift, lid, box, mask, particles and edge light.
struct QuotesLevelAnimItemUI {
	Engine::GameObject* activeLevelIndicator = nullptr;
	Engine::GameObject* lotus = nullptr;
	Engine::GameObject* maskImage = nullptr;
	Engine::GameObject* giftImage = nullptr;
	Engine::GameObject* giftLid = nullptr;
	Engine::GameObject* giftBox = nullptr;
	Engine::GameObject* giftImageOpened = nullptr;
	Engine::GameObject* wave = nullptr;
	Engine::GameObject* openBoxParticle = nullptr;
	Engine::GameObject* giftImageEdgeLight = nullptr;
	// The quote levels the regular mode has unlocked when the bundle was taken.
	int maxUnlockLevel = 1;
};

} // namespace Gridwell
