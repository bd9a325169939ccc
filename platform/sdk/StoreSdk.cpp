/*
 * Simulates a store whose purchases run as jobs on one worker thread and whose orders survive in a
 * JSON file. init, buyProduct and confirmOrder lead to jobs queued with Post; Run takes them one
 * by one, so callbacks keep the queue's order. A job changes and saves the orders under the lock,
 * then reaches the game through Call with the lock released. init has to come first for orders to
 * be loaded and saved, since it supplies the folder.
 */
#include "platform/sdk/StoreSdk.h"

#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "platform/base/Guid.h"
#include "platform/base/WallClock.h"
#include "platform/device/AtomicFile.h"

#include <nlohmann/json.hpp>

namespace Engine {

namespace {

using Json = nlohmann::ordered_json;

bool InList(const std::string& list, const std::string& sku) {
	// The commas make whole names match: "gem1" is looked up as ",gem1,", which ",gem10," does not
	// hold. A last SKU without its trailing comma is not found.
	return ("," + list).find("," + sku + ",") != std::string::npos;
}

} // namespace

StoreSdk& StoreSdk::Instance() {
	static StoreSdk sdk;
	return sdk;
}

// The thread is the last member, so the lock, queue and flags it uses at once are already built,
// and on destruction it is joined before they go.
StoreSdk::StoreSdk() : thread([this](std::stop_token stop) { Run(stop); }) {}

StoreSdk::~StoreSdk() {
	// Jobs still queued are dropped, as Run checks the stop request before taking the next one; a
	// running job is finished first.
	thread.request_stop();
	wake.notify_all();
}

void StoreSdk::Post(std::function<void()> job) {
	{
		std::lock_guard guard(lock);
		jobs.push_back(std::move(job));
	}
	wake.notify_all();
}

void StoreSdk::Run(std::stop_token stop) {
	std::unique_lock guard(lock);
	while (!stop.stop_requested()) {
		if (jobs.empty()) {
			busy = false;
			idle.notify_all();
			wake.wait(guard, stop, [this] { return !jobs.empty(); });
			continue;
		}
		// Set before the lock is released, so WaitIdle cannot take the emptied queue for idle
		// while its last job still runs.
		busy = true;
		auto job = std::move(jobs.front());
		jobs.pop_front();
		// The job runs unlocked because it takes the lock itself, and the mutex is not recursive.
		guard.unlock();
		job();
		guard.lock();
	}
}

// Must not be called from a job: busy stays true until that job returns, so it would wait forever.
void StoreSdk::WaitIdle() {
	std::unique_lock guard(lock);
	idle.wait(guard, [this] { return jobs.empty() && !busy; });
}

void StoreSdk::Call(const std::string& name, const std::function<void(StoreCallback&)>& call) {
	std::function<void(const std::string&)> before;
	StoreCallback* target = nullptr;
	{
		// Both are copied so that the game's code runs without the lock; a callback may then call
		// confirmOrder or buyProduct, which take it again.
		std::lock_guard guard(lock);
		before = BeforeCallback;
		target = callback;
	}
	if (before)
		before(name);
	if (target)
		call(*target);
}

void StoreSdk::setConsumableSkus(const std::string& skus) {
	std::lock_guard guard(lock);
	consumable = skus;
}

void StoreSdk::setUnconsumableSkus(const std::string& skus) {
	std::lock_guard guard(lock);
	unconsumable = skus;
}

void StoreSdk::setCallback(StoreCallback* target) {
	std::lock_guard guard(lock);
	callback = target;
}

// A SKU missing from both lists counts as consumable. The caller holds the lock.
bool StoreSdk::IsConsumable(const std::string& productId) const {
	return !InList(unconsumable, productId);
}

void StoreSdk::init(const std::filesystem::path& dataFolder) {
	Post([this, dataFolder] {
		std::string error;
		std::string prices;
		std::string waiting;
		{
			std::lock_guard guard(lock);
			folder = dataFolder;
			LoadOrders();
			if (!priceListSet) {
				// The settings file of the data folder, when there is one; else no store prices.
				std::optional<std::string> settings = ReadFile(folder / SETTINGS_FILE);
				// Text that does not parse gives a discarded value instead of an exception; it
				// fails is_object and ends as "[]".
				Json json = settings ? Json::parse(*settings, nullptr, false) : Json();
				priceList = json.is_object() && json.contains("PriceList") ? json["PriceList"].dump() : "[]";
			}
			prices = priceList;
			error = setupError;
			// Only "0" means success. It is set before the callback, so hasSetup already answers
			// true inside OnIabSetupFinish.
			setup = error == "0";
			Json list = Json::array();
			for (const auto& [id, order] : orders)
				list.push_back({{"orderId", id},
				                {"packageName", "net.quillmoor"},
				                {"productId", order.productId},
				                {"purchaseTime", order.time},
				                {"purchaseState", order.state},
				                {"purchaseToken", order.token},
				                {"acknowledged", order.acknowledged}});
			waiting = list.dump();
		}
		Call("OnIabSetupFinish", [&](StoreCallback& target) { target.OnIabSetupFinish(error); });
		if (error != "0")
			return;
		Call("OnProductsRetrieved", [&](StoreCallback& target) { target.OnProductsRetrieved(prices); });
		Call("OnPurchasedRetrieved", [&](StoreCallback& target) { target.OnPurchasedRetrieved(waiting); });
	});
}

bool StoreSdk::hasSetup() const {
	std::lock_guard guard(lock);
	return setup;
}

void StoreSdk::buyProduct(const std::string& productId) {
	Outcome outcome = Outcome::Ask;
	StorePresenter* shown = nullptr;
	{
		std::lock_guard guard(lock);
		// A script is not used up: it answers each later purchase of the SKU until changed or
		// reset.
		if (auto it = scripts.find(productId); it != scripts.end())
			outcome = it->second;
		shown = presenter;
	}
	if (outcome == Outcome::Ask && shown) {
		std::string price;
		{
			std::lock_guard guard(lock);
			Json list = Json::parse(priceList, nullptr, false);
			if (list.is_array())
				for (const auto& entry : list)
					if (entry.is_object() && entry.value("productId", "") == productId) {
						price = entry.value("price", "");
						break;
					}
		}
		// The lock is free here because the presenter may answer an older question at once, which
		// ends in Post and takes it. The answer only queues a job, so the outcome is handled on
		// the store thread.
		shown->AskToConfirm(productId, price, [this, productId](bool buy) {
			Post([this, productId, buy] { Answer(productId, buy ? Outcome::Purchased : Outcome::Cancelled); });
		});
		return;
	}
	Post([this, productId, outcome] { Answer(productId, outcome == Outcome::Ask ? Outcome::Purchased : outcome); });
}

void StoreSdk::Answer(const std::string& productId, Outcome outcome) {
	std::string orderId;
	std::string receipt;
	{
		std::lock_guard guard(lock);
		// A pending order does not make the SKU owned; a bought one does, whether confirmed or
		// not.
		if (outcome == Outcome::Purchased && !IsConsumable(productId))
			for (const auto& [id, order] : orders)
				if (order.productId == productId && order.state == PURCHASED)
					outcome = Outcome::AlreadyOwned;
		if (outcome == Outcome::Purchased || outcome == Outcome::Pending) {
			// The counter keeps two orders of the same tick apart, and is saved with them so that
			// it goes on after a restart.
			orderId = Format::Fill("SANDBOX.{0}.{1}", WallClock::UtcNow().Ticks(), nextOrder++);
			Order order;
			order.productId = productId;
			order.state = outcome == Outcome::Pending ? PENDING : PURCHASED;
			order.token = Guid::NewGuid().ToString();
			order.time = std::to_string(WallClock::UtcNow().Ticks());
			orders[orderId] = order;
			// Kept before the game hears of it: a stop now leaves the order waiting for the next start.
			SaveOrders();
			receipt = Json{{"orderId", orderId}, {"productId", productId}, {"purchaseToken", order.token}}.dump();
		}
	}
	switch (outcome) {
	case Outcome::Purchased:
	case Outcome::Ask:
		Call("OnPurchaseSucceed",
		     [&](StoreCallback& target) { target.OnPurchaseSucceed(productId, receipt, orderId); });
		break;
	// Reported as a failure although the order is saved; after CompletePending the next init lists
	// it as bought.
	case Outcome::Pending:
		Call("OnPurchaseFailed",
		     [&](StoreCallback& target) { target.OnPurchaseFailed(productId, PENDING_CODE, "Payment pending"); });
		break;
	case Outcome::Cancelled:
		Call("OnPurchaseFailed", [&](StoreCallback& target) {
			target.OnPurchaseFailed(productId, CANCEL_CODE, "User canceled the purchase");
		});
		break;
	case Outcome::Failed:
		Call("OnPurchaseFailed",
		     [&](StoreCallback& target) { target.OnPurchaseFailed(productId, FAILED_CODE, "Payment declined"); });
		break;
	case Outcome::AlreadyOwned:
		Call("OnPurchaseFailed",
		     [&](StoreCallback& target) { target.OnPurchaseFailed(productId, OWNED_CODE, "Item already owned"); });
		break;
	}
}

void StoreSdk::confirmOrder(const std::string& orderId) {
	Post([this, orderId] {
		std::function<void(const std::string&)> before;
		{
			std::lock_guard guard(lock);
			before = BeforeCallback;
		}
		// Runs before the order changes, so a process stopped here still has it waiting in the
		// file.
		if (before)
			before("confirmOrder");
		std::string productId;
		bool consumed = false;
		{
			std::lock_guard guard(lock);
			auto it = orders.find(orderId);
			// Unknown, already consumed and pending orders are ignored, so confirming a consumable
			// twice reports it once.
			if (it == orders.end() || it->second.state != PURCHASED)
				return;
			productId = it->second.productId;
			if (IsConsumable(productId)) {
				orders.erase(it);
				consumed = true;
			} else {
				it->second.acknowledged = true;
			}
			SaveOrders();
		}
		if (consumed)
			Call("OnProductConsumeFinished",
			     [&](StoreCallback& target) { target.OnProductConsumeFinished(productId, "0"); });
	});
}

bool StoreSdk::CompletePending(const std::string& orderId) {
	std::lock_guard guard(lock);
	auto it = orders.find(orderId);
	if (it == orders.end() || it->second.state != PENDING)
		return false;
	it->second.state = PURCHASED;
	SaveOrders();
	return true;
}

void StoreSdk::LoadOrders() {
	// Runs under init's lock. The file replaces what is in memory, so a repeated init does not
	// double orders.
	orders.clear();
	std::optional<std::string> text = ReadFile(folder / ORDERS_FILE);
	if (!text)
		return;
	Json json = Json::parse(*text, nullptr, false);
	if (!json.is_object()) {
		Console::Error("StoreSdk: the order file is not a JSON object; it is kept aside and ignored");
		KeepFile(folder / ORDERS_FILE, ".damaged");
		return;
	}
	nextOrder = json.value("NextOrder", 1);
	if (json.contains("Orders") && json["Orders"].is_object())
		for (const auto& [id, value] : json["Orders"].items()) {
			if (!value.is_object())
				continue;
			Order order;
			order.productId = value.value("productId", "");
			// A missing field falls back to its default, so an order without purchaseState counts
			// as bought.
			order.state = value.value("purchaseState", PURCHASED);
			order.token = value.value("purchaseToken", "");
			order.time = value.value("purchaseTime", "");
			order.acknowledged = value.value("acknowledged", false);
			orders[id] = order;
		}
}

void StoreSdk::SaveOrders() {
	// Until init has given a folder, orders stay in memory only. The caller holds the lock.
	if (folder.empty())
		return;
	Json list = Json::object();
	for (const auto& [id, order] : orders)
		list[id] = {{"productId", order.productId},
		            {"purchaseState", order.state},
		            {"purchaseToken", order.token},
		            {"purchaseTime", order.time},
		            {"acknowledged", order.acknowledged}};
	Json json{{"NextOrder", nextOrder}, {"Orders", std::move(list)}};
	if (!WriteFileAtomic(folder / ORDERS_FILE, json.dump()))
		Console::Error("StoreSdk: the order file could not be written");
}

std::string StoreSdk::OrdersText() const {
	std::lock_guard guard(lock);
	std::optional<std::string> text = folder.empty() ? std::nullopt : ReadFile(folder / ORDERS_FILE);
	return text.value_or("{}");
}

void StoreSdk::SetBeforeCallback(std::function<void(const std::string&)> before) {
	std::lock_guard guard(lock);
	BeforeCallback = std::move(before);
}

void StoreSdk::SetPriceList(std::string text) {
	std::lock_guard guard(lock);
	priceList = std::move(text);
	// Keeps init from replacing this text with the settings file's prices.
	priceListSet = true;
}

void StoreSdk::ScriptSetup(std::string errorCode) {
	std::lock_guard guard(lock);
	setupError = std::move(errorCode);
}

void StoreSdk::ScriptPurchase(const std::string& productId, Outcome outcome) {
	std::lock_guard guard(lock);
	scripts[productId] = outcome;
}

void StoreSdk::SetPresenter(StorePresenter* shown) {
	std::lock_guard guard(lock);
	presenter = shown;
}

StorePresenter* StoreSdk::Presenter() const {
	std::lock_guard guard(lock);
	return presenter;
}

void StoreSdk::ResetForTests() {
	// Waits before locking, since WaitIdle takes the same lock and queued jobs need it to finish.
	// SKU lists, callback, presenter and orders are left as they are.
	WaitIdle();
	std::lock_guard guard(lock);
	scripts.clear();
	setupError = std::string(1, '0');
	priceList.clear();
	priceListSet = false;
	setup = false;
	BeforeCallback = nullptr;
}

} // namespace Engine
