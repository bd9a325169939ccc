/*
 * Reads the text files of the lexical database into tables in memory and answers lookups on them.
 * Load fills the tables one part of speech at a time, then adds the usage counts; the queries only
 * read. A lookup usually runs from a word through BaseForms to Senses, which gives offsets, and
 * Find turns each offset into its Synset. The part of speech has to travel with an offset, because
 * each one has its own table. Returned pointers and references lead into these tables, so they
 * must not outlive the object or a failed Load.
 */
#include "WordNet.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace Gridwell::Content {

namespace {

// These digits must agree with the map in LoadCounts, as TagCount builds its lookup keys from
// them.
int PosNumber(char pos) {
	switch (pos) {
	case 'n':
		return 1;
	case 'v':
		return 2;
	case 'a':
		return 3;
	case 'r':
		return 4;
	default:
		return 5;
	}
}

const char* PosName(char pos) {
	switch (pos) {
	case 'n':
		return "noun";
	case 'v':
		return "verb";
	case 'a':
		return "adj";
	default:
		return "adv";
	}
}

// Changes ASCII letters only. LoadData also uses it to detect capitals: a word that differs from
// its lowered form has one.
std::string Lower(std::string text) {
	for (char& c : text) {
		if (c >= 'A' && c <= 'Z') {
			c = static_cast<char>(c - 'A' + 'a');
		}
	}
	return text;
}

// Adjective lemmas in the data files may carry a position marker such as "(a)" or "(p)".
std::string StripMarker(const std::string& word) {
	auto open = word.find('(');
	return open == std::string::npos ? word : word.substr(0, open);
}

} // namespace

// The first matching word decides. The stored words are lower case, so the lemma must be too; one
// that is not in this meaning gives false.
bool Synset::IsCommonNounFor(const std::string& lemma) const {
	for (size_t i = 0; i < words.size(); ++i) {
		if (words[i] == lemma) {
			return !capitalised[i];
		}
	}
	return false;
}

bool WordNet::Load(const std::filesystem::path& folder) {
	for (char pos : {'n', 'v', 'a', 'r'}) {
		std::string name = PosName(pos);
		if (!LoadData(folder / ("data." + name), pos) || !LoadIndex(folder / ("index." + name), pos)) {
			synsets.clear();
			index.clear();
			return false;
		}
		// The exception and count files are optional: a missing one reads as having no lines, and
		// Load still succeeds.
		LoadExceptions(folder / (name + ".exc"), pos);
	}
	LoadCounts(folder / "cntlist.rev");
	return true;
}

bool WordNet::LoadData(const std::filesystem::path& file, char pos) {
	std::ifstream in(file);
	if (!in) {
		return false;
	}
	auto& table = synsets[pos];
	std::string line;
	while (std::getline(in, line)) {
		// The licence text at the top of the file is indented, while records start with their
		// offset.
		if (line.empty() || line[0] == ' ') {
			continue;
		}
		auto bar = line.find(" | ");
		std::string head = line.substr(0, bar);
		std::istringstream fields(head);
		Synset s;
		std::string type;
		std::string count;
		fields >> s.offset >> s.lexFile >> type >> count;
		s.pos = pos;
		// The word count is hexadecimal, so "0b" means 11 words. Read as decimal, it would throw
		// off each field after it.
		int words = std::stoi(count, nullptr, 16);
		for (int i = 0; i < words; ++i) {
			std::string word;
			std::string lexId;
			fields >> word >> lexId;
			std::string plain = StripMarker(word);
			// A single lower-case spelling in any part of speech is enough for IsWrittenLower.
			if (Lower(plain) == plain) {
				lowerWords.insert(plain);
			}
			// The three vectors grow together, since IsCommonNounFor and TagCount use one index
			// across them.
			s.capitalised.push_back(Lower(plain) != plain);
			s.words.push_back(Lower(plain));
			s.lexIds.push_back(std::stoi(lexId, nullptr, 16));
		}
		// Unlike the word count, this number is decimal.
		int pointers = 0;
		fields >> pointers;
		for (int i = 0; i < pointers; ++i) {
			std::string symbol;
			uint32_t target = 0;
			std::string targetPos;
			std::string sourceTarget;
			// All four fields are read even for links that are not kept, or the next link would
			// start in the middle of this one. The target's part of speech is not stored, so
			// whoever follows a link must supply it to Find.
			fields >> symbol >> target >> targetPos >> sourceTarget;
			if (symbol == "@" || symbol == "@i") {
				s.hypernyms.push_back(target);
				s.isInstance = s.isInstance || symbol == "@i";
			} else if (symbol == "~") {
				s.hyponyms.push_back(target);
			} else if (symbol == ";u") {
				s.usageDomains.push_back(target);
			}
		}
		if (bar != std::string::npos) {
			// Skips the three characters of the separator. A file with Windows line ends leaves a
			// '\r' at the end, which is trimmed here.
			s.gloss = line.substr(bar + 3);
			while (!s.gloss.empty() && (s.gloss.back() == ' ' || s.gloss.back() == '\r')) {
				s.gloss.pop_back();
			}
		}
		table.emplace(s.offset, std::move(s));
	}
	return true;
}

bool WordNet::LoadIndex(const std::filesystem::path& file, char pos) {
	std::ifstream in(file);
	if (!in) {
		return false;
	}
	auto& table = index[pos];
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == ' ') {
			continue;
		}
		std::istringstream fields(line);
		std::string lemma;
		std::string p;
		int senseCount = 0;
		int pointerCount = 0;
		fields >> lemma >> p >> senseCount >> pointerCount;
		// The symbols are of no use here but must be consumed to reach the offsets. In "fig n 2 1
		// @ 2 1 00000100 00000200" this skips "@", then reads 2 senses, 1 tagged, and the offsets
		// 100 and 200.
		for (int i = 0; i < pointerCount; ++i) {
			std::string symbol;
			fields >> symbol;
		}
		int senses = 0;
		int tagged = 0;
		fields >> senses >> tagged;
		std::vector<uint32_t> offsets;
		for (int i = 0; i < senses; ++i) {
			uint32_t offset = 0;
			fields >> offset;
			// File order is kept, because the position is the rank: sense number 1 lies at index
			// 0.
			offsets.push_back(offset);
		}
		table.emplace(lemma, std::move(offsets));
	}
	return true;
}

void WordNet::LoadExceptions(const std::filesystem::path& file, char pos) {
	std::ifstream in(file);
	std::string line;
	auto& table = exceptions[pos];
	while (std::getline(in, line)) {
		std::istringstream fields(line);
		std::string inflected;
		std::string base;
		fields >> inflected;
		// One inflected form may have several bases, and each is kept in file order.
		while (fields >> base) {
			table[inflected].push_back(base);
		}
	}
}

void WordNet::LoadCounts(const std::filesystem::path& file) {
	std::ifstream in(file);
	std::string key;
	int number = 0;
	int count = 0;
	while (in >> key >> number >> count) {
		// A line "run%2:38:00:: 1 50" adds 50 to the count of that exact key and, further down, 50
		// to the verb total of "run".
		counts[key] += count;
		// The sense key's digit after '%' is the part of speech; 5 is an adjective satellite.
		auto percent = key.find('%');
		if (percent != std::string::npos && percent + 1 < key.size()) {
			static const std::map<char, char> parts = {{'1', 'n'}, {'2', 'v'}, {'3', 'a'}, {'4', 'r'}, {'5', 'a'}};
			auto part = parts.find(key[percent + 1]);
			if (part != parts.end()) {
				posTotals[key.substr(0, percent)][part->second] += count;
			}
		}
	}
}

const Synset* WordNet::Find(char pos, uint32_t offset) const {
	auto table = synsets.find(pos);
	if (table == synsets.end()) {
		return nullptr;
	}
	auto it = table->second.find(offset);
	return it == table->second.end() ? nullptr : &it->second;
}

const std::vector<uint32_t>& WordNet::Senses(char pos, const std::string& lemma) const {
	// A static empty list lets the function return a reference even when the lemma is unknown.
	static const std::vector<uint32_t> none;
	auto table = index.find(pos);
	if (table == index.end()) {
		return none;
	}
	auto it = table->second.find(lemma);
	return it == table->second.end() ? none : it->second;
}

int WordNet::TagCount(const std::string& lemma, const Synset& synset) const {
	for (size_t i = 0; i < synset.words.size(); ++i) {
		// Adjective meanings are passed over and end in 0; TagTotal does cover adjectives.
		if (synset.words[i] != lemma || synset.pos == 'a') {
			continue;
		}
		char key[64];
		// Rebuilds the sense key as the count file spells it: "pear" as a noun with file number 13
		// and id 0 becomes "pear%1:13:00::". The zero padding matters, since the key is matched as
		// text.
		std::snprintf(key, sizeof key, "%%%d:%02d:%02d::", PosNumber(synset.pos), synset.lexFile, synset.lexIds[i]);
		auto it = counts.find(lemma + key);
		return it == counts.end() ? 0 : it->second;
	}
	return 0;
}

bool WordNet::IsIrregularForm(const std::string& word) const {
	// Looks through every part of speech. An entry that lists the word only as its own base does
	// not count.
	for (const auto& [pos, table] : exceptions) {
		auto it = table.find(word);
		if (it != table.end() &&
		    std::any_of(it->second.begin(), it->second.end(), [&](const std::string& base) { return base != word; })) {
			return true;
		}
	}
	return false;
}

int WordNet::TagTotal(char pos, const std::string& lemma) const {
	auto it = posTotals.find(lemma);
	if (it == posTotals.end()) {
		return 0;
	}
	auto part = it->second.find(pos);
	return part == it->second.end() ? 0 : part->second;
}

std::vector<std::string> WordNet::BaseForms(char pos, const std::string& word) const {
	std::vector<std::string> bases;
	// Each candidate passes through here, so the rules below may guess freely: a form that is no
	// lemma of this part of speech, or is already listed, is dropped.
	auto add = [&](const std::string& base) {
		if (!Senses(pos, base).empty() && std::find(bases.begin(), bases.end(), base) == bases.end()) {
			bases.push_back(base);
		}
	};
	// The word itself goes first, then the listed exceptions, then the suffix rules. Define takes
	// meanings in this order until its limit is reached.
	add(word);
	auto table = exceptions.find(pos);
	if (table != exceptions.end()) {
		auto it = table->second.find(word);
		if (it != table->second.end()) {
			for (const auto& base : it->second) {
				add(base);
			}
		}
	}
	static const std::map<char, std::vector<std::pair<std::string, std::string>>> rules = {
	    {'n',
	     {{"s", ""},
	      {"ses", "s"},
	      {"xes", "x"},
	      {"zes", "z"},
	      {"ches", "ch"},
	      {"shes", "sh"},
	      {"men", "man"},
	      {"ies", "y"}}},
	    {'v', {{"s", ""}, {"ies", "y"}, {"es", "e"}, {"es", ""}, {"ed", "e"}, {"ed", ""}, {"ing", "e"}, {"ing", ""}}},
	    {'a', {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}}},
	};
	// Adverbs have no suffix rules, so they get only the word itself and its exceptions.
	auto rule = rules.find(pos);
	if (rule != rules.end()) {
		for (const auto& [suffix, ending] : rule->second) {
			// At least two letters must remain before the suffix. For the noun "berries", "s"
			// gives "berrie", which is no lemma, and "ies" gives "berry", which is kept.
			if (word.size() > suffix.size() + 1 && word.ends_with(suffix)) {
				add(word.substr(0, word.size() - suffix.size()) + ending);
			}
		}
	}
	return bases;
}

// The order of this table is unspecified, so a caller that needs repeatable output must impose its
// own.
const std::unordered_map<uint32_t, Synset>& WordNet::All(char pos) const {
	static const std::unordered_map<uint32_t, Synset> none;
	auto it = synsets.find(pos);
	return it == synsets.end() ? none : it->second;
}

std::vector<std::string> WordNet::Lemmas() const {
	// The set merges a lemma listed under several parts of speech and sorts what the unordered
	// tables hold.
	std::set<std::string> all;
	for (const auto& [pos, table] : index) {
		for (const auto& [lemma, offsets] : table) {
			all.insert(lemma);
		}
	}
	return {all.begin(), all.end()};
}

} // namespace Gridwell::Content
