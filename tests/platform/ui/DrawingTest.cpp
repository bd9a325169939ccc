/*
 * Checks what reaches the screen by drawing a frame and reading single pixels back. Tests place
 * plain coloured images under groups, canvases and masks, then sample points where the rule in
 * question decides the colour. The pointer's raycast is compared with the drawing order, since
 * both should agree on what is on top. The last test makes hidden graphics ready ahead of time and
 * counts how often text is rasterised.
 */
#include "UiFixture.h"
#include "platform/render/TextCache.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Text.h"

using namespace Engine;

class DrawingTest : public UiFixture {
protected:
	// The position is relative to the parent's bottom left, not to the screen.
	Image* Fill(GameObject* parent, float x, float y, float w, float h, Color color) {
		auto* image = Box("Fill", parent, x, y, w, h)->gameObject()->AddComponent<Image>();
		image->SetColor(color);
		return image;
	}
	// Draws a frame and reads the colour at a screen point (origin bottom left).
	Color At(Vector2 point) {
		Renderer& renderer = app->GetRenderer();
		// No app frame runs here, so layout has to be brought up to date before drawing.
		UISystem::Layout();
		renderer.Clear(Color::Black());
		UISystem::Draw(renderer);
		const std::vector<uint8_t> pixels = renderer.ReadPixels();
		// The pixels start with the top row, so y is turned over: for (150, 150) the row is 1919 -
		// 150 = 1769. The point must lie within the 1080 by 1920 screen, as nothing checks it.
		const size_t offset = (static_cast<size_t>(1919 - point.y) * 1080 + static_cast<size_t>(point.x)) * 4;
		return {pixels[offset] / 255.0f, pixels[offset + 1] / 255.0f, pixels[offset + 2] / 255.0f, 1};
	}
};

TEST_F(DrawingTest, GroupsFadeTheirSubtreeAndMultiply) {
	GameObject* outer = Box("Outer", canvasObject, 0, 0, 1080, 1920)->gameObject();
	outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
	GameObject* inner = Box("Inner", outer, 0, 0, 1080, 1920)->gameObject();
	Fill(inner, 100, 100, 100, 100, Color::White());
	// White over black makes the red channel equal to the alpha that was applied. Two groups at
	// 0.5 give 0.25, and a group that ignores its parents goes back to 0.5.
	EXPECT_NEAR(At({150, 150}).r, 0.5f, 0.02f);
	auto* group = inner->AddComponent<CanvasGroup>();
	group->alpha = 0.5f;
	EXPECT_NEAR(At({150, 150}).r, 0.25f, 0.02f);
	group->ignoreParentGroups = true;
	EXPECT_NEAR(At({150, 150}).r, 0.5f, 0.02f);
}

TEST_F(DrawingTest, HigherSortOrderDrawsOnTopAndTakesThePointer) {
	const Color red = Color::FromRgb(0xFF0000), blue = Color::FromRgb(0x0000FF);
	Image* below = Fill(canvasObject, 100, 100, 300, 300, red);
	GameObject* popup = RectTransform::Create("Popup");
	auto* popupCanvas = popup->AddComponent<Canvas>();
	popupCanvas->SetSortingOrder(10);
	Image* above = Fill(popup, 200, 200, 300, 300, blue);
	// This point lies in both squares, (150, 150) only in the red one.
	EXPECT_GT(At({250, 250}).b, 0.95f);
	EXPECT_EQ(EventSystem::RaycastTop({250, 250}), above->gameObject());
	EXPECT_EQ(EventSystem::RaycastTop({150, 150}), below->gameObject());
	// A nested canvas that overrides sorting leaves its parent's order.
	GameObject* nested = Box("Nested", canvasObject, 0, 0, 1080, 1920)->gameObject();
	auto* nestedCanvas = nested->AddComponent<Canvas>();
	nestedCanvas->SetOverrideSorting(true);
	nestedCanvas->SetSortingOrder(20);
	// A small square around the sampled point. Its own order of 20 beats the popup's 10, though
	// the canvas it sits in is below the popup.
	Image* top = Fill(nested, 240, 240, 20, 20, red);
	EXPECT_GT(At({250, 250}).r, 0.95f);
	EXPECT_EQ(EventSystem::RaycastTop({250, 250}), top->gameObject());
	popupCanvas->SetSortingOrder(30);
	EXPECT_GT(At({250, 250}).b, 0.95f);
}

TEST_F(DrawingTest, MasksClipDrawingOfTheirDescendants) {
	GameObject* window = Box("Window", canvasObject, 100, 100, 200, 200)->gameObject();
	window->AddComponent<RectMask2D>();
	// Starts 100 left of and below the window, so it would cover 0 to 400 on screen. The mask
	// leaves 100 to 300, and both dark samples lie in the part cut off.
	Fill(window, -100, -100, 400, 400, Color::White());
	EXPECT_GT(At({150, 150}).r, 0.95f);
	EXPECT_LT(At({50, 50}).r, 0.05f);
	EXPECT_LT(At({350, 150}).r, 0.05f);
}

namespace {

// Turns every vertex of its graphic one colour, as a skin's gradient recolours its mesh.
class Recolour : public BaseMeshEffect {
public:
	void ModifyMesh(VertexHelper& mesh) override {
		for (UIVertex& vertex : mesh.vertices)
			vertex.color = Color::FromRgb(0x00FF00);
	}
};

} // namespace

TEST_F(DrawingTest, PreparedHiddenGraphicsDrawAsIfNeverPreparedWithoutMakingTheirTextAgain) {
	GameObject* hidden = Box("Hidden", canvasObject, 0, 0, 1080, 1920)->gameObject();
	Image* tinted = Fill(hidden, 100, 100, 100, 100, Color::White());
	tinted->gameObject()->AddComponent<Recolour>();
	auto* label = Box("Label", hidden, 300, 300, 600, 200)->gameObject()->AddComponent<Text>();
	label->SetFontSize(60);
	label->SetText("Ahead of time");
	// Switched off before any layout, so neither graphic has been drawn when Prepare reaches it.
	hidden->SetActive(false);
	Renderer& renderer = app->GetRenderer();
	TextCache& texts = TextCache::For(renderer);
	UISystem::Layout();
	const uint64_t before = texts.Rasterised();
	EXPECT_TRUE(UISystem::Prepare(hidden, renderer, 1000));
	EXPECT_GT(texts.Rasterised(), before) << "the hidden text was not made ahead";
	const uint64_t prepared = texts.Rasterised();
	// Shown, the image still gets its effect, and the text is drawn from what was made.
	hidden->SetActive(true);
	const Color shown = At({150, 150});
	// Green and not white: preparing must not leave behind a mesh that skipped the effect.
	EXPECT_LT(shown.r, 0.05f);
	EXPECT_GT(shown.g, 0.95f);
	// The count has not moved, so drawing reused the prepared text.
	EXPECT_EQ(texts.Rasterised(), prepared);
	// A budget spent at once stops the walk and says so.
	EXPECT_FALSE(UISystem::Prepare(hidden, renderer, 0));
}
