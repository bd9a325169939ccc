#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace Gridwell {

// The piggy bank's button on the level-complete page, as the page drives it. Main thread only.
class IPiggyBankButton {
public:
	virtual ~IPiggyBankButton() = default;
	// Shown only when isActive and the bank runs, with the bank's current coins.
	virtual void SetActive(bool isActive) = 0;
	// The level's hand-off of coins already added: animates paidCoins (before, after) into the bank, or the
	// full bank's bounce when none were added, then calls back true about 2.15 s later; false at once when
	// the bank does not run.
	virtual void AfterPaidLevel(std::optional<std::pair<int, int>> paidCoins, std::function<void(bool)> callBack) = 0;
	virtual void SetInteractable(bool interactable) = 0;
};

} // namespace Gridwell
