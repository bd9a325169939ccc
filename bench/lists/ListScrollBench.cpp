/*
 * Scrolls the same number of rows through two list designs, a recycling scroll rect and an
 * expandable list, and times each app step. Both cases take their app and viewport from Screen,
 * their row layout from MakeRow and their finger strokes from Scroll, so their counters can be set
 * side by side. The list must be filled and initialized before Scroll, which presses the pointer
 * on its first frame. Afterwards each case adds the size of its row pool and the last row index
 * reached.
 */
#include "core/framework/ObjPool.h"
#include "core/lists/ExpandableListHandler.h"
#include "core/lists/LoopScrollDataProvider.h"
#include "platform/app/App.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/LoopVerticalScrollRect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "tests/support/HeadlessUi.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

// A 10,000-row list on a 1080 x 1920 headless screen, scrolled for 600 frames by a finger through the
// real pointer path: strokes of 20 frames up the view, then 10 frames of coasting. Every frame is a whole
// app frame (input, updates, tweens, layout, render). Reports the median and the worst frame.

namespace {

using namespace Engine;
using Clock = std::chrono::steady_clock;

constexpr int ROWS = 10000;
constexpr int FRAMES = 600;

// Builds the row's look but leaves the label's text unset. At 120 units a row, the 1500-unit view
// spans 12.5 rows, leaving aside any spacing.
GameObject* MakeRow(GameObject* parent) {
	GameObject* row = RectTransform::Create("Row", parent);
	RectTransform::Of(row)->SetSizeDelta({900, 120});
	row->AddComponent<Image>()->SetColor({0.9f, 0.85f, 0.7f, 1});
	GameObject* label = RectTransform::Create("Label", row);
	RectTransform::Of(label)->Stretch();
	Text* text = label->AddComponent<Text>();
	text->SetFontSize(40);
	text->SetColor(Color::Black());
	return row;
}

// A row of the accordion: shows its record's number.
class NumberItem : public Pelkan::ExpandableListItem<int> {
public:
	void Initialize(const int&) override {}
	void Initialize() override {}
	void Renew(const int& record) override {
		// The text sits on the row's child, hence the search through children. A row without one
		// is left as it is.
		if (Text* text = gameObject()->GetComponentInChildren<Text>()) {
			text->SetText(std::to_string(record));
		}
	}
	float GetExpandHeigh() override { return 300; }
	void BeforeExpand() override {}
};

struct Screen {
	Screen() {
		app = std::make_unique<App>(QuillTest::HeadlessOptions());
		UISystem::Install(*app);
		Tweens::Install(*app);
		QuillTest::ResetPointer();
		GameObject* canvas = QuillTest::MakeCanvas();
		view = RectTransform::Of(RectTransform::Create("View", canvas));
		view->SetSizeDelta({900, 1500});
		view->gameObject()->AddComponent<Image>();
	}
	// Tweens and the UI system are shut down while the app member is still alive, as members are
	// destroyed after this body.
	~Screen() {
		Tweens::KillAll();
		UISystem::Uninstall(*app);
		QuillTest::ResetPointer();
	}

	// Runs the frames and reports their times.
	void Scroll(benchmark::State& state) {
		std::vector<double> times;
		times.reserve(FRAMES);
		for (int frame = 0; frame < FRAMES; ++frame) {
			// 600 frames make 20 cycles of 30: press at phase 0, moves at 1 to 19, release at 20,
			// no input from 21 to 29.
			const int phase = frame % 30;
			// The finger goes from y 500 to 1300 in steps of 40; phase 5 gives 700. The cap at 20
			// makes the release point the end of the stroke.
			const Vector2 at{540, 500 + 40.0f * std::min(phase, 20)};
			if (phase == 0) {
				QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, at);
			} else if (phase < 20) {
				QuillTest::FeedMouse(SDL_MOUSEMOTION, at);
			} else if (phase == 20) {
				QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, at);
			}
			// Started after the event is fed, so the time covers the app step alone.
			const auto start = Clock::now();
			app->Step(1.0 / 60.0);
			times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
		}
		// Sorts a copy because the counters below need the times in frame order.
		std::vector<double> sorted = times;
		std::sort(sorted.begin(), sorted.end());
		state.counters["median_ms"] = sorted[sorted.size() / 2];
		state.counters["worst_ms"] = sorted.back();
		// Which frame it was: the first ones upload glyphs and textures.
		state.counters["worst_frame"] =
		    static_cast<double>(std::max_element(times.begin(), times.end()) - times.begin());
		// Leaves out frames 0 to 9; this relies on FRAMES being above ten.
		state.counters["worst_after_10_ms"] = *std::max_element(times.begin() + 10, times.end());
		state.counters["frames"] = FRAMES;
	}

	std::unique_ptr<App> app;
	RectTransform* view = nullptr;
};

void BM_RecyclingList(benchmark::State& state) {
	for (auto _ : state) {
		Screen screen;
		auto* list = screen.view->gameObject()->AddComponent<LoopVerticalScrollRect>();
		list->SetContent(RectTransform::Of(RectTransform::Create("Content", screen.view->gameObject())));
		// The entries point to this pool and the list is given the provider's address, so both
		// must outlive the scrolling. As locals declared after the screen, they are destroyed
		// before it.
		Pelkan::ObjPool pool(
		    [](GameObject* parent) {
			    GameObject* row = MakeRow(parent);
			    return row;
		    },
		    0, screen.view);
		Pelkan::LoopScrollDataProvider provider;
		std::vector<Pelkan::LoopScrollDataProvider::Entry> entries;
		for (int i = 0; i < ROWS; ++i) {
			// All entries share one pool, so a single count covers the whole list's row objects.
			entries.emplace_back(i, &pool);
		}
		provider.SetData(std::move(entries));
		list->Initialize(&provider);
		screen.Scroll(state);
		state.counters["row_views"] = static_cast<double>(pool.poolObjects.size());
		state.counters["last_row"] = list->itemTypeEnd();
	}
}
BENCHMARK(BM_RecyclingList)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ExpandableList(benchmark::State& state) {
	for (auto _ : state) {
		Screen screen;
		auto* scroll = screen.view->gameObject()->AddComponent<ScrollRect>();
		scroll->horizontal = false;
		RectTransform* content = QuillTest::ScrollColumn(scroll);
		std::vector<int> records(ROWS);
		// Record i holds the value i, so a row's label shows its index, from 0 to 9999.
		std::iota(records.begin(), records.end(), 0);
		Pelkan::ExpandableListHandler<int> list(
		    records,
		    [](GameObject* parent) {
			    GameObject* row = MakeRow(parent);
			    // Added to the row itself, above the label, so its search through children can
			    // find the text.
			    row->AddComponent<NumberItem>();
			    return row;
		    },
		    content, scroll, 0.2f);
		list.Initial();
		screen.Scroll(state);
		// Set against the 10,000 records, this tells how many row objects the pool holds after the
		// scroll.
		state.counters["row_views"] = static_cast<double>(list._ItemPool->poolObjects.size());
		state.counters["last_row"] = list.bottomItemIndex;
	}
}
BENCHMARK(BM_ExpandableList)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
