/*
 * Measures the cost of a UI frame at its two extremes, and separately the cost of drawing one
 * sheet shape. Both frame benchmarks work on the same lazily built screen, so what one leaves in
 * its labels, colours and caches is there when the other begins. A frame is laid out, cleared,
 * drawn and presented in that order. The rasterised counter beside the times shows how much text
 * work the cache did not absorb.
 */
#include "platform/device/Device.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/TextCache.h"
#include "platform/resources/SpriteSheet.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// A screen of 300 elements at 1080 x 1920: 100 plain images, 100 9-sliced panels and 100 labels.
struct Screen {
	// Declared before the scene because members are destroyed in reverse order: the scene's
	// components go while the renderer still exists.
	std::unique_ptr<SdlRenderer> renderer;
	std::unique_ptr<Scene> scene;
	std::vector<Text*> texts;
	std::vector<Image*> images;

	Screen() {
		SdlRenderer::Settings settings;
		settings.width = 1080;
		settings.height = 1920;
		settings.headless = true;
		renderer = SdlRenderer::Create(settings);
		Device::SetScreen(1080, 1920, 96);
		scene = std::make_unique<Scene>();
		GameObject* canvas = RectTransform::Create("Canvas");
		canvas->AddComponent<Canvas>();
		canvas->AddComponent<CanvasScaler>();
		// Opaque white, so the colour set on an image decides what is seen.
		std::vector<uint8_t> pixels(32 * 32 * 4, 255);
		auto panel = std::make_shared<Sprite>("panel", std::make_shared<ImageData>(32, 32, pixels), RectF{},
		                                      SpriteBorder{8, 8, 8, 8});
		for (int i = 0; i < 100; ++i) {
			// Five columns of twenty rows: item 7 is in column 2 of row 1, at x 435 and y 100. The
			// last item starts at 855, 1810, so its 200 x 90 panel still ends inside the screen.
			const float x = static_cast<float>((i % 5) * 210 + 15), y = static_cast<float>((i / 5) * 95 + 5);
			auto place = [&](const std::string& name, float dx, float w, float h) {
				RectTransform* rect = RectTransform::Of(RectTransform::Create(name, canvas));
				// With both anchors and the pivot at zero, the position is the element's lower
				// left corner measured from the canvas's own.
				rect->SetAnchorMin({0, 0});
				rect->SetAnchorMax({0, 0});
				rect->SetPivot({0, 0});
				rect->SetAnchoredPosition({x + dx, y});
				rect->SetSizeDelta({w, h});
				return rect->gameObject();
			};
			auto* sliced = place("Panel", 0, 200, 90)->AddComponent<Image>();
			sliced->SetSprite(panel);
			sliced->SetType(Image::Type::Sliced);
			sliced->SetColor(Color::FromRgb(0x34495E));
			images.push_back(place("Icon", 8, 60, 60)->AddComponent<Image>());
			auto* text = place("Label", 72, 128, 60)->AddComponent<Text>();
			text->SetFontSize(28);
			text->SetText("Item " + std::to_string(i));
			texts.push_back(text);
		}
	}

	void Frame() {
		UISystem::Layout();
		renderer->Clear(Color::Black());
		UISystem::Draw(*renderer);
		renderer->Present();
	}
};

// Built on the first call and kept for the process, so the setup is paid once however often the
// library calls the benchmarks.
Screen& Shared() {
	static Screen screen;
	return screen;
}

// Every text and colour changes each frame: meshes are rebuilt and every label is rasterised again.
void BM_FrameEverythingChanged(benchmark::State& state) {
	Screen& screen = Shared();
	int frame = 0;
	for (auto _ : state) {
		++frame;
		for (size_t i = 0; i < screen.texts.size(); ++i) {
			// A step of 100 per frame over at most 100 labels keeps the texts of one frame
			// distinct and unlike those of the frame before: label 3 reads N103, then N203.
			screen.texts[i]->SetText("N" + std::to_string((frame * 100 + static_cast<int>(i)) % 1000000));
			screen.images[i]->SetColor(Color{(frame % 7) / 7.0f, 0.5f, 0.5f, 1});
		}
		screen.Frame();
	}
	state.counters["rasterised"] = static_cast<double>(TextCache::For(*screen.renderer).Rasterised());
	state.SetLabel(screen.renderer->BackendName());
}

// Nothing changes: meshes and text textures come from the caches.
void BM_FrameNothingChanged(benchmark::State& state) {
	Screen& screen = Shared();
	// Takes up the changes still pending from the setup or the other benchmark, so they fall
	// outside both the timing and the count below.
	screen.Frame();
	const uint64_t before = TextCache::For(*screen.renderer).Rasterised();
	for (auto _ : state) {
		screen.Frame();
	}
	state.counters["rasterised"] = static_cast<double>(TextCache::For(*screen.renderer).Rasterised() - before);
	state.SetLabel(screen.renderer->BackendName());
}

} // namespace

BENCHMARK(BM_FrameEverythingChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameNothingChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);

namespace {

// A drawn sprite's pixels, made when it is first shown (in the middle of that frame): the shipped sheets'
// shapes are mostly 128 x 128 rounded rectangles and circles with a gradient or a stroke.
void BM_DrawnShapeFirstShown(benchmark::State& state) {
	Engine::SpriteSheet::Shape shape;
	// The argument picks the shape: 0 for the rounded rectangle, 1 for the circle.
	shape.kind = state.range(0) == 0 ? "roundrect" : "circle";
	shape.width = 128;
	shape.height = 128;
	shape.radius = 24;
	shape.gradientFrom = Engine::Color::FromRgb(0x3a7bd5);
	shape.gradientTo = Engine::Color::FromRgb(0x00d2ff);
	shape.stroke = Engine::Color::FromRgb(0xffffff);
	shape.strokeWidth = 4;
	for (auto _ : state)
		benchmark::DoNotOptimize(Engine::SpriteSheet::Draw(shape));
}
BENCHMARK(BM_DrawnShapeFirstShown)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
