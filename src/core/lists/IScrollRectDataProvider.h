#pragma once

#include "platform/ui/IScrollRectDataProvider.h"

#include <any>
#include <utility>
#include <vector>

namespace Pelkan {

class ObjPool;

// The framework's data side of the recycling vertical list: every row is a data object and the pool that
// builds its view. Adds the data and the last asked position to what the list itself needs.
class IScrollRectDataProvider : public Engine::IScrollRectDataProvider {
public:
	using Entry = std::pair<std::any, ObjPool*>;

	virtual void SetData(std::vector<Entry> data) = 0;
	virtual std::any GetData(int position) = 0;
	virtual int GetLastIndex() = 0;
};

} // namespace Pelkan
