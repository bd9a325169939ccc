#pragma once

#include "core/anim/UIAnimation.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "core/framework/ObjPool.h"
#include "core/lists/ExpandableListItem.h"
#include "platform/base/Event.h"
#include "platform/base/Format.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Pelkan {

// Turns a vertical scroll view into an accordion over a list of records: one fixed placeholder per record
// stacked in the scroll content (which carries the vertical layout), item views only on the rows in sight,
// taken from a pool and given back as they leave, and at most one row expanded. Expanding grows the row's
// placeholder, shrinks the one open before at the same time and brings the grown row to the middle of the
// view. The content's anchored y is the scroll offset: 0 at the top, growing down the list. A plain object
// owned by the screen that makes it; its callbacks end quietly once it is gone. Main thread only.
template <class T>
class ExpandableListHandler {
public:
	using Item = ExpandableListItem<T>;

	// One row of the list.
	struct ExpandableEntity {
		int Position = 0;
		Engine::GameObject* Placeholder = nullptr;
		Engine::RectTransform* Rect = nullptr;
		Item* Content = nullptr;
		bool HasContent() const { return Content != nullptr; }
	};

	// The template builds an object with an Item component; its rectangle size is the normal row size.
	ExpandableListHandler(std::vector<T> dataSource, Engine::ObjectTemplate itemPrefab,
	                      Engine::RectTransform* scrollContainer, Engine::ScrollRect* scrollRect,
	                      float expandAnimDuration);
	virtual ~ExpandableListHandler();
	ExpandableListHandler(const ExpandableListHandler&) = delete;
	ExpandableListHandler& operator=(const ExpandableListHandler&) = delete;

	// Raised for each view made; subscribe before Initial.
	Engine::Event<Item*> OnItemCreated;

	// Lifecycle.
	void Initial();
	// Gives every view back and shows the top of the list again.
	virtual void Reset();
	// Expands row index, bringing it to the middle once it has grown.
	void Expand(int index);
	// Shows the current records again in the rows that hold views.
	void Refresh();

	Engine::Vector2 ListItemSize() const { return itemSize; }
	// Plays a component tween of a derived view with the list's easing.
	static void PlayAnimation(UIAnimation* animation);

	// State, read by views and tests.
	std::vector<T> _DataSource;
	Engine::ObjectTemplate _ItemPrefab;
	Engine::RectTransform* _ScrollContainer = nullptr;
	Engine::ScrollRect* _ScrollRect = nullptr;
	float _ExpandAnimDuration = 0;
	std::unique_ptr<ObjPool> _ItemPool;
	std::vector<ExpandableEntity> _ListItems;
	int topItemIndex = 0;
	int bottomItemIndex = 0;
	ExpandableEntity* _CurrentExpandedItem = nullptr;
	float expandedHeight = 0;
	bool _IsExpandingOrCollapsing = false;
	bool _HasInitialed = false;
	const std::string _LogTag = "ExpandableListHandler";

private:
	void UpdateList(bool reset);
	int FillFrom(int start, int direction);
	void Recycle();
	bool IsVisible(int index) const;
	bool InRange(int index) const { return index >= 0 && index < static_cast<int>(_ListItems.size()); }
	void RemoveContent(ExpandableEntity& row, bool force);
	void FillContent(ExpandableEntity& row, bool addingOnTop, bool isExpand);
	void SizePlaceholder(ExpandableEntity& row, bool addingOnTop);
	void OnExpand(Item* view, bool autoScroll);
	void OnCollapse(Item* view, bool expandNewItem, bool playAnim);
	void OnResize(Item* view);
	void ScrollToMiddle(const ExpandableEntity& row, float targetHeight);
	void AnimateHeight(ExpandableEntity& row, float height, std::function<void()> done);
	void StartLayoutFollower();
	static Engine::Routine FollowLayout(ExpandableListHandler* self, std::weak_ptr<int> life);
	float ViewportHeight() const;
	bool ScrollAlive() const { return static_cast<bool>(scrollRef); }

	Engine::Vector2 itemSize{100, 100};
	Engine::Ref<Engine::ScrollRect> scrollRef;
	Engine::Ref<Engine::GameObject> containerRef;
	uint64_t valueChangedToken = 0;
	// Callbacks of tweens and routines hold a weak copy, so they end quietly once the handler is gone.
	std::shared_ptr<int> life = std::make_shared<int>(0);
};

template <class T>
ExpandableListHandler<T>::ExpandableListHandler(std::vector<T> dataSource, Engine::ObjectTemplate itemPrefab,
                                                Engine::RectTransform* scrollContainer, Engine::ScrollRect* scrollRect,
                                                float expandAnimDuration)
    : _DataSource(std::move(dataSource)), _ItemPrefab(std::move(itemPrefab)), _ScrollContainer(scrollContainer),
      _ScrollRect(scrollRect), _ExpandAnimDuration(expandAnimDuration), scrollRef(scrollRect),
      containerRef(scrollContainer ? scrollContainer->gameObject() : nullptr) {
	Engine::Transform* poolContainer = ObjPool::CreatePoolContainer(scrollContainer, "pool_container");
	_ItemPool = std::make_unique<ObjPool>(_ItemPrefab, 0, poolContainer, ObjPool::PoolBehaviour::SceneObject);
	// The template is a factory, so the row size is read from one copy made for that and dropped.
	if (_ItemPrefab && poolContainer) {
		if (Engine::GameObject* probe = _ItemPrefab(poolContainer->gameObject())) {
			if (Engine::RectTransform* rect = Engine::RectTransform::Of(probe)) {
				itemSize = rect->Size();
			}
			Engine::GameObject::Destroy(probe);
		}
	}
}

template <class T>
ExpandableListHandler<T>::~ExpandableListHandler() {
	if (ScrollAlive() && valueChangedToken != 0) {
		_ScrollRect->onValueChanged.RemoveToken(valueChangedToken);
	}
}

template <class T>
void ExpandableListHandler<T>::Initial() {
	_IsExpandingOrCollapsing = false;
	if (ScrollAlive() && valueChangedToken == 0) {
		std::weak_ptr<int> alive = life;
		valueChangedToken = _ScrollRect->onValueChanged.Add([this, alive](Engine::Vector2) {
			if (!alive.expired()) {
				UpdateList(false);
			}
		});
	}
	_CurrentExpandedItem = nullptr;
	_ListItems.clear();
	for (int i = 0; i < static_cast<int>(_DataSource.size()); ++i) {
		Engine::GameObject* placeholder = Engine::RectTransform::Create(Engine::Format::Fill("item_{0}", i));
		placeholder->SetParent(_ScrollContainer->gameObject(), false);
		Engine::RectTransform* rect = Engine::RectTransform::Of(placeholder);
		rect->SetSizeDelta(itemSize);
		_ListItems.push_back({i, placeholder, rect, nullptr});
	}
	Reset();
	_HasInitialed = true;
}

template <class T>
void ExpandableListHandler<T>::Reset() {
	_IsExpandingOrCollapsing = false;
	if (!containerRef) {
		return;
	}
	// A fling still in flight would carry the view away from the top again.
	if (ScrollAlive()) {
		_ScrollRect->StopMovement();
	}
	_ScrollContainer->SetAnchoredPosition({0, 0});
	for (ExpandableEntity& row : _ListItems) {
		RemoveContent(row, true);
	}
	Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(_ScrollContainer);
	_CurrentExpandedItem = nullptr;
	UpdateList(true);
}

template <class T>
void ExpandableListHandler<T>::Expand(int index) {
	if (!_HasInitialed) {
		Log::Error(_LogTag, "未初始化");
		return;
	}
	if (!InRange(index)) {
		Log::Error(_LogTag, Engine::Format::Fill("Expand: row {0} is outside the list; nothing expanded.", index));
		return;
	}
	ExpandableEntity& row = _ListItems[static_cast<size_t>(index)];
	if (!row.HasContent()) {
		FillContent(row, false, true);
	}
	if (row.HasContent()) {
		row.Content->Expand(true);
	}
}

template <class T>
void ExpandableListHandler<T>::Refresh() {
	_IsExpandingOrCollapsing = false;
	for (int i = topItemIndex; i <= bottomItemIndex; ++i) {
		if (InRange(i) && _ListItems[static_cast<size_t>(i)].HasContent()) {
			_ListItems[static_cast<size_t>(i)].Content->Renew(_DataSource[static_cast<size_t>(i)]);
		}
	}
}

template <class T>
void ExpandableListHandler<T>::PlayAnimation(UIAnimation* animation) {
	if (!animation) {
		return;
	}
	animation->style = UIAnimation::Style::EaseOut;
	animation->startOnFirstFrame = true;
	animation->Play();
}

template <class T>
float ExpandableListHandler<T>::ViewportHeight() const {
	Engine::RectTransform* view = ScrollAlive() ? _ScrollRect->viewport() : nullptr;
	return view ? view->rect().height : 0;
}

template <class T>
bool ExpandableListHandler<T>::IsVisible(int index) const {
	if (!InRange(index)) {
		return false;
	}
	const ExpandableEntity& row = _ListItems[static_cast<size_t>(index)];
	const float c = _ScrollContainer->anchoredPosition().y;
	const float a = row.Rect->anchoredPosition().y;
	const float h = row.Rect->rect().height;
	return -h / 2 - a < c + ViewportHeight() && c < h / 2 - a;
}

template <class T>
void ExpandableListHandler<T>::UpdateList(bool reset) {
	if (!containerRef) {
		return;
	}
	int start = 0;
	if (reset) {
		topItemIndex = 0;
	} else {
		Recycle();
		topItemIndex = FillFrom(topItemIndex, -1);
		start = bottomItemIndex;
	}
	bottomItemIndex = FillFrom(start, 1);
}

template <class T>
int ExpandableListHandler<T>::FillFrom(int start, int direction) {
	int last = start;
	for (int i = start; IsVisible(i); i += direction) {
		ExpandableEntity& row = _ListItems[static_cast<size_t>(i)];
		if (!row.HasContent()) {
			FillContent(row, direction == -1, &row == _CurrentExpandedItem);
		}
		last = i;
	}
	return last;
}

template <class T>
void ExpandableListHandler<T>::Recycle() {
	if (bottomItemIndex >= topItemIndex) {
		for (int i = topItemIndex; i <= bottomItemIndex && InRange(i) && !IsVisible(i); ++i) {
			if (_ListItems[static_cast<size_t>(i)].HasContent()) {
				RemoveContent(_ListItems[static_cast<size_t>(i)], false);
				++topItemIndex;
			}
		}
		for (int i = bottomItemIndex; i >= topItemIndex && InRange(i) && !IsVisible(i); --i) {
			if (_ListItems[static_cast<size_t>(i)].HasContent()) {
				RemoveContent(_ListItems[static_cast<size_t>(i)], false);
				--bottomItemIndex;
			}
		}
	}
	// An empty window (a fling past every filled row) is anchored again at the first row in sight,
	// looked for from the old top in the direction the view went.
	if (bottomItemIndex >= topItemIndex || _ListItems.empty()) {
		return;
	}
	const int anchor =
	    InRange(topItemIndex) ? topItemIndex : std::clamp(bottomItemIndex, 0, static_cast<int>(_ListItems.size()) - 1);
	const float depth = -_ListItems[static_cast<size_t>(anchor)].Rect->anchoredPosition().y;
	const int step = _ScrollContainer->anchoredPosition().y > depth ? 1 : -1;
	for (int i = anchor; InRange(i); i += step) {
		if (IsVisible(i)) {
			topItemIndex = bottomItemIndex = i;
			return;
		}
	}
}

template <class T>
void ExpandableListHandler<T>::RemoveContent(ExpandableEntity& row, bool force) {
	if (!row.HasContent() || (!force && row.Content->IsExpanded)) {
		return;
	}
	Item* view = row.Content;
	ObjPool::ReturnObjectToPool(view->gameObject());
	view->Removed();
	row.Content = nullptr;
}

template <class T>
void ExpandableListHandler<T>::FillContent(ExpandableEntity& row, bool addingOnTop, bool isExpand) {
	bool made = false;
	Engine::GameObject* object = _ItemPool->GetObject(row.Rect, &made);
	Item* view = object ? object->GetComponent<Item>() : nullptr;
	if (!view) {
		Log::Error(_LogTag, "The item template made no list item view; the row stays empty.");
		if (object) {
			ObjPool::ReturnObjectToPool(object);
		}
		return;
	}
	SizePlaceholder(row, addingOnTop);
	view->RectT()->Stretch();
	view->Index = row.Position;
	std::weak_ptr<int> alive = life;
	view->ExpandAction = [this, alive](Item* item, bool autoScroll) {
		if (!alive.expired()) {
			OnExpand(item, autoScroll);
		}
	};
	view->CollapseAction = [this, alive](Item* item, bool expandNewItem, bool playAnim) {
		if (!alive.expired()) {
			OnCollapse(item, expandNewItem, playAnim);
		}
	};
	view->ResizeAction = [this, alive](Item* item) {
		if (!alive.expired()) {
			OnResize(item);
		}
	};
	const T& record = _DataSource[static_cast<size_t>(row.Position)];
	if (made) {
		view->Initialize(record);
		OnItemCreated.Invoke(view);
	} else {
		view->Initialize();
	}
	view->IsExpanded = isExpand;
	view->Renew(record);
	row.Content = view;
}

template <class T>
void ExpandableListHandler<T>::SizePlaceholder(ExpandableEntity& row, bool addingOnTop) {
	const float height = &row == _CurrentExpandedItem ? expandedHeight : itemSize.y;
	if (addingOnTop) {
		// Rows already on screen keep their place while a row above them changes height.
		const Engine::Vector2 at = _ScrollContainer->anchoredPosition();
		_ScrollContainer->SetAnchoredPosition({at.x, at.y + height - row.Rect->rect().height});
	}
	// A row filled at the height it already has changes no layout; rebuilding the whole list for it
	// would cost a pass over every placeholder on each scrolled frame.
	if (row.Rect->rect().height == height) {
		return;
	}
	row.Rect->SetSizeWithCurrentAnchors(1, height);
	Engine::LayoutRebuilder::MarkLayoutForRebuild(_ScrollContainer);
}

template <class T>
void ExpandableListHandler<T>::OnExpand(Item* view, bool autoScroll) {
	if (_IsExpandingOrCollapsing) {
		Log::Info(_LogTag, "上次展开或折叠操作未完成");
		return;
	}
	if (!view || !InRange(view->Index)) {
		return;
	}
	if (_CurrentExpandedItem && _CurrentExpandedItem->HasContent()) {
		_CurrentExpandedItem->Content->Collapse(true, false);
	}
	_IsExpandingOrCollapsing = true;
	ExpandableEntity& row = _ListItems[static_cast<size_t>(view->Index)];
	const float extra = view->GetExpandHeigh();
	Log::DebugLog(_LogTag, Engine::Format::Fill("展开项[{0}],高度:{1}", view->Index, extra));
	const float target = extra + itemSize.y;
	if (!autoScroll) {
		ScrollToMiddle(row, target);
	}
	_CurrentExpandedItem = &row;
	expandedHeight = target;
	if (ScrollAlive()) {
		_ScrollRect->StopMovement();
	}
	StartLayoutFollower();
	std::weak_ptr<int> alive = life;
	ExpandableEntity* expanded = &row;
	AnimateHeight(row, target, [this, alive, expanded, target, autoScroll] {
		if (alive.expired()) {
			return;
		}
		if (ScrollAlive()) {
			_ScrollRect->SetEnabled(true);
		}
		_IsExpandingOrCollapsing = false;
		if (expanded->HasContent()) {
			expanded->Content->IsExpanded = true;
		}
		if (autoScroll) {
			ScrollToMiddle(*expanded, target);
		}
	});
	view->AfterExpand();
}

template <class T>
void ExpandableListHandler<T>::OnCollapse(Item* view, bool expandNewItem, bool playAnim) {
	if (_IsExpandingOrCollapsing || !view || !view->IsExpanded || !InRange(view->Index)) {
		return;
	}
	Log::DebugLog(_LogTag, Engine::Format::Fill("折叠项[{0}]", view->Index));
	_IsExpandingOrCollapsing = true;
	ExpandableEntity& row = _ListItems[static_cast<size_t>(view->Index)];
	if (!expandNewItem) {
		ScrollToMiddle(row, itemSize.y);
		StartLayoutFollower();
	}
	std::weak_ptr<int> alive = life;
	Engine::Ref<Item> collapsed(view);
	AnimateHeight(row, itemSize.y, [this, alive, collapsed, expandNewItem] {
		if (alive.expired()) {
			return;
		}
		if (Item* item = collapsed.Get()) {
			item->AfterCollapse();
		}
		if (!expandNewItem) {
			if (ScrollAlive()) {
				_ScrollRect->SetEnabled(true);
				_ScrollRect->StopMovement();
			}
			_IsExpandingOrCollapsing = false;
			_CurrentExpandedItem = nullptr;
		}
	});
}

template <class T>
void ExpandableListHandler<T>::OnResize(Item* view) {
	// Only the open row, once it has grown: a running animation sets the height itself at its end.
	if (_IsExpandingOrCollapsing || !view || !_CurrentExpandedItem || _CurrentExpandedItem->Content != view) {
		return;
	}
	expandedHeight = view->GetExpandHeigh() + itemSize.y;
	_CurrentExpandedItem->Rect->SetSizeWithCurrentAnchors(1, expandedHeight);
	Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(_ScrollContainer);
	UpdateList(false);
}

template <class T>
void ExpandableListHandler<T>::AnimateHeight(ExpandableEntity& row, float height, std::function<void()> done) {
	Engine::RectTransform* rect = row.Rect;
	std::weak_ptr<const void> placeholderLife = row.Placeholder->LifeToken();
	Engine::Tweens::Kill(rect);
	auto tween = Engine::Tweens::To<float>([rect] { return rect->rect().height; },
	                                       [rect](float value) { rect->SetSizeWithCurrentAnchors(1, value); }, height,
	                                       _ExpandAnimDuration);
	tween->SetEase(Engine::Ease::Linear)
	    .SetTarget(rect)
	    .SetLink([placeholderLife] { return !placeholderLife.expired(); })
	    .OnComplete(std::move(done));
}

template <class T>
void ExpandableListHandler<T>::ScrollToMiddle(const ExpandableEntity& row, float targetHeight) {
	// Positions come from the last layout pass, heights from the running tweens; one rebuild first makes
	// them agree, so the row lands exactly in the middle.
	Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(_ScrollContainer);
	const float h = targetHeight;
	const float b = _ScrollContainer->anchoredPosition().y;
	const float view = ViewportHeight();
	const float a = row.Rect->anchoredPosition().y;
	const float p = row.Rect->rect().height;
	float e = h / 2 - (a + p / 2);
	if (_CurrentExpandedItem && _CurrentExpandedItem->Position < row.Position) {
		// The open row above shrinks at the same time, which lifts this one.
		e -= expandedHeight - itemSize.y;
	}
	const float centre = b + view / 2;
	float g = h > view ? e - h / 2 - b : e - centre;
	if (g > 0) {
		float contentHeight = _ScrollContainer->rect().height;
		if (!_CurrentExpandedItem) {
			contentHeight += h - itemSize.y;
		}
		g = std::min(g, contentHeight - b - view);
	}
	if (g < 0 && -g > b) {
		g = -b;
	}
	Log::DebugLog(_LogTag,
	              Engine::Format::Fill(
	                  "视图起点:{0},视图中心:{1},目标高度:{2},列表项大小:{3},物体中心:{4},移动距离:{5},目标位置:{6}", b,
	                  centre, h, Engine::Format::Fill("({0}, {1})", itemSize.x, itemSize.y), e, g, b + g));
	Engine::RectTransform* container = _ScrollContainer;
	std::weak_ptr<const void> containerLife = container->gameObject()->LifeToken();
	Engine::Tweens::Kill(container);
	auto tween = Engine::Tweens::To<float>([container] { return container->anchoredPosition().y; },
	                                       [container](float y) {
		                                       container->SetAnchoredPosition({container->anchoredPosition().x, y});
	                                       },
	                                       b + g, 0.2);
	tween->SetEase(Engine::Ease::Linear).SetTarget(container).SetLink([containerLife] {
		return !containerLife.expired();
	});
}

template <class T>
void ExpandableListHandler<T>::StartLayoutFollower() {
	if (InvokeOnMainThread* host = InvokeOnMainThread::Instance()) {
		host->StartCoroutine(FollowLayout(this, life));
	}
}

template <class T>
Engine::Routine ExpandableListHandler<T>::FollowLayout(ExpandableListHandler* self, std::weak_ptr<int> life) {
	if (life.expired() || !self->_IsExpandingOrCollapsing) {
		co_return;
	}
	Engine::LayoutRebuilder::MarkLayoutForRebuild(self->_ScrollContainer);
	co_await Engine::Wait::EndOfFrame{};
	while (!life.expired() && self->containerRef) {
		self->UpdateList(false);
		if (!self->_IsExpandingOrCollapsing) {
			co_return;
		}
		Engine::LayoutRebuilder::MarkLayoutForRebuild(self->_ScrollContainer);
		co_await Engine::Wait::EndOfFrame{};
	}
}

} // namespace Pelkan
