#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Gridwell {

class ProductEntity;

// What the store needs from the layers above it, filled by the composition of the scene. While a slot
// is unset its step is skipped.
struct StoreHooks {
	// Online: patches the player's cloud record under the key with the members given.
	static inline std::function<void(const std::string& key, const nlohmann::ordered_json& members)> UpdateUserInfo;
	// Progression: a claimed chest day advances the login quest (nothing before the quests start).
	static inline std::function<void(int days)> AddLoginQuestDays;
};

// The thank-you popups of bought goods: what a purchase grants stays in the save until the collection
// credits it, and a grant still saved at start opens its popup again. Main thread.
class PurchaseRewards {
public:
	// Opens the grant's thank-you popup: at once, or first in the queue (after the popup that sold it).
	static void Open(const std::string& orderId, bool atOnce);
	// Every grant still saved, first in the queue.
	static void OpenPending();
	// Called by the collection: the grant leaves the save that credits it.
	static void Collected(const std::string& orderId);
};

} // namespace Gridwell
