#pragma once

#include "core/framework/SingleInstanceBase.h"

namespace Gridwell {

// Adjusts the store catalogue after the profile is loaded: packages shown as store items when the
// settings ask for it, and the dated seasonal gift. Main thread only.
class AppUpgradeAdapter : public Pelkan::SingleInstanceBase<AppUpgradeAdapter> {
public:
	void CheckProduct();
	void ChristmasGift();

	static constexpr const char* LogTag = "AppUpgradeAdapter";
};

} // namespace Gridwell
