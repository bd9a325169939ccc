#pragma once

namespace Gridwell::Content {

// The notices the source packages' licences ask to keep with every copy of what is made from them.
const char* CreditsText();

} // namespace Gridwell::Content
