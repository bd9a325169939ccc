/*
 * Keeps three lists of effects and hides them by setting the local scale of a whole object tree to
 * zero. The Hide and Resume pairs walk their list through Hide or Restore, and these pass each
 * live object to HideObject or RestoreObject. All lists share the hidden records, which hold the
 * scales taken before the zeroing and are matched by root object. A restore therefore does
 * something only after a hide of the same root.
 */
#include "core/effects/ParticleControl.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

#include <algorithm>

namespace Pelkan {

namespace {

// Null until SetCurrent is called; only the pointer is kept here, so ownership stays with the
// caller.
ParticleControl*& CurrentControl() {
	static ParticleControl* control = nullptr;
	return control;
}

void Collect(Engine::GameObject* object, std::vector<Engine::GameObject*>& out) {
	out.push_back(object);
	for (Engine::GameObject* child : object->Children()) {
		Collect(child, out);
	}
}

} // namespace

ParticleControl* ParticleControl::Current() {
	return CurrentControl();
}

void ParticleControl::SetCurrent(ParticleControl* control) {
	CurrentControl() = control;
}

void ParticleControl::Add(std::vector<Engine::Ref<Engine::GameObject>>& list, Engine::GameObject* item) {
	// A null item is ignored, but duplicates are not looked for: an object added twice is listed
	// twice.
	if (item) {
		list.emplace_back(item);
	}
}

void ParticleControl::Remove(std::vector<Engine::Ref<Engine::GameObject>>& list, Engine::GameObject* item) {
	if (!item) {
		return;
	}
	// Drops the first matching entry only, so an object added twice needs two removals.
	const auto found =
	    std::find_if(list.begin(), list.end(), [item](const auto& entry) { return entry.Get() == item; });
	if (found != list.end()) {
		list.erase(found);
	}
}

void ParticleControl::AddPtcl(Engine::GameObject* item) {
	Add(ptclList, item);
}
void ParticleControl::RemovePtcl(Engine::GameObject* item) {
	Remove(ptclList, item);
}
void ParticleControl::HidePtcl() {
	Hide(ptclList, true);
}
void ParticleControl::ResumePtcl() {
	Restore(ptclList, false);
}

void ParticleControl::AddButterfly(Engine::GameObject* item) {
	Add(butterflyList, item);
}
void ParticleControl::RemoveButterfly(Engine::GameObject* item) {
	Remove(butterflyList, item);
}
void ParticleControl::HideButterfly() {
	Hide(butterflyList, true);
}
void ParticleControl::ResumeButterfly() {
	Restore(butterflyList, true);
}

void ParticleControl::AddBee(Engine::GameObject* item) {
	Add(beeList, item);
}
void ParticleControl::RemoveBee(Engine::GameObject* item) {
	Remove(beeList, item);
}
void ParticleControl::HideBee() {
	Hide(beeList, false);
}
void ParticleControl::ResumeBee() {
	Restore(beeList, false);
}

ParticleControl::PlayingLevel ParticleControl::Playing() const {
	// Calling an empty std::function throws, so an unset LevelInPlay is answered with None here.
	return LevelInPlay ? LevelInPlay() : PlayingLevel::None;
}

void ParticleControl::HideItem() {
	HidePtcl();
	// The level is asked for at each call, not remembered. With None only the particles are
	// handled.
	const PlayingLevel level = Playing();
	if (level == PlayingLevel::DailyChallenge) {
		HideButterfly();
	} else if (level == PlayingLevel::Normal) {
		HideBee();
	}
}

void ParticleControl::ResumeItem() {
	ResumePtcl();
	const PlayingLevel level = Playing();
	if (level == PlayingLevel::DailyChallenge) {
		ResumeButterfly();
	} else if (level == PlayingLevel::Normal) {
		ResumeBee();
	}
}

void ParticleControl::Hide(const std::vector<Engine::Ref<Engine::GameObject>>& list, bool activeOnly) {
	for (const auto& entry : list) {
		Engine::GameObject* object = entry.Get();
		// With activeOnly set, objects inactive in the hierarchy are passed over and get no
		// record; their scales stay as they are.
		if (object && (!activeOnly || object->ActiveInHierarchy())) {
			HideObject(object);
		}
	}
}

void ParticleControl::Restore(const std::vector<Engine::Ref<Engine::GameObject>>& list, bool activeOnly) {
	for (const auto& entry : list) {
		Engine::GameObject* object = entry.Get();
		if (object && (!activeOnly || object->ActiveInHierarchy())) {
			RestoreObject(object);
		}
	}
}

void ParticleControl::HideObject(Engine::GameObject* root) {
	// Records whose root has been destroyed can never be matched again, so they are dropped before
	// a new one is added.
	std::erase_if(hidden, [](const Hidden& entry) { return !entry.root; });
	// Hidden twice (a second covering popup) it keeps the scales saved the first time, not the zeros.
	const bool saved =
	    std::any_of(hidden.begin(), hidden.end(), [root](const Hidden& entry) { return entry.root.Get() == root; });
	std::vector<Engine::GameObject*> objects;
	// The list is complete before any scale changes, with the root first and its descendants after
	// it.
	Collect(root, objects);
	Hidden entry{Engine::Ref<Engine::GameObject>(root), {}};
	for (Engine::GameObject* object : objects) {
		if (!saved) {
			// Each scale must be read before the zeroing below. A root at 1.5 with a child at 0.8
			// is saved as those two values and gets both back.
			entry.scales.push_back({Engine::Ref<Engine::GameObject>(object), object->GetTransform()->LocalScale()});
		}
		object->GetTransform()->SetLocalScale({0, 0, 0});
	}
	if (!saved) {
		hidden.push_back(std::move(entry));
	}
}

void ParticleControl::RestoreObject(Engine::GameObject* root) {
	const auto found =
	    std::find_if(hidden.begin(), hidden.end(), [root](const Hidden& entry) { return entry.root.Get() == root; });
	if (found == hidden.end()) {
		return;
	}
	for (const SavedScale& saved : found->scales) {
		// Descendants destroyed while hidden are skipped; the rest still get their scales back.
		if (Engine::GameObject* object = saved.object.Get()) {
			object->GetTransform()->SetLocalScale(saved.scale);
		}
	}
	// Without its record a second restore does nothing, and the next hide saves the scales afresh.
	hidden.erase(found);
}

} // namespace Pelkan
