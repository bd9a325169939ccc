#pragma once

#include "platform/scene/Component.h"

#include <vector>

namespace Engine {

class RectTransform;

// A surface the UI draws on, over the whole screen. A top-level canvas sizes its rectangle to the screen
// divided by its scale factor; a canvas inside another draws with it unless it overrides sorting, then it
// draws in the order of its own sorting order. Canvases register while enabled, so ones added or removed
// at run time take part from the next layout phase.
class Canvas : public Component {
public:
	int sortingOrder() const { return sortOrder; }
	void SetSortingOrder(int value) { sortOrder = value; }
	bool overrideSorting() const { return isOverride; }
	void SetOverrideSorting(bool value) { isOverride = value; }
	// Canvas units to screen pixels; set by a canvas scaler.
	float scaleFactor() const { return scale; }
	void SetScaleFactor(float value);

	bool isRootCanvas() const;
	// The canvas that draws this one: itself when root or overriding, else the nearest one above.
	Canvas* rootCanvas() const;
	// Drawn on its own: a root, or an overriding nested canvas.
	bool DrawsOnItsOwn() const { return isRootCanvas() || isOverride; }
	// The effective sort order: its own when it draws on its own, else that of its drawing canvas.
	int EffectiveSortingOrder() const;

	// Every enabled canvas, in the order they were enabled.
	static const std::vector<Canvas*>& All();
	// Sizes every top-level canvas to the screen (the layout phase calls this).
	static void UpdateRootRects(float screenWidth, float screenHeight);
	// Enabled canvases that draw on their own, back to front (ties keep their enabling order).
	static std::vector<Canvas*> InDrawOrder();

protected:
	void OnEnable() override;
	void OnDisable() override;
	void OnDestroy() override;

private:
	static std::vector<Canvas*>& Registry();
	void FitToScreen(float screenWidth, float screenHeight);

	int sortOrder = 0;
	bool isOverride = false;
	float scale = 1;
};

} // namespace Engine
