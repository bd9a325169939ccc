#pragma once

#include "platform/app/App.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

// A headless App for tests of scene-bound framework classes.
class CoreSceneFixture : public testing::Test {
protected:
	Engine::App app{QuillTest::HeadlessOptions(32, 32)};
};
