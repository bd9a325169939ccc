#pragma once

#include "core/framework/BaseBehaviour.h"
#include "data/levels/WordDictionaryEntity.h"
#include "platform/routine/Routine.h"

#include <string>

namespace Engine {
class GameObject;
class ScrollRect;
class Text;
} // namespace Engine

namespace Pelkan {
class VHScrollRect;
} // namespace Pelkan

namespace Gridwell {

// One page of the dictionary popup: the word large, then its definitions numbered by their place in the
// entry (empty ones skipped, keeping their numbers), in an inner vertical scroll view that hands sideways
// drags to the pager. Definitions are outside text: shown as written, never read as markup.
class WordDictionaryItemUI : public Pelkan::BaseBehaviour {
public:
	Pelkan::VHScrollRect* scrollRect = nullptr;
	Engine::Text* wordDefinations = nullptr;
	Engine::ScrollRect* parentScroll = nullptr;

	// A page under parent, the pool's template.
	static Engine::GameObject* Build(Engine::GameObject* parent);

	void Initial(const WordDictionaryEntity& entity, Engine::ScrollRect* parent);
	// The page was turned to: back to the top after 0.2 s.
	void Reset();

	// The label's markup for an entry.
	static std::string Markup(const WordDictionaryEntity& entity);

private:
	void ScrollToTop();
	Engine::Routine ResetLater();
};

} // namespace Gridwell
