#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/routine/Routine.h"

namespace Engine {
class Text;
}

namespace Gridwell {

// The coin counter of the top bar. Main thread only.
class CoinController : public Pelkan::BaseBehaviour {
public:
	// Counts up from the number on display when animating and it is smaller; else shows it at once.
	void SetCoinsText(int currentCoins, bool playAnimination);
	int Shown() const { return shown; }

	Engine::Text* coinsText = nullptr;

private:
	Engine::Routine CountUp(int from, int to);
	void Show(int coins);

	int shown = 0;
	Engine::RoutineHandle counting;
};

} // namespace Gridwell
