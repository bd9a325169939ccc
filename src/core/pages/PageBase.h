#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/base/Args.h"
#include "platform/scene/Ref.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class CanvasGroup;
class GameObject;
class RectTransform;
} // namespace Engine

namespace Pelkan {

// The context a page may be handed; it carries nothing yet.
struct PageContext {};

// A page's type, by its id. No equality of its own: two instances are different types to a map.
class PageType {
public:
	explicit PageType(std::string pageId) : pageId(std::move(pageId)) {}

	const std::string& PageId() const { return pageId; }
	std::string ToString() const { return pageId; }

private:
	std::string pageId;
};

// The base of every screen and popup: one scene object found by its id, placed once and only activated
// and deactivated afterwards. The managers call Initialize once, then BeforeShow and BeforeHide around
// every show; an override calls the base version. Main thread only.
class PageBase : public BaseBehaviour {
public:
	// Identity; every concrete page returns its own id.
	virtual std::string Id() const { return {}; }
	// Whether the banner advert may show while this page is up.
	virtual bool EnableShowAd() const { return true; }
	// Whether the store button shows while this page is up.
	virtual bool EnableShowStore() const { return false; }
	virtual PageType GetPageType() const = 0;

	// Called by the managers.
	virtual void Initialize();
	// Once, from the first BeforeShow.
	virtual void BeforeFirstShow() {}
	// Activates the object and moves IsFirstShow on: unset -> true (with BeforeFirstShow) -> false.
	virtual void BeforeShow(const Engine::Args& inData);
	virtual void BeforeHide();

	// Parts.
	// The object's alpha group, added when it has none; cached.
	Engine::CanvasGroup* CanvasGroup();
	Engine::RectTransform* RectT() const;

	// Adds a click listener to the themed button carried by buttonObject; false (with a log line) when it
	// has none.
	static bool AddClickListener(Engine::GameObject* buttonObject, std::function<void()> listener);

	// State. IsFirstShow is empty until the first show, true during it, false from the second on.
	std::shared_ptr<Pelkan::PageContext> PageContext;
	std::optional<bool> IsFirstShow;
	bool IsInitialized = false;
	// True between BeforeShow and BeforeHide; the screen manager also clears it while a popup covers
	// the current screen.
	bool IsActive = false;

private:
	Engine::Ref<Engine::CanvasGroup> canvasGroup;
};

} // namespace Pelkan
