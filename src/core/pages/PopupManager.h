#pragma once

#include "core/framework/SingletonComponent.h"
#include "core/pages/Popup.h"
#include "platform/base/Args.h"
#include "platform/base/DateTime.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Pelkan {

// Registers every popup by id, keeps the popups showing (the last is on top) and runs a queue of popup
// requests: Show opens at once, Enqueue appends, Insert puts first, or second while the first runs. A
// queued request starts only when no showing popup blocks the queue; it ends with its popup's close, and
// one that can no longer be shown when its turn comes is dropped so the queue moves on. Callbacks and
// hooks run synchronously and may call the manager again. A later issue adds its popup to popupInfos
// before the UI start-up calls Initial. Main thread only.
class PopupManager : public SingletonComponent<PopupManager> {
public:
	struct PopupInfo {
		Popup* popup = nullptr;
	};

	// One queued request.
	struct RunInfo {
		std::string PopupId;
		Popup::PopupClosed AfterClosed;
		bool IsRunning = false;
		Engine::Args Data;
	};

	PopupManager();

	// Registers every popup of popupInfos; a later entry with the same id replaces an earlier one.
	void Initial();

	// Requests.
	void Show(const std::string& id, const Engine::Args& inData = {});
	void Show(const std::string& id, Popup::PopupClosed popupClosed, const Engine::Args& inData);
	void Enqueue(const std::string& id, const Engine::Args& inData = {});
	void Enqueue(const std::string& id, Popup::PopupClosed popupClosed, const Engine::Args& inData);
	void Insert(const std::string& id, const Engine::Args& inData = {});
	void Insert(const std::string& id, Popup::PopupClosed popupClosed, const Engine::Args& inData);
	// Closes a showing popup as not cancelled.
	void Hide(const std::string& id);

	// Queries.
	Popup* GetPopupById(const std::string& id) const;
	Popup* GetTop() const;
	bool HasActivePopup() const { return !_ActivePopups.empty(); }
	// Whether the queue holds a request for another popup than current.
	bool HasNextPopup(const Popup* current) const;
	// True when every showing popup allows the banner (also when none shows).
	bool EnableShowAd() const;
	// Without an id: whether any request is queued.
	bool CheckPopupInQueue(const std::optional<std::string>& id) const;
	bool CheckPopupIsActive(const std::string& id) const;
	void PrintActivePopup() const;
	// Alpha 0, or back to 1, for every showing popup but excludePopup (null: all).
	void HideAllActivePopup(const Popup* excludePopup);
	void RecoveryAllActivePopup(const Popup* excludePopup);

	// Hooks.
	std::function<void(Popup*)> BeforeShow;
	std::function<void(Popup*)> AfterShow;
	std::function<void(Popup*)> AfterHide;
	// With null when the last popup closed.
	std::function<void(Popup*)> TopPopupChanged;
	// When no showing popup blocks the queue any more.
	std::function<void()> AfterAllHide;

	std::vector<PopupInfo> popupInfos;
	std::map<std::string, PopupInfo> _PopupDic;
	std::vector<Popup*> _ActivePopups;
	std::vector<std::shared_ptr<RunInfo>> _PopupQueues;
	// From the latest show of any popup to the latest close.
	Engine::TimeSpan ResidenceTime;
	Engine::DateTime _BeginTime;

	static constexpr const char* _LogTag = "PopupManager";

private:
	// True when the popup was shown.
	bool ShowAtOnce(const std::string& id, Popup::PopupClosed popupClosed, const Engine::Args& inData);
	void DealWhenHide(Popup* popup);
	bool CheckBeforeEnqueue(const std::string& id) const;
	bool CheckEnableRunning();
	bool AnyActiveBlocks() const;
	void RemoveRequest(const std::shared_ptr<RunInfo>& request);
	void SetActiveAlpha(const Popup* excludePopup, float alpha);
};

} // namespace Pelkan
