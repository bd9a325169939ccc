#pragma once

namespace Engine {
class GameObject;
}

namespace Gridwell {

class QuotesGame;

// Builds the quotes view of the "Game" screen: the sentence board and its author line, the letter wheel
// with the selected-letters preview above it, the tool bar, the first level's finger guide, the
// completion banner and the hint and firework effects, with the values of QuotesTunables.
class QuotesGameBuilder {
public:
	static QuotesGame* Build(Engine::GameObject* page);
};

} // namespace Gridwell
