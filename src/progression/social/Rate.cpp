/*
 * Registers itself as the current IRate and answers a rating request by opening the store page,
 * then passes the completion to the main-thread queue for in-app rating or runs it directly.
 */
#include "progression/social/Rate.h"

#include "core/framework/InvokeOnMainThread.h"
#include "data/settings/ConfigHelper.h"
#include "platform/device/Device.h"

namespace Gridwell {

Rate::Rate() {
	IRate::SetCurrent(this);
}

Rate::~Rate() {
	// A newer instance may have registered since, and its entry must stay.
	if (IRate::Current() == this)
		IRate::SetCurrent(nullptr);
}

void Rate::Do(bool inApp, std::function<void()> completion) {
	afterRate = std::move(completion);
	OpenStorePage();
	if (inApp) {
		AfterRateCompleted(0, "");
	} else if (afterRate) {
		afterRate();
	}
}

void Rate::AfterRateCompleted(int, const std::string&) {
	if (afterRate)
		Pelkan::InvokeOnMainThread::Action(afterRate);
}

void Rate::OpenStorePage() const {
	Engine::Device::OpenUrl("market://details?id=" + ConfigHelper::Instance().PackageName());
}

} // namespace Gridwell
