#pragma once

#include "core/themes/KvButton.h"

namespace Gridwell {

// A tool button of the game views (shuffle, letters hint, search, watch-ad). For now a plain button; its
// free count, coin price, tip mask and light come with the tools.
class ToolButtonUI : public KvButton {};

} // namespace Gridwell
