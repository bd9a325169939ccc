/*
 * Opens popups by id, directly or from a queue, and tracks those showing in _ActivePopups.
 * ShowAtOnce is the single way to open one, and it hooks DealWhenHide to the popup's close.
 * DealWhenHide takes the popup off the list and asks CheckEnableRunning for the next request, so
 * each close drives the queue onward. A started request stays at the front, marked IsRunning,
 * until its popup closes, which keeps a second one from starting. Initial must run first, since
 * ids are looked up in the map it fills.
 */
#include "core/pages/PopupManager.h"

#include "core/framework/Log.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

namespace Pelkan {

PopupManager::PopupManager() : _BeginTime(Engine::DateTime::Now()) {}

void PopupManager::Initial() {
	for (const PopupInfo& info : popupInfos) {
		if (!info.popup) {
			continue;
		}
		// Initialize runs before the popup is entered in the map, and again if Initial is called
		// again.
		info.popup->Initialize();
		_PopupDic[info.popup->Id()] = info;
	}
}

// Skips the queue, so it opens the popup even over one that blocks. When the show is refused the
// caller hears nothing: the result is dropped and no closed callback is called.
void PopupManager::Show(const std::string& id, const Engine::Args& inData) {
	ShowAtOnce(id, nullptr, inData);
}

void PopupManager::Show(const std::string& id, Popup::PopupClosed popupClosed, const Engine::Args& inData) {
	ShowAtOnce(id, std::move(popupClosed), inData);
}

bool PopupManager::ShowAtOnce(const std::string& id, Popup::PopupClosed popupClosed, const Engine::Args& inData) {
	Popup* popup = GetPopupById(id);
	if (!popup) {
		Log::Error(_LogTag, "弹窗[" + id + "]不存在");
		return false;
	}
	auto sameId = [&id](const Popup* active) { return active->Id() == id; };
	auto open = std::find_if(_ActivePopups.begin(), _ActivePopups.end(), sameId);
	if (open != _ActivePopups.end()) {
		// Listed and active means it is really showing, so the request's input is handed to the
		// open popup instead. A popup playing its exit has usually left the list already and can
		// be shown again.
		if ((*open)->gameObject()->ActiveSelf()) {
			Log::Info(_LogTag, "弹窗[" + id + "]不可重复展示");
			(*open)->ProcessWhenFailedDisplay(inData);
			return false;
		}
		// The object was deactivated without a close being reported, so its entry is stale. The
		// size difference gives the number of entries removed, for the log.
		size_t before = _ActivePopups.size();
		std::erase_if(_ActivePopups, sameId);
		Log::Warn(_LogTag,
		          Engine::Format::Fill("弹窗[{0}]虽然在队列(出现次数:{1})但是当前状态已关闭,从队列移除且允许再次展示",
		                               id, before - _ActivePopups.size()));
	}
	_BeginTime = Engine::DateTime::Now();
	// The popup is listed and its AfterHide set before its own Show runs, so a close made during
	// that show finds an entry to remove. It also makes GetTop return this popup inside the
	// BeforeShow hook.
	_ActivePopups.push_back(popup);
	Log::DebugLog(_LogTag, id + "入队");
	if (BeforeShow) {
		BeforeShow(popup);
	}
	popup->AfterHide = [this, popup] { DealWhenHide(popup); };
	// Popups are drawn in sibling order, so the one shown last is moved over the others it joins.
	popup->gameObject()->SetAsLastSibling();
	popup->Show(inData, std::move(popupClosed));
	if (TopPopupChanged) {
		TopPopupChanged(popup);
	}
	if (AfterShow) {
		AfterShow(popup);
	}
	return true;
}

// Reached through the popup's AfterHide, after its closed callback has run.
void PopupManager::DealWhenHide(Popup* popup) {
	for (size_t i = _ActivePopups.size(); i-- > 0;) {
		if (_ActivePopups[i] == popup) {
			// _BeginTime is reset by every show. If A opens at 0 s, B at 10 s, B closes at 15 s
			// and A at 20 s, the results are 5 s for B and 10 s for A, not 20.
			ResidenceTime = Engine::DateTime::Now() - _BeginTime;
			_ActivePopups.erase(_ActivePopups.begin() + static_cast<std::ptrdiff_t>(i));
			Log::DebugLog(_LogTag, popup->Id() + "出队");
			if (AfterHide) {
				AfterHide(popup);
			}
			// Leaving the loop here matters: the hook may have changed the list, so the index is
			// no longer valid.
			break;
		}
	}
	// A request that started has already reported itself as the new top, so nothing more is sent.
	// AfterAllHide therefore does not fire between two popups that follow each other from the
	// queue.
	if (CheckEnableRunning()) {
		return;
	}
	if (TopPopupChanged) {
		TopPopupChanged(GetTop());
	}
	// Popups that do not block may still be showing when AfterAllHide fires.
	if (AnyActiveBlocks()) {
		return;
	}
	if (AfterAllHide) {
		AfterAllHide();
	}
}

bool PopupManager::CheckBeforeEnqueue(const std::string& id) const {
	Popup* popup = GetPopupById(id);
	if (!popup) {
		Log::Error(_LogTag, "弹窗[" + id + "]不存在");
		return false;
	}
	if (popup->EnableRepeatInQueue()) {
		return true;
	}
	// A running request is still in the queue, so an id now showing from the queue is refused too.
	// One opened directly by Show is not in the queue and can be added.
	if (CheckPopupInQueue(id)) {
		Log::Warn(_LogTag, "弹窗[" + id + "]已在队列,不可重复添加");
		return false;
	}
	return true;
}

void PopupManager::Enqueue(const std::string& id, const Engine::Args& inData) {
	Enqueue(id, nullptr, inData);
}

void PopupManager::Enqueue(const std::string& id, Popup::PopupClosed popupClosed, const Engine::Args& inData) {
	if (!CheckBeforeEnqueue(id)) {
		return;
	}
	Log::DebugLog(_LogTag, "弹窗[" + id + "]加入队列末尾");
	_PopupQueues.push_back(std::make_shared<RunInfo>(RunInfo{id, std::move(popupClosed), false, inData}));
	CheckEnableRunning();
}

void PopupManager::Insert(const std::string& id, const Engine::Args& inData) {
	Insert(id, nullptr, inData);
}

void PopupManager::Insert(const std::string& id, Popup::PopupClosed popupClosed, const Engine::Args& inData) {
	if (!CheckBeforeEnqueue(id)) {
		return;
	}
	bool headRunning = !_PopupQueues.empty() && _PopupQueues.front()->IsRunning;
	Log::DebugLog(_LogTag, "弹窗[" + id + (headRunning ? "]插入队列第二位" : "]插入队列首位"));
	auto request = std::make_shared<RunInfo>(RunInfo{id, std::move(popupClosed), false, inData});
	// With A running, the queue [A, B] becomes [A, C, B] after inserting C; with A not running it
	// becomes [C, A, B]. Inserting D next puts it before C, so later inserts run first.
	_PopupQueues.insert(_PopupQueues.begin() + (headRunning ? 1 : 0), std::move(request));
	CheckEnableRunning();
}

// Starts at most one request and returns true only if it did. Each failed attempt removes its
// request before the loop looks again.
bool PopupManager::CheckEnableRunning() {
	Log::DebugLog(_LogTag,
	              Engine::Format::Fill("激活窗口数:{0},队列数:{1}", _ActivePopups.size(), _PopupQueues.size()));
	while (true) {
		if (AnyActiveBlocks()) {
			return false;
		}
		if (_PopupQueues.empty() || _PopupQueues.front()->IsRunning) {
			return false;
		}
		std::shared_ptr<RunInfo> request = _PopupQueues.front();
		// Marked before the popup opens, because hooks called during the show may enqueue and come
		// back here; the mark stops them from starting the same request twice.
		request->IsRunning = true;
		auto closed = [this, request](bool cancelled, const Engine::Args& outData) {
			// Removed before AfterClosed is called, so that callback may enqueue the same id again
			// without being refused as a duplicate. The captured shared pointer keeps the request
			// alive after it leaves the queue.
			RemoveRequest(request);
			if (request->AfterClosed) {
				request->AfterClosed(cancelled, outData);
			}
			Log::DebugLog(_LogTag, Engine::Format::Fill("关闭{0},剩余数量:{1}", request->PopupId, _PopupQueues.size()));
		};
		if (ShowAtOnce(request->PopupId, closed, request->Data)) {
			return true;
		}
		// No popup holds this request's callback, so nothing would ever end it: drop it and look again.
		Log::Warn(_LogTag, "Queued popup [" + request->PopupId + "] could not be shown and leaves the queue");
		RemoveRequest(request);
	}
}

void PopupManager::Hide(const std::string& id) {
	Popup* popup = GetPopupById(id);
	if (!popup) {
		return;
	}
	if (popup->IsActive) {
		popup->Hide(false, {});
	} else {
		Log::Warn(_LogTag, "弹窗[" + id + "]不处于激活状态,操作无效");
	}
}

Popup* PopupManager::GetPopupById(const std::string& id) const {
	auto found = _PopupDic.find(id);
	return found == _PopupDic.end() ? nullptr : found->second.popup;
}

Popup* PopupManager::GetTop() const {
	return _ActivePopups.empty() ? nullptr : _ActivePopups.back();
}

// Compares ids, not requests: a queue of [A, A] with A as current gives false, and the current
// popup's own running request is not counted.
bool PopupManager::HasNextPopup(const Popup* current) const {
	std::string currentId = current ? current->Id() : std::string();
	return std::any_of(_PopupQueues.begin(), _PopupQueues.end(),
	                   [&currentId](const auto& request) { return request->PopupId != currentId; });
}

bool PopupManager::EnableShowAd() const {
	return std::all_of(_ActivePopups.begin(), _ActivePopups.end(),
	                   [](const Popup* popup) { return popup->EnableShowAd(); });
}

bool PopupManager::CheckPopupInQueue(const std::optional<std::string>& id) const {
	if (!id) {
		return !_PopupQueues.empty();
	}
	return std::any_of(_PopupQueues.begin(), _PopupQueues.end(),
	                   [&id](const auto& request) { return request->PopupId == *id; });
}

// Answers from the list, which a popup leaves when its close is reported, before an animated exit
// has finished.
bool PopupManager::CheckPopupIsActive(const std::string& id) const {
	return std::any_of(_ActivePopups.begin(), _ActivePopups.end(),
	                   [&id](const Popup* popup) { return popup->Id() == id; });
}

void PopupManager::PrintActivePopup() const {
	std::vector<std::string> ids;
	for (const Popup* popup : _ActivePopups) {
		ids.push_back(popup->Id());
	}
	Log::Info(_LogTag, "当前激活的弹窗:" + Engine::Format::Join(ids, ","));
}

void PopupManager::HideAllActivePopup(const Popup* excludePopup) {
	SetActiveAlpha(excludePopup, 0);
}

void PopupManager::RecoveryAllActivePopup(const Popup* excludePopup) {
	SetActiveAlpha(excludePopup, 1);
}

// Changes alpha alone: the popups stay active, stay listed and go on blocking the queue as before.
void PopupManager::SetActiveAlpha(const Popup* excludePopup, float alpha) {
	for (Popup* popup : _ActivePopups) {
		if (popup != excludePopup) {
			popup->CanvasGroup()->alpha = alpha;
		}
	}
}

bool PopupManager::AnyActiveBlocks() const {
	return std::any_of(_ActivePopups.begin(), _ActivePopups.end(),
	                   [](const Popup* popup) { return popup->BlockInQueue(); });
}

void PopupManager::RemoveRequest(const std::shared_ptr<RunInfo>& request) {
	// Matches the request object rather than its id, so repeated requests for one popup are told
	// apart. A request already gone is ignored.
	auto found = std::find(_PopupQueues.begin(), _PopupQueues.end(), request);
	if (found != _PopupQueues.end()) {
		_PopupQueues.erase(found);
	}
}

} // namespace Pelkan
