#include "economy/store/PiggyBankManager.h"

#include "core/framework/CheckedNumber.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "economy/store/ProductEntity.h"

#include <algorithm>

namespace Gridwell {

void PiggyBankManager::Initial(const PiggyBankParameters& parameters) {
	Parameters = parameters;
	if (!isRegistered) {
		Pelkan::SaveManager::Instance().Register(this);
		isRegistered = true;
	}
	const auto& record = Pelkan::SaveManager::Instance().LoadSave(this);
	Pelkan::ReadNumber(record, "Coins", Coins, _LogTag, 0);
	if (record.is_object() && record.contains("HasPurchased") && record["HasPurchased"].is_boolean())
		HasPurchased = record["HasPurchased"].get<bool>();
	if (!purchaseHandler) {
		purchaseHandler =
		    Pelkan::EventManager::Instance().RegisterEventHandler("Purchase", [this](const Engine::Args& data) {
			    const auto* product = Engine::ArgAt<std::shared_ptr<ProductEntity>>(data, 0);
			    if (HasStart && !HasPurchased && product && *product && (*product)->Id == Parameters.ProductId)
				    AfterPurchased();
		    });
	}
	const UserInfo& user = UserInfo::Instance();
	if (user.PassedLevel() < parameters.StartLevel || user.PurchasedGoods().count(parameters.ProductId)) {
		Pelkan::Log::Info(_LogTag, "存钱罐未启用");
		return;
	}
	const auto& products = ConfigHelper::Instance().ProductList;
	HasStart = std::any_of(products.begin(), products.end(),
	                       [&](const auto& product) { return product && product->ProductId == parameters.ProductId; });
}

std::shared_ptr<ProductEntity> PiggyBankManager::GetProduct() {
	if (!HasStart || HasPurchased)
		return nullptr;
	for (const auto& product : ConfigHelper::Instance().ProductList) {
		if (!product || product->Id != Parameters.ProductId)
			continue;
		if (Coins <= 0)
			Coins = product->Coins;
		else
			product->Coins = Coins;
		return product;
	}
	return nullptr;
}

void PiggyBankManager::AfterPurchased() {
	HasPurchased = true;
	Pelkan::Log::Info(_LogTag, "购买了金猪商品");
}

nlohmann::ordered_json PiggyBankManager::GetSaveData() {
	nlohmann::ordered_json record;
	record["Coins"] = Coins;
	record["HasPurchased"] = HasPurchased;
	return record;
}

} // namespace Gridwell
