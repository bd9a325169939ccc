#include "economy/store/GiftPackageManager.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/DateTime.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace Gridwell {

using Json = nlohmann::ordered_json;
namespace Format = Engine::Format;

void GiftPackageManager::Initial(const std::vector<std::shared_ptr<ProductEntity>>& products) {
	try {
		if (!isRegistered) {
			Pelkan::SaveManager::Instance().Register(this);
			isRegistered = true;
		}
		Products = products;
		try {
			auto parts = Format::Split(ConfigHelper::Instance().ShowGiftPackageConditions, ',');
			ShowLevel = parts.size() > 0 ? Format::ParseInt(parts[0]).value_or(16) : 16;
			ShowCoins = parts.size() > 1 ? Format::ParseInt(parts[1]).value_or(300) : 300;
		} catch (...) {
			Pelkan::EventLog::Instance().ReportException(_LogTag, "解析大礼包展示条件", std::current_exception());
		}
		try {
			const Json& record = Pelkan::SaveManager::Instance().LoadSave(this);
			if (record.is_object() && record.contains("SpecialOffers") && record["SpecialOffers"].is_array()) {
				SpecialOffers.clear();
				for (const Json& offer : record["SpecialOffers"])
					SpecialOffers.push_back(ProductEntity::FromJson(offer));
			}
		} catch (...) {
			Pelkan::EventLog::Instance().ReportException(_LogTag, "解析大礼包存档数据", std::current_exception());
		}
		HasStart = true;
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "初始化大礼包", std::current_exception());
	}
}

void GiftPackageManager::Initial() {
	if (!HasStart)
		Initial(ConfigHelper::Instance().ProductList);
}

void GiftPackageManager::ParseGiftPackage(const std::string& json) {
	try {
		const Engine::DateTime now = Engine::DateTime::UtcNow();
		for (const auto& product : ProductEntity::ParseList(json)) {
			const bool valid = !product->Id.empty() && (!product->BeginTime || *product->BeginTime <= now) &&
			                   (!product->EndTime || now < *product->EndTime);
			if (!valid) {
				Pelkan::Log::Info(_LogTag, "商品[" + product->Id + "]不符合要求或已过期");
				continue;
			}
			product->ProductType = ProductType::DailyPackage;
			product->IsShowOnStore = false;
			auto same = std::find_if(SpecialOffers.begin(), SpecialOffers.end(),
			                         [&](const auto& offer) { return offer->Id == product->Id; });
			if (same != SpecialOffers.end()) {
				*same = product;
				Pelkan::Log::Info(_LogTag, "更新主题礼包[" + product->Id + "]");
			} else {
				SpecialOffers.push_back(product);
				Pelkan::Log::Info(_LogTag, "添加主题礼包[" + product->Id + "]");
			}
		}
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "解析主题礼包", std::current_exception());
	}
}

Json GiftPackageManager::GetSaveData() {
	Json offers = Json::array();
	for (const auto& offer : SpecialOffers)
		offers.push_back(offer->ToJson());
	Json record;
	record["SpecialOffers"] = std::move(offers);
	return record;
}

} // namespace Gridwell
