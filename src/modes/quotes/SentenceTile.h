#pragma once

#include "core/pages/UIComponentBase.h"
#include "modes/quotes/QuoteSentenceEntity.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Vector.h"

#include <functional>
#include <optional>
#include <string>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

// One tile of the sentence board: a plain token, or a hidden word that is blank, in focus (its
// revealed letters underlined, or "?"), or found. Made by Create and reused through the board's pool.
class SentenceTile : public Pelkan::UIComponentBase {
public:
	// A tile object with its containers, under parent; its SentenceTile.
	static Engine::GameObject* Create(Engine::GameObject* parent);

	// Content.
	void Initial(const QuoteSentenceEntity& token, float width);
	const QuoteSentenceEntity& Data() const { return data; }

	// States of a hidden word.
	void SetFocus(const std::optional<std::string>& letters);
	void LostFocus();
	// Shows the word with a pop; the focus fades away. The source of the find does not move anything.
	void SetFoundStatus(Engine::Vector3 source = {});
	bool IsFocused() const;
	bool IsFound() const;
	// The text the focus shows: the revealed letters, or "?".
	std::string FocusText() const;

	// Flies the particles to the focus, bursts, runs the completion action and gives both particles
	// back to their pools.
	Engine::Routine DealHintAnim(Engine::GameObject* burst, Engine::GameObject* moving,
	                             std::function<void()> completed);
	void Shake();

	// Parts.
	Engine::GameObject* normalContainer = nullptr;
	Engine::Text* normalText = nullptr;
	Engine::GameObject* answerContainer = nullptr;
	Engine::GameObject* answerDefaultContainer = nullptr;
	Engine::GameObject* foundContainer = nullptr;
	Engine::Text* foundText = nullptr;
	Engine::GameObject* selectedContainer = nullptr;
	Engine::Text* selectedText = nullptr;
	Engine::GameObject* selectedUnderLine = nullptr;
	Engine::GameObject* selectedBackground = nullptr;

private:
	QuoteSentenceEntity data;
};

} // namespace Gridwell
