/*
 * Turns a level's quotation into tokens for the sentence board and works out where they wrap.
 * Tokenize splits the text and feeds the pieces to a Builder, whose slot counter runs through the
 * whole quotation and pairs each slot with the level word at that position. Wrap then takes the
 * tokens in the same order and returns one Place for each, so the two lists can be read by the
 * same index.
 */
#include "modes/quotes/QuoteSentenceEntity.h"

#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "platform/base/Format.h"

namespace Gridwell {

namespace {

constexpr std::string_view SLOT = "##";

struct Builder {
	const LevelData& level;
	const LevelSaveData* state;
	std::vector<QuoteSentenceEntity> tokens;
	int slot = 0;

	// Adds the next slot. Past the end of level.Words the token stays blank but still takes its
	// Index, and the counter moves on. Found words are looked up by Content, not by the display
	// spelling; a null state marks none.
	void Answer(bool beforeSpacing) {
		QuoteSentenceEntity token;
		token.IsAnswer = true;
		token.BeforeSpacing = beforeSpacing;
		token.Index = slot;
		if (slot < static_cast<int>(level.Words.size())) {
			token.Content = level.Words[static_cast<size_t>(slot)];
			token.DisplayText = level.GetDisplayWord(token.Content);
			token.HasFound = state && state->foundLevelWords.contains(token.Content);
		}
		++slot;
		tokens.push_back(std::move(token));
	}
	void Plain(const std::string& text, bool beforeSpacing) {
		QuoteSentenceEntity token;
		token.Content = text;
		token.DisplayText = text;
		token.BeforeSpacing = beforeSpacing;
		tokens.push_back(std::move(token));
	}
};

std::string Trim(const std::string& text) {
	const size_t first = text.find_first_not_of(" \t\r\n");
	if (first == std::string::npos) {
		return {};
	}
	const size_t last = text.find_last_not_of(" \t\r\n");
	return text.substr(first, last - first + 1);
}

// The pieces between the slots of a token, without empty ones.
std::vector<std::string> Pieces(const std::string& token) {
	std::vector<std::string> pieces;
	size_t start = 0;
	while (start <= token.size()) {
		const size_t slot = token.find(SLOT, start);
		const size_t end = slot == std::string::npos ? token.size() : slot;
		if (end > start) {
			pieces.push_back(token.substr(start, end - start));
		}
		if (slot == std::string::npos) {
			break;
		}
		// Continues behind the slot. For "##," the first pass finds an empty piece and skips it,
		// and the second yields ",".
		start = slot + SLOT.size();
	}
	return pieces;
}

} // namespace

std::vector<QuoteSentenceEntity> QuoteSentenceEntity::Tokenize(const LevelData& level, const LevelSaveData* state) {
	Builder builder{level, state, {}};
	const std::vector<std::string> words = Engine::Format::Split(Trim(level.Letters), ' ', true);
	for (size_t p = 0; p < words.size(); ++p) {
		const std::string& token = words[p];
		const bool notFirst = p > 0;
		if (token == SLOT) {
			builder.Answer(notFirst);
			continue;
		}
		if (token.find(SLOT) == std::string::npos) {
			builder.Plain(token, notFirst);
			continue;
		}
		// A token that mixes text and slots is rebuilt from left to right: "##," gives a slot and
		// ",", "a##b" gives "a", a slot and "b". Only the first part can carry the word space, so
		// the rest stays joined to it.
		const bool startsWithSlot = token.starts_with(SLOT);
		const bool endsWithSlot = token.ends_with(SLOT);
		if (startsWithSlot) {
			builder.Answer(notFirst);
		}
		const std::vector<std::string> pieces = Pieces(token);
		for (size_t k = 0; k < pieces.size(); ++k) {
			builder.Plain(pieces[k], k == 0 && !startsWithSlot);
			if (k + 1 < pieces.size()) {
				builder.Answer(false);
			}
		}
		if (endsWithSlot) {
			builder.Answer(false);
		}
	}
	// tokens is a member of builder, which a plain return would copy; the move hands the list
	// over.
	return std::move(builder.tokens);
}

std::vector<QuoteSentenceLayout::Place>
QuoteSentenceLayout::Wrap(const std::vector<QuoteSentenceEntity>& tokens, float rowWidth, float scale,
                          float spacerWidth, float spaceBetweenWords,
                          const std::function<float(const std::string&)>& measure) {
	std::vector<Place> places;
	places.reserve(tokens.size());
	int row = 0;
	float length = 0;
	for (size_t i = 0; i < tokens.size(); ++i) {
		Place place;
		place.width = scale * (measure(tokens[i].DisplayText) + 2);
		// The advance counts a spacer and a gap for each token but the first, even one without a
		// space before it. With a row of 500, tokens 200 wide and 15 for spacer and gap, the
		// length goes 200, 415, then 630, so the third token starts the next row with a length of
		// 215.
		const float advance = i == 0 ? place.width : place.width + spacerWidth + spaceBetweenWords;
		// A token wider than a row still takes the row it starts, so no row stays empty.
		if (length > 0 && length + advance > rowWidth) {
			++row;
			length = 0;
		} else {
			// Only a token that stays in its row can get a space, so a wrapped row starts flush at
			// the left.
			place.spaceBefore = i > 0 && tokens[i].BeforeSpacing;
		}
		place.row = row;
		length += advance;
		places.push_back(place);
	}
	return places;
}

} // namespace Gridwell
