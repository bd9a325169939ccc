#pragma once

#include "platform/scene/Ref.h"
#include "platform/scene/Vector.h"

#include <functional>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Pelkan {

// The registry of decorative effects on screens (particle effects, butterflies, bees), shrunk to nothing
// while a full-screen popup covers the screen and given back their own scales when the last popup closes.
// Hiding keeps every scale it changed; restoring puts back exactly those, so effects never hidden and
// children added meanwhile keep theirs. Owned by the UI controller for the whole run; destroyed effects
// stay as empty entries and are skipped. Main thread only.
class ParticleControl {
public:
	// The kind of level being played when effects are hidden or restored.
	enum class PlayingLevel { None, Normal, DailyChallenge };

	// Particles.
	void AddPtcl(Engine::GameObject* item);
	void RemovePtcl(Engine::GameObject* item);
	void ResetPtcl() { ptclList.clear(); }
	void HidePtcl();
	void ResumePtcl();

	// Butterflies.
	void AddButterfly(Engine::GameObject* item);
	void RemoveButterfly(Engine::GameObject* item);
	void ResetButterfly() { butterflyList.clear(); }
	void HideButterfly();
	void ResumeButterfly();

	// Bees.
	void AddBee(Engine::GameObject* item);
	void RemoveBee(Engine::GameObject* item);
	void ResetBee() { beeList.clear(); }
	void HideBee();
	void ResumeBee();

	// All of them: particles always, butterflies while a daily puzzle is played, bees while a normal level is.
	void HideItem();
	void ResumeItem();

	// Which level is in play: the play mode of the game source in play when it has an active level and a
	// view in its playing state, else None. Set by the UI controller; None when unset.
	std::function<PlayingLevel()> LevelInPlay;

	// The registry particle widgets join: the UI controller's, set when it is made.
	static ParticleControl* Current();
	static void SetCurrent(ParticleControl* control);

	std::vector<Engine::Ref<Engine::GameObject>> ptclList;
	std::vector<Engine::Ref<Engine::GameObject>> butterflyList;
	std::vector<Engine::Ref<Engine::GameObject>> beeList;

private:
	struct SavedScale {
		Engine::Ref<Engine::GameObject> object;
		Engine::Vector3 scale;
	};
	struct Hidden {
		Engine::Ref<Engine::GameObject> root;
		std::vector<SavedScale> scales;
	};

	static void Add(std::vector<Engine::Ref<Engine::GameObject>>& list, Engine::GameObject* item);
	static void Remove(std::vector<Engine::Ref<Engine::GameObject>>& list, Engine::GameObject* item);
	void Hide(const std::vector<Engine::Ref<Engine::GameObject>>& list, bool activeOnly);
	void Restore(const std::vector<Engine::Ref<Engine::GameObject>>& list, bool activeOnly);
	void HideObject(Engine::GameObject* root);
	void RestoreObject(Engine::GameObject* root);
	PlayingLevel Playing() const;

	std::vector<Hidden> hidden;
};

} // namespace Pelkan
