/*
 * Checks playback that puts sprite frames on an image at a fixed interval, for a number of passes
 * or endlessly. The fixture hands over three frames directly; the last test sets only a resource
 * path and lets playback load them from a temporary folder. Callbacks record what was shown, and
 * in the first test also when, as the app is stepped.
 */
#include "core/anim/FrameAnimation.h"

#include "CoreSceneFixture.h"
#include "platform/base/Console.h"
#include "platform/resources/Resources.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;
using Pelkan::FrameAnimation;

class FrameAnimationTest : public CoreSceneFixture {
protected:
	void SetUp() override {
		GameObject* object = RectTransform::Create("Button");
		image = object->AddComponent<Image>();
		animation = object->AddComponent<FrameAnimation>();
		animation->destionImage = image;
		animation->interval = 0.25f;
		for (const char* name : {"a", "b", "c"}) {
			sprites.push_back(std::make_shared<Sprite>(name, nullptr));
		}
		animation->SetFrames(&sprites);
		// A null list leaves the frames set before, as the playback of a, b and c shows later.
		animation->SetFrames(nullptr);
	}

	Image* image = nullptr;
	FrameAnimation* animation = nullptr;
	std::vector<std::shared_ptr<const Sprite>> sprites;
};

TEST_F(FrameAnimationTest, PlaysEachPassInOrderAndCompletesOneIntervalAfterTheLastFrame) {
	std::vector<int> numbers;
	std::vector<std::string> names;
	std::vector<double> times;
	double completedAt = -1;
	animation->Play(
	    2, [&] { completedAt = Time::time(); },
	    [&](int number) {
		    numbers.push_back(number);
		    names.push_back(image->sprite()->name());
		    times.push_back(Time::time());
	    });
	// Steps of 0.125 s divide the 0.25 s interval exactly, so the gaps come out even. Six frames
	// and the closing interval need about 1.5 s of the 3 s.
	app.RunFor(3, 0.125);
	EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 1, 2, 3}));
	EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
	ASSERT_EQ(times.size(), 6u);
	for (size_t i = 1; i < times.size(); ++i) {
		EXPECT_NEAR(times[i] - times[i - 1], 0.25, 1e-9);
	}
	EXPECT_NEAR(completedAt - times.back(), 0.25, 1e-9);
}

TEST_F(FrameAnimationTest, EndlessPlaybackNeverCompletesAndNothingPlaysWithoutAnImage) {
	bool completed = false;
	int shown = 0;
	animation->Play(
	    -1, [&] { completed = true; }, [&](int) { ++shown; });
	app.RunFor(5, 0.125);
	EXPECT_FALSE(completed);
	// Well past any fixed number of passes.
	EXPECT_GT(shown, 9);

	animation->destionImage = nullptr;
	int other = 0;
	animation->Play(1, {}, [&](int) { ++other; });
	app.RunFor(1, 0.125);
	EXPECT_EQ(other, 0);
}

TEST(FrameAnimationResources, FramesComeFromTheResourcesOnceWhenNoneAreSet) {
	App app(App::Options{.headless = true, .windowWidth = 32, .windowHeight = 32});
	const std::filesystem::path root = std::filesystem::temp_directory_path() / "quill_frame_animation_test";
	std::filesystem::create_directories(root / "Anim");
	// The temporary stream is closed at the end of the statement, so the file is complete before
	// it is loaded.
	std::ofstream(root / "Anim" / "glow.json")
	    << R"({"sprites": [{"name": "f1", "shape": "circle"}, {"name": "f2", "shape": "rect"}]})";
	const std::filesystem::path previousRoot = Resources::Root();
	Resources::SetRoot(root);
	GameObject* object = RectTransform::Create("More");
	auto* animation = object->AddComponent<FrameAnimation>();
	animation->destionImage = object->AddComponent<Image>();
	animation->sourcePath = "Anim/glow";
	Console::Capture capture;
	std::vector<std::string> shown;
	animation->Play(1, {}, [&](int) { shown.push_back(animation->destionImage->sprite()->name()); });
	// This call has no callback, so both names recorded come from the first. The frames are loaded
	// once for the two calls, which the single log message shows.
	animation->Play(1);
	app.RunFor(0.25);
	EXPECT_EQ(animation->frames.size(), 2u);
	EXPECT_EQ(capture.Count("加载资源[Anim/glow],加载了[2]帧图片"), 1u);
	EXPECT_EQ(shown.size(), 2u);
	Resources::ResetForTests();
	// The root is static and outlives the test, so the earlier one is put back.
	Resources::SetRoot(previousRoot);
	std::filesystem::remove_all(root);
}
