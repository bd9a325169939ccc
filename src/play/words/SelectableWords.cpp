/*
 * Turns the unfound words into board letters and indexes them by first and last letter, so a cell
 * starts a scan only when some word begins or ends with its letter. From such a cell, one walk to
 * higher columns and one to higher rows narrow copies of the matching lists letter by letter. The
 * first word completed is recorded and dropped from both indexes under that letter, which is why
 * the indexes are looked up again between the two walks.
 */
#include "play/words/SelectableWords.h"

#include "play/board/BoardData.h"

#include <algorithm>
#include <map>

namespace Gridwell {

namespace {

struct Candidate {
	const std::string* word;
	std::u16string letters;
};

// Letter to the unfound words that start (or end) with it, in the level's order.
using LetterMap = std::map<char16_t, std::vector<const Candidate*>>;

// Drops the candidates whose letter at step k differs from the board's; answers the first one that
// the letter completes.
const Candidate* CheckWords(std::vector<const Candidate*>& candidates, char16_t boardLetter, int k, bool reverse) {
	for (auto it = candidates.begin(); it != candidates.end();) {
		const std::u16string& letters = (*it)->letters;
		const int n = static_cast<int>(letters.size());
		// The map key has already matched step 0, so k starts at 1. Read in reverse, CAT at k = 1
		// compares letters[3 - 1 - 1], its A.
		const char16_t wanted = reverse ? letters[n - 1 - k] : letters[k];
		if (wanted != boardLetter) {
			it = candidates.erase(it);
			continue;
		}
		if (n == k + 1)
			return *it;
		++it;
	}
	return nullptr;
}

void RemoveWord(LetterMap& map, char16_t letter, const Candidate* candidate) {
	auto found = map.find(letter);
	if (found == map.end())
		return;
	auto& list = found->second;
	list.erase(std::remove(list.begin(), list.end(), candidate), list.end());
	// An emptied list loses its key, so a key that is present means at least one word is left to
	// try.
	if (list.empty())
		map.erase(found);
}

struct Scan {
	const BoardData& board;
	LetterMap& firsts;
	LetterMap& lasts;
	std::vector<SelectableWord>& found;

	void CheckForWords(int row, int col, char16_t c, bool useFirsts, bool useLasts, bool isVertical) {
		std::vector<const Candidate*> forward;
		std::vector<const Candidate*> reversed;
		// The lists are copied because CheckWords erases from them, while the maps must keep those
		// words for later cells.
		if (useFirsts)
			forward = firsts.at(c);
		if (useLasts)
			reversed = lasts.at(c);
		for (int k = 1; !forward.empty() || !reversed.empty(); ++k) {
			const int r = isVertical ? row + k : row;
			const int cc = isVertical ? col : col + k;
			if (r >= board.rows || cc >= board.cols)
				return;
			const char16_t letter = board.At(r, cc);
			const Candidate* hit = CheckWords(forward, letter, k, false);
			bool isReversed = false;
			// Forward is tried first at each step, so a palindrome is reported as not reversed.
			if (!hit) {
				hit = CheckWords(reversed, letter, k, true);
				isReversed = hit != nullptr;
			}
			if (hit) {
				// The stored cell is where the scan began; for a reversed word it holds the word's
				// last letter.
				Add(*hit, row, col, isVertical, isReversed);
				RemoveWord(firsts, c, hit);
				RemoveWord(lasts, c, hit);
				return;
			}
		}
	}

	void Add(const Candidate& candidate, int row, int col, bool isVertical, bool isReversed) {
		// A hit leaves the maps only under the scanned letter. The word can still be met from its
		// other end elsewhere on the board, and this check keeps it from being listed twice.
		const bool listed = std::any_of(found.begin(), found.end(),
		                                [&](const SelectableWord& word) { return word.word == *candidate.word; });
		if (!listed)
			found.push_back({*candidate.word, row, col, isVertical, isReversed});
	}
};

} // namespace

std::vector<SelectableWord> SelectableWords::Find(const BoardData& board,
                                                  const std::vector<std::string>& unfoundWords) {
	std::vector<SelectableWord> found;
	std::vector<Candidate> candidates;
	// Both maps point into this vector, so it must not reallocate or change once they are filled.
	candidates.reserve(unfoundWords.size());
	for (const std::string& word : unfoundWords) {
		std::u16string letters = BoardData::ToBoardWord(word);
		if (!letters.empty())
			candidates.push_back({&word, std::move(letters)});
	}
	LetterMap firsts;
	LetterMap lasts;
	for (const Candidate& candidate : candidates) {
		firsts[candidate.letters.front()].push_back(&candidate);
		lasts[candidate.letters.back()].push_back(&candidate);
	}

	Scan scan{board, firsts, lasts, found};
	for (int row = 0; row < board.rows; ++row) {
		for (int col = 0; col < board.cols; ++col) {
			const char16_t c = board.At(row, col);
			if (c == 0)
				continue;
			bool inFirsts = firsts.count(c) > 0;
			bool inLasts = lasts.count(c) > 0;
			if (!inFirsts && !inLasts)
				continue;
			scan.CheckForWords(row, col, c, inFirsts, inLasts, false);
			// The horizontal scan may have taken the last word under this letter.
			inFirsts = firsts.count(c) > 0;
			inLasts = lasts.count(c) > 0;
			if (inFirsts || inLasts)
				scan.CheckForWords(row, col, c, inFirsts, inLasts, true);
		}
	}
	return found;
}

bool SelectableWords::IsReversedSwipe(const std::vector<std::array<int, 2>>& cells) {
	if (cells.size() < 3)
		return false;
	// Only the first two cells decide: [4,2] to [5,2] goes up and counts as reversed, [2,3] to
	// [2,4] does not.
	return cells[0][0] < cells[1][0] || cells[0][1] > cells[1][1];
}

} // namespace Gridwell
