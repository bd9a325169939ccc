#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

// The callbacks of the purchase plug-in, all with text arguments, called on the store's own thread.
class StoreCallback {
public:
	virtual ~StoreCallback() = default;
	virtual void OnIabSetupFinish(const std::string& error) = 0;
	virtual void OnPurchaseSucceed(const std::string& productId, const std::string& receipt,
	                               const std::string& transactionIdentifier) = 0;
	virtual void OnPurchaseFailed(const std::string& productId, const std::string& errorCode,
	                              const std::string& errorMsg) = 0;
	virtual void OnProductConsumeFinished(const std::string& productId, const std::string& result) = 0;
	virtual void OnProductsRetrieved(const std::string& products) = 0;
	virtual void OnPurchasedRetrieved(const std::string& purchases) = 0;
};

// Asks the player to confirm a purchase; main thread. Answer(true) buys, Answer(false) cancels.
class StorePresenter {
public:
	virtual ~StorePresenter() = default;
	virtual void AskToConfirm(const std::string& productId, const std::string& priceText,
	                          std::function<void(bool)> answer) = 0;
};

// The desktop stand-in of the purchase plug-in: SKU lists, callback registration, init, hasSetup and
// buyProduct, with every callback on its own thread in the order raised. Its settings hold the price
// list it reports (a JSON array of {productId, price_amount_micros, price, price_currency_code}). Orders
// live in a file of the data folder, written whole; a bought order stays there, reported at every start,
// until the game confirms it: a consumable then leaves, a non-consumable stays owned. A purchase asks the
// installed presenter to confirm; tests script each SKU's answer instead.
class StoreSdk {
public:
	enum class Outcome { Ask, Purchased, Pending, Cancelled, Failed, AlreadyOwned };

	static constexpr const char* CANCEL_CODE = "-1005";
	static constexpr const char* PENDING_CODE = "-2001";
	static constexpr const char* FAILED_CODE = "6";
	static constexpr const char* OWNED_CODE = "7";
	static constexpr const char* ORDERS_FILE = "store_orders.json";
	static constexpr const char* SETTINGS_FILE = "store_settings.json";
	static constexpr int PURCHASED = 0;
	static constexpr int PENDING = 2;

	static StoreSdk& Instance();
	~StoreSdk();

	// The plug-in's surface, main thread. A SKU list is the SKUs each followed by ",".
	void setConsumableSkus(const std::string& skus);
	void setUnconsumableSkus(const std::string& skus);
	void setCallback(StoreCallback* callback);
	// Connects: answers OnIabSetupFinish, then the price list and the waiting orders.
	void init(const std::filesystem::path& dataFolder);
	bool hasSetup() const;
	void buyProduct(const std::string& productId);
	// The game has saved what the order grants: a consumable order is consumed, a non-consumable one kept.
	void confirmOrder(const std::string& orderId);

	// Settings and scripts, kept until ResetForTests. The price list text is reported as it stands.
	void SetPriceList(std::string text);
	void ScriptSetup(std::string errorCode);
	void ScriptPurchase(const std::string& productId, Outcome outcome);
	// Main thread; null removes it. Without one, Ask buys at once.
	void SetPresenter(StorePresenter* presenter);
	StorePresenter* Presenter() const;
	// A pending order is paid: it is reported at the next start like any bought order.
	bool CompletePending(const std::string& orderId);
	// The orders in the file, as JSON text.
	std::string OrdersText() const;
	// Blocks until every posted job has run.
	void WaitIdle();
	// Forgets scripts and settings (the order file stays).
	void ResetForTests();
	// Runs on the store thread just before each callback and each confirmation, with its name; tests stop
	// the process there.
	void SetBeforeCallback(std::function<void(const std::string& callback)> before);

private:
	std::function<void(const std::string& callback)> BeforeCallback;
	StoreSdk();
	void Post(std::function<void()> job);
	void Run(std::stop_token stop);
	void Answer(const std::string& productId, Outcome outcome);
	bool IsConsumable(const std::string& productId) const;
	void LoadOrders();
	void SaveOrders();
	void Call(const std::string& name, const std::function<void(StoreCallback&)>& call);

	mutable std::mutex lock;
	std::condition_variable_any wake;
	std::condition_variable idle;
	std::deque<std::function<void()>> jobs;
	bool busy = false;
	std::string consumable;
	std::string unconsumable;
	StoreCallback* callback = nullptr;
	StorePresenter* presenter = nullptr;
	bool setup = false;
	std::string setupError = "0";
	std::string priceList;
	bool priceListSet = false;
	std::map<std::string, Outcome> scripts;
	std::filesystem::path folder;
	// Order id -> {sku, state, token, time, acknowledged}.
	struct Order {
		std::string productId;
		int state = PURCHASED;
		std::string token;
		std::string time;
		bool acknowledged = false;
	};
	std::map<std::string, Order> orders;
	int nextOrder = 1;
	std::jthread thread;
};

} // namespace Engine
