/*
 * Keeps the piggy bank's state in Context: decides at start-up whether the bank runs, fills it
 * level by level, offers its product and closes it once that is bought. Initial has to come first,
 * since it sets the parameters the other methods read, restores the save and opens the bank
 * through HasStart. From then on HasValid gates the product, the popup and both event handlers. A
 * purchase arrives as an event or shows up in the synchronized user data, and both routes end in
 * AfterPurchased.
 */
#include "economy/store/PiggyBankManager.h"

#include "core/framework/CheckedNumber.h"
#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/Format.h"
#include "play/sources/ActiveLevel.h"

#include <charconv>

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;

namespace {

// A saved flag: a boolean, a number or a text that reads as one; anything else keeps the default.
void ReadFlag(const nlohmann::ordered_json& record, const char* key, bool& field) {
	auto found = record.find(key);
	if (found == record.end())
		return;
	if (found->is_boolean())
		field = found->get<bool>();
	else if (found->is_number_integer())
		field = found->get<int64_t>() != 0;
	else if (found->is_string()) {
		// The spellings are matched exactly: the text "TRUE" or "1" leaves the field as it was,
		// while the number 1 sets it.
		const std::string text = found->get<std::string>();
		if (text == "True" || text == "true")
			field = true;
		else if (text == "False" || text == "false")
			field = false;
	}
}

void ReadCount(const nlohmann::ordered_json& record, const char* key, int& field) {
	auto found = record.find(key);
	if (found == record.end() || !found->is_string()) {
		// A number out of range keeps the field and says so.
		Pelkan::ReadNumber(record, key, field, PiggyBankManager::_LogTag);
		return;
	}
	// from_chars has to consume the whole text: "120" gives 120, while "120x" and " 120" keep the
	// field and log a warning.
	const std::string text = found->get<std::string>();
	int value = 0;
	auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
	if (error == std::errc() && end == text.data() + text.size())
		field = value;
	else
		Log::Warn(PiggyBankManager::_LogTag, std::string(key) + " of \"" + text.substr(0, 40) +
		                                         "\" is not a usable number; kept " + std::to_string(field));
}

} // namespace

PiggyBankParameters PiggyBankManager::StartParameters() {
	const ConfigHelper& config = ConfigHelper::Instance();
	return PiggyBankParameters{config.ShowPiggyBankMinLevel, config.PiggyBankCoinPerLevel, config.PiggyBankMaxCoins,
	                           ResPath::PiggyBankProductId};
}

void PiggyBankManager::Initial(std::optional<PiggyBankParameters> parameters) {
	try {
		if (parameters)
			Context.Parameters = std::move(parameters);
		if (!Context.Parameters) {
			Log::Error(_LogTag, "参数不可为空");
			return;
		}
		// Initial may run again, so the registration is remembered and made once.
		if (!isRegistered) {
			Pelkan::SaveManager::Instance().Register(this);
			isRegistered = true;
		}
		const UserInfo& user = UserInfo::Instance();
		if (user.PassedLevel() < Context.Parameters->StartLevel) {
			Log::Info(_LogTag, Fill("未达到金猪商品展示最小关卡:{0}", Context.Parameters->StartLevel));
			return;
		}
		if (user.PurchasedGoods().count(Context.ProductId())) {
			Log::Info(_LogTag, "已购买金猪商品,不再展示");
			return;
		}
		// The save is read before FindProduct, which takes the product's coins only while
		// CurrentCoin is not positive; a saved count of 300 therefore stays 300.
		LoadData();
		if (Context.HasPurchased) {
			Log::Info(_LogTag, "已购买金猪商品,不再展示");
			return;
		}
		FindProduct();
		if (!Context.Product) {
			const std::string remark = "无有效商品(ID:" + Context.ProductId() + ")";
			Log::Error(_LogTag, remark);
			Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Feedback,
			                                                                "PiggyBank", "MissingProduct", remark,
			                                                                Pelkan::EventPriority::Normal));
			return;
		}
		// Subscribed at most once, however often Initial runs. The handlers test HasValid
		// themselves, so they can stay registered after the purchase.
		if (!isListening) {
			auto& bus = Pelkan::EventManager::Instance();
			bus.RegisterEventHandler(Pelkan::EventId::Purchase(),
			                         Engine::MakeDelegate(this, &PiggyBankManager::OnPurchase));
			bus.RegisterEventHandler(Pelkan::EventId::SynchronizedData(),
			                         Engine::MakeDelegate(this, &PiggyBankManager::OnSynchronizedData));
			isListening = true;
		}
		Context.HasStart = true;
		Log::Info(_LogTag,
		          Fill("金币:{0},溢出:{1},已购买:{2}", Context.CurrentCoin, Context.HasMaxedOut, Context.HasPurchased));
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "初始化金猪", std::current_exception());
	}
}

// Keeps the first catalogue entry whose Id matches and searches again only while none has been
// found. A bank without a positive count starts from the product's own Coins.
void PiggyBankManager::FindProduct() {
	if (Context.Product)
		return;
	for (const auto& product : ConfigHelper::Instance().ProductList) {
		if (product && product->Id == Context.ProductId()) {
			Context.Product = product;
			break;
		}
	}
	if (Context.Product && Context.CurrentCoin <= 0)
		Context.CurrentCoin = Context.Product->Coins;
}

void PiggyBankManager::LoadData() {
	const nlohmann::ordered_json& record = Pelkan::SaveManager::Instance().LoadSave(this);
	if (!record.is_object() || record.empty())
		return;
	// HasStart drops first, so a record without that key leaves it false; the other fields keep
	// their present values when their key is missing.
	Context.HasStart = false;
	ReadFlag(record, "HasStart", Context.HasStart);
	ReadCount(record, "CurrentCoin", Context.CurrentCoin);
	ReadFlag(record, "HasMaxedOut", Context.HasMaxedOut);
	ReadFlag(record, "HasPurchased", Context.HasPurchased);
	ReadFlag(record, "HasPopup", Context.HasPopup);
}

nlohmann::ordered_json PiggyBankManager::GetSaveData() {
	nlohmann::ordered_json record;
	record["HasStart"] = Context.HasStart;
	record["CurrentCoin"] = Context.CurrentCoin;
	record["HasMaxedOut"] = Context.HasMaxedOut;
	record["HasPurchased"] = Context.HasPurchased;
	record["HasPopup"] = Context.HasPopup;
	return record;
}

// Tests only that parameters exist; whether the bank is running is for the caller to decide.
void PiggyBankManager::AddCoins() {
	if (!Context.Parameters)
		return;
	const int before = Context.CurrentCoin;
	// The sum is made in 64 bits and cut to INT32_MAX, so it cannot overflow int. With 50 coins a
	// level and a cap of 1000, 980 becomes 1030, is stored as 1000 and sets HasMaxedOut.
	const int64_t added = static_cast<int64_t>(before) + Context.Parameters->CoinIncreaseUnit;
	Context.CurrentCoin = static_cast<int>(std::min<int64_t>(added, INT32_MAX));
	if (Context.CurrentCoin >= Context.Parameters->MaxCoins) {
		Context.HasMaxedOut = true;
		Context.CurrentCoin = Context.Parameters->MaxCoins;
	}
	Log::Info(_LogTag, Fill("增加金币:{0}-->{1},溢出:{2}", before, Context.CurrentCoin, Context.HasMaxedOut));
}

std::shared_ptr<ProductEntity> PiggyBankManager::GetProduct() {
	if (!HasValid())
		return nullptr;
	FindProduct();
	// AddCoins changes only CurrentCoin, so the product carries the new amount only after this
	// copy; a product fetched earlier shows the old one until the next call.
	if (Context.Product) {
		if (Context.CurrentCoin <= 0)
			Context.CurrentCoin = Context.Product->Coins;
		else
			Context.Product->Coins = Context.CurrentCoin;
	}
	return Context.Product;
}

bool PiggyBankManager::CheckPopup(const ActiveLevel* level) {
	if (!HasValid() || !Context.HasMaxedOut)
		return false;
	if (level) {
		// Qualifying means LevelIndex 0 of an even category from 4 up, in normal Crush play and
		// started at most once: categories 4 and 6 pass, 2 and 5 do not. HasPopup is not consulted
		// here, so several levels can qualify.
		const LevelData* data = level->levelData.get();
		if (level->GameCategory != GameCategory::Crush || level->PlayMode != PlayMode::Normal ||
		    level->StartTimes() > 1 || !data || data->CategoryNumber % 2 != 0 || data->CategoryNumber < 4 ||
		    data->LevelIndex != 0)
			return false;
	} else {
		if (Context.HasPopup)
			return false;
		// Spends the single offer made without a level; the flag is part of the saved record.
		Context.HasPopup = true;
	}
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Enqueue("PiggyBankPopup", {});
	return true;
}

void PiggyBankManager::AfterPurchased() {
	// The flag is set before the event is raised, so a listener that asks HasValid or GetProduct
	// already finds the bank closed.
	Context.HasPurchased = true;
	Log::Info(_LogTag, "购买了金猪商品");
	OnPurchased.Invoke();
}

void PiggyBankManager::OnPurchase(const Engine::Args& data) {
	// HasValid turns false with the first purchase, so a repeated event does not raise OnPurchased
	// again.
	if (!HasValid())
		return;
	const auto* product = Engine::ArgAt<std::shared_ptr<ProductEntity>>(data, 0);
	if (product && *product && (*product)->Id == Context.ProductId())
		AfterPurchased();
}

void PiggyBankManager::OnSynchronizedData(const Engine::Args&) {
	if (HasValid() && UserInfo::Instance().PurchasedGoods().count(Context.ProductId()))
		AfterPurchased();
}

} // namespace Gridwell
