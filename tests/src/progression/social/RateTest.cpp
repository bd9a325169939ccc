/*
 * Checks when a rating request reports that it is done: Do(false) calls back before it returns,
 * while Do(true) waits for the main thread's next frame. In this headless app both calls open the
 * store page.
 */
#include "progression/social/Rate.h"

#include "core/framework/InvokeOnMainThread.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

TEST(Rate, TheStorePageCompletesAtOnceAndInAppRatingOnTheMainThread) {
	Engine::App app(Engine::App::Options{.headless = true});
	Pelkan::InvokeOnMainThread::Instance();
	std::vector<std::string> opened;
	Engine::Device::SetUrlOpenerForTests([&](const std::string& url) {
		opened.push_back(url);
		return true;
	});
	Rate rate;
	int completed = 0;

	EXPECT_EQ(IRate::Current(), &rate);
	rate.Do(false, [&] { completed++; });
	EXPECT_EQ(completed, 1);

	rate.Do(true, [&] { completed++; });
	EXPECT_EQ(completed, 1);
	app.Step(1.0 / 60);
	EXPECT_EQ(completed, 2);

	// The opener captures a local vector by reference, so it is removed before that vector goes
	// out of scope.
	Engine::Device::SetUrlOpenerForTests(nullptr);
	EXPECT_EQ(opened, std::vector<std::string>(2, "market://details?id=com.kv.wordgame.quillmoor"));
}

} // namespace
} // namespace Gridwell
