#pragma once

#include "core/themes/KvButton.h"

#include <cstdint>

namespace Engine {
class CanvasGroup;
class Text;
} // namespace Engine

namespace Pelkan {
class CountDownControl;
}

namespace Gridwell {

class ActiveLevel;

// The tournament button on Home: rank, score and the window's countdown; opens the begin popup while
// the ranking has not started, the board afterwards. Main thread only.
class GroupLeaderboardButton : public KvButton {
public:
	// Scene references.
	Pelkan::CountDownControl* countDownControl = nullptr;
	Engine::Text* rankText = nullptr;
	Engine::Text* scoreText = nullptr;

	// Adds the rank and score badges and the countdown to a built button.
	void BuildView();

	// Shown only when asked and a run is open, ranking or waiting for its prize.
	void SetActive(bool show, bool playAnim) override;
	void Renew();
	void Click();

protected:
	void Awake() override;
	void OnDestroy() override;

private:
	void InitialOnce();
	void PlayAttention();

	bool _HasInitialized = false;
	uint64_t scoreToken = 0;
};

// The cup on the game screen: the run's score counted up and rank changes flashed. It follows the game
// itself: the game view shows it for a new normal level while the run is under way, counting one
// point per scored word when the word's star lands on it (the game view flies the stars and asks it to
// count or refresh); hidden when the run ends.
// Main thread only.
class GroupLeaderboardCupButton : public KvButton {
public:
	// Scene references.
	Engine::Text* scoreText = nullptr;
	Engine::Text* rankText = nullptr;
	Engine::GameObject* cupIcon = nullptr;
	Engine::CanvasGroup* animRankTip = nullptr;
	Engine::Text* rankChangeText = nullptr;

	void BuildView();

	// The run is under way and, with a level, the level is new.
	static bool EnableShow(const ActiveLevel* level = nullptr);
	void SetActive(bool show, bool playAnim) override;
	void Renew();
	void ScoreIncrease();
	Engine::Transform* IconTran() const;
	int AnimCount() const { return _AnimCount; }
	void Click();

protected:
	void Awake() override;
	void OnDestroy() override;

private:
	void RankChange(int change);
	uint64_t overToken = 0;

	int _AnimCount = 0;
	int _OldRank = 0;
};

} // namespace Gridwell
