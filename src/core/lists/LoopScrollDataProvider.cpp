/*
 * Looks rows up by position in a stored list and hands them out as pooled views already filled
 * with their data, noting the asked position for GetLastIndex.
 */
#include "core/lists/LoopScrollDataProvider.h"

#include "core/framework/ObjPool.h"
#include "core/lists/IScrollItem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

#include <algorithm>

namespace Pelkan {

void LoopScrollDataProvider::SetData(std::vector<Entry> data) {
	_Data = std::move(data);
}

const LoopScrollDataProvider::Entry* LoopScrollDataProvider::EntryAt(int position) const {
	// The empty list must return early: last would be -1, and std::clamp needs its low bound not
	// above its high one. With 3 entries, position 7 gives entry 2 and -4 gives entry 0.
	if (!_Data || _Data->empty()) {
		return nullptr;
	}
	const int last = static_cast<int>(_Data->size()) - 1;
	return &(*_Data)[static_cast<size_t>(std::clamp(position, 0, last))];
}

std::any LoopScrollDataProvider::GetData(int position) {
	const Entry* entry = EntryAt(position);
	return entry ? entry->first : std::any{};
}

Engine::GameObject* LoopScrollDataProvider::GetObject(int position) {
	_LastIndex = position;
	const Entry* entry = EntryAt(position);
	Engine::GameObject* row = entry && entry->second ? entry->second->GetObject() : nullptr;
	if (row)
		for (IScrollItem* item : row->GetComponents<IScrollItem>())
			item->SetUp(entry->first);
	return row;
}

void LoopScrollDataProvider::ReturnObject(Engine::Transform* go) {
	if (!go) {
		return;
	}
	go->gameObject()->SendMessage("ScrollCellReturn");
	ObjPool::ReturnObjectToPool(go->gameObject());
}

int LoopScrollDataProvider::GetLastIndex() {
	// The position is kept as asked, not clamped; before a first request this falls back to the
	// last row, or -1 without data.
	return _LastIndex >= 0 ? _LastIndex : GetTotalCount() - 1;
}

int LoopScrollDataProvider::GetTotalCount() {
	return _Data ? static_cast<int>(_Data->size()) : 0;
}

} // namespace Pelkan
