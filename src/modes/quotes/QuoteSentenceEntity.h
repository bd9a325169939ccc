#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Gridwell {

class LevelSaveData;
class LevelData;

// One token of a quotation on the sentence board: a plain word or punctuation, or a hidden word
// (a "##" slot) whose Content is the level's upper-case word and DisplayText its spelling.
struct QuoteSentenceEntity {
	bool IsAnswer = false;
	std::string Content;
	std::string DisplayText;
	bool HasFound = false;
	bool BeforeSpacing = true;
	int Index = 0;

	// The quotation cut at every blank into tokens, each "##" slot taking the next level word in slot
	// order; punctuation joined to a slot stays without a space before it. A slot past the level's
	// words stays blank. state, which marks found words, may be null.
	static std::vector<QuoteSentenceEntity> Tokenize(const LevelData& level, const LevelSaveData* state);
};

// Where each token goes when the sentence wraps like text: row by row, a token starting a new row
// when its advance would pass the row width.
struct QuoteSentenceLayout {
	struct Place {
		int row = 0;
		float width = 0;
		// A word space goes before the token in its row.
		bool spaceBefore = false;
	};

	// measure gives a text's preferred width; each token is scale × (measure + 2) wide.
	static std::vector<Place> Wrap(const std::vector<QuoteSentenceEntity>& tokens, float rowWidth, float scale,
	                               float spacerWidth, float spaceBetweenWords,
	                               const std::function<float(const std::string&)>& measure);
};

} // namespace Gridwell
