#pragma once

#include "core/themes/KvButton.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Engine {
class Image;
class Text;
class Transform;
} // namespace Engine

namespace Pelkan {
class CountDownControl;
}

namespace Gridwell {

class ActiveLevel;

// The quest button, on Home and on the word-search screen: the first open quest's picture, its
// countdown and its target days, and a mark while a stage waits for collection; opens the quests popup.
// The game screen's button follows one daily quest, picked once per run. Main thread only.
class QuestButton : public KvButton {
public:
	// Scene references; the optional ones may stay null.
	Engine::Image* image = nullptr;
	Engine::GameObject* completedIcon = nullptr;
	Engine::Text* dateNum = nullptr;
	Pelkan::CountDownControl* countDownControl = nullptr;
	// The game screen's button.
	bool inGame = false;

	// Adds the picture, the mark, the count and the countdown to a built button.
	void BuildView();

	// Shows only when EnableShow; refreshes on showing. The button shows and hides at once.
	void SetActive(bool show, bool playAnim) override;
	bool EnableShow();
	// Hidden in a level already completed.
	bool EnableShow(const ActiveLevel* level);
	void SetInfo();
	// Where quest stars land.
	Engine::Transform* IconTran() const;

	static constexpr const char* _LogTag = "QuestButton";

protected:
	void Awake() override;
	void OnDestroy() override;

private:
	void SetCompletedIcon();

	bool _HasInitial = false;
	// The id of the daily quest the game screen's button follows.
	std::optional<std::string> _Entity;
	uint64_t statusToken = 0;
};

} // namespace Gridwell
