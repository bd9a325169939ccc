#pragma once

#include "core/themes/KvButton.h"
#include "platform/base/Args.h"

#include <functional>

namespace Gridwell {

class KvText;

// The score counter of the top bar: follows every "ScoreChanged" and opens the share popup when pressed.
// Main thread only.
class ScoreButton : public KvButton {
public:
	~ScoreButton() override;

	KvText* scoreText = nullptr;

	// Both true: the profile's score, zoomed in; otherwise only shown or hidden.
	void SetActive(bool show, bool showAnim) override;
	void RenewScoreToUI();

protected:
	void Awake() override;

private:
	void OnScoreChanged(const Engine::Args& data);
	void OpenShare();

	bool handlerAdded = false;
};

} // namespace Gridwell
