/*
 * Turns a new coin balance into what the label displays, at once or as a short count-up.
 * SetCoinsText reads its starting point back from the label's own text, so no second copy of the
 * shown amount is kept. AnimateCoins splits a gain over several flights, and each flight ends by
 * calling SetCoinsText with its share, so landings and direct updates share the same stop and
 * restart of `counting`. The sounds run in a routine of their own.
 */
#include "economy/rewards/CoinController.h"

#include "core/anim/UIAnimation.h"
#include "core/framework/Utilities.h"
#include "data/hub/CommHelper.h"
#include "data/settings/ConfigHelper.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace Gridwell {

namespace {

constexpr double STEP_SECONDS = 0.05;
constexpr int STEPS = 5;
constexpr int MAX_SOUNDS = 3;

} // namespace

void CoinController::Start() {
	if (coinTemplate && animationContainer)
		coinPool = std::make_unique<Pelkan::ObjPool>(coinTemplate, 1, animationContainer);
	if (coinsText)
		_CoinTextFontSize = coinsText->fontSize();
}

int CoinController::FontSize(int coins) {
	if (coins < 10000)
		return 55;
	if (coins < 100000)
		return 48;
	if (coins < 1000000)
		return 40;
	return 36;
}

void CoinController::SetCoinTextFontSize(int coinsNum) {
	const int size = FontSize(coinsNum);
	if (size == _CoinTextFontSize || !coinsText)
		return;
	_CoinTextFontSize = size;
	coinsText->SetFontSize(size);
}

// Empty text, trailing characters or a number too large for int all read as 0, and a count-up then
// starts from 0.
int CoinController::ShownNumber() const {
	if (!coinsText)
		return 0;
	const std::string& text = coinsText->text();
	int value = 0;
	auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
	return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

void CoinController::SetCoinsText(int currentCoins, bool playAnimination) {
	// The stop comes before the read, so a count cut off at 130 on its way to 150 goes on from
	// 130.
	if (counting.IsRunning())
		StopCoroutine(counting);
	const int shown = ShownNumber();
	if (playAnimination && shown < currentCoins && gameObject()->ActiveInHierarchy()) {
		counting = StartCoroutine(DisplayCoinNumber(shown, currentCoins));
	} else {
		Show(currentCoins);
	}
	SetCoinTextFontSize(currentCoins);
}

std::vector<int> CoinController::CountSteps(int from, int to) {
	std::vector<int> steps;
	// A gain of 53 from 0 gives 10, 20, 30, 40, 50, 53: the division drops the remainder and the
	// closing push of `to` makes it up. Gains of 6 or less go one by one, so no list exceeds six
	// values.
	if (to - from > 6) {
		const int step = (to - from) / STEPS;
		for (int k = 1; k <= STEPS; ++k)
			steps.push_back(from + step * k);
		steps.push_back(to);
	} else {
		for (int value = from + 1; value <= to; ++value)
			steps.push_back(value);
	}
	return steps;
}

Engine::Routine CoinController::DisplayCoinNumber(int from, int to) {
	bool first = true;
	for (int value : CountSteps(from, to)) {
		if (!first)
			co_await Engine::Wait::Seconds(STEP_SECONDS);
		first = false;
		Show(value);
	}
}

void CoinController::Show(int coins) {
	if (coinsText)
		coinsText->SetText(std::to_string(coins));
}

void CoinController::AnimateCoins(int fromCoinAmount, int toCoinAmount,
                                  const std::vector<Engine::RectTransform*>& fromRects) {
	if (fromCoinAmount >= toCoinAmount)
		return;
	StartCoroutine(CollectSounds(std::min(MAX_SOUNDS, toCoinAmount - fromCoinAmount)));
	const auto n = static_cast<int64_t>(fromRects.size());
	for (int64_t i = 0; i < n; ++i) {
		// Multiplied in 64 bits, since a large gain times the coin count could overflow int. From
		// 100 to 150 over three coins the landings show 116, 133 and 150.
		const auto amount =
		    static_cast<int>(fromCoinAmount + static_cast<int64_t>(toCoinAmount - fromCoinAmount) * (i + 1) / n);
		StartCoroutine(
		    AnimateCoin(fromRects[static_cast<size_t>(i)], delayBetweenCoins * static_cast<float>(i), amount));
	}
}

Engine::Routine CoinController::CollectSounds(int count) {
	for (int i = 0; i < count; ++i) {
		if (i > 0)
			co_await Engine::Wait::Seconds(ConfigHelper::Instance().RepeatPlayAudioInterval());
		CommHelper::PlayAudio("collect_coins");
	}
}

Engine::Routine CoinController::AnimateCoin(Engine::RectTransform* from, float delay, int amount) {
	Engine::GameObject* coin = coinPool && from && animateTo ? coinPool->GetObject() : nullptr;
	if (coin) {
		Pelkan::UIAnimation::DestroyAllAnimations(coin);
		Engine::RectTransform* rect = Engine::RectTransform::Of(coin);
		// Size, scale and anchored position depend on the parent, so the coin copies them under
		// the source's own parent before it moves to the container.
		coin->SetParent(from->gameObject()->Parent(), false);
		rect->SetSizeDelta(from->sizeDelta());
		rect->SetLocalScale(from->LocalScale());
		rect->SetAnchoredPosition(from->anchoredPosition());
		coin->SetParent(animationContainer->gameObject(), true);
		const Engine::Vector2 target = Pelkan::Utilities::SwitchToRectTransform(animateTo, animationContainer);
		const Engine::Vector2 size = animateTo->sizeDelta();
		Engine::Transform* t = coin->GetTransform();
		Pelkan::UIAnimation* flights[] = {Pelkan::UIAnimation::PositionX(t, target.x, animationDuration),
		                                  Pelkan::UIAnimation::PositionY(t, target.y, animationDuration),
		                                  Pelkan::UIAnimation::ScaleX(t, 1, animationDuration),
		                                  Pelkan::UIAnimation::ScaleY(t, 1, animationDuration),
		                                  Pelkan::UIAnimation::Width(t, size.x, animationDuration),
		                                  Pelkan::UIAnimation::Height(t, size.y, animationDuration)};
		for (Pelkan::UIAnimation* flight : flights) {
			flight->startDelay = delay;
			flight->style = Pelkan::UIAnimation::Style::EaseOut;
			flight->startOnFirstFrame = true;
			flight->Play();
		}
		// Just one of the six animations returns the coin, so it goes back to the pool once per
		// flight.
		flights[0]->OnAnimationFinished = [](Engine::GameObject* done) { Pelkan::ObjPool::ReturnObjectToPool(done); };
	}
	// Without a coin the wait and the update still run, so the number reaches its amount even when
	// nothing flies.
	co_await Engine::Wait::Seconds(animationDuration + delay);
	SetCoinsText(amount, true);
}

} // namespace Gridwell
