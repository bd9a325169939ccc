#pragma once

#include "data/settings/EnvironmentEntity.h"
#include "platform/base/DateTime.h"
#include "platform/base/Decimal.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace Pelkan::Model {

// The framework part of the player profile: identity, social link, counters and purchases.
// Main thread only.
class UserInfoBase {
public:
	UserInfoBase();
	virtual ~UserInfoBase() = default;

	// Identity and social link.
	const std::string& UserId() const { return userId; }
	void SetUserId(std::string v) { userId = std::move(v); }
	const std::string& UserName() const { return userName; }
	void SetUserName(std::string v) { userName = std::move(v); }
	const std::string& FacebookId() const { return facebookId; }
	void SetFacebookId(std::string v) { facebookId = std::move(v); }
	const std::string& FacebookHeadImage() const { return facebookHeadImage; }
	void SetFacebookHeadImage(std::string v) { facebookHeadImage = std::move(v); }
	// Kept only in the enciphered save file, never logged.
	const std::string& Token() const { return token; }
	void SetToken(std::string v) { token = std::move(v); }
	const std::optional<Engine::DateTime>& LastLoginTime() const { return lastLoginTime; }
	void SetLastLoginTime(std::optional<Engine::DateTime> v) { lastLoginTime = v; }
	// Unset: never logged in; true: the current login is the first; false: a later one.
	const std::optional<bool>& IsFirstLogin() const { return isFirstLogin; }
	void SetIsFirstLogin(std::optional<bool> v) { isFirstLogin = v; }

	// Purchases and counters.
	const Engine::Decimal& Costs() const { return costs; }
	void SetCosts(Engine::Decimal v) { costs = v; }
	const Engine::Decimal& MaxPrice() const { return maxPrice; }
	void SetMaxPrice(Engine::Decimal v) { maxPrice = v; }
	int RateStar() const { return rateStar; }
	void SetRateStar(int v) { rateStar = v; }
	bool RemoveAds() const { return removeAds; }
	void SetRemoveAds(bool v) { removeAds = v; }
	int GameScore() const { return gameScore; }
	void SetGameScore(int v) { gameScore = v; }
	int PassedLevel() const { return passedLevel; }
	void SetPassedLevel(int v) { passedLevel = v; }
	int Coins() const { return coins; }
	void SetCoins(int v) { coins = v; }
	// Free uses per tool key, in insertion order.
	nlohmann::ordered_map<std::string, int>& FreeToolsTimes() { return freeToolsTimes; }
	const nlohmann::ordered_map<std::string, int>& FreeToolsTimes() const { return freeToolsTimes; }
	void SetFreeToolsTimes(nlohmann::ordered_map<std::string, int> v) { freeToolsTimes = std::move(v); }
	int OpenGameTimes() const { return openGameTimes; }
	void SetOpenGameTimes(int v) { openGameTimes = v; }
	const std::string& HeadImage() const { return headImage; }
	void SetHeadImage(std::string v) { headImage = std::move(v); }
	const std::optional<Engine::DateTime>& LastPurchaseDate() const { return lastPurchaseDate; }
	void SetLastPurchaseDate(std::optional<Engine::DateTime> v) { lastPurchaseDate = v; }
	std::set<std::string>& PurchasedGoods() { return purchasedGoods; }
	const std::set<std::string>& PurchasedGoods() const { return purchasedGoods; }
	void SetPurchasedGoods(std::set<std::string> v) { purchasedGoods = std::move(v); }

	// Usage counters by name; an object whose values are as the JSON reader gives them.
	nlohmann::ordered_json OtherInfo = nlohmann::ordered_json::object();
	// Local date of the first start.
	Engine::DateTime FirstOpenDate;

	// Run facts.
	const Engine::DateTime& LastQuitTime() const { return lastQuitTime; }
	void SetLastQuitTime(Engine::DateTime v) { lastQuitTime = v; }
	const std::string& LastAppVersion() const { return lastAppVersion; }
	void SetLastAppVersion(std::string v) { lastAppVersion = std::move(v); }
	const Engine::DateTime& OpenTime() const { return openTime; }
	void SetOpenTime(Engine::DateTime v) { openTime = v; }
	bool LoginSuccess() const { return loginSuccess; }
	void SetLoginSuccess(bool v) { loginSuccess = v; }
	const std::shared_ptr<EnvironmentEntity>& EnvironmentInfo() const { return environmentInfo; }
	void SetEnvironmentInfo(std::shared_ptr<EnvironmentEntity> v) { environmentInfo = std::move(v); }

	// Derived values.
	bool HasLogin() const { return isFirstLogin.has_value(); }
	bool CheckIsFirstLogin() const { return !isFirstLogin.has_value() || *isFirstLogin; }
	std::string Name() const;
	bool IsFirstTimeOpen() const { return openGameTimes < 2; }
	bool HasFreeTool() const;

	// Operations.
	void SetFacebookInfo(const std::string& id, const std::string& accessToken);
	void Purchase(const Engine::Decimal& price);
	virtual std::string ToString() const;

	// "a:1,b:2" of the usage counters, values as their JSON text.
	static std::string OtherInfoText(const nlohmann::ordered_json& otherInfo);

protected:
	// Tag of the profile's log lines: the concrete type's name.
	virtual std::string LogTag() const { return "UserInfoBase"; }

private:
	std::string userId;
	std::string userName;
	std::string facebookId;
	std::string facebookHeadImage;
	std::string token;
	std::optional<Engine::DateTime> lastLoginTime;
	std::optional<bool> isFirstLogin;
	Engine::Decimal costs;
	Engine::Decimal maxPrice;
	int rateStar = 0;
	bool removeAds = false;
	int gameScore = 0;
	int passedLevel = 0;
	int coins = 0;
	nlohmann::ordered_map<std::string, int> freeToolsTimes;
	int openGameTimes = 0;
	std::string headImage;
	std::optional<Engine::DateTime> lastPurchaseDate;
	std::set<std::string> purchasedGoods;
	Engine::DateTime lastQuitTime = Engine::DateTime::MinValue();
	std::string lastAppVersion;
	Engine::DateTime openTime;
	bool loginSuccess = false;
	std::shared_ptr<EnvironmentEntity> environmentInfo;
};

} // namespace Pelkan::Model
