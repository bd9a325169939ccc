#include "economy/rewards/CoinController.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>

namespace Gridwell {

void CoinController::SetCoinsText(int currentCoins, bool playAnimination) {
	if (counting.IsRunning())
		StopCoroutine(counting);
	if (playAnimination && shown < currentCoins && gameObject()->ActiveInHierarchy())
		counting = StartCoroutine(CountUp(shown, currentCoins));
	else
		Show(currentCoins);
}

Engine::Routine CoinController::CountUp(int from, int to) {
	constexpr int STEPS = 20;
	for (int step = 1; step <= STEPS; ++step) {
		Show(from + (to - from) * step / STEPS);
		co_await Engine::Wait::Seconds(0.03);
	}
}

void CoinController::Show(int coins) {
	shown = coins;
	if (!coinsText)
		return;
	const std::string text = std::to_string(coins);
	coinsText->SetText(text);
	// Long numbers get a smaller face, so they stay inside the counter.
	coinsText->SetFontSize(text.size() > 6 ? 40 : text.size() > 4 ? 46 : 52);
}

} // namespace Gridwell
