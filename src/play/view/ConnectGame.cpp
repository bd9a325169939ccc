/*
 * Completing a level here does nothing: the coroutine returns at once.
 */
#include "play/view/ConnectGame.h"

namespace Gridwell {

Engine::Routine ConnectGame::CompleteLevelCore(std::shared_ptr<ActiveLevel>, bool, bool) {
	co_return;
}

} // namespace Gridwell
