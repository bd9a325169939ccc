/*
 * Chooses which gift package is on offer, puts it in the store's catalogue, decides when its popup
 * may open, and saves that state. Initial with a product list restores the saved Context and
 * themed packages; it and ParseGiftPackage both lead to the Initial without arguments, which does
 * the choosing. A themed package that has begun comes first, then a starter, then a daily one.
 * ShowGiftPackage opens the popup, and a purchase, reported by the popup's output or the Purchase
 * event, clears the offer. Context.HasPopup divides an offer's life into the time before and after
 * its first popup.
 */
#include "economy/store/GiftPackageManager.h"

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
#include "online/cloud/ICloudServices.h"
#include "platform/base/Format.h"
#include "platform/device/SafePath.h"

#include <algorithm>
#include <set>

namespace Gridwell {

namespace {

using Json = nlohmann::ordered_json;
using Pelkan::Log;
namespace Format = Engine::Format;

std::string Time(const Engine::DateTime& time) {
	return Format::DateTimeText(time, "yyyy-MM-dd HH:mm:ss");
}

const char* STORE_IMAGES = "Images/StoreImages/";

// The terms of a chosen gift package: sold once, off the store's list, on offer from now for the configured hours.
void OfferFrom(ProductEntity& offer, ProductType type, const Engine::DateTime& now) {
	offer.ProductType = type;
	offer.ProductCagetory = ProductCagetory::OnTime;
	offer.RemoveAds = false;
	// Stays off the store's list until ShowGiftPackage or ShowInStore raises the flag after the
	// popup.
	offer.IsShowOnStore = false;
	offer.IsConsumable = true;
	offer.ImageName = ResPath::GiftPackageDefaultImage;
	// This window is provisional: ShowGiftPackage moves it to start at the first popup and keeps
	// its length.
	offer.BeginTime = now;
	offer.EndTime = now.AddHours(ConfigHelper::Instance().GiftPackageValidTime);
}

} // namespace

GiftPackageManager::GiftPackageManager() {
	// 100 days are 2400 hours, so the first offer passes any configured interval up to that
	// length.
	Context.LastShowGiftPackageTime = Engine::DateTime::UtcNow().AddDays(-100);
}

Engine::DateTime GiftPackageManager::Now() const {
	// Clock, when set, replaces the system time for every check here that goes through Now; the
	// constructor reads the system time directly.
	return Clock ? Clock() : Engine::DateTime::UtcNow();
}

// These names are also the saved form of the type: GetSaveData writes them and Initial compares
// against them. If one is renamed, saves that hold the old name no longer match.
std::string GiftPackageManager::TypeName(GiftPackageType type) {
	switch (type) {
	case GiftPackageType::NewUser:
		return "NewUser";
	case GiftPackageType::OneTime:
		return "OneTime";
	case GiftPackageType::Special:
		return "Special";
	case GiftPackageType::None:
		break;
	}
	return "None";
}

void GiftPackageManager::ReadConditions() {
	// The first value is the lowest passed level for a new offer, the second the most coins a
	// player may hold for a daily one.
	_ShowGiftConditions = {16, 300};
	try {
		const std::string& text = ConfigHelper::Instance().ShowGiftPackageConditions;
		std::vector<std::string> parts;
		// Empty parts are dropped before the positions count, so "20,,500" gives level 20 and 500
		// coins. "20" alone keeps 300 coins, and "0,500" falls back to level 16 because a level
		// below 1 is refused.
		for (const auto& part : Format::Split(text, ','))
			if (!part.empty())
				parts.push_back(part);
		if (!parts.empty()) {
			std::optional<int> level = Format::ParseInt(parts[0]);
			_ShowGiftConditions.first = level && *level >= 1 ? *level : 16;
			if (parts.size() > 1) {
				std::optional<int> coins = Format::ParseInt(parts[1]);
				_ShowGiftConditions.second = coins && *coins >= 0 ? *coins : 300;
			}
		}
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "解析大礼包展示条件", std::current_exception());
		// Both values are reset together, since the failure may have come after the first was
		// already read.
		_ShowGiftConditions = {16, 300};
	}
	Log::Info(_LogTag, Format::Fill("[ShowGiftPackageConditions]Level:{0},Coin:{1}", _ShowGiftConditions.first,
	                                _ShowGiftConditions.second));
}

void GiftPackageManager::Initial(const std::vector<std::shared_ptr<ProductEntity>>& products) {
	try {
		// This flag and the check on purchaseHandler keep a repeated call from registering twice,
		// while the products are appended on each call.
		if (!isRegistered) {
			Pelkan::SaveManager::Instance().Register(this);
			isRegistered = true;
		}
		_ProductList.insert(_ProductList.end(), products.begin(), products.end());
		if (!purchaseHandler)
			purchaseHandler =
			    Pelkan::EventManager::Instance().RegisterEventHandler("Purchase", [this](const Engine::Args& data) {
				    // Catches a purchase made outside the popup, such as from the store's list. It
				    // is matched by Id, because several offers may share one ProductId.
				    const auto* product = Engine::ArgAt<std::shared_ptr<ProductEntity>>(data, 0);
				    if (HasStart && Context.CurrentGiftPackage && product && *product &&
				        (*product)->Id == Context.CurrentGiftPackage->Id)
					    DealAfterPurchaseCurrentGiftPackage();
			    });
		ReadConditions();
		try {
			const Json& record = Pelkan::SaveManager::Instance().LoadSave(this);
			if (record.is_object() && record.contains("Context") && record["Context"].is_string()) {
				const std::string text = record["Context"].get<std::string>();
				Json json = Json::parse(text);
				// Filled apart and assigned only when every field has been read, so a record that
				// throws halfway leaves Context as it was.
				GiftPackageContext context;
				if (json.contains("CurrentGiftPackage") && json["CurrentGiftPackage"].is_object())
					context.CurrentGiftPackage = ProductEntity::FromJson(json["CurrentGiftPackage"]);
				const std::string type = json.value("CurrentGiftPackageType", "None");
				// A name that matches none of the three leaves the type at its default.
				for (auto kind : {GiftPackageType::NewUser, GiftPackageType::OneTime, GiftPackageType::Special})
					if (type == TypeName(kind))
						context.CurrentGiftPackageType = kind;
				context.HasShowNewUserGiftPackage = json.value("HasShowNewUserGiftPackage", false);
				context.GiftPackageIndex = json.value("GiftPackageIndex", -1);
				if (json.contains("LastShowGiftPackageTime") && json["LastShowGiftPackageTime"].is_string())
					if (auto time = Format::ParseDateTime(json["LastShowGiftPackageTime"].get<std::string>()))
						context.LastShowGiftPackageTime = *time;
				context.HasPopup = json.value("HasPopup", false);
				Context = context;
				Log::Info(_LogTag, text);
			}
			if (record.is_object() && record.contains("GiftPackageList") && record["GiftPackageList"].is_string()) {
				// ParseGiftPackage ends by calling Initial itself, hence the return. The true lets
				// packages that began on an earlier day stay.
				ParseGiftPackage(record["GiftPackageList"].get<std::string>(), true);
				return;
			}
		} catch (...) {
			// A broken save is reported and then passed over, so the choice below still runs.
			Pelkan::EventLog::Instance().ReportException(_LogTag, "解析大礼包存档数据", std::current_exception());
		}
		Initial();
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "初始化大礼包", std::current_exception());
	}
}

void GiftPackageManager::ParseGiftPackage(const std::string& json) {
	ParseGiftPackage(json, false);
}

void GiftPackageManager::ParseGiftPackage(const std::string& json, bool fromSave) {
	std::set<std::string> known;
	// Ids held before this text is read; a package with one of them replaces the old entry.
	for (const auto& pack : _SpecialProductList)
		known.insert(pack->Id);
	try {
		const Engine::DateTime now = Now();
		const Engine::DateTime today = now.Date();
		for (const auto& product : ProductEntity::ParseList(json)) {
			// A newly received package must begin today or later, while a saved one may already be
			// running. Both need an id, a beginning and an end at least three minutes away: at
			// 10:00, an end of 10:02 is refused and 10:03 accepted.
			const bool valid = !product->Id.empty() && product->BeginTime &&
			                   (fromSave || *product->BeginTime >= today) && product->EndTime &&
			                   *product->EndTime >= now.AddMinutes(3);
			if (!valid) {
				Log::Info(_LogTag, "商品[" + product->Id + "]不符合要求或已过期");
				continue;
			}
			// A picture name from outside must stay a plain file name of the download folder.
			if (!product->ImageName.empty() && product->ImageName.rfind(STORE_IMAGES, 0) != 0 &&
			    !Engine::SafeJoin(ResPath::DownloadImagePath(), product->ImageName)) {
				Log::Warn(_LogTag, "礼包[" + product->Id + "]的图片名不安全,已忽略:" + product->ImageName);
				product->ImageName.clear();
			}
			// Set whatever the text says, so a themed package is a timed, consumable product that
			// starts off the store's list.
			product->ProductType = ProductType::DailyPackage;
			product->ProductCagetory = ProductCagetory::OnTime;
			product->IsConsumable = true;
			product->IsShowOnStore = false;
			if (known.count(product->Id)) {
				auto same = std::find_if(_SpecialProductList.begin(), _SpecialProductList.end(),
				                         [&](const auto& pack) { return pack->Id == product->Id; });
				if (same != _SpecialProductList.end()) {
					Log::Info(_LogTag, "删除原有礼包后重新添加");
					_SpecialProductList.erase(same);
				}
				Log::Info(_LogTag, "更新主题礼包[" + product->Id + "]");
			} else {
				Log::Info(_LogTag, "添加主题礼包[" + product->Id + "]");
			}
			// A replaced package moves to the end of the list. Order matters, since Initial takes
			// the first one that has begun.
			_SpecialProductList.push_back(product);
		}
	} catch (...) {
		auto parameters = std::make_shared<Pelkan::EventParameters>();
		parameters->Set("Content", json);
		Pelkan::EventLog::Instance().ReportException(_LogTag, "解析主题礼包", std::current_exception(), parameters);
	}
	// Runs after a failure too, with the packages that were added before it.
	Initial();
	DownloadImages();
}

void GiftPackageManager::DownloadImages() {
	auto* services = Pelkan::ICloudServices::Current();
	// Nothing is queued for later when the backend isn't ready; the next ParseGiftPackage tries
	// again.
	if (_SpecialProductList.empty() || !services || !services->IsBackendReady())
		return;
	std::vector<std::string> paths;
	// Names under STORE_IMAGES are not downloaded, and a name SafeJoin refuses is left out.
	for (const auto& pack : _SpecialProductList)
		if (!pack->ImageName.empty() && pack->ImageName.rfind(STORE_IMAGES, 0) != 0)
			if (auto path = Engine::SafeJoin(ResPath::DownloadImagePath(), pack->ImageName))
				paths.push_back(path->string());
	if (paths.empty())
		return;
	CommHelper::DwonLoadFiles(ConfigHelper::Instance().GiftPackageImageInFirebaseStorage(), paths, 0, {},
	                          [] { Log::Info(_LogTag, "礼包节日素材下载完成"); });
}

void GiftPackageManager::Initial() {
	// An offer that is already running is kept, so later package lists can't replace it. After a
	// purchase the offer is null and the choice below can run again.
	if (HasStart && Context.CurrentGiftPackage) {
		Log::Info(_LogTag, "已初始化");
		return;
	}
	const Engine::DateTime now = Now();
	// A reference, so what the Select methods put into Context shows up in offer at once. A copy
	// would stay null after them.
	auto& offer = Context.CurrentGiftPackage;
	if (offer) {
		if (!offer->EndTime) {
			Log::Info(_LogTag, "加载保存的数据当前礼包无截止时间,视为无效");
			// With five minutes or less to go, an offer counts as over: at 12:00, an end of 12:05
			// is dropped and 12:06 kept.
			offer = nullptr;
		} else if (*offer->EndTime <= now.AddMinutes(5)) {
			Log::Info(_LogTag, "礼包[" + offer->Id + "](" + offer->ProductId + ")失效,删除");
			const bool starter = Context.CurrentGiftPackageType == GiftPackageType::NewUser;
			offer = nullptr;
			// The next starter follows an expired one directly, without waiting for the interval
			// or checking the level. If none is left, the ordinary choice below goes on.
			if (starter)
				SelectNewUserGiftPackage();
		}
	}
	if (!offer) {
		// Counted from the last first popup, not from the last choice. With an interval of 24, a
		// popup 20 hours ago means no new offer yet.
		const double hours = (now - Context.LastShowGiftPackageTime).TotalHours();
		const int interval = ConfigHelper::Instance().GiftPackageInterval;
		if (hours < interval) {
			Log::Info(_LogTag, Format::Fill("上次展示礼包时间:{0}UTC,必须间隔{1}h才能展示下一个礼包",
			                                Time(Context.LastShowGiftPackageTime), interval));
			return;
		}
		if (!_SpecialProductList.empty()) {
			Log::Info(_LogTag, Format::Fill("加载了{0}个主题礼包", static_cast<int>(_SpecialProductList.size())));
			auto& catalogue = ConfigHelper::Instance().ProductList;
			// Holds the store's product ids as they were, so a themed package whose ProductId is
			// already sold there isn't added beside it.
			std::set<std::string> skus;
			for (const auto& product : catalogue)
				if (product)
					skus.insert(product->ProductId);
			// Runs backwards, because erasing an entry shifts only those behind it, which have
			// been visited already.
			for (size_t i = _SpecialProductList.size(); i-- > 0;) {
				const auto& pack = _SpecialProductList[i];
				if (pack->EndTime && *pack->EndTime <= now.AddMinutes(5))
					_SpecialProductList.erase(_SpecialProductList.begin() + static_cast<std::ptrdiff_t>(i));
				else if (!skus.count(pack->ProductId))
					catalogue.push_back(pack);
			}
		}
		const UserInfo& user = UserInfo::Instance();
		// The level applies to every kind of new offer; the coin limit further down applies only
		// to daily ones.
		if (user.PassedLevel() < _ShowGiftConditions.first) {
			Log::Info(_LogTag,
			          Format::Fill("没有达到展示大礼包条件(关卡:>={0}),不可展示礼包", _ShowGiftConditions.first));
		} else {
			for (const auto& pack : _SpecialProductList) {
				// A themed package still to come is passed over and stays in the list for a later
				// call.
				if (pack->BeginTime && *pack->BeginTime <= now) {
					offer = pack;
					Context.CurrentGiftPackageType = GiftPackageType::Special;
					Context.HasPopup = false;
					Log::Info(_LogTag, "主题礼包[" + pack->Id + "](" + pack->ProductName + ")生效,有效时间段:" +
					                       Time(*pack->BeginTime) + "--" + (pack->EndTime ? Time(*pack->EndTime) : ""));
					break;
				}
			}
			// Starters begin here only once; the later ones come through the expiry branch above.
			if (!offer && !Context.HasShowNewUserGiftPackage)
				SelectNewUserGiftPackage();
			if (!offer) {
				// The limit itself still qualifies: with 300, a player holding 300 coins gets an
				// offer and one holding 301 doesn't.
				if (user.Coins() > _ShowGiftConditions.second)
					Log::Info(_LogTag, Format::Fill("没有达到展示日常礼包条件(关卡:>={0},金币:<={1}),不可展示礼包",
					                                _ShowGiftConditions.first, _ShowGiftConditions.second));
				else
					SelectDailyGiftPackage();
			}
		}
	}
	if (offer) {
		// ShowInStore and the purchase handling find the offer by its Id, so it can't stay empty.
		if (offer->Id.empty()) {
			Log::Info(_LogTag, "礼包ID为空,生成ID(ProductId:" + offer->ProductId + ")");
			offer->Id = GenerateId(offer->ProductId);
		}
		ShowInStore();
		// From here on the Purchase event is acted on and a repeated Initial leaves the offer
		// alone.
		HasStart = true;
		Log::Info(_LogTag,
		          Format::Fill("大礼包初始化完成,当前有生效的礼包,ID:{0},商品类型;{1},礼包类型:{2},失效时间:{3}UTC",
		                       offer->Id, EnumName(offer->ProductType), TypeName(Context.CurrentGiftPackageType),
		                       offer->EndTime ? Time(*offer->EndTime) : "") +
		              offer->ToJson().dump());
	} else {
		Log::Info(_LogTag, "当前没有生效的礼包");
	}
}

void GiftPackageManager::SelectNewUserGiftPackage() {
	// Raised before use, so -1 leads to the first starter. With two starters, 0 and 1 pick them in
	// turn; 2 picks none and the index goes back to -1.
	++Context.GiftPackageIndex;
	std::vector<std::shared_ptr<ProductEntity>> starters;
	for (const auto& product : _ProductList)
		if (product && product->ProductType == ProductType::StarterPackage)
			starters.push_back(product);
	const int count = static_cast<int>(starters.size());
	if (Context.GiftPackageIndex >= 0 && Context.GiftPackageIndex < count) {
		auto& offer = starters[static_cast<size_t>(Context.GiftPackageIndex)];
		// Changes the entity in _ProductList itself, unlike the daily offer, which is made as a
		// copy.
		OfferFrom(*offer, ProductType::StarterPackage, Now());
		Context.CurrentGiftPackage = offer;
		Context.CurrentGiftPackageType = GiftPackageType::NewUser;
		Context.HasPopup = false;
		Context.HasShowNewUserGiftPackage = true;
		Log::Info(_LogTag, "选取[" + offer->ProductId + "]作为新手礼包展示");
	}
	// The check for an offer keeps the index when the last starter has just been picked; it goes
	// back only when nothing is on offer.
	if (!Context.CurrentGiftPackage && Context.GiftPackageIndex >= count - 1) {
		Log::Info(_LogTag, "新手礼包都已经展示完了");
		Context.GiftPackageIndex = -1;
	}
}

// Looks for the dearest bought product still in _ProductList, and uses the price kept in UserInfo
// when none of them is found there.
Engine::Decimal GiftPackageManager::CalculateUserMaxPrice() const {
	const auto& bought = UserInfo::Instance().PurchasedGoods();
	std::optional<Engine::Decimal> highest;
	for (const auto& product : _ProductList)
		if (product && bought.count(product->Id) && (!highest || product->Price > *highest))
			highest = product->Price;
	return highest.value_or(UserInfo::Instance().MaxPrice());
}

void GiftPackageManager::SelectDailyGiftPackage() {
	const UserInfo& user = UserInfo::Instance();
	const bool neverPaid = user.Costs() <= Engine::Decimal();
	std::vector<std::shared_ptr<ProductEntity>> candidates;
	if (neverPaid) {
		Log::Info(_LogTag, "没有购买记录,选取价格区间(0.99,24.99]的日常礼包");
		// The lower bound is left out and the upper one included: 0.99 doesn't qualify, 24.99
		// does.
		for (const auto& product : _ProductList)
			if (product && product->ProductType == ProductType::DailyPackage &&
			    product->Price > *Engine::Decimal::Parse("0.99") && product->Price <= *Engine::Decimal::Parse("24.99"))
				candidates.push_back(product);
	} else {
		Engine::Decimal reference = CalculateUserMaxPrice();
		Log::Info(_LogTag, Format::Fill("购买商品单价最高价格:{0}", reference.ToString()));
		// The cap keeps a choice open for big spenders: after a purchase at 49.99 the reference is
		// 24.98, so a 24.99 package still qualifies. After one at 4.99, every daily package above
		// 4.99 does, with no upper bound.
		if (reference > *Engine::Decimal::Parse("24.98"))
			reference = *Engine::Decimal::Parse("24.98");
		for (const auto& product : _ProductList)
			if (product && product->ProductType == ProductType::DailyPackage && product->Price > reference)
				candidates.push_back(product);
	}
	// Cheapest first, with equal prices in list order, so the index walks the candidates in a
	// steady sequence.
	std::stable_sort(candidates.begin(), candidates.end(),
	                 [](const auto& a, const auto& b) { return a->Price < b->Price; });
	Log::Info(_LogTag, Format::Fill("有{0}个满足要求", static_cast<int>(candidates.size())));
	if (candidates.empty())
		return;
	++Context.GiftPackageIndex;
	// Wraps round after the last candidate: with three, an index of 2 rises to 3 and starts again
	// at 0.
	if (Context.GiftPackageIndex < 0 || Context.GiftPackageIndex >= static_cast<int>(candidates.size()))
		Context.GiftPackageIndex = 0;
	const ProductEntity& chosen = *candidates[static_cast<size_t>(Context.GiftPackageIndex)];
	// A new entity, so the offer's own Id and time window don't alter the listed product. Only the
	// fields named here are carried over; a new field that offers need must be added too.
	auto offer = std::make_shared<ProductEntity>();
	offer->Id = GenerateId(chosen.ProductId);
	offer->ProductId = chosen.ProductId;
	offer->ProductName = chosen.ProductName;
	offer->Coins = chosen.Coins;
	offer->Describe = chosen.Describe;
	offer->Price = chosen.Price;
	offer->PopupId = chosen.PopupId;
	offer->Discount = chosen.Discount;
	offer->DisplayModeWhenPurchase = chosen.DisplayModeWhenPurchase;
	for (const auto& [key, count] : chosen.Tools)
		offer->Tools[key] = count;
	OfferFrom(*offer, ProductType::DailyPackage, Now());
	Context.CurrentGiftPackage = offer;
	Context.CurrentGiftPackageType = GiftPackageType::OneTime;
	Context.HasPopup = false;
	Log::Info(_LogTag,
	          neverPaid ? "选取[" + offer->ProductId + "]日常礼包" : "选取[" + offer->ProductId + "]作为日常礼包");
}

// The time makes each offer of the same product distinct, so buying one isn't mistaken for buying
// a later one.
std::string GiftPackageManager::GenerateId(const std::string& productId) const {
	return productId + "_" + std::to_string(Now().Ticks());
}

void GiftPackageManager::ShowInStore() {
	// Needs a current offer, which is read here without a check; both callers make sure of it.
	auto& offer = Context.CurrentGiftPackage;
	auto& catalogue = ConfigHelper::Instance().ProductList;
	auto same = std::find_if(catalogue.begin(), catalogue.end(),
	                         [&](const auto& product) { return product && product->Id == offer->Id; });
	// Removing the entry with the same Id first leaves the offer in the catalogue once, however
	// often this runs.
	if (same != catalogue.end()) {
		Log::Info(_LogTag, "商店存在商品" + offer->Id + ",移除后重新加入到商店列表");
		catalogue.erase(same);
	}
	catalogue.push_back(offer);
	Pelkan::EventManager::Instance().SendEvent("ProductInfoChanged");
	Log::Info(_LogTag, "将" + offer->Id + "加入到商店列表");
	// Puts an offer restored from a save back on the store's list if it had its popup in an
	// earlier session.
	if (Context.HasPopup) {
		offer->IsShowOnStore = true;
		Log::Info(_LogTag, "在商店设置商品" + offer->Id + "可展示");
	}
}

// True only before the first popup, and only with both times set. CanShowGiftPackageTimer needs
// HasPopup instead, so the two never hold for the same state.
bool GiftPackageManager::EnableShowGiftPackage() const {
	const auto& offer = Context.CurrentGiftPackage;
	const Engine::DateTime now = Now();
	return !HasPurchaseGiftPackage && offer && !Context.HasPopup && offer->BeginTime && *offer->BeginTime <= now &&
	       offer->EndTime && *offer->EndTime > now;
}

std::pair<bool, std::shared_ptr<ProductEntity>> GiftPackageManager::CanShowGiftPackageTimer() const {
	const auto& offer = Context.CurrentGiftPackage;
	const Engine::DateTime now = Now();
	// Unlike the check before the first popup, a missing beginning or end counts as no limit.
	if (!HasPurchaseGiftPackage && offer && Context.HasPopup && (!offer->BeginTime || *offer->BeginTime <= now) &&
	    (!offer->EndTime || *offer->EndTime > now))
		return {true, offer};
	return {false, nullptr};
}

bool GiftPackageManager::ShowGiftPackage(bool isClick, bool autoTrigger) {
	auto offer = Context.CurrentGiftPackage;
	const Engine::DateTime now = Now();
	if (HasPurchaseGiftPackage || !offer || (offer->BeginTime && *offer->BeginTime > now) ||
	    (offer->EndTime && *offer->EndTime <= now)) {
		Log::Info(_LogTag, "不满足礼包展示条件");
		return false;
	}
	// Without a click the popup opens once per offer; a click may open it again until the offer
	// ends.
	if (!isClick && Context.HasPopup) {
		Log::Info(_LogTag, "礼包[" + offer->ProductId + "]已弹窗展示过,不再展示");
		return false;
	}
	if (!Context.HasPopup) {
		Context.HasPopup = true;
		// Starts the wait that Initial checks before it chooses another offer.
		Context.LastShowGiftPackageTime = now;
		if (Context.GiftPackageIndex < 0)
			Context.GiftPackageIndex = 0;
		if (Context.CurrentGiftPackageType != GiftPackageType::Special && offer->BeginTime && offer->EndTime) {
			// The length is taken before either time changes. An offer chosen for 10:00 to 22:00
			// and first shown at 15:00 then runs until 03:00, so the player gets the full time.
			// Themed packages keep their fixed dates.
			const Engine::TimeSpan length = *offer->EndTime - *offer->BeginTime;
			offer->BeginTime = now;
			offer->EndTime = now + length;
			Log::Info(_LogTag, "重置后的有效时间段:" + Time(*offer->BeginTime) + "--" + Time(*offer->EndTime));
		}
		// Raised before ShowInStore, whose event tells listeners that the products have changed.
		offer->IsShowOnStore = true;
		ShowInStore();
	}
	if (!isClick)
		Pelkan::EventManager::Instance().SendEvent("ShowGiftPackageTimer");
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Enqueue(
		    "GiftPackagePopup",
		    [this](bool cancelled, const Engine::Args& output) {
			    const bool* bought = Engine::ArgAt<bool>(output, 0);
			    // Only a popup closed after its purchase puts true first in the output; any other
			    // closing leaves the offer in place.
			    if (!cancelled && bought && *bought)
				    DealAfterPurchaseCurrentGiftPackage();
		    },
		    Engine::MakeArgs(offer));
	if (autoTrigger)
		Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
		    _LogTag, Pelkan::EventCategory::Feedback, "ShowPackageGift", TypeName(Context.CurrentGiftPackageType),
		    "展示大礼包[" + offer->ProductId + "]", Pelkan::EventPriority::Normal));
	return true;
}

void GiftPackageManager::DealAfterPurchaseCurrentGiftPackage() {
	// Copied before the offer is cleared, because the catalogue is searched by it afterwards.
	const std::string id = Context.CurrentGiftPackage ? Context.CurrentGiftPackage->Id : std::string();
	// While this is set, none of the show checks pass. It isn't part of the saved data.
	HasPurchaseGiftPackage = true;
	Log::Info(_LogTag, "购买了大礼包:" + id);
	// The next daily choice starts at its cheapest candidate either way: -1 rises to 0, and 1000
	// rises past a shorter list and wraps to 0. The type is left as it is, so a second report of
	// the same purchase sets the same index.
	Context.GiftPackageIndex = Context.CurrentGiftPackageType == GiftPackageType::NewUser ? 1000 : -1;
	Log::Info(_LogTag, Format::Fill("购买后下标置为:{0}", Context.GiftPackageIndex));
	Context.CurrentGiftPackage = nullptr;
	auto& catalogue = ConfigHelper::Instance().ProductList;
	// An empty id matches nothing, so a call without a current offer can't remove a product that
	// has no Id.
	auto same = std::find_if(catalogue.begin(), catalogue.end(),
	                         [&](const auto& product) { return product && !id.empty() && product->Id == id; });
	if (same != catalogue.end()) {
		(*same)->IsShowOnStore = false;
		Log::Info(_LogTag, "从商店移除商品[" + id + "]");
		catalogue.erase(same);
	}
}

// Initial reads back these same keys and expects both entries as strings, so Context is dumped to
// text instead of nested. With no offer a JSON null is written, which Initial takes as none.
Json GiftPackageManager::GetSaveData() {
	Json context;
	context["CurrentGiftPackage"] = Context.CurrentGiftPackage ? Context.CurrentGiftPackage->ToJson() : Json();
	context["CurrentGiftPackageType"] = TypeName(Context.CurrentGiftPackageType);
	context["HasShowNewUserGiftPackage"] = Context.HasShowNewUserGiftPackage;
	context["GiftPackageIndex"] = Context.GiftPackageIndex;
	context["LastShowGiftPackageTime"] = Format::IsoText(Context.LastShowGiftPackageTime);
	context["HasPopup"] = Context.HasPopup;
	Json record;
	record["Context"] = context.dump();
	record["GiftPackageList"] = ProductEntity::ListText(_SpecialProductList);
	return record;
}

} // namespace Gridwell
