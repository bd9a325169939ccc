#pragma once

#include "core/lists/IScrollRectDataProvider.h"

#include <optional>

namespace Pelkan {

// Feeds the recycling vertical list from a list of (data object, pool) pairs: a row's view comes from its
// pair's pool, filled through its IScrollItem components with the pair's data, and goes back there, told
// first by the message "ScrollCellReturn". Positions outside the list are clamped to it. Without data it
// answers nothing and 0.
class LoopScrollDataProvider : public IScrollRectDataProvider {
public:
	void SetData(std::vector<Entry> data) override;
	std::any GetData(int position) override;
	Engine::GameObject* GetObject(int position) override;
	void ReturnObject(Engine::Transform* go) override;
	int GetLastIndex() override;
	int GetTotalCount() override;
	int TotalCount() { return GetTotalCount(); }

	std::optional<std::vector<Entry>> _Data;
	int _LastIndex = -1;

private:
	const Entry* EntryAt(int position) const;
};

} // namespace Pelkan
