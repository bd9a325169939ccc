#include "economy/store/PiggyBankManager.h"

#include "core/framework/CheckedNumber.h"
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
	const UserInfo& user = UserInfo::Instance();
	if (user.PassedLevel() < parameters.StartLevel || user.PurchasedGoods().count(parameters.ProductId)) {
		Pelkan::Log::Info(_LogTag, "存钱罐未启用");
		return;
	}
	const auto& products = ConfigHelper::Instance().ProductList;
	HasStart = std::any_of(products.begin(), products.end(),
	                       [&](const auto& product) { return product && product->ProductId == parameters.ProductId; });
}

nlohmann::ordered_json PiggyBankManager::GetSaveData() {
	nlohmann::ordered_json record;
	record["Coins"] = Coins;
	return record;
}

} // namespace Gridwell
