#pragma once

#include "progression/social/IRate.h"

#include <functional>
#include <string>

namespace Gridwell {

// The wrapper of the maker's rating plug-in. On the desktop the plug-in opens the store page and
// then reports back, as the device plug-in does after its dialog.
class Rate : public IRate {
public:
	Rate();
	~Rate() override;

	void Do(bool inApp, std::function<void()> completion) override;
	// The plug-in's report; hands the stored completion to the main thread.
	void AfterRateCompleted(int code, const std::string& message);

private:
	void OpenStorePage() const;

	std::function<void()> afterRate;
};

} // namespace Gridwell
