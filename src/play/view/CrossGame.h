#pragma once

#include "play/view/GameBase.h"

namespace Gridwell {

// A placeholder view for a puzzle kind the game does not offer. It has no source, so no level starts on
// it, and it lets a cloud merge pass without doing anything: the bus does not catch a failing handler, and
// every handler after it would be skipped.
class CrossGame : public GameBase {
public:
	IGamePlay* GamePlay() override { return nullptr; }
	void AfterSynachronizedData() override {}
	Engine::Routine CompleteLevelCore(std::shared_ptr<ActiveLevel> level, bool isFirstCompleted,
	                                  bool isFromSelect) override;
	std::vector<ToolButtonUI*> GetToolButtons() override { return {}; }
	void RenewToolButton(const std::string& type, int freeNumber) override {}
};

} // namespace Gridwell
