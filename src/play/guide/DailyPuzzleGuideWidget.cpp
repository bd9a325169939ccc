/*
 * Puts the daily puzzle's finger, spyglass and overlay on screen and takes them off, leaving the
 * motion to the routines of the base class. A show call makes the widget active but transparent,
 * then starts a routine that lays it on the first tile and makes it visible. Hide ends what is
 * running and gives the tiles covered last the interaction state its caller asks for.
 */
#include "play/guide/DailyPuzzleGuideWidget.h"

#include "platform/tween/Tweens.h"
#include "play/grid/GridHandler.h"
#include "play/grid/GridLetterTile.h"
#include "play/guide/GuidUI.h"

namespace Gridwell {

namespace {

constexpr int PARTICLE_ORDER_DOWN = -3;

} // namespace

void DailyPuzzleGuideWidget::SetUp(bool showFinger, bool showSpyglass, bool overlay) {
	// Transparent until the routine has put the widget on a tile; otherwise it would flash at its
	// previous place.
	SetAlpha(0);
	if (spyglass)
		spyglass->SetActive(showSpyglass);
	if (finger)
		finger->SetActive(showFinger);
	gameObject()->SetActive(true);
	if (hintSelectOverlay)
		hintSelectOverlay->SetActive(overlay);
	if (fingerRoutine.IsRunning())
		StopCoroutine(fingerRoutine);
}

void DailyPuzzleGuideWidget::ShowFingerGuideAnim(const std::vector<CellPos>& cells, bool showFinger, bool showSpyglass,
                                                 bool overlay, float delay) {
	SetUp(showFinger, showSpyglass, overlay);
	// With neither finger nor spyglass the tiles are unmasked but not selectable, and the routine
	// ends before its loop.
	fingerRoutine = StartCoroutine(FingerGuideAnim(cells, showFinger || showSpyglass, delay));
}

void DailyPuzzleGuideWidget::ShowFingerGuideAnim(const SelectableWord& word, bool showFinger, bool showSpyglass,
                                                 bool overlay, float) {
	SetUp(showFinger, showSpyglass, overlay);
	if (gridHandler)
		gridHandler->SetAllTileInteractable(false);
	fingerRoutine = StartCoroutine(FingerGuideAnim(GetSelectableWordCellPos(word), false, 0));
}

void DailyPuzzleGuideWidget::ShowSpyglassAnim(const std::vector<CellPos>& cells, const std::vector<CellPos>& hints,
                                              bool guide, bool overlay, std::function<void()> callback, float) {
	SetAlpha(0);
	if (spyglass)
		spyglass->SetActive(true);
	if (finger)
		finger->SetActive(false);
	gameObject()->SetActive(true);
	if (hintSelectOverlay)
		hintSelectOverlay->SetActive(overlay);
	StartCoroutine(SpyglassTrigAnim(cells, hints, std::move(callback), guide, 0));
}

void DailyPuzzleGuideWidget::Hide(bool overlay, bool selectable) {
	for (const Engine::Ref<GridLetterTile>& tile : gridLetterTileList)
		if (tile) {
			tile->SetIsInteractable(selectable);
			tile->SetTileParticleRenderLayer(PARTICLE_ORDER_DOWN);
		}
	// Also ends a running spyglass routine, whose handle is not kept, so its callback does not
	// run.
	StopAllCoroutines();
	fingerRoutine = {};
	gameObject()->SetActive(false);
	// The glide is a tween, which stopping the routines does not end.
	Engine::Tweens::Kill(transform());
	if (hintSelectOverlay)
		hintSelectOverlay->SetActive(overlay);
	if (GuidUI* tips = GuidUI::Exists() ? GuidUI::Instance() : nullptr)
		tips->HideCommonMsg();
}

} // namespace Gridwell
