/*
 * Connects the game to Facebook through SocialSdk: login, profile and friend queries, sharing and
 * event reports. Initial comes first; until InitCompleted sets the flag, Login fails at once and
 * UploadLog keeps events in a cache, which InitCompleted then sends. The profile and friend
 * queries log in first when there is no session, and move each Graph reply to the main thread
 * before parsing it. Config, stored by Initial, supplies the permissions, picture sizes and page
 * size they use.
 */
#include "online/social/FacebookAccount.h"

#include "core/framework/EventEntity.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "platform/base/Format.h"
#include "platform/sdk/SocialSdk.h"

#include <algorithm>

namespace Pelkan {

namespace Format = Engine::Format;
using Engine::SocialSdk;

namespace {

SocialSdk& Sdk() {
	return SocialSdk::Instance();
}

// Takes a JSON integer or a string of digits: 120 and "120" both give 120, while 12.5, "12.5" and
// "" give none. The limit of 9 characters keeps std::stoi within a 32-bit int, as 999999999 still
// fits. A float holds whole numbers exactly only up to 16777216, so larger ones may be rounded.
std::optional<float> IntegerOf(const nlohmann::json& value) {
	std::string text = value.is_string() ? value.get<std::string>() : value.is_number_integer() ? value.dump() : "";
	if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos || text.size() > 9)
		return std::nullopt;
	return static_cast<float>(std::stoi(text));
}

// A missing or null field reads as "". A value that is not a string is returned as its JSON text,
// so a numeric id 42 becomes "42".
std::string TextOf(const nlohmann::json& object, const char* name) {
	auto it = object.find(name);
	if (it == object.end() || it->is_null())
		return "";
	return it->is_string() ? it->get<std::string>() : it->dump();
}

// Numbers and booleans keep their JSON type; the remaining kinds, such as strings and decimals,
// become text through EventValueText. If a name occurs twice, the later value replaces the earlier
// one.
nlohmann::json ParameterJson(const EventParameters& parameters) {
	nlohmann::json json = nlohmann::json::object();
	for (const auto& [name, value] : parameters) {
		if (const auto* i = std::get_if<int32_t>(&value))
			json[name] = *i;
		else if (const auto* l = std::get_if<int64_t>(&value))
			json[name] = *l;
		else if (const auto* d = std::get_if<double>(&value))
			json[name] = *d;
		else if (const auto* f = std::get_if<float>(&value))
			json[name] = *f;
		else if (const auto* b = std::get_if<bool>(&value))
			json[name] = *b;
		else
			json[name] = EventValueText(value);
	}
	return json;
}

// Graph answers arrive on a worker; the account answers on the main thread.
void OnMain(std::function<void()> action) {
	// The action may run after its caller has returned, so the lambdas passed in capture by value.
	InvokeOnMainThread::Action(std::move(action));
}

} // namespace

// Expects the shape {"id", "name", "picture": {"data": {"url", "height", "width"}}} and tolerates
// gaps at each level. Anything but an object gives a blank person, which also covers the discarded
// value that a failed non-throwing parse returns.
AccountInfoEntity AccountInfoEntity::Parse(const nlohmann::json& graph) {
	AccountInfoEntity person;
	if (!graph.is_object())
		return person;
	person.Id = TextOf(graph, "id");
	person.Name = TextOf(graph, "name");
	auto picture = graph.find("picture");
	if (picture != graph.end() && picture->is_object()) {
		auto data = picture->find("data");
		if (data != picture->end() && data->is_object()) {
			person.PictureUri = TextOf(*data, "url");
			if (auto height = data->find("height"); height != data->end())
				person.PictureHeight = IntegerOf(*height);
			if (auto width = data->find("width"); width != data->end())
				person.PictureWidth = IntegerOf(*width);
		}
	}
	return person;
}

std::string AccountInfoEntity::ToString() const {
	// Cuts a size to whole pixels and prints a missing one as nothing: width 50 without a height
	// ends in "PictureWidth:50,PictureHeight:".
	auto number = [](const std::optional<float>& value) {
		return value ? std::to_string(static_cast<int>(*value)) : std::string();
	};
	return Format::Fill("Id:{0},Name:{1},PictureUri:{2},PictureWidth:{3},PictureHeight:{4}", Id, Name, PictureUri,
	                    number(PictureWidth), number(PictureHeight));
}

void FacebookAccount::Initial(std::function<void()> completion, const AccountConfig& config) {
	Log::Info(_LogTag, Format::Fill("自动上报内购事件:{0}", AutoReportPurchaseEvent));
	// Stored ahead of both paths, so new permissions and sizes also apply when the SDK is already
	// running.
	Config = config;
	if (Sdk().IsInitialized()) {
		Sdk().ActivateApp();
		return;
	}
	Sdk().Init([this, completion] { InitCompleted(completion); });
}

void FacebookAccount::InitCompleted(std::function<void()> completion) {
	// Set before completion runs, so that a Login or UploadLog made from inside it is carried out
	// instead of being refused or cached.
	_IsInitialize = true;
	Log::Info(_LogTag, "FB初始化完成,Api Version:" + Sdk().GraphVersion() + ",AppId:" + Sdk().AppId());
	// The stand-in has no deferred app link.
	Log::Info(_LogTag, "Get app link url:,ref:,TargetUrl:,Url:");
	_AppLinkUrl.clear();
	Sdk().ActivateApp();
	if (completion)
		completion();
	// The count is taken once, so the loop does not chase entries added while it runs, and the
	// empty check covers a cache cleared by a call made from Send. Each entry is erased before it
	// is sent, so none is sent twice.
	const size_t cached = _LogCache.size();
	for (size_t i = 0; i < cached && !_LogCache.empty(); ++i) {
		auto entity = _LogCache.front();
		_LogCache.erase(_LogCache.begin());
		if (entity)
			Send(*entity);
	}
}

// A finished attempt calls either success or failure, if given, and then raises the matching
// event, so the caller's own callback runs before the listeners. An attempt made before
// initialisation calls failure only and raises no event.
void FacebookAccount::Login(std::function<void(const SocialAccessToken&)> success,
                            std::function<void(bool cancelled, const std::string& error)> failure) {
	if (!_IsInitialize) {
		Log::Warn(_LogTag, "请先初始化");
		if (failure)
			failure(false, "Please check the network connection");
		return;
	}
	Log::Info(_LogTag, "正在登陆Facebook...");
	Sdk().LogInWithReadPermissions(
	    Config.NeedPermissons, [this, success, failure](const SocialSdk::LoginResult& result) {
		    auto token = Sdk().CurrentAccessToken();
		    // Both are required: a result marked as logged in but without a current token takes
		    // the failure path.
		    if (result.LoggedIn && token) {
			    Log::Info(_LogTag, "登陆Facebook成功");
			    SocialAccessToken access;
			    access.UserId = token->UserId;
			    access.TokenString = token->TokenString;
			    // One reading of the clock serves both times. The token carries a lifetime in
			    // seconds, so 3600 puts ExpirationTime one hour after LastRefresh.
			    const Engine::DateTime now = Engine::DateTime::Now();
			    access.LastRefresh = Format::DateTimeText(now);
			    access.ExpirationTime = Format::DateTimeText(now.AddSeconds(token->ExpirySeconds));
			    access.Permissions = token->Permissions;
			    if (success)
				    success(access);
			    OnLoginSuccess.Invoke();
			    return;
		    }
		    if (result.Cancelled)
			    Log::Info(_LogTag, "用户取消了登陆");
		    else
			    Log::Error(_LogTag, "登陆Facebook失败," + result.RawResult);
		    if (failure)
			    failure(result.Cancelled, result.Error);
		    OnLoginFailed.Invoke();
	    });
}

void FacebookAccount::Logout() {
	if (_IsInitialize)
		Sdk().LogOut();
}

void FacebookAccount::GetMyInfo(std::function<void(std::optional<AccountInfoEntity>)> completion) {
	// Kept as a lambda because it runs either at once or after a login. The address is built when
	// it runs, so it uses the Config of that moment.
	auto query = [this, completion] {
		const std::string address =
		    Format::Fill("me?fields=id,name,picture.width({0}).height({1})", Config.PictureWidth, Config.PictureHeight);
		Sdk().GraphGet(address, [completion](const SocialSdk::GraphResult& result) {
			OnMain([completion, result] {
				if (result.Cancelled) {
					Log::Info(_LogTag, result.Error);
					if (completion)
						completion(std::nullopt);
					return;
				}
				Log::Info(_LogTag, "获取我的信息:" + result.RawResult);
				// With false as the last argument the parser does not throw but returns a
				// discarded value, which Parse turns into a blank person. An empty optional
				// therefore means a cancelled query or a failed login, not an unreadable reply.
				auto json = nlohmann::json::parse(result.RawResult, nullptr, false);
				if (completion)
					completion(AccountInfoEntity::Parse(json));
			});
		});
	};
	if (Sdk().IsLoggedIn()) {
		query();
		return;
	}
	Login([query](const SocialAccessToken&) { query(); },
	      [completion](bool, const std::string&) {
		      if (completion)
			      completion(std::nullopt);
	      });
}

void FacebookAccount::GetFriendInGame(std::function<void(std::optional<std::vector<AccountInfoEntity>>)> completion) {
	auto walk = [this, completion] {
		const std::string first =
		    Format::Fill("me/friends?fields=id,name,email,picture.width({0}).height({1})&limit={2}",
		                 Config.PictureWidth, Config.PictureHeight, Config.ItemCountPerRequest);
		// The list and the visited addresses are shared pointers because each page is handled in a
		// later callback, after this call has returned.
		WalkFriends(first, std::make_shared<std::vector<AccountInfoEntity>>(),
		            std::make_shared<std::vector<std::string>>(), completion);
	};
	if (Sdk().IsLoggedIn()) {
		walk();
		return;
	}
	Login([walk](const SocialAccessToken&) { walk(); },
	      [completion](bool, const std::string&) {
		      if (completion)
			      completion(std::nullopt);
	      });
}

// Reads one page, adds its people to the list and calls itself for the next, so pages are fetched
// strictly one after another and completion runs once, at the end of the walk.
void FacebookAccount::WalkFriends(std::string address, std::shared_ptr<std::vector<AccountInfoEntity>> list,
                                  std::shared_ptr<std::vector<std::string>> visited,
                                  std::function<void(std::optional<std::vector<AccountInfoEntity>>)> completion) {
	// Recorded before the request, so a page that names itself as the next one is caught too.
	visited->push_back(address);
	Sdk().GraphGet(address, [this, address, list, visited, completion](const SocialSdk::GraphResult& result) {
		OnMain([this, address, list, visited, completion, result] {
			if (result.Cancelled) {
				Log::Info(_LogTag, result.Error);
				// A walk cancelled midway still delivers the people read so far; an empty optional
				// is left to mean that the login failed.
				if (completion)
					completion(*list);
				return;
			}
			Log::Info(_LogTag, "【获取我的游戏朋友】uri:" + address + ",返回:" + result.RawResult);
			auto json = nlohmann::json::parse(result.RawResult, nullptr, false);
			if (json.is_object()) {
				if (auto data = json.find("data"); data != json.end() && data->is_array())
					for (const auto& item : *data)
						if (item.is_object())
							list->push_back(AccountInfoEntity::Parse(item));
			}
			// Stays empty when the reply is unreadable or has no further page, and that ends the
			// walk.
			std::string next;
			if (json.is_object())
				if (auto paging = json.find("paging"); paging != json.end() && paging->is_object())
					next = TextOf(*paging, "next");
			// A page that points back to one already read would walk for ever.
			if (!next.empty() && std::find(visited->begin(), visited->end(), next) != visited->end()) {
				// If the first page leads to B, B to C and C back to B, the walk stops here and
				// completion gets the people of all three pages.
				Log::Warn(_LogTag, "分页地址重复,停止获取:" + next);
				next.clear();
			}
			if (!next.empty()) {
				WalkFriends(next, list, visited, completion);
				return;
			}
			if (completion)
				completion(*list);
		});
	});
}

// Makes a single request and does not follow paging. A cancelled query or failed login gives an
// empty optional, while a reply without people gives an empty list, so callers can tell the two
// apart.
void FacebookAccount::GetFriendInvitable(
    std::function<void(std::optional<std::vector<AccountInfoEntity>>)> completion) {
	auto query = [completion] {
		Sdk().GraphGet("/me/invitable_friends?fields=id,name,picture",
		               [completion](const SocialSdk::GraphResult& result) {
			               OnMain([completion, result] {
				               if (result.Cancelled) {
					               if (completion)
						               completion(std::nullopt);
					               return;
				               }
				               Log::Info(_LogTag, "获取我的可邀请游戏好友:" + result.RawResult);
				               std::vector<AccountInfoEntity> people;
				               auto json = nlohmann::json::parse(result.RawResult, nullptr, false);
				               if (json.is_object())
					               if (auto data = json.find("data"); data != json.end() && data->is_array())
						               for (const auto& item : *data)
							               if (item.is_object())
								               people.push_back(AccountInfoEntity::Parse(item));
				               if (completion)
					               completion(people);
			               });
		               });
	};
	if (Sdk().IsLoggedIn()) {
		query();
		return;
	}
	Login([query](const SocialAccessToken&) { query(); },
	      [completion](bool, const std::string&) {
		      if (completion)
			      completion(std::nullopt);
	      });
}

void FacebookAccount::ShareLink(const std::string& url, std::function<void(const std::string& postId)> success,
                                std::function<void(bool cancelled, const std::string& error)> failure) {
	Sdk().ShareLink(url, [success, failure](const SocialSdk::ShareResult& result) {
		// Success needs both no cancellation and an empty error text. The flag passed to failure
		// tells a user who backed out from a share that went wrong.
		if (result.Cancelled || !result.Error.empty()) {
			Log::Info(_LogTag, result.Cancelled ? std::string("取消了分享") : "分享失败," + result.Error);
			if (failure)
				failure(result.Cancelled, result.Error);
			return;
		}
		Log::Info(_LogTag, "ShareLink success!");
		if (success)
			success(result.PostId);
	});
}

void FacebookAccount::FeedShare(const std::string& url, const std::string&, const std::string&, const std::string&,
                                std::function<void(const std::string&)> success,
                                std::function<void(bool, const std::string&)> failure) {
	// The stand-in's feed dialog is its share dialog.
	ShareLink(url, std::move(success), std::move(failure));
}

void FacebookAccount::UploadLog(std::shared_ptr<EventEntity> entity) {
	if (!entity)
		return;
	if (!_IsInitialize) {
		// The cache shares ownership of the event and does not copy it, so changes made to the
		// entity before initialisation ends are part of what is sent.
		_LogCache.push_back(std::move(entity));
		return;
	}
	Send(*entity);
}

// The event goes out under its category name unless a branch below replaces it. Only Mark and
// PurchaseSuccess can set valueToSum; for the rest it stays empty.
void FacebookAccount::Send(const EventEntity& entity) {
	std::string name(EventCategoryName(entity.EventCategory));
	const EventParameters parameters = entity.GetAllParameters();
	std::optional<float> valueToSum;
	if (entity.EventCategory == EventCategory::Mark) {
		name = "fb_mobile_rate";
		// A Star of 5 or "5" gives 5; the text is wrapped in JSON so that IntegerOf can read it.
		// Unreadable text or another type gives 0, and without a Star no value is sent.
		if (const EventValue* star = parameters.Find("Star")) {
			int value = 0;
			if (const auto* i = std::get_if<int32_t>(star))
				value = *i;
			else if (const auto* text = std::get_if<std::string>(star))
				value = IntegerOf(nlohmann::json(*text)).value_or(0);
			valueToSum = static_cast<float>(value);
		}
	} else if (entity.EventCategory == EventCategory::PurchaseSuccess) {
		// The amount goes through text to become a double, so a decimal or string "4.99" gives
		// 4.99. Unlike Star, a missing or unreadable Money still sends a value, 0.
		double money = 0;
		if (const EventValue* value = parameters.Find("Money")) {
			if (const auto* decimal = std::get_if<Engine::Decimal>(value))
				money = std::stod(decimal->ToString());
			else if (const auto* text = std::get_if<std::string>(value))
				if (auto parsed = Engine::Decimal::Parse(*text))
					money = std::stod(parsed->ToString());
		}
		valueToSum = static_cast<float>(money);
		// With AutoReportPurchaseEvent on, no purchase is logged from here. The general app event
		// below goes out in both cases, with the amount as its value.
		if (!AutoReportPurchaseEvent) {
			Sdk().LogPurchase(money, "USD", ParameterJson(parameters));
			Log::Info(_LogTag, Format::Fill("上传购买事件,金额:{0}", Engine::Format::Fill("{0}", money)));
		}
	} else if (entity.EventCategory == EventCategory::EndPlay) {
		name = "fb_mobile_level_achieved";
	}
	Sdk().LogAppEvent(name, valueToSum, ParameterJson(parameters));
	Log::Info(_LogTag, "上传事件" + name);
}

// Drops cached events unsent and replaces both login events, which removes their listeners.
// Config, _AppLinkUrl and the SDK's own state stay as they are.
void FacebookAccount::ResetForTests() {
	_IsInitialize = false;
	_LogCache.clear();
	OnLoginSuccess = {};
	OnLoginFailed = {};
	AutoReportPurchaseEvent = true;
}

} // namespace Pelkan
