/*
 * Reads finished level and quote files back into records, counts how repetitive, common and
 * suitable their content is, and lays two sets of counts side by side as text rows. The Read
 * functions turn numbered JSON files into records, the Measure functions walk those records once
 * in play order and keep their tallies in locals, and the Compare functions format the results.
 * Nothing is shared between calls, so the order of files, categories and levels passed in is what
 * gives "previous level" and "last seen" their meaning.
 */
#include "Figures.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace Gridwell::Content {

namespace {

// Level words are stored in capitals while the lexicon and WordNet are asked in lower case. Only A
// to Z change; other bytes pass through whatever the locale.
std::string Lower(std::string text) {
	for (char& c : text) {
		if (c >= 'A' && c <= 'Z') {
			c = static_cast<char>(c - 'A' + 'a');
		}
	}
	return text;
}

// Counts the words of a that occur anywhere in b; a word standing twice in a would count twice.
size_t Shared(const std::vector<std::string>& a, const std::vector<std::string>& b) {
	size_t shared = 0;
	for (const auto& word : a) {
		shared += std::find(b.begin(), b.end(), word) != b.end() ? 1 : 0;
	}
	return shared;
}

// Pads the label to 52 columns on the right and the values to 18 on the left, so rows line up. A
// longer text is not cut to its column but pushes the rest along, and snprintf ends the line at
// 159 characters.
std::string Row(const std::string& label, const std::string& before, const std::string& after) {
	char line[160];
	std::snprintf(line, sizeof line, "  %-52s %18s %18s", label.c_str(), before.c_str(), after.c_str());
	return line;
}

std::string Percent(double value) {
	char text[16];
	std::snprintf(text, sizeof text, "%.1f%%", value);
	return text;
}

} // namespace

ChapterFigures MeasureChapters(const std::vector<LevelFile>& chapters, const Lexicon& lexicon) {
	ChapterFigures figures;
	std::map<std::string, int> wordLevels;
	std::map<std::string, int> nameCategories;
	size_t inBand[3] = {0, 0, 0};
	size_t within5000[3] = {0, 0, 0};
	size_t within20000[3] = {0, 0, 0};
	const std::vector<std::string>* previous = nullptr;
	for (size_t chapter = 0; chapter < chapters.size(); ++chapter) {
		// Bands go by a file's position, in whole numbers: of 100 chapters, indexes 0 to 9 fall in
		// band 0, 10 to 49 in band 1 and the rest in band 2. Of 2 chapters none falls in band 0,
		// because 2 / 10 is 0.
		size_t band = chapter < chapters.size() / 10 ? 0 : (chapter < chapters.size() / 2 ? 1 : 2);
		for (const auto& category : chapters[chapter]) {
			++figures.categories;
			++nameCategories[category.a];
			for (const auto& level : category.l) {
				++figures.levels;
				if (previous != nullptr) {
					size_t shared = Shared(level.r, *previous);
					// Doubling the shared count avoids rounding a half: of 3 words 2 must be
					// shared (4 >= 3), of 4 words also 2.
					figures.halfShared += 2 * shared >= level.r.size() ? 1 : 0;
					figures.moreThanOne += shared > 1 ? 1 : 0;
				}
				// Points into chapters rather than copying, and is not reset between categories or
				// files, so the first level of a chapter is compared with the last of the one
				// before.
				previous = &level.r;
				for (const auto& word : level.r) {
					// Counts occurrences. PickWords never puts a word into a level twice, so for
					// levels it picked this is the number of levels holding the word.
					++wordLevels[word];
					int rank = lexicon.SpokenRank(Lower(word));
					++inBand[band];
					within5000[band] += rank <= 5000 ? 1 : 0;
					within20000[band] += rank <= 20000 ? 1 : 0;
				}
			}
		}
	}
	// The map runs in alphabetical order and only a strictly higher count wins, so of two words in
	// 9 levels each the alphabetically first is reported, the same on every run.
	for (const auto& [word, count] : wordLevels) {
		if (count > figures.topWordLevels) {
			figures.topWord = word;
			figures.topWordLevels = count;
		}
	}
	figures.names = nameCategories.size();
	for (const auto& [name, count] : nameCategories) {
		if (count > figures.topNameCategories) {
			figures.topName = name;
			figures.topNameCategories = count;
		}
	}
	for (size_t band = 0; band < 3; ++band) {
		// A band without words keeps its 0 instead of dividing by zero.
		if (inBand[band] > 0) {
			figures.within5000[band] =
			    100.0 * static_cast<double>(within5000[band]) / static_cast<double>(inBand[band]);
			figures.within20000[band] =
			    100.0 * static_cast<double>(within20000[band]) / static_cast<double>(inBand[band]);
		}
	}
	return figures;
}

std::vector<LevelFile> ReadChapters(const std::filesystem::path& folder) {
	return ReadLevelFiles(folder, "Word_");
}

std::vector<LevelFile> ReadLevelFiles(const std::filesystem::path& folder, const std::string& prefix) {
	std::vector<LevelFile> chapters;
	// Numbering starts at 1 and the first number without a file ends the reading, so files after a
	// gap are not seen.
	for (int n = 1;; ++n) {
		std::ifstream in(folder / (prefix + std::to_string(n) + ".json"));
		if (!in) {
			return chapters;
		}
		// With exceptions switched off, a syntax error gives a discarded value, which is not an
		// array; the test below then drops the files already read too, so a damaged set is not
		// measured in part.
		nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
		if (!root.is_array()) {
			return {};
		}
		LevelFile file;
		for (const auto& category : root) {
			CategoryRecord record;
			// A missing key takes the default given here, but a key holding the wrong type still
			// throws.
			record.a = category.value("a", "");
			for (const auto& level : category.value("l", nlohmann::json::array())) {
				record.l.push_back(
				    {level.value("m", 0), level.value("q", ""), level.value("r", std::vector<std::string>{})});
			}
			file.push_back(std::move(record));
		}
		chapters.push_back(std::move(file));
	}
}

std::vector<QuoteRecord> ReadQuotes(const std::filesystem::path& folder) {
	std::vector<QuoteRecord> quotes;
	for (int n = 1;; ++n) {
		std::ifstream in(folder / (std::to_string(n) + ".json"));
		if (!in) {
			return quotes;
		}
		nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
		// Unlike ReadLevelFiles, a file that does not parse ends the reading but keeps the quotes
		// gathered so far.
		if (!root.is_array()) {
			return quotes;
		}
		for (const auto& record : root) {
			quotes.push_back({record.value("a", ""), record.value("b", ""), record.value("c", "")});
		}
	}
}

namespace {

// The quotation with its hidden words put back into their slots.
std::string FilledQuote(const QuoteRecord& quote) {
	std::string text = quote.a;
	std::istringstream words(quote.b);
	std::string word;
	// Each replacement removes a slot, so searching from the start finds the next one: "## and ##"
	// with "salt,pepper" becomes "salt and pepper". Words beyond the last slot are dropped, and
	// slots without a word stay.
	while (std::getline(words, word, ',')) {
		size_t at = text.find("##");
		if (at == std::string::npos) {
			break;
		}
		text.replace(at, 2, word);
	}
	return text;
}

} // namespace

FamilyFigures MeasureFamily(const std::vector<LevelProduct>& products, const std::vector<QuoteRecord>& quotes,
                            const std::vector<Theme>& themes, const WordNet& wordNet, const Lexicon& lexicon) {
	FamilyFigures figures;
	std::map<std::string, const Theme*> byName;
	for (const auto& theme : themes) {
		// Level files hold only a theme's name, so that is the key; of themes with the same name
		// the first is kept. The pointers refer into themes.
		byName.emplace(theme.name, &theme);
	}
	size_t levels[3] = {0, 0, 0};
	size_t off[3] = {0, 0, 0};
	size_t dailyLevels = 0;
	size_t dailyOff = 0;
	for (const auto& product : products) {
		// Both maps start afresh for each product: the products number their levels separately, so
		// neither word counts nor name gaps may run from one into the next.
		std::map<std::string, int> wordLevels;
		std::map<std::string, int> lastLevel;
		for (const auto& file : *product.files) {
			for (const auto& category : file) {
				// The calls of front and back below need at least one level.
				if (category.l.empty()) {
					continue;
				}
				auto last = lastLevel.find(category.a);
				// Measures from the last level of the name's previous category to the first of
				// this one, with the same limit ChooseTheme applies; a distance of exactly
				// MIN_NAME_GAP counts. The lookup must come before the entry is overwritten below.
				figures.nameRepeats +=
				    last != lastLevel.end() && category.l.front().m - last->second <= MIN_NAME_GAP ? 1 : 0;
				lastLevel[category.a] = category.l.back().m;
				auto theme = byName.find(category.a);
				for (const auto& level : category.l) {
					// A level under an unknown name is off sense from the start, since there is no
					// theme to judge its words by.
					bool offSense = theme == byName.end();
					figures.unknownNames += offSense ? 1 : 0;
					for (const auto& upper : level.r) {
						std::string word = Lower(upper);
						++wordLevels[upper];
						figures.offensiveWords += lexicon.IsListedOffensive(word) ? 1 : 0;
						if (theme != byName.end()) {
							const Theme& t = *theme->second;
							int rank = SenseRankUnder(wordNet, t.pos, word, t.offset, t.depth);
							// One failing word marks the whole level. The order matters: a
							// negative rank settles the case before it could be passed on as a
							// sense rank.
							offSense = offSense || rank < 0 || !IsEverydaySense(wordNet, t.pos, word, rank) ||
							           !IsMainlyPos(wordNet, t.pos, word, t.takesAdjectives);
						}
					}
					if (product.daily) {
						++dailyLevels;
						dailyOff += offSense ? 1 : 0;
					} else {
						// Scales the level number to a chapter of a hundred, as ShapeOfLevel does.
						// With a total of 3200, level 320 gives 31900 / 3200 + 1 = 10, still the
						// first band, and level 321 gives 11, the second.
						int chapter = product.total > 0 ? (level.m - 1) * 100 / product.total + 1 : 1;
						size_t band = chapter <= 10 ? 0 : (chapter <= 50 ? 1 : 2);
						++levels[band];
						off[band] += offSense ? 1 : 0;
					}
				}
			}
		}
		for (const auto& [word, count] : wordLevels) {
			// The best count is carried over from product to product, so a later product must beat
			// it, not just equal it.
			if (count > figures.topWordLevels) {
				figures.topWord = word;
				figures.topWordLevels = count;
			}
		}
	}
	for (size_t band = 0; band < 3; ++band) {
		figures.offSense[band] =
		    levels[band] > 0 ? 100.0 * static_cast<double>(off[band]) / static_cast<double>(levels[band]) : 0.0;
	}
	figures.offSenseDaily =
	    dailyLevels > 0 ? 100.0 * static_cast<double>(dailyOff) / static_cast<double>(dailyLevels) : 0.0;
	for (const auto& quote : quotes) {
		// Both checks need the whole sentence, because a hidden word stands only in the list of
		// words until it is filled in.
		std::string text = FilledQuote(quote);
		figures.bannedQuotes += IsBannedQuote(text, quote.c, lexicon) ? 1 : 0;
		figures.quotesWithoutStop += WithStop(text) != text ? 1 : 0;
	}
	return figures;
}

std::vector<std::string> CompareFamilyFigures(const FamilyFigures* before, const FamilyFigures& after) {
	// Takes a function that turns a set of figures into text and applies it to both sets, so the
	// two columns cannot differ in format. The earlier set is only read when there is one;
	// otherwise a dash stands in its column.
	auto both = [&](const std::string& label, auto value) {
		return Row(label, before != nullptr ? value(*before) : "-", value(after));
	};
	// Makes such a function from a pointer to a size_t member, for the plain counts.
	auto count = [](size_t FamilyFigures::*field) {
		return [field](const FamilyFigures& f) { return std::to_string(f.*field); };
	};
	std::vector<std::string> lines = {"family figures (chapters, daily and backup levels, quotes):",
	                                  Row("", "before", "after")};
	lines.push_back(both("level words from the offensive-word list", count(&FamilyFigures::offensiveWords)));
	lines.push_back(both("banned quotes", count(&FamilyFigures::bannedQuotes)));
	lines.push_back(both("quotes without a closing stop", count(&FamilyFigures::quotesWithoutStop)));
	// The order must match the band indexes used in MeasureFamily. Chapter numbers here are
	// hundredths of the run, so shorter runs use the same labels.
	static const char* bands[] = {"chapters 1-10", "chapters 11-50", "chapters 51-100"};
	for (size_t band = 0; band < 3; ++band) {
		lines.push_back(both(std::string("levels with a word outside its everyday sense, ") + bands[band],
		                     [band](const FamilyFigures& f) { return Percent(f.offSense[band]); }));
	}
	lines.push_back(both("levels with a word outside its everyday sense, daily",
	                     [](const FamilyFigures& f) { return Percent(f.offSenseDaily); }));
	lines.push_back(both("levels under a name no theme has", count(&FamilyFigures::unknownNames)));
	lines.push_back(both("category names again within 100 levels", count(&FamilyFigures::nameRepeats)));
	lines.push_back(both("most used level word in one product (levels)",
	                     [](const FamilyFigures& f) { return f.topWord + " " + std::to_string(f.topWordLevels); }));
	return lines;
}

std::vector<std::string> CompareFigures(const ChapterFigures* before, const ChapterFigures& after) {
	auto both = [&](const std::string& label, auto value) {
		return Row(label, before != nullptr ? value(*before) : "-", value(after));
	};
	std::vector<std::string> lines = {"chapter figures:", Row("", "before", "after")};
	lines.push_back(both("levels", [](const ChapterFigures& f) { return std::to_string(f.levels); }));
	lines.push_back(both("sharing half their words with the previous level",
	                     [](const ChapterFigures& f) { return std::to_string(f.halfShared); }));
	lines.push_back(both("sharing more than one word with the previous level",
	                     [](const ChapterFigures& f) { return std::to_string(f.moreThanOne); }));
	lines.push_back(both("most used level word (levels)",
	                     [](const ChapterFigures& f) { return f.topWord + " " + std::to_string(f.topWordLevels); }));
	lines.push_back(both("distinct category names / categories", [](const ChapterFigures& f) {
		return std::to_string(f.names) + " / " + std::to_string(f.categories);
	}));
	lines.push_back(both("most used category name (categories)", [](const ChapterFigures& f) {
		return f.topName + " " + std::to_string(f.topNameCategories);
	}));
	static const char* bands[] = {"chapters 1-10", "chapters 11-50", "chapters 51-100"};
	for (size_t band = 0; band < 3; ++band) {
		lines.push_back(both(std::string("words within the 5,000 / 20,000 most frequent, ") + bands[band],
		                     [band](const ChapterFigures& f) {
			                     // Two shares go into one cell; even "100.0% / 100.0%" has 15
			                     // characters and fits the 18 of the column.
			                     return Percent(f.within5000[band]) + " / " + Percent(f.within20000[band]);
		                     }));
	}
	return lines;
}

} // namespace Gridwell::Content
