/*
 * Builds one screen with many kinds of UI elements, renders it to a picture file and checks
 * layout, pixels and a click. The helpers supply a gradient effect, a rounded sprite drawn in code
 * and a source of list rows. The whole scene is set up first, then a single Frame lays it out,
 * draws it and writes the screenshot. Box positions are compared in screen units, and the colours
 * are then read from the reloaded file.
 */
#include "UiFixture.h"
#include "platform/render/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/IScrollRectDataProvider.h"
#include "platform/ui/Image.h"
#include "platform/ui/LoopVerticalScrollRect.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Text.h"

#include <SDL_image.h>

#include <filesystem>

using namespace Engine;

namespace {

constexpr Color BACKGROUND = Color::FromRgb(0x202830);
constexpr Color PANEL = Color::FromRgb(0xF2E6CC);
constexpr Color BAR = Color::FromRgb(0x3CB371);
constexpr Color BUTTON = Color::FromRgb(0x1E90FF);
constexpr Color BOXES[4] = {Color::FromRgb(0xE74C3C), Color::FromRgb(0xF1C40F), Color::FromRgb(0x2ECC71),
                            Color::FromRgb(0x9B59B6)};

// Shades a graphic from one colour at its top to another at its bottom, through the mesh hook.
class VerticalGradient : public BaseMeshEffect {
public:
	Color top = Color::White();
	Color bottom = Color::Black();
	void ModifyMesh(VertexHelper& mesh) override {
		Vector2 min, max;
		mesh.Bounds(min, max);
		for (UIVertex& v : mesh.vertices) {
			// Runs from 0 at the bottom to 1 at the top. A mesh without height would divide by
			// zero, so it takes the bottom colour throughout.
			const float t = max.y > min.y ? (v.position.y - min.y) / (max.y - min.y) : 0;
			// Replaces the vertex colour completely, alpha included, so the graphic's own tint has
			// no effect.
			v.color = {bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
			           bottom.b + (top.b - bottom.b) * t, 1};
		}
	}
};

// A rounded panel drawn in code: 9-sliced by its corner radius.
std::shared_ptr<const Sprite> RoundedPanel() {
	// Two corners of 24 leave a strip of 16 pixels in the middle to be stretched.
	const int size = 64, radius = 24;
	// White and opaque to begin with; the loop changes only alpha, so the image's colour tints the
	// panel.
	std::vector<uint8_t> pixels(size * size * 4, 255);
	for (int y = 0; y < size; ++y) {
		for (int x = 0; x < size; ++x) {
			// The nearest point of the inner square from 24 to 40. Outside the corners the pixel
			// shares a coordinate with it, so the same distance formula gives straight edges there
			// and round ones in the corners.
			const float cx = std::clamp(x + 0.5f, float(radius), float(size - radius));
			const float cy = std::clamp(y + 0.5f, float(radius), float(size - radius));
			const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius;
			// Alpha falls from 1 to 0 over one pixel across the edge, which smooths it. At pixel
			// (0, 0) the distance is about 33.2 - 24 = 9.2, so it is fully transparent.
			pixels[(y * size + x) * 4 + 3] = static_cast<uint8_t>(std::clamp(0.5f - d, 0.0f, 1.0f) * 255);
		}
	}
	return std::make_shared<Sprite>("panel", std::make_shared<ImageData>(size, size, std::move(pixels)), RectF{},
	                                SpriteBorder{radius, radius, radius, radius});
}

class Rows : public IScrollRectDataProvider {
public:
	// Builds a fresh row for the position on every call, 90 units high and coloured by odd or
	// even. It is created without a parent, so placing it is left to the list.
	GameObject* GetObject(int position) override {
		GameObject* row = RectTransform::Create("Row " + std::to_string(position));
		RectTransform::Of(row)->SetSizeDelta({0, 90});
		row->AddComponent<Image>()->SetColor(position % 2 ? Color::FromRgb(0x34495E) : Color::FromRgb(0x2C3E50));
		GameObject* label = RectTransform::Create("Label", row);
		RectTransform::Of(label)->Stretch();
		auto* text = label->AddComponent<Text>();
		text->SetFontSize(40);
		text->SetAlignment(TextAnchor::MiddleCenter);
		text->SetText("Row " + std::to_string(position));
		return row;
	}
	// Rows are destroyed instead of being kept for reuse, so one that scrolls back into view is
	// built again.
	void ReturnObject(Transform* go) override { GameObject::Destroy(go->gameObject()); }
	// 30 rows of 90 make 2700 units against a view of 540, so most of the list lies outside the
	// view.
	int GetTotalCount() override { return 30; }
};

} // namespace

class GalleryTest : public UiFixture {
protected:
	RectTransform* Panel(const char* name, float x, float y, float w, float h, Color color) {
		RectTransform* rect = Box(name, canvasObject, x, y, w, h);
		rect->gameObject()->AddComponent<Image>()->SetColor(color);
		return rect;
	}
	Text* Label(GameObject* parent, const char* name, float x, float y, float w, float h, std::string text) {
		auto* label = Box(name, parent, x, y, w, h)->gameObject()->AddComponent<Text>();
		label->SetFontSize(44);
		label->SetText(std::move(text));
		return label;
	}
	// The list is given its address, and a fixture member outlives the test body.
	Rows rows;
};

TEST_F(GalleryTest, RendersEveryKindOfElementWhereTheLayoutPutsIt) {
	app->background = BACKGROUND;
	// Sliced panel with wrapped and rich text on it.
	RectTransform* panel = Box("Panel", canvasObject, 60, 1380, 960, 480);
	auto* panelImage = panel->gameObject()->AddComponent<Image>();
	panelImage->SetSprite(RoundedPanel());
	panelImage->SetType(Image::Type::Sliced);
	panelImage->SetColor(PANEL);
	Text* wrapped = Label(panel->gameObject(), "Wrapped", 40, 200, 880, 240,
	                      "A quick word puzzle: find every word hidden in the letters and wrap the line.");
	wrapped->SetColor(Color::FromRgb(0x333333));
	// Escape keeps the last word's brackets as visible text, while the other tags are applied.
	Text* rich = Label(panel->gameObject(), "Rich", 40, 40, 880, 120,
	                   "<b>Bold</b> and <color=#E74C3C>red</color> " + RichText::Escape("<kept>"));
	rich->SetColor(Color::FromRgb(0x333333));

	// Filled bar and radial fill.
	Panel("BarBack", 60, 1260, 960, 60, Color::FromRgb(0x555555));
	auto* bar = Panel("Bar", 60, 1260, 960, 60, BAR)->gameObject()->GetComponent<Image>();
	bar->SetType(Image::Type::Filled);
	// A quarter of 960 is 240, so the fill ends at x 300 and the grey bar behind shows from there
	// on.
	bar->SetFillAmount(0.25f);
	auto* dial = Panel("Dial", 860, 1040, 160, 160, BAR)->gameObject()->GetComponent<Image>();
	dial->SetType(Image::Type::Filled);
	dial->SetFillMethod(Image::FillMethod::Radial360);
	dial->SetFillAmount(0.6f);

	// Gradient through the mesh hook.
	auto* gradient =
	    Panel("Gradient", 60, 1040, 700, 160, Color::White())->gameObject()->AddComponent<VerticalGradient>();
	gradient->top = Color::FromRgb(0xFF0000);
	gradient->bottom = Color::FromRgb(0x0000FF);

	// Button.
	RectTransform* buttonRect = Panel("Button", 340, 860, 400, 120, BUTTON);
	auto* button = buttonRect->gameObject()->AddComponent<Button>();
	Text* caption = Label(buttonRect->gameObject(), "Caption", 0, 0, 400, 120, "Play");
	caption->SetAlignment(TextAnchor::MiddleCenter);
	// The caption covers the button, so it has to let the tap through.
	caption->SetRaycastTarget(false);
	int clicks = 0;
	button->onClick.Add([&clicks] { ++clicks; });

	// Layout group of four boxes.
	RectTransform* row = Box("Row", canvasObject, 60, 660, 960, 140);
	auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
	group->SetPadding({20, 20, 20, 20});
	group->SetSpacing(20);
	std::vector<RectTransform*> boxes;
	for (const Color& color : BOXES) {
		RectTransform* box = RectTransform::Of(RectTransform::Create("Box", row->gameObject()));
		box->gameObject()->AddComponent<Image>()->SetColor(color);
		boxes.push_back(box);
	}

	// Scroll list under a mask.
	RectTransform* view = Panel("List", 60, 60, 960, 540, Color::FromRgb(0x111111));
	view->gameObject()->AddComponent<RectMask2D>();
	auto* list = view->gameObject()->AddComponent<LoopVerticalScrollRect>();
	// The list needs its content before Initialize asks for rows, and its rows before it can be
	// scrolled.
	list->SetContent(RectTransform::Of(RectTransform::Create("Content", view->gameObject())));
	list->Initialize(&rows);
	// Half a row, so the mask has a partly visible row to cut.
	list->ScrollBy(45);

	const std::filesystem::path shot = std::filesystem::absolute("ui_gallery.png");
	// A picture left by an earlier run must not pass for this one.
	std::filesystem::remove(shot);
	// The request has to come before the frame that is to be captured.
	app->RequestScreenshot(shot.string());
	Frame();
	ASSERT_TRUE(app->LastScreenshotWritten());

	// The layout: 4 boxes share 960 - 40 padding - 60 spacing; they are placed in screen units exactly.
	for (size_t i = 0; i < boxes.size(); ++i) {
		Vector3 corners[4];
		boxes[i]->GetWorldCorners(corners);
		// Each box is (960 - 40 - 60) / 4 = 215 wide and starts 215 + 20 = 235 after the one
		// before, beginning at 60 + 20 = 80. In height, 140 less the padding leaves 680 to 780.
		EXPECT_FLOAT_EQ(corners[0].x, 80 + i * 235.0f);
		EXPECT_FLOAT_EQ(corners[0].y, 680);
		EXPECT_FLOAT_EQ(corners[2].x, 80 + i * 235.0f + 215);
		EXPECT_FLOAT_EQ(corners[2].y, 780);
	}

	SDL_Surface* loaded = IMG_Load(shot.string().c_str());
	ASSERT_TRUE(loaded);
	// On a little-endian machine this format stores the bytes as red, green, blue, alpha, whatever
	// layout the file was loaded in.
	SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
	SDL_FreeSurface(loaded);
	ASSERT_EQ(image->w, 1080);
	auto at = [image](int x, int y) {
		// The picture starts at the top, so y is turned over. Rows are pitch bytes apart, which
		// may be more than their pixels take.
		const auto* p = static_cast<const uint8_t*>(image->pixels) + (1920 - 1 - y) * image->pitch + x * 4;
		return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
	};
	// Allows about 7 steps of 255 in each channel, for rounding on the way through drawing and the
	// file.
	auto near = [](Color a, Color b) {
		return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f && std::fabs(a.b - b.b) < 0.03f;
	};
	for (size_t i = 0; i < boxes.size(); ++i) {
		EXPECT_TRUE(near(at(80 + static_cast<int>(i) * 235 + 100, 730), BOXES[i])) << "box " << i;
	}
	// Two pixels in from the panel's corner, this is about 30 from the centre of the rounding at
	// (84, 1404), beyond its radius of 24.
	EXPECT_TRUE(near(at(62, 1382), BACKGROUND)) << "a sliced corner stays round";
	// Halfway up the panel but left of x 100, where the text begins.
	EXPECT_TRUE(near(at(90, 1620), PANEL)) << "the sliced panel's middle";
	EXPECT_TRUE(near(at(200, 1290), BAR)) << "filled part of the bar";
	EXPECT_TRUE(near(at(800, 1290), Color::FromRgb(0x555555))) << "unfilled part of the bar";
	// Sampled 5 units below the top edge at 1200, where the blend is about 97 percent red.
	EXPECT_GT(at(400, 1195).r, 0.9f) << "gradient top is red";
	EXPECT_GT(at(400, 1045).b, 0.9f) << "gradient bottom is blue";
	// Close to the button's lower left corner, away from the centred caption.
	EXPECT_TRUE(near(at(350, 870), BUTTON)) << "button";
	EXPECT_TRUE(near(at(30, 300), BACKGROUND)) << "nothing drawn outside the list";
	SDL_FreeSurface(image);

	// The middle of the button, which spans x 340 to 740 and y 860 to 980.
	Tap({540, 920});
	EXPECT_EQ(clicks, 1);
}
