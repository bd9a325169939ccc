#pragma once

#include "platform/scene/Ref.h"
#include "platform/scene/Vector.h"
#include "platform/ui/ScrollRect.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class Button;
class GridLayoutGroup;
class RectTransform;
class Text;
class Tween;
} // namespace Engine

namespace Pelkan {

// A horizontal scroll view that rests on whole pages: a drag that ends more than a tenth of a page away
// from the current page moves one page that way, a shorter one springs back. Optional previous and next
// buttons, a "page/count" text and a page-changed callback. The pages are laid out by the grid layout on
// the content. A view with fewer than two pages rests at position 0. Main thread only.
class PageView : public Engine::ScrollRect {
public:
	// Set on the component.
	bool buttonPageEnable = false;
	Engine::Button* previousPageButton = nullptr;
	Engine::Button* nextPageButton = nullptr;
	Engine::Text* pageNumText = nullptr;

	// State.
	int _CurrentPageNum = -1;
	int _PageCount = 0;
	const std::string _LogTag = "PageView";
	// The snapping distance in tenths of a page.
	int m_dragNum = 1;
	// The distance between two pages in normalized position.
	float m_pageAreaSize = 0;
	bool isRegistEvent = false;
	std::function<void(int)> OnPageChanged;

	// Parts.
	Engine::ScrollRect* ScrollRect() { return this; }
	Engine::RectTransform* ScrollRectTransform() const;
	Engine::RectTransform* ScrollRectContent() const { return content(); }
	Engine::GridLayoutGroup* gridLayoutGroup() const;
	// The horizontal normalized position while horizontal scrolling is on, else the vertical one.
	float CurrentNormalizedPosition() const;
	void SetCurrentNormalizedPosition(float value);

	// Pages.
	// One item a page; opens the last page.
	void Initial(int itemCount, std::function<void(int)> onPageChanged);
	// pageItemSize: columns and rows of items on a page; isNeedChangeSize resizes the content to hold them.
	void Initial(int itemCount, Engine::Vector2 pageItemSize, bool isNeedChangeSize);
	void ChangePage(int pageNum, bool isShowAnim);
	// One page back when num is below 0, else one forward.
	void Paging(int num);

	void OnEndDrag(Engine::PointerEventData& data) override;

private:
	void SizeView();
	void RenewPageText(int page);
	void ResizeContent(Engine::Vector2 pageItemSize);

	std::weak_ptr<Engine::Tween> pageTween;
};

} // namespace Pelkan
