/*
 * Turns files of quotations into puzzle records: the text with some words replaced by "##", the
 * hidden words and the source. BuildQuotes drives it all: ReadEntries cuts a file into entries, a
 * chain of filters drops unsuitable ones, and the survivors are sorted by length before words are
 * hidden. The filters depend on their order, since the source is cut at its comma and tidied
 * before it is compared with the banned names. The lexicon must be loaded beforehand: with an
 * empty library no word counts as known and no quotation gets a slot.
 */
#include "Quotes.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace Gridwell::Content {

namespace {

// Both text limits are in bytes and apply after blanks are collapsed but before WithStop, so a
// text of 132 may end up with 133.
constexpr size_t MIN_LENGTH = 24;
constexpr size_t MAX_LENGTH = 132;
constexpr size_t MAX_SOURCE = 28;

struct Entry {
	std::string text;
	std::string source;
};

// A blank is only remembered when met and written before the next visible character, so runs
// shrink to one and none is left at either end: "  a \n b " becomes "a b".
std::string Collapse(const std::string& text) {
	std::string out;
	bool space = false;
	for (char c : text) {
		if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
			space = !out.empty();
		} else {
			if (space) {
				out += ' ';
			}
			out += c;
			space = false;
		}
	}
	return out;
}

// A file that cannot be opened gives an empty list, the same as a file without entries.
std::vector<Entry> ReadEntries(const std::filesystem::path& file) {
	std::vector<Entry> entries;
	std::ifstream in(file);
	std::string line;
	std::vector<std::string> lines;
	// Judges the lines gathered since the last "%". An entry needs at least one line of text and a
	// closing source line; otherwise it is dropped without notice.
	auto flush = [&]() {
		if (lines.size() >= 2) {
			std::string last = lines.back();
			auto dash = last.find("-- ");
			bool indented = !last.empty() && (last[0] == ' ' || last[0] == '\t');
			// The dashes must be the first thing after the indent, so a dash in the middle of a
			// closing text line is not taken for a source. In "\t\t-- Name" the dash is at 2 and
			// the name starts at 5.
			if (dash != std::string::npos && indented && last.find_first_not_of(" \t") == dash) {
				std::string body;
				for (size_t i = 0; i + 1 < lines.size(); ++i) {
					// The line break becomes a blank in Collapse; without it the last word of one
					// line would run into the first of the next.
					body += lines[i] + "\n";
				}
				entries.push_back({Collapse(body), Collapse(last.substr(dash + 3))});
			}
		}
		// Cleared for dropped entries too, or their lines would lead the next quotation.
		lines.clear();
	};
	while (std::getline(in, line)) {
		if (line == "%") {
			flush();
		} else {
			lines.push_back(line);
		}
	}
	// The last entry may lack a closing "%". Where there is one, no lines are left and this adds
	// nothing.
	flush();
	return entries;
}

// Everything but ASCII letters is dropped, not replaced: "Don't" becomes "dont". The result serves
// as a lookup word, as the key for spotting repeats and, by its length, as a test for signs inside
// a word.
std::string LowerLetters(const std::string& text) {
	std::string out;
	for (char c : text) {
		if (c >= 'A' && c <= 'Z') {
			out += static_cast<char>(c - 'A' + 'a');
		} else if (c >= 'a' && c <= 'z') {
			out += c;
		}
	}
	return out;
}

std::vector<std::string> SplitBlanks(const std::string& text) {
	std::vector<std::string> tokens;
	std::istringstream in(text);
	std::string token;
	while (in >> token) {
		tokens.push_back(token);
	}
	return tokens;
}

// A source is a person's name: letters, blanks, dots, hyphens and apostrophes, not "Anonymous".
bool IsNamedSource(const std::string& source) {
	if (source.empty() || source.size() > MAX_SOURCE || source.find_first_of("0123456789\"") != std::string::npos) {
		return false;
	}
	for (char c : source) {
		bool allowed =
		    (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '.' || c == '-' || c == '\'';
		if (!allowed) {
			return false;
		}
	}
	// Every part of a name is capitalised but for the particles of names ("Paul of Tarsus").
	static const std::set<std::string> particles = {"de", "von", "van", "der", "of", "la", "le", "da", "du", "del"};
	std::istringstream parts(source);
	std::string part;
	while (parts >> part) {
		// The stream yields no empty part, so part[0] exists.
		if (!(part[0] >= 'A' && part[0] <= 'Z') && !particles.contains(part)) {
			return false;
		}
	}
	// Case and punctuation are gone here, so "ANONYMOUS." is caught as well, and "proverb" is
	// refused anywhere in the source. The first letter must be a capital even where a particle
	// would pass the loop above.
	std::string lower = LowerLetters(source);
	return lower != "anonymous" && lower != "unknown" && lower.find("proverb") == std::string::npos &&
	       source[0] >= 'A' && source[0] <= 'Z';
}

bool IsPlainText(const std::string& text) {
	// Unsigned, so that the bytes of accented letters and curly quotes in UTF-8 count as above 126
	// and are refused. Refusing '#' also keeps "##" free as the mark of a hidden word.
	for (unsigned char c : text) {
		if (c < 32 || c > 126 || c == '#' || c == '<' || c == '>' || c == '*' || c == '_' || c == '|' || c == '@' ||
		    c == '[' || c == '{' || c == '\\' || c == '/' || c == '=' || c == '+' || c == '^' || c == '~' || c == '`' ||
		    c == '$' || c == '&' || c == '%') {
			return false;
		}
	}
	return true;
}

// Words too small to be worth finding.
bool IsFiller(const std::string& word) {
	// Words of one or two letters need no entry, because BuildQuotes hides none shorter than
	// three.
	static const std::set<std::string> filler = {
	    "the",   "and",   "for",   "are",   "but",    "not",   "you",   "all",  "any",  "can",  "had",  "her",  "was",
	    "one",   "our",   "out",   "his",   "has",    "him",   "its",   "who",  "did",  "get",  "let",  "she",  "too",
	    "use",   "way",   "may",   "yet",   "nor",    "than",  "that",  "this", "with", "from", "they", "them", "then",
	    "there", "their", "what",  "when",  "were",   "will",  "your",  "have", "been", "into", "only", "some", "such",
	    "very",  "which", "would", "could", "should", "about", "being", "does", "just", "more", "most", "much", "also",
	    "each",  "here",  "where", "while", "these",  "those", "other", "over", "under"};
	return filler.contains(word);
}

// Words whose presence makes a quotation's subject killing, execution, bondage and the like.
bool IsGrimWord(const std::string& word) {
	// Whole words are compared, so each form of a word needs its own entry.
	static const std::set<std::string> grim = {
	    "kill",      "kills",    "killed",   "killing",       "killer",    "murder",      "murdered",  "murderer",
	    "die",       "dies",     "died",     "dying",         "dead",      "death",       "deadly",    "corpse",
	    "corpses",   "hanged",   "hangman",  "hanging",       "gallows",   "executioner", "execution", "massacre",
	    "slaughter", "strangle", "assassin", "assassination", "bondage",   "slave",       "slaves",    "slavery",
	    "torture",   "tortured", "shoot",    "shooting",      "gun",       "guns",        "bullet",    "bullets",
	    "stab",      "stabbed",  "suicide",  "grave",         "graveyard", "bloody",      "poison",    "prison",
	    "jail",      "rape"};
	return grim.contains(word);
}

// Sources a family game does not quote: criminals (a cult murderer, gangsters, outlaws, a convicted attacker,
// a con man) and writers of a mocking dialect.
bool IsBannedSource(const std::string& source) {
	// The comparison is exact and runs on tidied names, so an entry must be spelled the way
	// TidySource returns it.
	static const std::set<std::string> criminals = {"Charles Manson",
	                                                "Albert Anastasia",
	                                                "Mickey Cohen",
	                                                "Ma Barker",
	                                                "Fratianno",
	                                                "Frank Costello",
	                                                "Al Capone",
	                                                "Bugsy Siegel",
	                                                "Butch Cassidy",
	                                                "Eldridge Cleaver",
	                                                "Gary Gilmore",
	                                                "G. Gordon Liddy",
	                                                "Henry Gondorf",
	                                                "Augustus Stanley Owsley III",
	                                                "MIT Assasination Club"};
	// Lines written in a dialect that mocks a people's speech.
	static const std::set<std::string> mocking = {"Kingfish", "Joel Chandler Harris"};
	return criminals.contains(source) || mocking.contains(source);
}

} // namespace

std::string TidySource(const std::string& source) {
	// Misspelt names and short forms of one person, as the quotation files give them.
	static const std::map<std::string, std::string> names = {{"A. E. Houseman", "A. E. Housman"},
	                                                         {"A. Einstein", "Albert Einstein"},
	                                                         {"Alan Shepherd", "Alan Shepard"},
	                                                         {"Alexander Dumas", "Alexandre Dumas"},
	                                                         {"Arthur Clarke", "Arthur C. Clarke"},
	                                                         {"B. Franklin", "Benjamin Franklin"},
	                                                         {"Ben Franklin", "Benjamin Franklin"},
	                                                         {"Bob Wier", "Bob Weir"},
	                                                         {"Brillat-savarin", "Brillat-Savarin"},
	                                                         {"Buckaroo Bonzai", "Buckaroo Banzai"},
	                                                         {"C. Schultz", "Charles Schulz"},
	                                                         {"C. Schulz", "Charles Schulz"},
	                                                         {"Schulz", "Charles Schulz"},
	                                                         {"Christopher Lascl", "Christopher Lasch"},
	                                                         {"Clare Booth Luce", "Clare Boothe Luce"},
	                                                         {"Collis P. Huntingdon", "Collis P. Huntington"},
	                                                         {"Dorthy Parker", "Dorothy Parker"},
	                                                         {"Dr. Johnson", "Samuel Johnson"},
	                                                         {"S. Johnson", "Samuel Johnson"},
	                                                         {"Edwim Schrodinger", "Erwin Schrodinger"},
	                                                         {"Englebert Humperdinck", "Engelbert Humperdinck"},
	                                                         {"Finlay Peter Dunne", "Finley Peter Dunne"},
	                                                         {"Firesign Theater", "Firesign Theatre"},
	                                                         {"Honore DeBalzac", "Honore de Balzac"},
	                                                         {"Johann van Goethe", "Johann Wolfgang von Goethe"},
	                                                         {"Kim Hubbard", "Kin Hubbard"},
	                                                         {"LaRochefoucauld", "La Rochefoucauld"},
	                                                         {"Milton Friendman", "Milton Friedman"},
	                                                         {"Otto von Bismark", "Otto von Bismarck"},
	                                                         {"Paul Erlich", "Paul Ehrlich"},
	                                                         {"Publilius", "Publilius Syrus"},
	                                                         {"Publius Syrus", "Publilius Syrus"},
	                                                         {"R. A. Heinlein", "Robert Heinlein"},
	                                                         {"R. Heinlein", "Robert Heinlein"},
	                                                         {"Saint Exupery", "Antoine de Saint-Exupery"},
	                                                         {"Shakespeare", "William Shakespeare"},
	                                                         {"Wm. Shakespeare", "William Shakespeare"},
	                                                         {"The Best of Will Rogers", "Will Rogers"}};
	std::string name = source;
	// "Whitehead." closes a sentence, not an initial; "Jr." keeps its dot.
	size_t lastBlank = name.rfind(' ');
	std::string last = lastBlank == std::string::npos ? name : name.substr(lastBlank + 1);
	// The dot goes before the lookup, so the keys above are written without a closing full stop.
	// The length test spares initials and two-letter short forms: "J." has two characters and
	// stays, "Whitehead." has ten and loses its dot.
	if (name.ends_with(".") && last.size() > 3 && last != "Jr." && last != "Sr.") {
		name.pop_back();
	}
	auto fixed = names.find(name);
	// There is a single lookup, so a value in the table must already be the final form.
	return fixed == names.end() ? name : fixed->second;
}

std::string WithStop(const std::string& text) {
	// Looks behind closing brackets, apostrophes and blanks for the last real character: "(Wait.)"
	// already has its stop and stays, while "(so be it)" becomes "(so be it).". A text made of
	// nothing else is returned as it is.
	size_t end = text.find_last_not_of(" )'");
	if (end == std::string::npos || text[end] == '.' || text[end] == '!' || text[end] == '?') {
		return text;
	}
	return text + ".";
}

bool IsBannedQuote(const std::string& text, const std::string& source, const Lexicon& lexicon) {
	if (IsBannedSource(source)) {
		return true;
	}
	for (const auto& token : SplitBlanks(text)) {
		// Punctuation must go first, or "Death," would slip past the word lists.
		std::string word = LowerLetters(token);
		if (IsGrimWord(word) || lexicon.IsListedOffensive(word) || lexicon.IsBlocked(word) || lexicon.IsAvoided(word)) {
			return true;
		}
	}
	return false;
}

int CountSlots(const std::string& sentence) {
	int count = 0;
	// Stepping on by two keeps the pairs apart, so "####" counts as two slots.
	for (size_t at = sentence.find("##"); at != std::string::npos; at = sentence.find("##", at + 2)) {
		++count;
	}
	return count;
}

// Returns at most maxQuotes records, and fewer when the files run out of usable quotations. The
// order of the files matters: it settles which copy of a repeated quotation is kept and how those
// of equal length are ordered.
std::vector<QuoteRecord> BuildQuotes(const std::vector<std::filesystem::path>& files, const Lexicon& lexicon,
                                     Random random, size_t maxQuotes) {
	std::vector<Entry> kept;
	std::set<std::string> seen;
	for (const auto& file : files) {
		for (auto& entry : ReadEntries(file)) {
			// The whole source is tested here, so a refused sign after its comma drops the entry
			// too.
			if (entry.text.size() < MIN_LENGTH || entry.text.size() > MAX_LENGTH || !IsPlainText(entry.text) ||
			    !IsPlainText(entry.source)) {
				continue;
			}
			auto comma = entry.source.find(',');
			if (comma != std::string::npos) {
				// What follows the first comma, such as the title of a work, is cut off before the
				// name is judged.
				entry.source = entry.source.substr(0, comma);
			}
			if (!IsNamedSource(entry.source) || entry.text.find('"') != std::string::npos ||
			    entry.text.find(':') != std::string::npos || entry.text.find("--") != std::string::npos) {
				continue;
			}
			entry.source = TidySource(entry.source);
			entry.text = WithStop(entry.text);
			// Repeats are found by letters alone, so "Be good!" and "Be good." are one quotation
			// and the first one read wins, even under another source. The ban test comes first, so
			// a banned entry does not claim the key.
			if (!IsBannedQuote(entry.text, entry.source, lexicon) && seen.insert(LowerLetters(entry.text)).second) {
				kept.push_back(entry);
			}
		}
	}
	// Shorter quotations come first: they are the easier levels.
	std::stable_sort(kept.begin(), kept.end(),
	                 [](const Entry& a, const Entry& b) { return a.text.size() < b.text.size(); });
	// A quotation with no word to hide is skipped, so the count is reached from the kept ones in order.
	size_t shown = std::min(kept.size(), maxQuotes);
	std::vector<QuoteRecord> quotes;
	// index counts the quotations tried and quotes.size() those made, so index can run past shown
	// when some are skipped. With nothing kept or maxQuotes at 0 the body is not entered, which
	// keeps the division by shown below from meeting a zero.
	for (size_t index = 0; index < kept.size() && quotes.size() < maxQuotes; ++index) {
		const Entry& entry = kept[index];
		std::vector<std::string> tokens = SplitBlanks(entry.text);
		// A token can hide its word when it is letters with at most punctuation around them.
		std::vector<size_t> candidates;
		// Positions are stored rather than words, because the tokens themselves are changed later.
		for (size_t i = 0; i < tokens.size(); ++i) {
			const std::string& token = tokens[i];
			size_t first = token.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
			size_t last = token.find_last_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
			// A token without letters, such as "1984", has nothing to hide, and last would be npos
			// as well.
			if (first == std::string::npos) {
				continue;
			}
			// In "(time)," the first letter is at 1 and the last at 4, which gives the core
			// "time", the prefix "(" and the suffix "),".
			std::string core = token.substr(first, last - first + 1);
			std::string prefix = token.substr(0, first);
			std::string suffix = token.substr(last + 1);
			std::string lower = LowerLetters(core);
			// A capital inside a sentence marks a name, which is no word to find.
			bool startsSentence = i == 0 || tokens[i - 1].find_last_of(".!?") == tokens[i - 1].size() - 1;
			// At the start of a sentence the first letter is left out of the comparison, so "Time"
			// passes there and fails elsewhere. A word in full capitals fails in both places.
			bool lowerCase = core.substr(startsSentence ? 1 : 0) == lower.substr(startsSentence ? 1 : 0);
			bool punctuationOnly = prefix.find_first_not_of("(") == std::string::npos &&
			                       suffix.find_first_not_of(".,;!?)") == std::string::npos;
			// Equal sizes mean that LowerLetters dropped nothing: "don't" has five characters but
			// four letters, so it is refused.
			if (lower.size() == core.size() && lowerCase && core.size() >= 3 && core.size() <= 8 && punctuationOnly &&
			    lexicon.IsKnown(lower) && !IsFiller(lower) && !lexicon.IsBlocked(lower)) {
				candidates.push_back(i);
			}
		}
		// Skipped quotations do not count towards maxQuotes; a longer one takes the place.
		if (candidates.empty()) {
			continue;
		}
		// Two hidden words at first, up to four in the longest quotations.
		size_t wanted = std::min(candidates.size(), 2 + std::min(index, shown - 1) * 3 / shown);
		// With shown at 90, indexes 0 to 29 want two words, 30 to 59 three and later ones four;
		// capping index at shown - 1 prevents a fifth. Shuffling and cutting picks the words at
		// random, and the sort then restores text order, which the hidden list relies on.
		random.Shuffle(candidates);
		// wanted is at most the number of candidates, so this only shortens the list.
		candidates.resize(wanted);
		std::sort(candidates.begin(), candidates.end());
		QuoteRecord record;
		std::vector<std::string> hidden;
		for (size_t i : candidates) {
			std::string& token = tokens[i];
			size_t first = token.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
			size_t last = token.find_last_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
			hidden.push_back(token.substr(first, last - first + 1));
			// Capitals and punctuation survive: "Time," leaves "##," in the text and "Time" in the
			// hidden list. The number of tokens stays the same, so the remaining positions still
			// hold.
			token = token.substr(0, first) + "##" + token.substr(last + 1);
		}
		for (const auto& token : tokens) {
			record.a += record.a.empty() ? token : " " + token;
		}
		for (const auto& word : hidden) {
			// The words are pure letters, so the comma cannot be part of one, and the first word
			// belongs to the first "##", the second to the second and so on.
			record.b += record.b.empty() ? word : "," + word;
		}
		record.c = entry.source;
		quotes.push_back(std::move(record));
	}
	return quotes;
}

} // namespace Gridwell::Content
