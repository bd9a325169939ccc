#pragma once

#include "core/themes/KvButton.h"

namespace Gridwell {

// The map button of Home and of the word-search screen: opens the chapter map "LevelMapPage" at once.
// Its click is one action made once and shared by every map button. Main thread only.
class MapButon : public KvButton {
public:
	// Not used by any operation.
	KvButton* _Button = nullptr;

protected:
	void Start() override;
};

} // namespace Gridwell
