/*
 * Splits a number of items into pages and keeps a scroll view resting on one of them. Initial
 * works out the page count and the distance between pages, then opens the last page. Buttons go
 * through Paging, while a finished drag picks its own target; both end in ChangePage, which
 * scrolls and has RenewPageText store the page, call the callback and refresh the controls.
 * Initial has to run first, since paging depends on the count and distance it sets.
 */
#include "core/lists/PageView.h"

#include "core/framework/Log.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Pelkan {

Engine::RectTransform* PageView::ScrollRectTransform() const {
	return Engine::RectTransform::Of(gameObject());
}

Engine::GridLayoutGroup* PageView::gridLayoutGroup() const {
	Engine::RectTransform* body = content();
	return body ? body->gameObject()->GetComponent<Engine::GridLayoutGroup>() : nullptr;
}

float PageView::CurrentNormalizedPosition() const {
	return horizontal ? horizontalNormalizedPosition() : verticalNormalizedPosition();
}

void PageView::SetCurrentNormalizedPosition(float value) {
	if (horizontal) {
		SetHorizontalNormalizedPosition(value);
	} else {
		SetVerticalNormalizedPosition(value);
	}
}

void PageView::Initial(int itemCount, std::function<void(int)> onPageChanged) {
	// Stored first because the other Initial already changes page and so may call it.
	OnPageChanged = std::move(onPageChanged);
	Initial(itemCount, {1, 1}, false);
}

void PageView::Initial(int itemCount, Engine::Vector2 pageItemSize, bool isNeedChangeSize) {
	// The listeners are added once, so a second Initial does not make one click move two pages.
	if (!isRegistEvent) {
		Engine::Ref<PageView> self(this);
		if (previousPageButton) {
			previousPageButton->onClick.Add([self] {
				if (PageView* view = self.Get()) {
					view->Paging(-1);
				}
			});
		}
		if (nextPageButton) {
			nextPageButton->onClick.Add([self] {
				if (PageView* view = self.Get()) {
					view->Paging(1);
				}
			});
		}
		isRegistEvent = true;
	}
	// A page size below one item would divide by zero; such a page holds one item.
	const int perPage = std::max(1, static_cast<int>(pageItemSize.x * pageItemSize.y));
	// Rounds up: 10 items at 4 a page give (10 + 3) / 4 = 3 pages, which lie 1 / 2 = 0.5 apart.
	_PageCount = itemCount > 0 ? (itemCount + perPage - 1) / perPage : 0;
	// One page (or none) has nowhere to go: every page sits at position 0 rather than at 1 / 0.
	m_pageAreaSize =
	    _PageCount >= 2 ? static_cast<float>(Engine::Format::RoundHalfEven(1e6 / (_PageCount - 1)) / 1e6) : 0.0f;
	Log::Info(_LogTag, Engine::Format::Fill("总页数:{0},页大小:{1}", _PageCount, m_pageAreaSize));
	// RenewPageText may have switched this off for an earlier, shorter list, and the position is
	// read and set on the axis it selects.
	horizontal = true;
	SizeView();
	ChangePage(_PageCount - 1, true);
	if (isNeedChangeSize) {
		ResizeContent(pageItemSize);
	}
}

void PageView::SizeView() {
	// The bottom edge rises by 50 when paged, and the cells get 50 shorter to match.
	const bool paged = _PageCount >= 2;
	if (Engine::RectTransform* rect = ScrollRectTransform()) {
		rect->SetOffsetMin({rect->offsetMin().x, paged ? 90.0f : 40.0f});
	}
	if (Engine::GridLayoutGroup* grid = gridLayoutGroup()) {
		grid->SetCellSize({grid->cellSize().x, paged ? 875.0f : 925.0f});
	}
}

void PageView::ResizeContent(Engine::Vector2 pageItemSize) {
	Engine::GridLayoutGroup* grid = gridLayoutGroup();
	Engine::RectTransform* body = content();
	if (!grid || !body) {
		return;
	}
	const Engine::Vector2 cell = grid->cellSize();
	const Engine::Vector2 gap = grid->spacing();
	// Each column brings its gap, the last one too: 2 columns of 300 with a gap of 20 make 640 a
	// page, 1920 for 3 pages.
	const float width = (pageItemSize.x * cell.x + pageItemSize.x * gap.x) * _PageCount;
	const float height =
	    pageItemSize.y * cell.y + grid->padding().top + grid->padding().bottom + (pageItemSize.y - 1) * gap.y;
	body->SetSizeDelta({width, height});
}

void PageView::ChangePage(int pageNum, bool isShowAnim) {
	// The outer max wins, so an empty view passes on 0 here and RenewPageText turns it into -1.
	const int page = std::max(std::min(pageNum, _PageCount - 1), 0);
	// With fewer than two pages there is nothing to scroll, so the position is left alone.
	if (_PageCount >= 2) {
		const float target = m_pageAreaSize * static_cast<float>(page);
		if (auto running = pageTween.lock()) {
			running->Kill();
		}
		if (!isShowAnim) {
			SetCurrentNormalizedPosition(target);
		} else {
			std::weak_ptr<const void> alive = gameObject()->LifeToken();
			auto tween =
			    Engine::Tweens::To<float>([this] { return CurrentNormalizedPosition(); },
			                              [this](float value) { SetCurrentNormalizedPosition(value); }, target, 0.2);
			// The getter and setter hold a bare this, so the link ends the tween with the object.
			tween->SetTarget(this).SetLink([alive] { return !alive.expired(); });
			pageTween = tween;
		}
	}
	RenewPageText(page);
}

void PageView::RenewPageText(int page) {
	page = std::min(std::max(page, 0), _PageCount - 1);
	const int previous = _CurrentPageNum;
	// Stored before the callback, which can then read the new page.
	_CurrentPageNum = page;
	if (page != previous && OnPageChanged) {
		OnPageChanged(page);
	}
	if (pageNumText) {
		pageNumText->SetText(_PageCount >= 1 ? Engine::Format::Fill("{0}/{1}", page + 1, _PageCount) : "");
		pageNumText->gameObject()->SetActive(_PageCount > 1);
	}
	if (buttonPageEnable) {
		if (_PageCount < 2) {
			horizontal = false;
		} else {
			horizontal = true;
			if (previousPageButton) {
				previousPageButton->gameObject()->SetActive(page != 0);
			}
			if (nextPageButton) {
				nextPageButton->gameObject()->SetActive(page != _PageCount - 1);
			}
		}
	}
}

void PageView::Paging(int num) {
	// Only the sign of num counts. The inner max keeps the upper bound at 0 without pages, as
	// std::clamp needs.
	const int target = std::clamp(_CurrentPageNum + (num < 0 ? -1 : 1), 0, std::max(0, _PageCount - 1));
	if (target != _CurrentPageNum) {
		ChangePage(target, true);
	}
}

void PageView::OnEndDrag(Engine::PointerEventData& data) {
	ScrollRect::OnEndDrag(data);
	// The snap owns the motion from here; left-over speed would carry the view past the page.
	StopMovement();
	const float d = CurrentNormalizedPosition() - m_pageAreaSize * static_cast<float>(_CurrentPageNum);
	int target = _CurrentPageNum;
	// With 5 pages the distance is 0.25 and the limit 0.025: from page 2 at 0.5, a drag ending at
	// 0.53 goes to page 3, one at 0.51 springs back.
	if (std::fabs(d) >= m_pageAreaSize / 10 * static_cast<float>(m_dragNum)) {
		target = d >= 0 ? _CurrentPageNum + 1 : _CurrentPageNum - 1;
	}
	ChangePage(target, true);
}

} // namespace Pelkan
