#include "Levels.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <tuple>

namespace Gridwell::Content {

namespace {

constexpr int THEME_REST_SLOTS = 60;
constexpr int MAX_HINT = 24;

std::string Upper(std::string text) {
	for (char& c : text) {
		if (c >= 'a' && c <= 'z') {
			c = static_cast<char>(c - 'a' + 'A');
		}
	}
	return text;
}

int Length(const std::string& word) {
	return static_cast<int>(word.size());
}

// The game sizes a level's first board from its letters and longest word; when the letters would fill
// nearly every cell, the first attempts at packing them tend to run out of time. Judged on a panel of
// 1000 x 1200, the proportions of a phone's grid area.
bool FitsFirstBoard(const std::vector<std::string>& words) {
	constexpr double ASPECT = 1000.0 / 1200.0;
	constexpr double MAX_FILL = 0.82;
	int letters = 0;
	int longest = 0;
	for (const auto& word : words) {
		letters += Length(word);
		longest = std::max(longest, Length(word));
	}
	int count = static_cast<int>(words.size());
	double b = std::sqrt(letters / ASPECT);
	int cols = std::max(5, std::max(longest, static_cast<int>(std::floor(b * ASPECT)) + 1));
	int rows = std::max(5, std::max(std::min(letters / cols + 2, count), longest + 1));
	return letters <= MAX_FILL * rows * cols;
}

} // namespace

LevelShape ShapeOfLevel(int n, int total, Random& random) {
	double t = total > 1 ? static_cast<double>(n - 1) / (total - 1) : 0.0;
	LevelShape shape;
	double jitter = random.Unit() - 0.5;
	shape.words = std::clamp(3 + static_cast<int>(std::floor(10.0 * std::pow(t, 0.75) + 0.2 + jitter * 0.8)), 3, 13);
	shape.maxLength = std::clamp(4 + static_cast<int>(std::lround(5.0 * std::pow(t, 0.6))), 4, 9);
	shape.needsLongWord = n > 10;
	if (n <= 5) {
		shape.words = 3;
	}
	return shape;
}

std::string WordSetKey(std::vector<std::string> words) {
	for (auto& word : words) {
		word = Upper(word);
	}
	std::sort(words.begin(), words.end());
	std::string key;
	for (const auto& word : words) {
		key += key.empty() ? word : "," + word;
	}
	return key;
}

LevelBuilder::LevelBuilder(const std::vector<Theme>& themes, Random random)
    : themes(themes), random(random), shapeStream(random.Fork("chapter shapes")) {}

std::string LevelBuilder::Hint(const Theme& theme, int index) {
	std::vector<std::string> hints;
	if (theme.pos == 'v') {
		hints = {"WAYS TO " + theme.subject, theme.subject};
	} else {
		hints = {theme.subject, "KINDS OF " + theme.subject, "TYPES OF " + theme.subject};
	}
	const std::string& hint = hints[static_cast<size_t>(index) % hints.size()];
	return hint.size() <= MAX_HINT ? hint : theme.subject;
}

bool LevelBuilder::Fits(const Theme& theme, const std::vector<LevelShape>& shapes) const {
	for (const auto& shape : shapes) {
		int usable = 0;
		bool hasLong = false;
		for (const auto& word : theme.words) {
			if (Length(word) <= shape.maxLength) {
				++usable;
				hasLong = hasLong || Length(word) >= shape.maxLength - 1;
			}
		}
		// One spare word at least, so that the levels of a category do not all hold the same words.
		if (usable < shape.words + 1 || (shape.needsLongWord && !hasLong)) {
			return false;
		}
	}
	return true;
}

// Things one can picture (animals, food, plants, objects) make the friendliest themes; actions come after
// other things, so the first levels a player meets are the concrete ones.
int Familiarity(const Theme& theme) {
	static const std::set<int> living = {5, 13, 20};
	static const std::set<int> concrete = {6, 17, 19, 25, 8};
	if (theme.pos == 'v') {
		return 0;
	}
	return living.contains(theme.lexFile) ? 3 : (concrete.contains(theme.lexFile) ? 2 : 1);
}

const Theme* LevelBuilder::ChooseTheme(const std::vector<LevelShape>& shapes, int slot) {
	const Theme* best = nullptr;
	std::tuple<int, int, int, uint64_t> bestScore{0, 0, 0, 0};
	for (const auto& theme : themes) {
		if (!Fits(theme, shapes)) {
			continue;
		}
		auto last = themeLastSlot.find(theme.key);
		int rested = last == themeLastSlot.end() ? 1 : (slot - last->second >= THEME_REST_SLOTS ? 1 : 0);
		std::tuple<int, int, int, uint64_t> score{-rested, themeUse[theme.key], -Familiarity(theme), random.Next()};
		if (best == nullptr || score < bestScore) {
			best = &theme;
			bestScore = score;
		}
	}
	return best;
}

std::vector<std::string> LevelBuilder::PickWords(const Theme& theme, const LevelShape& shape,
                                                 const std::map<std::string, int>& inCategory, int attempt) {
	struct Candidate {
		std::tuple<int, int, int, uint64_t> order;
		std::string word;
	};
	std::vector<Candidate> candidates;
	for (size_t i = 0; i < theme.words.size(); ++i) {
		const std::string& word = theme.words[i];
		if (Length(word) > shape.maxLength) {
			continue;
		}
		auto used = inCategory.find(word);
		int inThisCategory = used == inCategory.end() ? 0 : used->second;
		// Early levels favour the best-known words; later ones spread use over the whole theme. Later attempts
		// shuffle more, to escape a word set that already exists.
		int common = shape.maxLength <= 5 ? -theme.weights[i] : 0;
		auto use = wordUse.find(word);
		int globalUse = use == wordUse.end() ? 0 : use->second;
		uint64_t noise = random.Next();
		if (attempt > 0) {
			candidates.push_back({{inThisCategory * static_cast<int>(random.Below(3)), 0, 0, noise}, word});
		} else {
			candidates.push_back({{inThisCategory, globalUse, common, noise}, word});
		}
	}
	std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
	std::vector<std::string> picked;
	for (const auto& candidate : candidates) {
		if (static_cast<int>(picked.size()) < shape.words) {
			picked.push_back(candidate.word);
		}
	}
	if (shape.needsLongWord) {
		auto isLong = [&](const std::string& w) { return Length(w) >= shape.maxLength - 1; };
		if (std::none_of(picked.begin(), picked.end(), isLong)) {
			for (const auto& candidate : candidates) {
				if (isLong(candidate.word)) {
					picked.back() = candidate.word;
					break;
				}
			}
		}
	}
	return picked;
}

bool LevelBuilder::BuildCategory(const Theme& theme, const std::vector<LevelShape>& shapes, int firstNumber, int slot,
                                 CategoryRecord& category) {
	category.a = theme.name;
	category.l.clear();
	std::map<std::string, int> inCategory;
	std::vector<std::string> keys;
	for (size_t i = 0; i < shapes.size(); ++i) {
		std::vector<std::string> words;
		std::string key;
		bool found = false;
		for (int attempt = 0; attempt < 40 && !found; ++attempt) {
			words = PickWords(theme, shapes[i], inCategory, attempt);
			key = WordSetKey(words);
			found = static_cast<int>(words.size()) == shapes[i].words && !usedSets.contains(key) &&
			        std::find(keys.begin(), keys.end(), key) == keys.end() && FitsFirstBoard(words);
		}
		if (!found) {
			return false;
		}
		keys.push_back(key);
		for (const auto& word : words) {
			++inCategory[word];
		}
		LevelRecord level;
		level.m = firstNumber + static_cast<int>(i);
		level.q = Hint(theme, static_cast<int>(i));
		std::sort(words.begin(), words.end(),
		          [](const auto& a, const auto& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
		for (const auto& word : words) {
			level.r.push_back(Upper(word));
		}
		category.l.push_back(std::move(level));
	}
	for (const auto& key : keys) {
		usedSets.insert(key);
	}
	for (const auto& [word, count] : inCategory) {
		wordUse[word] += count;
	}
	++themeUse[theme.key];
	themeLastSlot[theme.key] = slot;
	return true;
}

std::vector<LevelFile> LevelBuilder::BuildRun(std::vector<LevelShape> shapes, int firstNumber, int perFile,
                                              int levelsPerCategoryLow, int levelsPerCategoryHigh) {
	std::vector<LevelFile> files;
	size_t next = 0;
	while (next < shapes.size()) {
		LevelFile file;
		size_t fileEnd = std::min(shapes.size(), next + static_cast<size_t>(perFile));
		while (next < fileEnd) {
			size_t size = static_cast<size_t>(random.Between(levelsPerCategoryLow, levelsPerCategoryHigh));
			size = std::min(size, fileEnd - next);
			// A last category of one or two levels reads as an afterthought: fold it into this one.
			if (fileEnd - next - size < 3) {
				size = fileEnd - next;
			}
			bool built = false;
			int eased = 0;
			while (!built) {
				std::vector<LevelShape> part(shapes.begin() + static_cast<long>(next),
				                             shapes.begin() + static_cast<long>(next + size));
				for (int tries = 0; tries < 6 && !built; ++tries) {
					const Theme* theme = ChooseTheme(part, slots);
					if (theme == nullptr) {
						break;
					}
					CategoryRecord category;
					built = BuildCategory(*theme, part, firstNumber + static_cast<int>(next), slots, category);
					if (built) {
						file.push_back(std::move(category));
					} else {
						// A theme that cannot make fresh word sets here rests, so the next try picks another.
						themeLastSlot[theme->key] = slots;
						++themeUse[theme->key];
					}
				}
				if (built) {
					break;
				}
				if (size > 1) {
					--size;
				} else {
					// No theme fits this level: ease it by one word so the numbering has no gap.
					if (++eased > 20) {
						throw std::runtime_error("no theme fits level " + std::to_string(firstNumber + next));
					}
					shapes[next].words = std::max(3, shapes[next].words - 1);
					shapes[next].needsLongWord = shapes[next].words > 3 && shapes[next].needsLongWord;
					if (shapes[next].words == 3 && shapes[next].maxLength < 9) {
						++shapes[next].maxLength;
					}
				}
			}
			++slots;
			next += file.back().l.size();
		}
		files.push_back(std::move(file));
	}
	return files;
}

std::vector<LevelFile> LevelBuilder::BuildChapters(int chapters, int levelsPerChapter) {
	int total = chapters * levelsPerChapter;
	// A copy of one stream: backup levels take the very shapes of the levels they replace.
	Random shapeRandom = shapeStream;
	std::vector<LevelShape> shapes;
	for (int n = 1; n <= total; ++n) {
		shapes.push_back(ShapeOfLevel(n, total, shapeRandom));
	}
	return BuildRun(shapes, 1, levelsPerChapter, 4, 7);
}

std::vector<LevelFile> LevelBuilder::BuildBackup(int total, int perFile) {
	// A copy of one stream: backup levels take the very shapes of the levels they replace.
	Random shapeRandom = shapeStream;
	std::vector<LevelShape> shapes;
	for (int n = 1; n <= total; ++n) {
		shapes.push_back(ShapeOfLevel(n, total, shapeRandom));
	}
	return BuildRun(shapes, 1, perFile, 4, 7);
}

std::vector<LevelFile> LevelBuilder::BuildDaily(int count, int perFile, const Theme& firstTheme,
                                                const std::string& firstWord, const std::string& bonusWord) {
	std::vector<LevelShape> shapes;
	for (int n = 1; n <= count; ++n) {
		LevelShape shape;
		shape.words = 5 + (n - 1) % 4;
		shape.maxLength = 6 + (n - 1) % 2;
		shape.needsLongWord = true;
		shapes.push_back(shape);
	}
	CategoryRecord first;
	if (!BuildFirstDaily(firstTheme, firstWord, bonusWord, first)) {
		return {};
	}
	std::vector<LevelShape> rest(shapes.begin() + 1, shapes.end());
	std::vector<LevelFile> files = BuildRun(rest, 2, perFile, 4, 6);
	// The first level opens the first file.
	if (!files.empty()) {
		files.front().insert(files.front().begin(), std::move(first));
	}
	return files;
}

// The first daily level carries the tutorial: its words spell the guide word and hold the bonus word's
// letters, a word of six letters or more makes the board six columns wide, and the bonus word itself stays
// a bonus word.
bool LevelBuilder::BuildFirstDaily(const Theme& theme, const std::string& firstWord, const std::string& bonusWord,
                                   CategoryRecord& category) {
	std::vector<std::string> rest;
	for (const auto& word : theme.words) {
		if (word != firstWord && word != bonusWord && Length(word) <= 8) {
			rest.push_back(word);
		}
	}
	std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
	std::vector<std::string> words = {firstWord};
	std::string letters = firstWord;
	auto missing = [&](const std::string& word) {
		return std::any_of(bonusWord.begin(), bonusWord.end(), [&](char c) {
			return word.find(c) != std::string::npos && letters.find(c) == std::string::npos;
		});
	};
	// Longest first, so the first word taken is the wide one; then words that bring a missing letter, and
	// others until there are four.
	for (const auto& word : rest) {
		if (words.size() < 5 && (words.size() < 4 || missing(word))) {
			words.push_back(word);
			letters += word;
		}
	}
	bool hasLetters =
	    std::all_of(bonusWord.begin(), bonusWord.end(), [&](char c) { return letters.find(c) != std::string::npos; });
	bool wide = std::any_of(words.begin(), words.end(), [](const auto& w) { return w.size() >= 6; });
	if (!hasLetters || !wide || usedSets.contains(WordSetKey(words))) {
		return false;
	}
	LevelRecord level;
	level.m = 1;
	level.q = Hint(theme, 0);
	std::sort(words.begin(), words.end(),
	          [](const auto& a, const auto& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
	for (const auto& word : words) {
		level.r.push_back(Upper(word));
		++wordUse[word];
	}
	usedSets.insert(WordSetKey(words));
	category.a = theme.name;
	category.l = {std::move(level)};
	return true;
}

} // namespace Gridwell::Content
