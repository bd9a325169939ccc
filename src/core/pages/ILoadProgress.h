#pragma once

namespace Pelkan {

// A view of the start-up progress, told by LoaderHelper.
class ILoadProgress {
public:
	virtual ~ILoadProgress() = default;

	virtual void BeginLoad() = 0;
	// 0..1.
	virtual void RenewProgress(float currentProgress) = 0;
	virtual void LoadCompleted() = 0;
	virtual void HideProgress(bool isHide) = 0;
};

} // namespace Pelkan
