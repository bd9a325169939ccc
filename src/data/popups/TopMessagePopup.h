#pragma once

#include "core/pages/Popup.h"
#include "platform/routine/Routine.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Engine {
class GameObject;
class Image;
class Sprite;
class Text;
} // namespace Engine

namespace Gridwell {

// The kinds of top message; each returns its own name.
class MessageType {
public:
	static std::string RepeatFoundExtraWord() { return "RepeatFoundExtraWord"; }
	static std::string VipRewardsRemard() { return "VipRewardsRemard"; }
	static std::string AllLettersRevealed() { return "AllLettersRevealed"; }
	static std::string NoNeedUseShuffle() { return "NoNeedUseShuffle"; }
	static std::string QuestThirtyPercent() { return "QuestThirtyPercent"; }
	static std::string QuestSixtyPercent() { return "QuestSixtyPercent"; }
	static std::string QuestCompleted() { return "QuestCompleted"; }
	static std::string QuotesGameUnlocked() { return "QuotesGameUnlocked"; }
};

// A quest message's icon and small text; the text may be none.
using QuestInfo = std::pair<std::shared_ptr<const Engine::Sprite>, std::optional<std::string>>;

// A message panel that slides down from the top edge, stays a few seconds and slides back, then
// closes itself. It does not hold back the popup queue. Input: [kind, text, optional QuestInfo].
class TopMessagePopup : public Pelkan::Popup {
public:
	Engine::Text* msgText = nullptr;
	Engine::Image* questImage = nullptr;
	Engine::Text* dateNum = nullptr;

	std::string _Type;
	float _ShowTime = 1.5f;
	std::optional<QuestInfo> _QuestInfo;

	// Builds the view in code; called once, by whoever creates the popup or by Initialize.
	void BuildView();
	std::string Id() const override { return "TopMessagePopup"; }
	bool HideActiveScreen() const override { return false; }
	bool BlockInQueue() const override { return false; }
	bool EnableRepeatInQueue() const override { return true; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;

	static constexpr const char* _LogTag = "TopMessagePopup";

private:
	Engine::Routine ShowRoutine();
};

} // namespace Gridwell
