#pragma once

#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

// A headless app at the reference resolution (canvas units are screen pixels) with the UI installed and
// one canvas. Pointer helpers feed SDL events through the path the app's event hook uses.
class UiFixture : public ::testing::Test, protected QuillTest::HeadlessUi {
protected:
	void SetUp() override {
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::UISystem::Install(*app);
		QuillTest::ResetPointer();
		canvasObject = QuillTest::MakeCanvas();
		canvas = canvasObject->GetComponent<Engine::Canvas>();
		root = Engine::RectTransform::Of(canvasObject);
	}
	void TearDown() override {
		Engine::UISystem::Uninstall(*app);
		QuillTest::ResetPointer();
		app.reset();
	}

	Engine::Canvas* canvas = nullptr;
	Engine::RectTransform* root = nullptr;
};
