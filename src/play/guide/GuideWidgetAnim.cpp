/*
 * Moves the tutorial finger and spyglass over the letter tiles. The routines turn a word or a list
 * of cells into tiles through Cover, place the widget on the first one, change masks and
 * interaction, and then tween it towards the last. Cover's list is shared state: derived widgets
 * read it when hiding, and its references are tested again after waits. Wire supplies the grid and
 * the child objects the routines work on.
 */
#include "play/guide/GuideWidgetAnim.h"

#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "data/hub/CommHelper.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "play/grid/GridHandler.h"
#include "play/grid/GridLetterTile.h"

#include <algorithm>
#include <set>

namespace Gridwell {

using Pelkan::Log;
namespace Kit = ViewKit;

namespace {

constexpr double FINGER_MOVE_SECONDS = 1.0;
constexpr double SPYGLASS_MOVE_SECONDS = 0.5;
constexpr int GUIDE_PARTICLE_ORDER = 61;
constexpr int GUIDE_DRAW_ORDER = 10;
constexpr const char* NO_WORD = "手指提示单词的引导动画找不到引导单词";

Engine::CanvasGroup* GroupOf(Engine::GameObject* object) {
	if (!object)
		return nullptr;
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	return group ? group : object->AddComponent<Engine::CanvasGroup>();
}

void SetOrder(Engine::GameObject* object, int order) {
	if (!object)
		return;
	auto* canvas = object->GetComponent<Engine::Canvas>();
	if (!canvas) {
		canvas = object->AddComponent<Engine::Canvas>();
		canvas->SetOverrideSorting(true);
	}
	canvas->SetSortingOrder(order);
}

} // namespace

Engine::GameObject* GuideWidgetAnim::MakeObject(Engine::GameObject* parent, const std::string& name) {
	Engine::GameObject* object = Kit::Rect(name, parent, {0.5f, 0.5f}, {}, {140, 140});
	object->AddComponent<Engine::CanvasGroup>();
	return object;
}

void GuideWidgetAnim::Wire(GuideWidgetAnim* widget, GridHandler* grid, Engine::GameObject* overlay) {
	Engine::GameObject* self = widget->gameObject();
	widget->gridHandler = grid;
	widget->hintSelectOverlay = overlay;
	Engine::GameObject* finger = Kit::Rect("Finger", self, {0.5f, 0.5f}, {30, -40}, {110, 110});
	// Not a raycast target, so the finger does not catch the touches meant for the tiles beneath
	// it.
	Kit::AddImage(finger, Kit::Icon("dot"), Engine::Color{1, 1, 1, 0.9f})->SetRaycastTarget(false);
	widget->finger = finger;
	Engine::GameObject* spyglass = Kit::Rect("Spyglass", self, {0.5f, 0.5f}, {}, {150, 150});
	Kit::AddImage(spyglass, Kit::Icon("Search"), Engine::Color::White())->SetRaycastTarget(false);
	spyglass->AddComponent<Engine::CanvasGroup>();
	spyglass->SetActive(false);
	widget->spyglass = spyglass;
	self->SetActive(false);
}

// Gives the cells in spelling order, so the guide starts at the first letter. A reversed
// four-letter word stored at row 2, column 1 runs through columns 4, 3, 2, 1; a vertical one steps
// through rows instead.
std::vector<GuideWidgetAnim::CellPos> GuideWidgetAnim::GetSelectableWordCellPos(const SelectableWord& word) {
	const int n = static_cast<int>(word.word.size());
	std::vector<CellPos> cells;
	for (int k = 0; k < n; ++k) {
		const int i = word.isReversed ? n - 1 - k : k;
		cells.push_back(word.isVertical ? CellPos{word.startRow + i, word.startCol}
		                                : CellPos{word.startRow, word.startCol + i});
	}
	return cells;
}

void GuideWidgetAnim::SetAlpha(float alpha) {
	if (Engine::CanvasGroup* group = GroupOf(gameObject()))
		group->alpha = alpha;
}

// Replaces the previous tiles. Without a grid the list stays empty, which makes PlaceOnFirstTile
// do nothing and ends FingerLoop at once.
void GuideWidgetAnim::Cover(const std::vector<CellPos>& cells) {
	gridLetterTileList.clear();
	if (!gridHandler)
		return;
	for (GridLetterTile* tile : gridHandler->GetLetterTiles(cells))
		gridLetterTileList.emplace_back(tile);
}

void GuideWidgetAnim::PlaceOnFirstTile() {
	if (!gridLetterTileList.empty() && gridLetterTileList.front())
		transform()->SetPosition(gridLetterTileList.front()->transform()->Position());
}

// One pass takes about 1.8 seconds: 0.2 at rest on the first tile, 1.1 for the glide, which hides
// the finger on arrival, and 0.5 of pause. It runs until a tile at either end is gone, the widget
// is inactive or the routine is stopped.
Engine::Routine GuideWidgetAnim::FingerLoop() {
	while (!gridLetterTileList.empty() && gridLetterTileList.front() && gridLetterTileList.back()) {
		PlaceOnFirstTile();
		SetAlpha(1);
		co_await Engine::Wait::Seconds(0.2);
		if (!gridLetterTileList.back())
			break;
		// The tween may outlive the widget, so its callback holds a reference it can test instead
		// of this.
		Engine::Ref<GuideWidgetAnim> self(this);
		Engine::TransformTweens::Move(transform(), gridLetterTileList.back()->transform()->Position(),
		                              FINGER_MOVE_SECONDS)
		    ->OnComplete([self] {
			    if (self)
				    self->SetAlpha(0);
		    });
		co_await Engine::Wait::Seconds(1.1);
		if (!gameObject()->ActiveInHierarchy())
			break;
		co_await Engine::Wait::Seconds(0.5);
	}
}

// Parameters are copies because the routine outlives the call that starts it. The first entry with
// the same word is used; without one the widget stays as it was and no tile changes.
Engine::Routine GuideWidgetAnim::FingerGuideAnim(std::string word, std::vector<SelectableWord> words, float delay) {
	co_await Engine::Wait::Seconds(delay);
	auto found = std::find_if(words.begin(), words.end(), [&](const SelectableWord& w) { return w.word == word; });
	if (found == words.end()) {
		Log::Info(_LogTag, NO_WORD);
		co_return;
	}
	Cover(GetSelectableWordCellPos(*found));
	PlaceOnFirstTile();
	SetAlpha(0);
	gameObject()->SetActive(true);
	for (const Engine::Ref<GridLetterTile>& tile : gridLetterTileList)
		if (tile) {
			tile->SetIsInteractable(true);
			tile->SetMask(false);
		}
	if (!gameObject()->ActiveInHierarchy())
		co_return;
	co_await Engine::Wait::Seconds(0.5);
	co_await FingerLoop();
}

Engine::Routine GuideWidgetAnim::FingerGuideAnim(std::vector<CellPos> cells, bool selectable, float delay) {
	co_await Engine::Wait::Seconds(delay);
	if (cells.empty()) {
		Log::Info(_LogTag, NO_WORD);
		co_return;
	}
	Cover(cells);
	PlaceOnFirstTile();
	SetAlpha(0);
	gameObject()->SetActive(true);
	for (const Engine::Ref<GridLetterTile>& tile : gridLetterTileList)
		if (tile) {
			tile->SetMask(false);
			tile->SetIsInteractable(selectable);
		}
	// Tiles that cannot be selected are just unmasked: the widget stays transparent and no finger
	// glides.
	if (!selectable || !gameObject()->ActiveInHierarchy())
		co_return;
	co_await Engine::Wait::Seconds(0.5);
	co_await FingerLoop();
}

// With a spyglass the run takes about 1.6 seconds after the delay when there are clue cells and
// 2.0 when there are none; then the callback runs. Without cells or a grid it ends early and the
// callback is not run.
Engine::Routine GuideWidgetAnim::SpyglassTrigAnim(std::vector<CellPos> cells, std::vector<CellPos> hintCells,
                                                  std::function<void()> callback, bool guide, float delay) {
	co_await Engine::Wait::Seconds(delay);
	if (cells.empty() || !gridHandler)
		co_return;
	// The tiles at the clue cells now: one crushed away meanwhile is not revealed.
	const std::vector<GridLetterTile*> hintTiles = gridHandler->GetLetterTiles(hintCells);
	Cover(cells);
	PlaceOnFirstTile();
	SetAlpha(0);
	gameObject()->SetActive(true);
	if (guide)
		for (const Engine::Ref<GridLetterTile>& tile : gridLetterTileList)
			if (tile) {
				tile->SetMask(false);
				tile->SetTileParticleRenderLayer(GUIDE_PARTICLE_ORDER);
			}
	// Order 0 takes back the raise of an earlier guided run.
	SetOrder(gameObject(), guide ? GUIDE_DRAW_ORDER : 0);
	SetOrder(spyglass, guide ? GUIDE_DRAW_ORDER : 0);
	Engine::Vector3 target =
	    gridLetterTileList.front() ? gridLetterTileList.front()->transform()->LocalScale() : Engine::Vector3{1, 1, 1};
	// A tile at scale 1 gives 1.1, so the glass starts at 2.2 and shrinks to 1.1 as it appears.
	target.x += 0.1f;
	target.y += 0.1f;
	Engine::CanvasGroup* glassGroup = GroupOf(spyglass);
	if (spyglass) {
		spyglass->SetActive(true);
		glassGroup->alpha = 0;
		spyglass->GetTransform()->SetLocalScale(target * 2);
	}
	SetAlpha(1);
	co_await Engine::Wait::Seconds(0.2);
	if (spyglass) {
		glassGroup->alpha = 0.5f;
		Engine::UiTweens::Fade(glassGroup, 1.0f, 0.3);
		Engine::TransformTweens::Scale(spyglass->GetTransform(), target, 0.3);
	}
	co_await Engine::Wait::Seconds(0.3);
	if (gridLetterTileList.back())
		Engine::TransformTweens::Move(transform(), gridLetterTileList.back()->transform()->Position(),
		                              SPYGLASS_MOVE_SECONDS);
	co_await Engine::Wait::Seconds(SPYGLASS_MOVE_SECONDS);
	if (!hintCells.empty()) {
		if (spyglass) {
			Engine::TransformTweens::Scale(spyglass->GetTransform(), target * 1.5f, 0.2);
			co_await Engine::Wait::Seconds(0.2);
			Engine::TransformTweens::Scale(spyglass->GetTransform(), target, 0.1);
			co_await Engine::Wait::Seconds(0.1);
		}
		// The pointers taken before the waits are compared, not followed, as their tiles may be
		// gone. The set keeps a tile returned for two clue cells from being revealed and sounded
		// twice.
		const std::vector<GridLetterTile*> now = gridHandler->GetLetterTiles(hintCells);
		std::set<GridLetterTile*> revealed;
		for (size_t i = 0; i < now.size() && i < hintTiles.size(); ++i)
			if (now[i] && now[i] == hintTiles[i] && revealed.insert(now[i]).second) {
				now[i]->ShowHint(true, nullptr);
				CommHelper::PlayAudio("spyglass_positive");
			}
		Log::Info(_LogTag, "每日挑战金币单词触发放大镜动画并提示字母");
		if (guide) {
			// Tiles and cells are matched by index. For cells A, B and C with a clue at B, the
			// tiles at A and C are masked and the one at B stays unmasked.
			const std::set<CellPos> hinted(hintCells.begin(), hintCells.end());
			for (size_t i = 0; i < gridLetterTileList.size() && i < cells.size(); ++i)
				if (gridLetterTileList[i])
					gridLetterTileList[i]->SetMask(!hinted.count(cells[i]));
		}
	} else if (spyglass) {
		Engine::Transform* glass = spyglass->GetTransform();
		glass->SetLocalRotation(-10);
		// Four swings of 0.1 seconds fill the 0.4 second wait; an even count ends back at -10,
		// from where the next tween settles at 0.
		Engine::TransformTweens::LocalRotate(glass, 10, 0.1)
		    ->SetEase(Engine::Ease::InOutQuad)
		    .SetLoops(4, Engine::LoopType::Yoyo);
		co_await Engine::Wait::Seconds(0.4);
		Engine::TransformTweens::LocalRotate(glass, 0, 0.3)->SetEase(Engine::Ease::OutElastic);
		co_await Engine::Wait::Seconds(0.3);
	}
	if (spyglass) {
		Engine::UiTweens::Fade(glassGroup, 0.0f, 0.3);
		Engine::TransformTweens::Scale(spyglass->GetTransform(), target * 2, 0.3);
	}
	co_await Engine::Wait::Seconds(0.3);
	SetAlpha(0);
	if (callback)
		callback();
}

} // namespace Gridwell
