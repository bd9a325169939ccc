#include "platform/tween/Sequence.h"

#include <algorithm>

namespace Engine {

Sequence& Sequence::Append(TweenPtr tween) {
	return Insert(duration, std::move(tween));
}

Sequence& Sequence::Join(TweenPtr tween) {
	return Insert(lastStart, std::move(tween));
}

Sequence& Sequence::Insert(double at, TweenPtr tween) {
	if (!tween || tween.get() == this) {
		return *this;
	}
	at = at > 0 ? at : 0;
	lastStart = at;
	tween->nested = true;
	duration = std::max(duration, at + tween->TimelineLength());
	Add({at, std::move(tween), nullptr});
	return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
	if (seconds > 0) {
		duration += seconds;
	}
	return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
	return InsertCallback(duration, std::move(callback));
}

Sequence& Sequence::InsertCallback(double at, std::function<void()> callback) {
	at = at > 0 ? at : 0;
	duration = std::max(duration, at);
	Add({at, nullptr, std::move(callback)});
	return *this;
}

void Sequence::Add(Item item) {
	// Kept in time order, ties in the order added, so that moving forward visits them as laid out.
	auto place = std::upper_bound(items.begin(), items.end(), item.at,
	                              [](double at, const Item& other) { return at < other.at; });
	items.insert(place, std::move(item));
}

void Sequence::Render(int loop, double t) {
	bool yoyo = Loop() == LoopType::Yoyo;
	bool forward = !(yoyo && loop % 2 == 1);
	double time = Evaluate(ease, forward ? t : 1 - t) * duration;
	if (loop != lastLoop) {
		if (lastLoop >= 0 && !yoyo) {
			// Finish the run that ended, then rewind every child to its start for the next one.
			Seek(duration);
			Seek(0);
			head = -1;
		} else if (lastLoop >= 0) {
			Seek(forward ? 0 : duration);
		}
		lastLoop = loop;
	}
	Seek(time);
}

void Sequence::Seek(double time) {
	bool forward = time >= head;
	double from = head;
	head = time;
	auto visit = [&](Item& item) {
		if (item.callback) {
			if (forward && from < item.at && item.at <= time) {
				item.callback();
			}
		} else {
			item.tween->Goto(time - item.at);
		}
		return IsActive() || IsComplete();
	};
	// Copies keep the items alive should a callback kill this sequence.
	std::vector<Item> order = items;
	if (forward) {
		for (Item& item : order) {
			if (!visit(item)) {
				return;
			}
		}
	} else {
		for (auto it = order.rbegin(); it != order.rend(); ++it) {
			if (!visit(*it)) {
				return;
			}
		}
	}
}

} // namespace Engine
