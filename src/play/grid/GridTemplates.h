#pragma once

namespace Gridwell {

// Registers the object templates of the grid tile, its shadow and the word tile under their paths
// (TileTunables), built in code with the tunables of that one place. Called once while the scene is
// composed; calling it again replaces the factories with equal ones.
class GridTemplates {
public:
	static void Register();
};

} // namespace Gridwell
