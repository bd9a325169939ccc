#include "Themes.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_set>

namespace Gridwell::Content {

namespace {

constexpr size_t MIN_THEME_WORDS = 5;
constexpr size_t MAX_THEME_WORDS = 70;
constexpr size_t MAX_SUBTREE = 4000;
constexpr int MAX_DEPTH = 4;

// Lexicographer files whose meanings make good, concrete puzzle themes.
bool IsThemeFile(char pos, int lexFile) {
	static const std::set<int> nouns = {5, 6, 8, 13, 17, 18, 19, 20, 23, 25, 27, 28};
	static const std::set<int> verbs = {32, 34, 35, 36, 38, 39};
	return pos == 'n' ? nouns.contains(lexFile) : verbs.contains(lexFile);
}

std::vector<uint32_t> SortedOffsets(const WordNet& wordNet, char pos) {
	std::vector<uint32_t> offsets;
	for (const auto& [offset, synset] : wordNet.All(pos)) {
		offsets.push_back(offset);
	}
	std::sort(offsets.begin(), offsets.end());
	return offsets;
}

bool IsAncestor(const WordNet& wordNet, char pos, uint32_t ancestor, uint32_t offset, int depth = 0) {
	if (offset == ancestor) {
		return true;
	}
	const Synset* s = wordNet.Find(pos, offset);
	if (s == nullptr || depth > 20) {
		return false;
	}
	for (uint32_t parent : s->hypernyms) {
		if (IsAncestor(wordNet, pos, ancestor, parent, depth + 1)) {
			return true;
		}
	}
	return false;
}

// People make themes only as trades, family and performers: other groups of person words run to insults.
std::vector<uint32_t> PersonRoots(const WordNet& wordNet) {
	std::vector<uint32_t> roots;
	for (const char* lemma : {"worker", "professional", "relative", "performer", "expert", "athlete"}) {
		const auto& senses = wordNet.Senses('n', lemma);
		if (!senses.empty()) {
			roots.push_back(senses.front());
		}
	}
	return roots;
}

std::string NameOf(const Synset& synset, const Lexicon& lexicon) {
	for (const auto& word : synset.words) {
		if (word.size() > 16) {
			continue;
		}
		std::string name;
		bool good = true;
		std::string part;
		for (size_t i = 0; i <= word.size(); ++i) {
			if (i == word.size() || word[i] == '_') {
				good = good && !part.empty() && lexicon.IsKnown(part) && !lexicon.IsBlocked(part);
				part.clear();
			} else {
				part += word[i];
			}
		}
		if (good) {
			return word;
		}
	}
	return {};
}

std::string Upper(std::string text) {
	for (char& c : text) {
		if (c == '_') {
			c = ' ';
		} else if (c >= 'a' && c <= 'z') {
			c = static_cast<char>(c - 'a' + 'A');
		}
	}
	return text;
}

std::string Title(const std::string& text) {
	std::string result;
	bool start = true;
	for (char c : text) {
		if (c == '_') {
			result += ' ';
			start = true;
		} else {
			result += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
			start = false;
		}
	}
	return result;
}

// Meanings whose narrower words are grim or unfit for a casual game, however common the words are.
bool IsBanned(const Synset& synset) {
	static const std::set<std::string> banned = {"drug",
	                                             "narcotic",
	                                             "weapon",
	                                             "arm",
	                                             "explosive",
	                                             "explosive_device",
	                                             "killing",
	                                             "crime",
	                                             "wrongdoing",
	                                             "punishment",
	                                             "disease",
	                                             "illness",
	                                             "injury",
	                                             "wound",
	                                             "excretion",
	                                             "body_waste",
	                                             "sexual_activity",
	                                             "sex",
	                                             "tobacco",
	                                             "poison",
	                                             "toxin",
	                                             "alcohol",
	                                             "intoxicant",
	                                             "firearm",
	                                             "ammunition",
	                                             "reproductive_organ",
	                                             "genitalia",
	                                             "sex_organ",
	                                             "corpse",
	                                             "death",
	                                             "kill",
	                                             "hit",
	                                             "strike",
	                                             "attack",
	                                             "assail",
	                                             "injure",
	                                             "abuse",
	                                             "torture",
	                                             "steal",
	                                             "rob",
	                                             "undergarment",
	                                             "body_substance",
	                                             "bodily_fluid",
	                                             "restraint",
	                                             "shackle",
	                                             "beat",
	                                             "punish",
	                                             "seize",
	                                             "kidnap",
	                                             "deceive",
	                                             "misinform",
	                                             "underwear",
	                                             "lingerie",
	                                             "secretion",
	                                             "body_fluid",
	                                             "toxic_substance",
	                                             "weaponry",
	                                             "arms",
	                                             "penetrate",
	                                             "thrust",
	                                             "reproduce",
	                                             "destroy",
	                                             "provoke",
	                                             "mock",
	                                             "military_officer",
	                                             "serviceman",
	                                             "waste",
	                                             "rubbish",
	                                             "medicine",
	                                             "medication",
	                                             "soldier",
	                                             "military_personnel"};
	return std::any_of(synset.words.begin(), synset.words.end(),
	                   [](const auto& word) { return banned.contains(word); });
}

bool HasBannedAncestor(const WordNet& wordNet, char pos, uint32_t offset, int depth = 0) {
	const Synset* s = wordNet.Find(pos, offset);
	if (s == nullptr || depth > 20) {
		return false;
	}
	if (IsBanned(*s)) {
		return true;
	}
	for (uint32_t parent : s->hypernyms) {
		if (HasBannedAncestor(wordNet, pos, parent, depth + 1)) {
			return true;
		}
	}
	return false;
}

double Overlap(const std::vector<std::string>& a, const std::vector<std::string>& b) {
	std::unordered_set<std::string> first(a.begin(), a.end());
	size_t shared = 0;
	for (const auto& word : b) {
		shared += first.contains(word) ? 1 : 0;
	}
	return static_cast<double>(shared) / static_cast<double>(a.size() + b.size() - shared);
}

int SenseRank(const WordNet& wordNet, char pos, const std::string& word, uint32_t offset) {
	const auto& senses = wordNet.Senses(pos, word);
	auto it = std::find(senses.begin(), senses.end(), offset);
	return it == senses.end() ? 1000 : static_cast<int>(it - senses.begin());
}

} // namespace

// The theme under one broader meaning, or false when it has too few or too many words.
static bool MakeTheme(const WordNet& wordNet, const Lexicon& lexicon, char pos, uint32_t offset,
                      const std::string& name, Theme& theme) {
	const Synset& root = *wordNet.Find(pos, offset);
	std::unordered_set<std::string> rootWords(root.words.begin(), root.words.end());
	std::map<std::string, int> found;
	std::unordered_set<uint32_t> seen = {offset};
	std::deque<std::pair<uint32_t, int>> queue = {{offset, 0}};
	while (!queue.empty() && seen.size() < MAX_SUBTREE) {
		auto [current, depth] = queue.front();
		queue.pop_front();
		const Synset* s = wordNet.Find(pos, current);
		// A grim narrower meaning (drugs under "agent") takes its whole branch out of the theme.
		if (s == nullptr || (current != offset && IsBanned(*s))) {
			continue;
		}
		if (current != offset && !s->isInstance) {
			for (const auto& word : s->words) {
				if (word.size() < 3 || word.size() > 9 || rootWords.contains(word) || !lexicon.IsPlayable(word) ||
				    !s->IsCommonNounFor(word)) {
					continue;
				}
				// The theme's meaning must be the word's main one, or a close second that people use.
				int rank = SenseRank(wordNet, pos, word, current);
				int tags = wordNet.TagCount(word, *s);
				if (rank > 1 || (rank == 1 && tags == 0)) {
					continue;
				}
				int weight = 1 + wordNet.TagCount(word, *s) + (lexicon.IsCommon(word) ? 1 : 0);
				found[word] = std::max(found[word], weight);
			}
		}
		if (depth < MAX_DEPTH) {
			for (uint32_t child : s->hyponyms) {
				if (seen.insert(child).second) {
					queue.emplace_back(child, depth + 1);
				}
			}
		}
	}
	// A plural lemma next to its singular ("eggs", "egg") would let one level ask for both.
	for (auto it = found.begin(); it != found.end();) {
		const std::string& word = it->first;
		bool plural = word.size() > 3 && word.back() == 's' && found.contains(word.substr(0, word.size() - 1));
		it = plural ? found.erase(it) : std::next(it);
	}
	if (seen.size() >= MAX_SUBTREE || found.size() < MIN_THEME_WORDS || found.size() > MAX_THEME_WORDS) {
		return false;
	}
	char key[32];
	std::snprintf(key, sizeof key, "%c%08u", pos, offset);
	theme.key = key;
	theme.pos = pos;
	theme.lexFile = root.lexFile;
	theme.name = pos == 'v' ? "Ways to " + Title(name) : Title(name);
	theme.subject = Upper(name);
	std::vector<std::pair<std::string, int>> ordered(found.begin(), found.end());
	std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
	for (const auto& [word, weight] : ordered) {
		theme.words.push_back(word);
		theme.weights.push_back(weight);
	}
	return true;
}

std::vector<Theme> FindThemes(const WordNet& wordNet, const Lexicon& lexicon) {
	std::vector<Theme> themes;
	std::vector<uint32_t> personRoots = PersonRoots(wordNet);
	for (char pos : {'n', 'v'}) {
		for (uint32_t offset : SortedOffsets(wordNet, pos)) {
			const Synset& root = *wordNet.Find(pos, offset);
			if (!IsThemeFile(pos, root.lexFile) || root.isInstance || root.hyponyms.empty()) {
				continue;
			}
			if (pos == 'n' && root.lexFile == 18) {
				bool allowed = false;
				for (uint32_t personRoot : personRoots) {
					allowed = allowed || IsAncestor(wordNet, pos, personRoot, offset);
				}
				if (!allowed) {
					continue;
				}
			}
			std::string name = NameOf(root, lexicon);
			if (name.empty() || HasBannedAncestor(wordNet, pos, offset)) {
				continue;
			}
			Theme theme;
			if (!MakeTheme(wordNet, lexicon, pos, offset, name, theme)) {
				continue;
			}
			// Nearly the same words under another name add nothing but repeats.
			bool repeat = false;
			for (const auto& earlier : themes) {
				repeat = repeat || (earlier.pos == pos && Overlap(earlier.words, theme.words) > 0.6);
			}
			if (!repeat) {
				themes.push_back(std::move(theme));
			}
		}
	}
	return themes;
}

bool ThemeAround(const WordNet& wordNet, const Lexicon& lexicon, const std::string& word, Theme& theme) {
	bool found = false;
	for (uint32_t sense : wordNet.Senses('n', word)) {
		for (uint32_t parent : wordNet.Find('n', sense)->hypernyms) {
			Theme candidate;
			std::string name = NameOf(*wordNet.Find('n', parent), lexicon);
			if (name.empty() || !MakeTheme(wordNet, lexicon, 'n', parent, name, candidate)) {
				continue;
			}
			// The word may be a rarer meaning of its broader one; it belongs to the theme all the same.
			if (std::find(candidate.words.begin(), candidate.words.end(), word) == candidate.words.end()) {
				candidate.words.insert(candidate.words.begin(), word);
				candidate.weights.insert(candidate.weights.begin(), 1);
			}
			if (!found || candidate.words.size() > theme.words.size()) {
				theme = std::move(candidate);
				found = true;
			}
		}
	}
	return found;
}

} // namespace Gridwell::Content
