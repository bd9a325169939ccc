#include "Levels.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <tuple>

namespace Gridwell::Content {

namespace {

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
	shape.words = std::clamp(3 + static_cast<int>(std::floor(9.0 * std::pow(t, 1.1) + 0.3 + jitter * 0.8)), 3, 12);
	shape.maxLength = std::clamp(4 + static_cast<int>(std::lround(5.0 * std::pow(t, 0.6))), 4, 9);
	shape.needsLongWord = n > 10;
	if (n <= 5) {
		shape.words = 3;
	}
	// Chapters of a hundred: the first tenth hears only very common words, up to the half fairly common ones.
	int chapter = total > 0 ? (n - 1) * 100 / total + 1 : 1;
	shape.maxRank = chapter <= 10 ? FIRST_BAND_RANK : (chapter <= 50 ? MIDDLE_BAND_RANK : LAST_BAND_RANK);
	shape.firstSession = n <= FIRST_SESSION_LEVELS;
	// Three short words are still easy, and five or six letters hold most of the things a player names first
	// (apple, horse, shirt, banana); the first levels teach the swipe with words of four.
	if (shape.firstSession && n > 5) {
		shape.maxLength = std::max(shape.maxLength, n <= 20 ? 5 : 6);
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

// The hint is the category's own everyday name: "TYPES OF" and "KINDS OF" read as filler.
std::string LevelBuilder::Hint(const Theme& theme, int) {
	return theme.subject.size() <= MAX_HINT ? theme.subject : theme.subject.substr(0, MAX_HINT);
}

void LevelBuilder::StartProduct() {
	wordUse.clear();
	themeUse.clear();
	themeFailures.clear();
	themeLastLevel.clear();
	previousLevel.clear();
}

int LevelBuilder::Usable(const Theme& theme, const LevelShape& shape, bool& hasLong) const {
	int usable = 0;
	hasLong = false;
	for (size_t i = 0; i < theme.words.size(); ++i) {
		const std::string& word = theme.words[i];
		auto use = wordUse.find(word);
		if (Length(word) <= shape.maxLength && theme.ranks[i] <= shape.maxRank &&
		    (use == wordUse.end() || use->second + 1 < MAX_WORD_USES + capSlack)) {
			++usable;
			hasLong = hasLong || Length(word) >= shape.maxLength - 1;
		}
	}
	return usable;
}

bool LevelBuilder::Fits(const Theme& theme, const std::vector<LevelShape>& shapes) const {
	// Neighbouring shapes mostly share their length and rarity: count the usable words once for each.
	std::vector<std::tuple<int, int, int, bool>> counted; // maxLength, maxRank, usable, hasLong
	for (const auto& shape : shapes) {
		if (shape.firstSession && theme.familiarity < 3) {
			return false;
		}
		bool hasLong = false;
		int usable = 0;
		auto known = std::find_if(counted.begin(), counted.end(), [&](const auto& entry) {
			return std::get<0>(entry) == shape.maxLength && std::get<1>(entry) == shape.maxRank;
		});
		if (known != counted.end()) {
			usable = std::get<2>(*known);
			hasLong = std::get<3>(*known);
		} else {
			usable = Usable(theme, shape, hasLong);
			counted.emplace_back(shape.maxLength, shape.maxRank, usable, hasLong);
		}
		// Two levels in a row share at most one word, so a category of several levels needs nearly twice a
		// level's words.
		int needed = shapes.size() > 1 ? 2 * shape.words - MAX_SHARED_WITH_PREVIOUS : shape.words + 1;
		if (usable < needed || (shape.needsLongWord && !hasLong)) {
			return false;
		}
	}
	return true;
}

const Theme* LevelBuilder::ChooseTheme(const std::vector<LevelShape>& shapes, int firstLevel) {
	const Theme* best = nullptr;
	std::tuple<int, int, int, uint64_t> bestScore{0, 0, 0, 0};
	for (const auto& theme : themes) {
		// A name seen within the last MIN_NAME_GAP levels would read as the same category again.
		auto last = themeLastLevel.find(theme.key);
		if (themeUse[theme.key] >= MAX_NAME_USES ||
		    (last != themeLastLevel.end() && firstLevel - last->second <= MIN_NAME_GAP) || !Fits(theme, shapes)) {
			continue;
		}
		int uses = themeUse[theme.key];
		int failures = themeFailures[theme.key];
		// Things one can picture come first, but a theme used up stays out while any other fits, and where
		// only used-up ones fit, the least used of them goes, so no name runs away with the game.
		std::tuple<int, int, int, uint64_t> score{uses >= MAX_THEME_USES ? uses + failures : 0, uses + failures,
		                                          -theme.familiarity, random.Next()};
		if (best == nullptr || score < bestScore) {
			best = &theme;
			bestScore = score;
		}
	}
	return best;
}

std::vector<std::string> LevelBuilder::PickWords(const Theme& theme, const LevelShape& shape,
                                                 const std::map<std::string, int>& inCategory,
                                                 const std::vector<std::string>& previous, int attempt) {
	struct Candidate {
		std::tuple<int, int, int, int, uint64_t> order;
		std::string word;
		bool shared;
	};
	std::vector<Candidate> candidates;
	for (size_t i = 0; i < theme.words.size(); ++i) {
		const std::string& word = theme.words[i];
		auto use = wordUse.find(word);
		int globalUse = use == wordUse.end() ? 0 : use->second;
		auto used = inCategory.find(word);
		int inThisCategory = used == inCategory.end() ? 0 : used->second;
		if (Length(word) > shape.maxLength || theme.ranks[i] > shape.maxRank ||
		    globalUse + inThisCategory >= MAX_WORD_USES + capSlack) {
			continue;
		}
		bool shared = std::find(previous.begin(), previous.end(), word) != previous.end();
		// Early levels favour the best-known words; later ones spread use over the whole theme. Later attempts
		// shuffle more, to escape a word set that already exists.
		int common = shape.maxLength <= 5 ? theme.ranks[i] / 1000 : 0;
		uint64_t noise = random.Next();
		if (attempt > 0) {
			candidates.push_back(
			    {{shared ? 1 : 0, inThisCategory * static_cast<int>(random.Below(3)), 0, 0, noise}, word, shared});
		} else {
			candidates.push_back({{shared ? 1 : 0, inThisCategory, globalUse, common, noise}, word, shared});
		}
	}
	std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
	std::vector<std::string> picked;
	int sharedCount = 0;
	auto isLong = [&](const std::string& w) { return Length(w) >= shape.maxLength - 1; };
	auto take = [&](const Candidate& candidate) {
		if (static_cast<int>(picked.size()) >= shape.words ||
		    std::find(picked.begin(), picked.end(), candidate.word) != picked.end() ||
		    (candidate.shared && sharedCount >= MAX_SHARED_WITH_PREVIOUS)) {
			return;
		}
		picked.push_back(candidate.word);
		sharedCount += candidate.shared ? 1 : 0;
	};
	if (shape.needsLongWord) {
		for (const auto& candidate : candidates) {
			if (isLong(candidate.word) && picked.empty()) {
				take(candidate);
			}
		}
	}
	for (const auto& candidate : candidates) {
		take(candidate);
	}
	return picked;
}

bool LevelBuilder::BuildCategory(const Theme& theme, const std::vector<LevelShape>& shapes, int firstNumber,
                                 CategoryRecord& category) {
	category.a = theme.name;
	category.l.clear();
	std::map<std::string, int> inCategory;
	std::vector<std::string> keys;
	std::vector<std::string> previous = previousLevel;
	for (size_t i = 0; i < shapes.size(); ++i) {
		std::vector<std::string> words;
		std::string key;
		bool found = false;
		for (int attempt = 0; attempt < 40 && !found; ++attempt) {
			words = PickWords(theme, shapes[i], inCategory, previous, attempt);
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
		previous = words;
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
	previousLevel = previous;
	++themeUse[theme.key];
	themeLastLevel[theme.key] = firstNumber + static_cast<int>(shapes.size()) - 1;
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
			// Long levels come in long categories: few themes are large enough for them, and each may make
			// only a few categories.
			int longer = shapes[next].words >= 9 ? 8 : (shapes[next].words >= 6 ? 4 : 0);
			size_t size =
			    static_cast<size_t>(random.Between(levelsPerCategoryLow + longer, levelsPerCategoryHigh + longer));
			size = std::min(size, fileEnd - next);
			// A last category of one or two levels reads as an afterthought: fold it into this one.
			if (fileEnd - next - size < 3) {
				size = fileEnd - next;
			}
			bool built = false;
			int eased = 0;
			size_t wanted = size;
			while (!built) {
				std::vector<LevelShape> part(shapes.begin() + static_cast<long>(next),
				                             shapes.begin() + static_cast<long>(next + size));
				for (int tries = 0; tries < 6 && !built; ++tries) {
					const Theme* theme = ChooseTheme(part, firstNumber + static_cast<int>(next));
					if (theme == nullptr) {
						break;
					}
					CategoryRecord category;
					built = BuildCategory(*theme, part, firstNumber + static_cast<int>(next), category);
					if (built) {
						file.push_back(std::move(category));
					} else {
						// A theme that cannot make fresh word sets here ranks behind others, so the next try picks
						// another. A failure is no use of its name.
						++themeFailures[theme->key];
					}
				}
				if (built) {
					break;
				}
				// A short category would bring one more name: first let words be used a little more often.
				if (size > 3) {
					--size;
				} else if (capSlack < MAX_CAP_SLACK) {
					++capSlack;
					size = wanted;
				} else if (size > 1) {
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
			capSlack = 0;
			next += file.back().l.size();
		}
		files.push_back(std::move(file));
	}
	return files;
}

std::vector<LevelFile> LevelBuilder::BuildChapters(int chapters, int levelsPerChapter) {
	StartProduct();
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
	StartProduct();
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
	StartProduct();
	std::vector<LevelShape> shapes;
	for (int n = 1; n <= count; ++n) {
		LevelShape shape;
		shape.words = 5 + (n - 1) % 4;
		shape.maxLength = 6 + (n - 1) % 2;
		shape.needsLongWord = true;
		shape.maxRank = MIDDLE_BAND_RANK;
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
	previousLevel = words;
	usedSets.insert(WordSetKey(words));
	category.a = theme.name;
	category.l = {std::move(level)};
	return true;
}

} // namespace Gridwell::Content
