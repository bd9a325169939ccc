/*
 * Keeps the login, purchase and naming rules of a profile whose plain fields are read and set
 * through inline accessors. A login or a purchase updates several fields together, which the
 * single setters would not do. The text methods only read the profile.
 */
#include "data/profile/UserInfoBase.h"

#include "core/framework/Log.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace Pelkan::Model {

using Engine::DateTime;
namespace Format = Engine::Format;

UserInfoBase::UserInfoBase() : FirstOpenDate(DateTime::Today()), openTime(DateTime::Now()) {}

std::string UserInfoBase::Name() const {
	if (!userName.empty())
		return userName;
	if (!facebookId.empty())
		return facebookId;
	// The last eight characters of a longer id stand in for a name: "1234567890" gives
	// "ID34567890", while "42" gives "ID42".
	return "ID" + (userId.size() <= 8 ? userId : userId.substr(userId.size() - 8));
}

bool UserInfoBase::HasFreeTool() const {
	return std::any_of(freeToolsTimes.begin(), freeToolsTimes.end(),
	                   [](const auto& entry) { return entry.second > 0; });
}

void UserInfoBase::SetFacebookInfo(const std::string& id, const std::string& accessToken) {
	facebookId = id;
	token = accessToken;
	loginSuccess = true;
	// An unset flag makes this login the first; once it holds a value, later calls give false.
	isFirstLogin = !isFirstLogin.has_value();
	lastLoginTime = DateTime::Now();
}

void UserInfoBase::Purchase(const Engine::Decimal& price) {
	costs = costs + price;
	if (price > maxPrice)
		maxPrice = price;
	lastPurchaseDate = DateTime::Today();
	Log::Info(LogTag(), Format::Fill("累计消费:{0},最大单价:{1}", costs, maxPrice));
}

std::string UserInfoBase::OtherInfoText(const nlohmann::ordered_json& otherInfo) {
	std::vector<std::string> pairs;
	// Anything but an object adds no pairs. String values go in without the quotes that dump()
	// would add.
	if (otherInfo.is_object())
		for (const auto& [key, value] : otherInfo.items())
			pairs.push_back(key + ":" + (value.is_string() ? value.get<std::string>() : value.dump()));
	return Format::Join(pairs, ",");
}

std::string UserInfoBase::ToString() const {
	std::vector<std::string> goods(purchasedGoods.begin(), purchasedGoods.end());
	return Format::Fill(
	    "ID:{0},名称:{1},facebookId:{2},等级:{3},金币:{4},分数:{5},累计消费:${6},最大单价:{7},去广告:{8},打开次数:{9},"
	    "上次退出时间:{10},已购商品ID:{11},首次打开日期:{12},其它:{13}",
	    userId, userName, facebookId, passedLevel, coins, gameScore, costs, maxPrice, removeAds, openGameTimes,
	    Format::DateTimeText(lastQuitTime), Format::Join(goods, ","), Format::DateText(FirstOpenDate),
	    OtherInfoText(OtherInfo));
}

} // namespace Pelkan::Model
