/*
 * Turns a loaded lexical database and the word library into the word lists and dictionary entries
 * of the game. The functions build new results and keep no state between calls. The database must
 * be loaded first, since an empty one yields no lemmas and no meanings. Glosses lose their quoted
 * examples and are shortened before they become definitions.
 */
#include "WordLists.h"

#include <algorithm>
#include <map>

namespace Gridwell::Content {

namespace {

std::string Upper(std::string text) {
	for (char& c : text) {
		if (c >= 'a' && c <= 'z') {
			c = static_cast<char>(c - 'a' + 'A');
		}
	}
	return text;
}

const char* PosLabel(char pos) {
	switch (pos) {
	case 'n':
		return "(noun) ";
	case 'v':
		return "(verb) ";
	case 'a':
		return "(adjective) ";
	default:
		return "(adverb) ";
	}
}

// A gloss is a definition followed by quoted examples, all joined by "; ": keep the definition part.
std::string CleanGloss(const std::string& gloss) {
	// A gloss like: a sweet fruit; "a ripe pear" splits into two parts. The second begins with a
	// quote, so it is cut to nothing and dropped.
	std::string result;
	size_t start = 0;
	while (start <= gloss.size()) {
		size_t end = gloss.find(';', start);
		std::string part = gloss.substr(start, end == std::string::npos ? std::string::npos : end - start);
		while (!part.empty() && part.front() == ' ') {
			part.erase(part.begin());
		}
		while (!part.empty() && part.back() == ' ') {
			part.pop_back();
		}
		// An example may follow the definition without its "; " (after a colon, say): cut it off.
		part = part.substr(0, part.find('"'));
		while (!part.empty() && (part.back() == ' ' || part.back() == ':' || part.back() == ',')) {
			part.pop_back();
		}
		if (!part.empty()) {
			result += result.empty() ? part : "; " + part;
		}
		if (end == std::string::npos) {
			break;
		}
		start = end + 1;
	}
	std::string safe;
	// Control characters are dropped too. The cast keeps bytes above 127, which would compare as
	// negative where char is signed.
	for (char c : result) {
		// The dictionary page is rich text: angle brackets would read as markup.
		if (c != '<' && c != '>' && static_cast<unsigned char>(c) >= 32) {
			safe += c;
		}
	}
	// The cut falls on the last space up to position 197, so the kept text and the three dots fit
	// in 200.
	if (safe.size() > 200) {
		safe = safe.substr(0, safe.rfind(' ', 197)) + "...";
	}
	return safe;
}

} // namespace

std::vector<std::string> ExtraWords(const WordNet& wordNet, const Lexicon& lexicon) {
	std::vector<std::string> extra;
	// Lemmas come sorted and without repeats, which gives the result its order. The last test
	// below drops a word made of one repeated letter, such as "aaa".
	for (const auto& lemma : wordNet.Lemmas()) {
		if (lemma.size() >= 3 && lemma.size() <= 15 && Lexicon::IsLetters(lemma) && Lexicon::HasVowel(lemma) &&
		    !lexicon.IsKnown(lemma) && !lexicon.IsBlocked(lemma) && wordNet.IsWrittenLower(lemma) &&
		    lemma.find_first_not_of(lemma[0]) != std::string::npos) {
			extra.push_back(lemma);
		}
	}
	return extra;
}

std::vector<Definition> Define(const std::vector<std::string>& words, const WordNet& wordNet, size_t maxPerWord) {
	std::vector<Definition> entries;
	for (const auto& word : words) {
		Definition entry;
		entry.word = Upper(word);
		// With room for four, a word of three noun meanings and one verb meaning gets two nouns
		// and the verb in round 0. Round 1 passes over those through this list and adds the third
		// noun.
		std::vector<std::string> seen;
		// Two meanings per part of speech first, so a word that is both noun and verb shows both.
		for (size_t round = 0; round < 2; ++round) {
			for (char pos : {'n', 'v', 'a', 'r'}) {
				// Shared by the base forms of one part of speech, so a second base form gets only
				// what the first left over.
				size_t taken = 0;
				for (const auto& base : wordNet.BaseForms(pos, word)) {
					for (uint32_t offset : wordNet.Senses(pos, base)) {
						if (entry.definitions.size() >= maxPerWord || taken >= (round == 0 ? 2u : maxPerWord)) {
							break;
						}
						const Synset* synset = wordNet.Find(pos, offset);
						// "china" the porcelain, not China the country.
						if (synset == nullptr || !synset->IsCommonNounFor(base)) {
							continue;
						}
						std::string text = CleanGloss(synset->gloss);
						if (text.empty() || std::find(seen.begin(), seen.end(), text) != seen.end()) {
							continue;
						}
						++taken;
						seen.push_back(text);
						entry.definitions.push_back(PosLabel(pos) + text);
					}
				}
			}
		}
		if (!entry.definitions.empty()) {
			entries.push_back(std::move(entry));
		}
	}
	return entries;
}

std::vector<std::string> SecretWords(const WordNet& wordNet, const Lexicon& lexicon, size_t count) {
	std::vector<std::pair<int, std::string>> scored;
	for (const auto& word : lexicon.LibraryWords()) {
		if (word.size() < 4 || word.size() > 6 || !lexicon.IsPlayable(word)) {
			continue;
		}
		std::string letters = word;
		std::sort(letters.begin(), letters.end());
		// std::unique removes only neighbours, hence the sort. "noon" shrinks to two letters and
		// is rejected, "tree" to three and stays.
		letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
		if (letters.size() < 3) {
			continue;
		}
		// Meanings are looked up for the word as it stands, not for its base forms. TagCount gives
		// 0 for adjective meanings, so a word tagged only as an adjective stays below the
		// threshold.
		int tags = 0;
		for (char pos : {'n', 'v', 'a', 'r'}) {
			for (uint32_t offset : wordNet.Senses(pos, word)) {
				if (const Synset* synset = wordNet.Find(pos, offset)) {
					tags += wordNet.TagCount(word, *synset);
				}
			}
		}
		if (tags >= 8) {
			// The negated count makes the ascending sort put the most common word first; equal
			// counts fall back to alphabetical order.
			scored.emplace_back(-tags, word);
		}
	}
	std::sort(scored.begin(), scored.end());
	std::vector<std::string> words;
	for (const auto& [score, word] : scored) {
		if (words.size() < count) {
			words.push_back(word);
		}
	}
	return words;
}

std::string JoinUpper(const std::vector<std::string>& words) {
	std::string text;
	for (const auto& word : words) {
		text += text.empty() ? Upper(word) : "," + Upper(word);
	}
	return text;
}

} // namespace Gridwell::Content
