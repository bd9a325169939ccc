#include "modes/quotes/QuotesGameHandler.h"

#include <stdexcept>

namespace Gridwell {

std::string QuotesGameHandler::GetCategoryName(const LevelData&) {
	throw std::logic_error("Quotes levels have no category names.");
}

bool QuotesGameHandler::CanPlay() {
	throw std::logic_error("The quotes source does not answer CanPlay.");
}

} // namespace Gridwell
