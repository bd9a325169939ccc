/*
 * Settles whether local or cloud progress is kept, comparing passed levels alone. CheckUserData
 * either uploads or parks the cloud record on the GameController, OfferAtLevelStart brings a
 * parked record up again, and SynchronizeCloudData carries out the answer and uploads the result.
 * The three share the controller's CloudInfo and HasDataWaitSynchronize, which are set and cleared
 * together.
 */
#include "app/CloudCheck.h"

#include "app/GameController.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/MsgBox.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/cache/CacheHelper.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "online/cloud/FireBaseManager.h"
#include "platform/base/Format.h"

namespace Gridwell {

namespace Format = Engine::Format;
using Pelkan::Log;

std::string CloudCheck::LocalLine(const UserInfo& user) {
	return Format::Fill("本地数据[等级:{0},名言等级:{1},分数:{2},金币:{3},最后更新时间:{4} UTC]", user.PassedLevel(),
	                    user.PassedQuoteLevelNum(), user.GameScore(), user.Coins(),
	                    Format::DateTimeText(user.OpenTime().ToUniversalTime())) +
	       "\n";
}

std::string CloudCheck::CloudLine(const Pelkan::FirebaseEntity& entity) {
	return Format::Fill("云端数据[等级:{0},名言等级:{1},分数:{2},金币:{3},最后更新时间:{4} UTC]", entity.PassedLevel,
	                    entity.PassedQuoteLevelNum, entity.GameScore, entity.Coins,
	                    Format::DateTimeText(entity.LastOpenTime.ToUniversalTime())) +
	       "\n";
}

void CloudCheck::CheckUserData(std::shared_ptr<Pelkan::FirebaseEntity> entity) {
	if (!entity) {
		Log::Info(_LogTag, "检查游戏数据返回空");
		FireBaseManager::Instance().UpdateToCloud();
		return;
	}
	const UserInfo& user = UserInfo::Instance();
	Log::Info(_LogTag, "用户数据比较:\n" + LocalLine(user) + CloudLine(*entity));
	// Local 10 against cloud 11 waits for a choice; 10 against 10 goes on to the upload even when
	// scores or coins differ.
	if (user.PassedLevel() < entity->PassedLevel) {
		Log::Info(_LogTag, "检测发现云端等级比本地高,等待用户选择同步数据");
		GameController* controller = GameController::Instance();
		if (controller) {
			// Parked before the popup is tried, so away from the Home screen the choice is kept
			// for OfferAtLevelStart.
			controller->CloudInfo = entity;
			controller->HasDataWaitSynchronize = true;
		}
		Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Instance();
		if (screens && screens->CurrentScreenId() == "Home" && !ChoiceOffered()) {
			// A snapshot of the profile as it is now. The popup takes the cloud record first and
			// the local one second.
			auto local = std::make_shared<Pelkan::FirebaseEntity>(UserInfoEx::ToFirebaseEntity(user));
			Pelkan::PopupManager::Instance()->Enqueue("SynchronizePopup", Engine::MakeArgs(entity, local));
		}
		return;
	}
	FireBaseManager::Instance().UpdateToCloud();
}

bool CloudCheck::ChoiceOffered() {
	const Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
	return popups && (popups->CheckPopupInQueue("SynchronizePopup") || popups->CheckPopupIsActive("SynchronizePopup"));
}

bool CloudCheck::OfferAtLevelStart() {
	GameController* controller = GameController::Instance();
	if (!controller || !controller->HasDataWaitSynchronize || !controller->CloudInfo)
		return false;
	if (!ChoiceOffered()) {
		auto local = std::make_shared<Pelkan::FirebaseEntity>(UserInfoEx::ToFirebaseEntity(UserInfo::Instance()));
		Pelkan::PopupManager::Instance()->Enqueue("SynchronizePopup", Engine::MakeArgs(controller->CloudInfo, local));
	}
	return true;
}

void CloudCheck::SynchronizeCloudData(bool useCloudData, const Pelkan::FirebaseEntity& cloudInfo) {
	UserInfo& user = UserInfo::Instance();
	GameController* controller = GameController::Instance();
	if (!useCloudData) {
		Log::Info(_LogTag, "用户选择本地数据");
		// The larger count survives even when local data is kept: 40 here and 55 in the cloud
		// leave 55.
		user.SetOpenGameTimes(std::max(user.OpenGameTimes(), cloudInfo.OpenGameTimes));
		if (controller) {
			controller->HasDataWaitSynchronize = false;
			controller->CloudInfo = nullptr;
		}
		FireBaseManager::Instance().UpdateToCloud();
		return;
	}
	Log::Info(_LogTag, "用户选择云端数据");
	// Read before the profile is renewed from the cloud, so the reward check below compares with
	// the day held before the merge.
	const Engine::DateTime openDay = user.OpenTime().ToUniversalTime().Date();
	auto entity = CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::SynchronizedData, "Cloud", "",
	                                            "从云端同步数据到本地", Pelkan::EventPriority::Normal);
	// Built before the setters below run; later, LocalLine would already show the cloud's values.
	entity->AddParameter("Info", LocalLine(user) + CloudLine(cloudInfo));
	Pelkan::EventLog::Instance().Info(entity);
	if (controller) {
		// The controller's setters also log the change, and the score setter announces it to
		// listeners.
		controller->SetGameScore(cloudInfo.GameScore);
		controller->SetPassedLevel(cloudInfo.PassedLevel);
	}
	user.SetPassedQuoteLevelNum(cloudInfo.PassedQuoteLevelNum);
	if (controller)
		controller->SetCoins(cloudInfo.Coins);
	UserInfoEx::RenewUserInfo(user, cloudInfo);
	// With a local day of the 5th, a cloud record last opened on the 5th or 6th sets the reward
	// date to the 5th; one from the 4th leaves the date as the renewal left it.
	if (cloudInfo.LastOpenTime.Date() >= openDay)
		user.SetLastGetDailyRewardDate(openDay);
	FireBaseManager::Instance().UpdateToCloud();
	if (controller) {
		controller->HasDataWaitSynchronize = false;
		controller->CloudInfo = nullptr;
		controller->RenewCoinToUI(false);
	}
	// Sent after the pending state is cleared, so listeners find no choice still waiting on the
	// controller.
	Pelkan::EventManager::Instance().SendEvent("SynchronizedData");
	Pelkan::MsgBox::Toast("Synchronous data success");
	// The new passed level may need chapter files the device does not have yet.
	if (CacheHelper* cache = CacheHelper::Instance(); cache && controller)
		controller->StartCoroutine(cache->CheckLevelData());
}

} // namespace Gridwell
