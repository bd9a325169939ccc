/*
 * Signs the player in to Facebook and carries the result into the local profile. A login stores
 * the account, clears local progress when the account differs from the previous one, and for a
 * first login asks the cloud whether a record exists, then rewards or restores. Separate calls
 * fetch the player's own details and the friends who play. Results arrive in callbacks, which look
 * up the profile when they run.
 */
#include "app/SocialAccount.h"

#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/MsgBox.h"
#include "core/pages/PopupManager.h"
#include "data/cache/ResourceHelper.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "economy/rewards/RewardRecords.h"
#include "online/cloud/FireBaseManager.h"
#include "platform/base/Format.h"
#include "platform/device/SafePath.h"

#include <filesystem>

namespace Gridwell {

using Pelkan::Log;
namespace Format = Engine::Format;

void SocialAccount::LoginFaceBook(bool isAutoLogin, std::function<void(const std::string&)> success,
                                  std::function<void(bool, const std::string&)> failure) {
	auto& account = Pelkan::FacebookAccount::Instance();
	// Reports failure as not cancelled and shows no toast, unlike the failure callback further
	// down, so telling the player is up to the caller.
	if (!account.IsInitialized()) {
		Log::Warn(_LogTag, "请先初始化");
		if (failure)
			failure(false, NETWORK_MESSAGE);
		return;
	}
	account.Login(
	    [isAutoLogin, success](const Pelkan::SocialAccessToken& token) {
		    UserInfo& user = UserInfo::Instance();
		    user.SetCheckUserData(false);
		    // Copied by value before SetFacebookInfo replaces the stored id; the comparison below
		    // needs the old one.
		    const std::string previous = user.FacebookId();
		    // The access token is kept in the profile only, never written to the log.
		    user.SetFacebookInfo(token.UserId, token.TokenString);
		    Log::Info(_LogTag, "登陆成功更新用户信息,UserId:" + token.UserId +
		                           ",ExpirationTime:" + token.ExpirationTime + ",LastRefresh:" + token.LastRefresh +
		                           ",Permissions:" + Format::Join(token.Permissions, ","));
		    // From no account to "A" keeps local progress, and so does "A" to "A". From "A" to "B"
		    // resets it, so one account's progress does not pass to another.
		    if (!previous.empty() && previous != token.UserId) {
			    Log::Info(_LogTag, "正在清除本地的游戏数据...");
			    UserInfo fresh;
			    fresh.SetGameScore(0);
			    fresh.SetPassedLevel(0);
			    fresh.SetCoins(ConfigHelper::Instance().InitialCoins);
			    fresh.SetIsFirstLogin(std::nullopt);
			    fresh.SetFacebookHeadImage("");
			    fresh.SetCosts(Engine::Decimal());
			    fresh.SetLastLoginTime(CommHelper::LocalNow());
			    user.ResetUserInfo(fresh);
			    UserInfoEx::SetUserDefaultInfo(user);
		    }
		    Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
		        _LogTag, Pelkan::EventCategory::Feedback, "LoginFacebook", isAutoLogin ? "True" : "False",
		        "用户" + token.UserId + "登陆Facebook", Pelkan::EventPriority::Normal));
		    // Asked after the possible reset, so a switched account is judged by its new state.
		    if (user.CheckIsFirstLogin()) {
			    const std::string key = UserInfoEx::GetKey(user);
			    FireBaseManager::Instance().QueryUserInfo(key, [](std::shared_ptr<Pelkan::FirebaseEntity> record) {
				    UserInfo& profile = UserInfo::Instance();
				    // No record is taken as a new account. The coins are not added here: the
				    // reward goes to the popup, and the upload starts without waiting for it to
				    // close.
				    if (!record) {
					    Log::Info(_LogTag, "第一次登陆");
					    CommHelper::PlayAudio(ResPath::GetRewardAudio);
					    auto reward = std::make_shared<SingRewardEntity>();
					    reward->Title = "Login";
					    reward->RewardType = "Coin";
					    reward->RewardQuantity = ConfigHelper::Instance().CoinsWhenFirstLogin;
					    reward->Remark = "登录Facebook";
					    if (auto* popups = Pelkan::PopupManager::Instance())
						    popups->Show("CollectSingleRewardPopup", Engine::MakeArgs(reward));
					    FireBaseManager::Instance().UpdateToCloud();
					    return;
				    }
				    profile.SetIsFirstLogin(false);
				    Pelkan::MsgBox::Toast(LOGGED_BEFORE);
				    UserInfoEx::RenewUserInfo(profile, *record);
				    Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::CheckMyInfo(),
				                                               Engine::MakeArgs(record));
			    });
		    } else if (!isAutoLogin) {
			    // An automatic login skips this branch, so a returning player sees no message at
			    // each start.
			    Pelkan::MsgBox::Toast(LOGGED_BEFORE);
			    FireBaseManager::Instance().CheckMyInfo();
		    }
		    // Runs once the query has been started, not when it has answered, so the caller must
		    // not expect a restored profile yet.
		    if (success)
			    success(token.UserId);
	    },
	    [failure](bool cancelled, const std::string& message) {
		    UserInfo::Instance().SetLoginSuccess(false);
		    if (failure)
			    failure(cancelled, message);
		    // Cancelling is the player's own choice and gets no toast. The fallback text is for
		    // the toast; the failure callback receives the message as it came.
		    if (!cancelled)
			    Pelkan::MsgBox::Toast(message.empty() ? NETWORK_MESSAGE : message);
	    });
}

void SocialAccount::GetMyFacebookInfo() {
	Log::Info(_LogTag, "正在获取我的Facebook账号信息...");
	Pelkan::FacebookAccount::Instance().GetMyInfo([](std::optional<Pelkan::AccountInfoEntity> person) {
		if (!person) {
			Log::Warn(_LogTag, "获取我的Facebook账号信息失败");
			return;
		}
		Log::Info(_LogTag, "获取我的Facebook信息成功," + person->ToString());
		UserInfo& user = UserInfo::Instance();
		user.SetFacebookHeadImage(person->PictureUri);
		bool tookName = false;
		// Name and main picture are filled in only for a profile without a name, so a name already
		// set is kept. The Facebook picture is updated either way.
		if (user.UserName().empty()) {
			user.SetHeadImage(person->PictureUri);
			user.SetUserName(person->Name);
			tookName = true;
		}
		CheckHeadImageExists(UserInfoEx::GetKey(user), person->PictureUri, ".jpg");
		// The flag is needed because the name is no longer empty by now and testing it again would
		// fail.
		if (tookName)
			Pelkan::EventLog::Instance().Info(
			    CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Feedback, "GetFacebookInfo", person->Name,
			                                  "用户信息更新", Pelkan::EventPriority::Normal));
	});
}

void SocialAccount::GetFriendsInGame() {
	Pelkan::FacebookAccount::Instance().GetFriendInGame(
	    [](std::optional<std::vector<Pelkan::AccountInfoEntity>> friends) {
		    // No value means the request failed; an empty list is a success with no friends and
		    // still reaches LoadFriendsData.
		    if (!friends) {
			    if (LoadFriendsFailed)
				    LoadFriendsFailed();
			    return;
		    }
		    std::string lines = "我的Facebook游戏好友如下:";
		    for (const auto& person : *friends)
			    lines += "\n" + person.ToString();
		    Log::Info(_LogTag, lines);
		    if (LoadFriendsData)
			    LoadFriendsData(*friends);
	    });
}

void SocialAccount::CheckHeadImageExists(const std::string& id, const std::string& url, const std::string& suffix) {
	// The file is named as the head-image cache names it; an id from outside stays one file name.
	auto file = Engine::SafeJoin(ResPath::DownloadImagePath(), Engine::SanitizeFileName(id + suffix));
	// An existing file ends the check even if the address has changed, because the name depends on
	// id and suffix alone: "42" with ".jpg" gives "42.jpg".
	if (!file || url.empty() || std::filesystem::exists(*file))
		return;
	// Without a helper nothing is downloaded; the file stays missing, so a later call tries again.
	if (auto* helper = Pelkans::Resource::ResourceHelper::Instance())
		helper->DownLoadImage(file->string(), url);
}

} // namespace Gridwell
