#pragma once

#include "platform/app/App.h"

#include <gtest/gtest.h>

// A headless App for tests of scene-bound framework classes.
class CoreSceneFixture : public testing::Test {
protected:
	static Engine::App::Options Headless() {
		Engine::App::Options options;
		options.headless = true;
		options.windowWidth = 32;
		options.windowHeight = 32;
		return options;
	}

	Engine::App app{Headless()};
};
