#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Gridwell {

// One word of the dictionary file: {"Word": text, "Definations": [text, ...]}.
struct WordDictionaryEntity {
	std::string Word;
	std::optional<std::vector<std::string>> Definations;
};

} // namespace Gridwell
