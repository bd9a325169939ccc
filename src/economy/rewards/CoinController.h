#pragma once

#include "core/framework/ObjPool.h"
#include "core/framework/SingletonComponent.h"
#include "platform/routine/Routine.h"
#include "platform/scene/ObjectTemplate.h"

#include <memory>
#include <vector>

namespace Engine {
class GameObject;
class RectTransform;
class Text;
} // namespace Engine

namespace Gridwell {

// The coin counter of the top bar: shows the balance, counts it up when it grows, sizes its digits by
// magnitude and flies coins from where they were earned, the number following each landing. Every new
// balance stops a count-up still running, so a newer, smaller balance is never overwritten. Its coin pool
// is made on its first frame: nothing may fly coins before that. Main thread only.
class CoinController : public Pelkan::SingletonComponent<CoinController> {
public:
	// Scene references.
	Engine::Text* coinsText = nullptr;
	Engine::RectTransform* animateTo = nullptr;
	Engine::RectTransform* animationContainer = nullptr;
	Engine::ObjectTemplate coinTemplate;
	float animationDuration = 0.5f;
	float delayBetweenCoins = 0.1f;

	// Counter.
	// Counts up from the number on display when animating and it is smaller; else shows it at once.
	void SetCoinsText(int currentCoins, bool playAnimination);
	void SetCoinTextFontSize(int coinsNum);
	// The font size of the number for an amount.
	static int FontSize(int coins);
	// The values a count-up shows, one per 0.05 s, the first at once.
	static std::vector<int> CountSteps(int from, int to);

	// Flights: one coin from each rectangle, landing coin i showing from + (to - from) * (i + 1) / n.
	void AnimateCoins(int fromCoinAmount, int toCoinAmount, const std::vector<Engine::RectTransform*>& fromRects);

	std::unique_ptr<Pelkan::ObjPool> coinPool;
	int _CoinTextFontSize = 0;

protected:
	void Start() override;

private:
	Engine::Routine DisplayCoinNumber(int from, int to);
	Engine::Routine CollectSounds(int count);
	Engine::Routine AnimateCoin(Engine::RectTransform* from, float delay, int amount);
	void Show(int coins);
	int ShownNumber() const;

	Engine::RoutineHandle counting;
};

} // namespace Gridwell
