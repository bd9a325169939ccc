/*
 * Chooses a board's rows and columns from its letter count, longest word and panel proportions,
 * and decides what follows when no board came out at that size. PrepareRetry gives up, asks for
 * the fallback or adjusts the request in place, so what it writes there is the starting point of
 * the next retry. First boards go back through CalculateSize with raised minimums, while renewals
 * step one side at a time. CreateFallbackBoard needs no search and therefore ends the chain with a
 * board.
 */
#include "play/board/BoardSizePolicy.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "play/board/BoardSearch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace Gridwell {

namespace {

constexpr std::string_view LOG_TAG = "CrushGame";

void Info(const std::string& message) {
	Pelkan::Log::Info(LOG_TAG, message);
}

void Error(const std::string& message) {
	Pelkan::Log::Error(LOG_TAG, message);
}

std::string Shortest(double value) {
	char buffer[64];
	auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
	return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("NaN");
}

// A value too long for the buffer comes out as "NaN"; 0.6667 gives "0.67".
std::string Fixed2(double value) {
	char buffer[64];
	auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
	return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("NaN");
}

// Counts board cells, not bytes: a letter such as é is two bytes in UTF-8 but fills one cell.
int LetterCount(const std::string& word) {
	return static_cast<int>(BoardData::ToBoardWord(word).size());
}

std::string JoinWords(const std::vector<std::string>& words) {
	std::string joined;
	for (size_t i = 0; i < words.size(); ++i) {
		joined += (i == 0 ? "" : ",") + words[i];
	}
	return joined;
}

int LongestWord(const std::vector<std::string>& words) {
	int longest = 0;
	for (const std::string& word : words) {
		longest = std::max(longest, LetterCount(word));
	}
	return longest;
}

} // namespace

std::vector<std::string> BoardSizePolicy::OrderForFirstBoard(const std::vector<std::string>& words) {
	std::vector<std::string> ordered = words;
	// Words of equal length keep their given order: cat, house, dog becomes house, cat, dog.
	std::stable_sort(ordered.begin(), ordered.end(),
	                 [](const std::string& a, const std::string& b) { return LetterCount(a) > LetterCount(b); });
	return ordered;
}

BoardSize BoardSizePolicy::CalculateSize(const LevelData& level, const std::vector<std::string>& words,
                                         bool isFirstTime, int minRowNum, int minColNum, double panelWidth,
                                         double panelHeight) {
	int totalLetters = 0;
	for (const std::string& word : words) {
		totalLetters += LetterCount(word);
	}
	int wordCount = static_cast<int>(words.size());
	// A negative MaxWordLength means the length is counted from the words; 0 is taken as given.
	int maxLength = level.MaxWordLength >= 0 ? level.MaxWordLength : LongestWord(words);
	double aspect = 1.0;
	if (panelWidth > 0 && panelHeight > 0 && std::isfinite(panelWidth) && std::isfinite(panelHeight)) {
		aspect = panelWidth / panelHeight;
	} else {
		// A panel not laid out yet would divide by zero; a square keeps the size sensible.
		Pelkan::Log::Warn(LOG_TAG, "The grid panel has no size yet; the board is sized for a square.");
	}
	Pelkan::Log::DebugLog(LOG_TAG, "单元格面板宽:" + Shortest(panelWidth) + ",高:" + Shortest(panelHeight));
	// With width / height = aspect and width * height = totalLetters, base is the ideal height and
	// base * aspect the width. For 24 letters on a 300 by 200 panel, aspect is 1.5, base 4 and the
	// width 6, made 7 by the added one. That one also keeps cols above 0 for the divisions below,
	// even without letters.
	double base = std::sqrt(totalLetters / aspect);
	int widthFromArea = static_cast<int>(std::floor(base * aspect)) + 1;
	int rows = 0;
	int cols = 0;
	if (isFirstTime) {
		cols = std::max(minColNum, std::max(maxLength, widthFromArea));
		// More rows than words are not asked for on account of the letters alone, but the longest
		// word can still stand upright with a row to spare.
		rows = std::max(minRowNum, std::max(std::min(totalLetters / cols + 2, wordCount), maxLength + 1));
	} else {
		// Renewals and retries get a roomier board. The 24 letters above, with a longest word of 6
		// and low minimums, give 7 columns and max(3 + 3, 6 + 2) = 8 rows.
		cols = std::max(std::max(minColNum, 6), std::max(maxLength, widthFromArea));
		rows = std::max(totalLetters / cols + 3, std::max(minRowNum, maxLength + 2));
	}
	// Turns the board's longer side along the panel's longer side: at aspect 1.5, 8 rows by 7
	// columns become 7 by 8. The minimums were applied before this, so after a swap each bounds
	// the other side.
	if ((aspect <= 1 && cols > rows) || (aspect > 1 && cols < rows)) {
		std::swap(rows, cols);
	}
	Info("关卡[" + std::to_string(level.GameLevelNumber) + "]单词数:" + std::to_string(wordCount) +
	     ",字母数:" + std::to_string(totalLetters) + ",最优行数:" + std::to_string(rows) +
	     ",最优列数:" + std::to_string(cols) + ",最优比例:" + Fixed2(aspect) +
	     ",当前比例:" + Fixed2(static_cast<double>(cols) / rows) + ",单词:" + JoinWords(words));
	return {rows, cols};
}

BoardSizePolicy::RetryStep BoardSizePolicy::PrepareRetry(CreateBoardEntity& request, bool hasLayoutFailedInLevel,
                                                         double panelWidth, double panelHeight) {
	// With all three flags false the request ends here unchanged, without a retry or a fallback
	// board.
	if (!request.IsFirstTime && !request.IsAutoCreate && !hasLayoutFailedInLevel) {
		Error("刷新关卡[" + std::to_string(LevelNumber(request)) + "]布局失败");
		return RetryStep::GiveUp;
	}
	// Every size keeps growing only up to a bound, so a request that cannot succeed would
	// otherwise retry for ever with ever longer time-outs.
	if (request.RetryTimes >= MAX_RETRY_TIMES) {
		return RetryStep::Fallback;
	}
	if (request.IsFirstTime) {
		PrepareFirstBoardRetry(request, panelWidth, panelHeight);
	} else {
		PrepareRenewRetry(request);
	}
	return RetryStep::Retry;
}

std::shared_ptr<BoardData> BoardSizePolicy::CreateFallbackBoard(const CreateBoardEntity& request) {
	std::vector<std::u16string> words;
	for (const std::string& word : request.Words) {
		words.push_back(BoardData::ToBoardWord(word));
	}
	std::string text = "Level " + std::to_string(LevelNumber(request)) + " got no board after " +
	                   std::to_string(request.RetryTimes) + " retries; its words stand one per column";
	// The exception is built for the report only and is not thrown; the caller still receives a
	// board.
	Pelkan::EventLog::Instance().ReportException(LOG_TAG, "CreateBoardFallback",
	                                             std::make_exception_ptr(std::runtime_error(text)));
	return std::make_shared<BoardData>(BoardSearch::CreateStackedBoard(words));
}

void BoardSizePolicy::PrepareFirstBoardRetry(CreateBoardEntity& request, double panelWidth, double panelHeight) {
	int limit = 2 * MaxWordLength(request);
	int retry = ++request.RetryTimes;
	Info("创建关卡[" + std::to_string(LevelNumber(request)) + "]布局失败,正在重试(" + std::to_string(retry) + ")...");
	// Declared at this level because level may refer to it until the function returns.
	Gridwell::LevelData fallbackLevel;
	const Gridwell::LevelData& level = request.LevelData ? *request.LevelData : fallbackLevel;
	// The first two retries raise both minimums by one and ignore limit. TimeOut becomes 1, then
	// 2, by integer division.
	if (retry <= 2) {
		BoardSize size =
		    CalculateSize(level, request.Words, false, request.Rows + 1, request.Cols + 1, panelWidth, panelHeight);
		request.Rows = size.rows;
		request.Cols = size.cols;
		request.TimeOut = retry / 2 + 1;
		return;
	}
	// From the third retry on only one minimum rises each time, rows on odd retries and columns on
	// even ones.
	BoardSize size = CalculateSize(level, request.Words, false, request.Rows + (retry % 2 == 1 ? 1 : 0),
	                               request.Cols + (retry % 2 == 0 ? 1 : 0), panelWidth, panelHeight);
	// Each side is checked by itself. With a longest word of 5 the limit is 10, so a result of 11
	// rows by 9 columns keeps the old rows and takes the 9 columns.
	if (size.rows <= limit) {
		request.Rows = size.rows;
	}
	if (size.cols <= limit) {
		request.Cols = size.cols;
	}
	request.TimeOut = retry;
}

void BoardSizePolicy::PrepareRenewRetry(CreateBoardEntity& request) {
	int limit = 2 * MaxWordLength(request);
	int retry = ++request.RetryTimes;
	Info("刷新关卡[" + std::to_string(LevelNumber(request)) + "]布局失败,正在重试(" + std::to_string(retry) + ")...");
	// With a longest word of 4 the limit is 8, so a 6 by 6 board goes to 7 by 6, 7 by 7, 8 by 7
	// and 8 by 8 from retry 1 on. After that only TimeOut grows. A side already past the limit is
	// left as it is.
	if (retry % 2 == 1 && request.Rows < limit) {
		++request.Rows;
	}
	if (retry % 2 == 0 && request.Cols < limit) {
		++request.Cols;
	}
	request.TimeOut = retry;
}

int BoardSizePolicy::MaxWordLength(const CreateBoardEntity& request) {
	// Follows the same rule as CalculateSize, so the growth limit and the computed size rest on
	// the same longest word.
	if (request.LevelData && request.LevelData->MaxWordLength >= 0) {
		return request.LevelData->MaxWordLength;
	}
	return LongestWord(request.Words);
}

int BoardSizePolicy::LevelNumber(const CreateBoardEntity& request) {
	return request.LevelData ? request.LevelData->GameLevelNumber : 0;
}

} // namespace Gridwell
