#pragma once

#include "platform/tween/Tween.h"

#include <functional>
#include <vector>

namespace Engine {

// Tweens and callbacks laid out on one time line and played as one tween. A tween added here leaves
// the manager's own list and runs only as part of the sequence, so set its options before adding it.
// Callbacks run when the play head passes them going forward, once per run. Restart and incremental
// loops rewind the children to their start values; yoyo plays the time line backwards.
class Sequence : public Tween {
public:
	Sequence() : Tween(0) { ease = Ease::Linear; }

	// After everything added so far.
	Sequence& Append(TweenPtr tween);
	// Together with the last tween appended, joined or inserted.
	Sequence& Join(TweenPtr tween);
	// At a given second of the time line.
	Sequence& Insert(double at, TweenPtr tween);
	// A pause at the end.
	Sequence& AppendInterval(double seconds);
	Sequence& AppendCallback(std::function<void()> callback);
	Sequence& InsertCallback(double at, std::function<void()> callback);

protected:
	void Render(int loop, double t) override;

private:
	struct Item {
		double at;
		TweenPtr tween;
		std::function<void()> callback;
	};

	void Add(Item item);
	void Seek(double time);

	std::vector<Item> items;
	double lastStart = 0;
	double head = -1;
	int lastLoop = -1;
};

} // namespace Engine
