#pragma once

namespace Gridwell {

// The input of the quotes map when the quotes view opens it after a level: CompletedNewLevel is set
// for a first completion, which the map answers with its progress sequence.
struct QuotesMapParameters {
	bool CompletedLevel = false;
	bool CompletedNewLevel = false;
};

} // namespace Gridwell
