/*
 * Gives the placeholder view an empty completion routine that ends immediately.
 */
#include "play/view/CrossGame.h"

namespace Gridwell {

Engine::Routine CrossGame::CompleteLevelCore(std::shared_ptr<ActiveLevel>, bool, bool) {
	co_return;
}

} // namespace Gridwell
