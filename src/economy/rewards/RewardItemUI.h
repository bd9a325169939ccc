#pragma once

#include "core/framework/BaseBehaviour.h"
#include "economy/rewards/IRewardCollection.h"
#include "platform/render/Color.h"

#include <map>
#include <string>

namespace Gridwell {

// The reward row: one slot per credited key, side by side, each with the key's icon, its count and an empty
// container from which the collection's icons fly.
// Main thread only.
class RewardItemUI : public Pelkan::BaseBehaviour, public IRewardItemUI {
public:
	// The keys of the row, in its order.
	static inline const char* const KEYS[] = {"Coin", "Shuffle", "LettersHint", "Search"};

	// The row of the four slots under parent, laid out in code; the counts are light for the dark band a
	// collection draws behind them, dark ink on a light card.
	static RewardItemUI* Build(Engine::GameObject* parent, Engine::Color countColor = Engine::Color::FromRgb(0xFFF4DC));
	// A one-line row for a sales row: each slot a small icon with its count beside it, packed from the left,
	// filling the parent's rectangle.
	static RewardItemUI* BuildInline(Engine::GameObject* parent, float height, int fontSize, Engine::Color color);

	void Initial(const Counts& counts) override;
	Engine::GameObject* GetContainer(const std::string& key) override;
	Engine::Text* GetText(const std::string& key) override;
	Engine::RectTransform* GetAnimTransform(const std::string& key) override;

	// Scene references by key.
	std::map<std::string, Engine::GameObject*> containers;
	std::map<std::string, Engine::Text*> texts;
};

} // namespace Gridwell
