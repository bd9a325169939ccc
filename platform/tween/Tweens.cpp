/*
 * Keeps one static list of shared tween pointers and steps it through the frame hook set in
 * Install. Update advances a copy of the list, then prunes the live one of nested, finished and
 * killed entries. Kills and queries skip nested tweens, and a killed tween may stay listed until
 * the next prune.
 */
#include "platform/tween/Tweens.h"

#include "platform/app/App.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace Engine {

std::vector<TweenPtr>& Tweens::Active() {
	static std::vector<TweenPtr> active;
	return active;
}

void Tweens::Register(TweenPtr tween) {
	if (tween) {
		Active().push_back(std::move(tween));
	}
}

std::shared_ptr<Sequence> Tweens::MakeSequence() {
	auto sequence = std::make_shared<Sequence>();
	Register(sequence);
	return sequence;
}

void Tweens::Update(double deltaTime, double unscaledDeltaTime) {
	// Tweens made or killed by callbacks during this pass change the list only after it.
	std::vector<TweenPtr> running = Active();
	for (const TweenPtr& tween : running) {
		// A callback run earlier in this pass may have killed this tween after the copy was taken.
		if (tween->nested || !tween->IsActive()) {
			continue;
		}
		tween->Advance(tween->unscaled ? unscaledDeltaTime : deltaTime);
	}
	// Tests the live list rather than the copy, so tweens registered during the pass are kept for
	// the next one.
	std::erase_if(Active(), [](const TweenPtr& tween) { return tween->nested || !tween->IsActive(); });
}

void Tweens::Advance() {
	Update(Time::deltaTime(), Time::unscaledDeltaTime());
}

void Tweens::Install(App& app) {
	app.AddFrameHook(App::Phase::AfterUpdate, [] { Advance(); });
}

int Tweens::Kill(const void* target, bool complete) {
	if (!target) {
		return 0;
	}
	// Collected first because a completion callback may register a tween, and growing the list
	// would invalidate the loop over it.
	std::vector<TweenPtr> matching;
	for (const TweenPtr& tween : Active()) {
		if (!tween->nested && tween->IsActive() && tween->target == target) {
			matching.push_back(tween);
		}
	}
	for (const TweenPtr& tween : matching) {
		tween->Kill(complete);
	}
	return static_cast<int>(matching.size());
}

void Tweens::KillAll(bool complete) {
	std::vector<TweenPtr> running = Active();
	for (const TweenPtr& tween : running) {
		if (!tween->nested) {
			tween->Kill(complete);
		}
	}
	std::erase_if(Active(), [](const TweenPtr& tween) { return tween->nested || !tween->IsActive(); });
}

bool Tweens::IsTweening(const void* target) {
	return target && std::any_of(Active().begin(), Active().end(), [&](const TweenPtr& tween) {
		       return !tween->nested && tween->IsActive() && tween->target == target;
	       });
}

size_t Tweens::ActiveCount() {
	return static_cast<size_t>(std::count_if(
	    Active().begin(), Active().end(), [](const TweenPtr& tween) { return !tween->nested && tween->IsActive(); }));
}

} // namespace Engine
