#pragma once

#include "platform/base/Console.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

// A headless app at the reference resolution (canvas units are screen pixels) with the UI and the tweens
// installed and one canvas. Pointer helpers feed SDL events through the path the app's event hook uses.
class ListFixture : public ::testing::Test, protected QuillTest::HeadlessUi {
protected:
	void SetUp() override {
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::UISystem::Install(*app);
		Engine::Tweens::Install(*app);
		QuillTest::ResetPointer();
		canvasObject = QuillTest::MakeCanvas();
	}
	void TearDown() override {
		Engine::Tweens::KillAll();
		Engine::UISystem::Uninstall(*app);
		QuillTest::ResetPointer();
		app.reset();
	}
};
