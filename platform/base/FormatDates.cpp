/*
 * Turns DateTime values into text and back, and into Unix milliseconds and back. The parsers walk
 * the text with one position that ReadNumber and Expect move forward; their calls are chained with
 * ||, so the first mismatch ends the parse with an empty result. The fields then go to Make, which
 * checks them and builds the value. Printing uses either a fixed snprintf form or the pattern
 * walker, which IsoText also builds on. The functions share no mutable state, and sub-second work
 * is done in ticks of 100 ns.
 */
#include "platform/base/Format.h"

#include <algorithm>
#include <cstdio>

namespace Engine::Format {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
	return Lower(a) == Lower(b);
}

// Reads minDigits to maxDigits decimal digits at pos.
bool ReadNumber(std::string_view text, size_t& pos, size_t minDigits, size_t maxDigits, int& value) {
	size_t digits = 0;
	value = 0;
	// Stops at maxDigits even if more digits follow, so the caller's next check meets the surplus:
	// with a maximum of 2, "123" reads 12 and leaves pos on the '3'. After a failure pos may
	// already have moved, so callers give up instead of trying another form.
	while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
		value = value * 10 + (text[pos] - '0');
		++pos;
		++digits;
	}
	return digits >= minDigits;
}

// Moves pos only on a match, which lets ParseDashed use it for optional marks ('.' and 'Z') as
// well as for required separators.
bool Expect(std::string_view text, size_t& pos, char c) {
	if (pos < text.size() && text[pos] == c) {
		++pos;
		return true;
	}
	return false;
}

// The fraction is added as ticks after the whole seconds are built, which keeps all seven digits.
// The sum is a bare tick count, so the kind has to be given a second time.
std::optional<DateTime> Make(int y, int mo, int d, int h, int mi, int s, int64_t fractionTicks, DateTimeKind kind) {
	if (!DateTime::IsValid(y, mo, d, h, mi, s)) {
		return std::nullopt;
	}
	return DateTime(DateTime(y, mo, d, h, mi, s, 0, kind).Ticks() + fractionTicks, kind);
}

std::optional<DateTime> ParseDashed(std::string_view text) {
	size_t pos = 0;
	int y, mo, d, h = 0, mi = 0, s = 0;
	if (!ReadNumber(text, pos, 4, 4, y) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, 2, mo) ||
	    !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, 2, d)) {
		return std::nullopt;
	}
	// A date alone means midnight. This return also guarantees that text[pos] below has a
	// character to read.
	if (pos == text.size()) {
		return Make(y, mo, d, 0, 0, 0, 0, DateTimeKind::Unspecified);
	}
	// The separator decides what may follow the seconds: after a space, a fraction or a 'Z' is
	// left unread and fails the end check below.
	const bool isoForm = text[pos] == 'T';
	if (!isoForm && text[pos] != ' ') {
		return std::nullopt;
	}
	++pos;
	if (!ReadNumber(text, pos, 2, 2, h) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, mi) ||
	    !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, s)) {
		return std::nullopt;
	}
	int64_t fraction = 0;
	DateTimeKind kind = DateTimeKind::Unspecified;
	if (isoForm) {
		if (Expect(text, pos, '.')) {
			int64_t scale = TimeSpan::TICKS_PER_SECOND;
			size_t digits = 0;
			while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
				// Each digit is worth a tenth of the one before: ".25" adds 2 * 1,000,000 and 5 *
				// 100,000, so 2,500,000 ticks. Digits after the seventh are below one tick; they
				// are read past and dropped, not rounded.
				if (digits < 7) {
					scale /= 10;
					fraction += (text[pos] - '0') * scale;
				}
				++digits;
				++pos;
			}
			if (digits == 0) {
				return std::nullopt;
			}
		}
		if (Expect(text, pos, 'Z')) {
			kind = DateTimeKind::Utc;
		}
	}
	// Leftover text rejects the whole value, so an offset such as "+02:00" does not parse.
	if (pos != text.size()) {
		return std::nullopt;
	}
	return Make(y, mo, d, h, mi, s, fraction, kind);
}

// Month, day and hour may have one digit, but minutes and seconds need two and the time is
// required: "2024/3/5 7:08:09" parses, "2024/3/5" does not.
std::optional<DateTime> ParseSlashed(std::string_view text) {
	size_t pos = 0;
	int y, mo, d, h, mi, s;
	if (!ReadNumber(text, pos, 4, 4, y) || !Expect(text, pos, '/') || !ReadNumber(text, pos, 1, 2, mo) ||
	    !Expect(text, pos, '/') || !ReadNumber(text, pos, 1, 2, d) || !Expect(text, pos, ' ') ||
	    !ReadNumber(text, pos, 1, 2, h) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, mi) ||
	    !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, s) || pos != text.size()) {
		return std::nullopt;
	}
	return Make(y, mo, d, h, mi, s, 0, DateTimeKind::Unspecified);
}

} // namespace

std::string DateTimeText(const DateTime& value) {
	char buffer[32];
	std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", value.Year(), value.Month(), value.Day(),
	              value.Hour(), value.Minute(), value.Second());
	return buffer;
}

std::string DateText(const DateTime& value) {
	char buffer[16];
	std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", value.Year(), value.Month(), value.Day());
	return buffer;
}

// Takes the pattern one run of equal characters at a time, so "yyyy-M" is handled as runs of 4, 1
// and 1. On leaving the switch, run must hold the number of pattern characters used up, because it
// moves i; the quote and backslash cases therefore overwrite it.
std::string DateTimeText(const DateTime& value, std::string_view pattern) {
	static constexpr const char* MONTHS[] = {"January", "February", "March",     "April",   "May",      "June",
	                                         "July",    "August",   "September", "October", "November", "December"};
	static constexpr const char* DAYS[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
	                                       "Thursday", "Friday", "Saturday"};
	// Pads with zeros on the left but does not cut: 7 at width 2 gives "07", 2024 at width 3 stays
	// "2024".
	auto number = [](int n, size_t width) {
		std::string digits = std::to_string(n);
		return digits.size() < width ? std::string(width - digits.size(), '0') + digits : digits;
	};
	std::string out;
	size_t i = 0;
	while (i < pattern.size()) {
		const char c = pattern[i];
		size_t run = 1;
		while (i + run < pattern.size() && pattern[i + run] == c) {
			++run;
		}
		// Hours 0 and 12 both show as 12, and 13 shows as 1.
		const int hour12 = value.Hour() % 12 == 0 ? 12 : value.Hour() % 12;
		switch (c) {
		case 'y':
			// One or two letters print the year within its century: 2005 gives "5" for y and "05"
			// for yy.
			out += run <= 2 ? number(value.Year() % 100, run) : number(value.Year(), run);
			break;
		case 'M':
			out += run >= 4   ? MONTHS[value.Month() - 1]
			       : run == 3 ? std::string(MONTHS[value.Month() - 1], 3)
			                  : number(value.Month(), run);
			break;
		case 'd':
			// DayOfWeek is used as the index unchanged, so 0 must mean Sunday; months count from 1
			// and need the -1 above.
			out += run >= 4   ? DAYS[value.DayOfWeek()]
			       : run == 3 ? std::string(DAYS[value.DayOfWeek()], 3)
			                  : number(value.Day(), run);
			break;
		case 'H':
			// Widths are capped at two here and for h, m and s, so a longer run such as "HHHH"
			// prints like "HH".
			out += number(value.Hour(), std::min<size_t>(run, 2));
			break;
		case 'h':
			out += number(hour12, std::min<size_t>(run, 2));
			break;
		case 'm':
			out += number(value.Minute(), std::min<size_t>(run, 2));
			break;
		case 's':
			out += number(value.Second(), std::min<size_t>(run, 2));
			break;
		case 'f': {
			// The fraction is cut, not rounded: for "fff" the divisor is 10,000, so 1,239,999
			// ticks print as "123". Leading zeros are kept by the padding, and letters past the
			// seventh add nothing.
			const size_t places = std::min<size_t>(run, 7);
			const int64_t fraction = value.Ticks() % TimeSpan::TICKS_PER_SECOND;
			int64_t divisor = 1;
			for (size_t k = places; k < 7; ++k) {
				divisor *= 10;
			}
			out += number(static_cast<int>(fraction / divisor), places);
			break;
		}
		case 't':
			out += std::string(value.Hour() < 12 ? "AM" : "PM", run >= 2 ? 2 : 1);
			break;
		case '\\':
			// Back to 1 because neighbouring backslashes pair up: two of them print one. The extra
			// step of i skips the escaped character, and a lone backslash at the end prints
			// nothing.
			run = 1;
			if (i + 1 < pattern.size()) {
				out.push_back(pattern[i + 1]);
				++i;
			}
			break;
		case '\'':
		case '"': {
			// The length is measured to the closing quote, so 'T' uses up 3 characters and an
			// empty pair uses 2. Without a closing quote the rest of the pattern is copied as
			// literal text.
			const size_t close = pattern.find(c, i + 1);
			const size_t end = close == std::string_view::npos ? pattern.size() : close;
			out.append(pattern.substr(i + 1, end - i - 1));
			run = end - i + (close == std::string_view::npos ? 0 : 1);
			break;
		}
		default:
			out.append(run, c);
		}
		i += run;
	}
	return out;
}

std::string IsoText(const DateTime& value) {
	std::string text = DateTimeText(value, "yyyy-MM-dd'T'HH:mm:ss");
	if (value.Ticks() % TimeSpan::TICKS_PER_SECOND != 0) {
		std::string digits = DateTimeText(value, "fffffff");
		// The fraction is not zero here, so a digit other than '0' is always found: "2500000"
		// becomes "25".
		digits.erase(digits.find_last_not_of('0') + 1);
		text += "." + digits;
	}
	return value.Kind() == DateTimeKind::Utc ? text + "Z" : text;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
	// The view is pointed at this copy, so trimmed must outlive the parse.
	const std::string trimmed = Trim(text);
	text = trimmed;
	// The fifth character picks the parser. Shorter texts go to ParseDashed, which rejects them
	// for lack of digits.
	if (text.size() > 4 && text[4] == '/') {
		return ParseSlashed(text);
	}
	return ParseDashed(text);
}

int64_t EpochMillis(const DateTime& utc) {
	const DateTime value = utc.Kind() == DateTimeKind::Local ? utc.ToUniversalTime() : utc;
	const int64_t ticks = value.Ticks() - DateTime::UNIX_EPOCH_TICKS;
	const int64_t millis = ticks / TimeSpan::TICKS_PER_MILLISECOND;
	// Integer division rounds towards zero, so times before 1970 need one less to round down: -1
	// tick gives quotient 0 and becomes -1 ms, not 0.
	return ticks % TimeSpan::TICKS_PER_MILLISECOND < 0 ? millis - 1 : millis;
}

DateTime FromEpochMillis(int64_t millis) {
	int64_t ticks;
	// The checked built-ins detect overflow without signed overflow taking place. The result is
	// then pinned to tick 0 or MAX_TICKS by the sign of millis.
	if (__builtin_mul_overflow(millis, TimeSpan::TICKS_PER_MILLISECOND, &ticks) ||
	    __builtin_add_overflow(ticks, DateTime::UNIX_EPOCH_TICKS, &ticks)) {
		ticks = millis < 0 ? 0 : DateTime::MAX_TICKS;
	}
	return DateTime(ticks, DateTimeKind::Utc);
}

std::optional<DateTime> ParseHttpDate(std::string_view text) {
	static constexpr std::string_view DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
	static constexpr std::string_view MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
	                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	const std::string trimmed = Trim(text);
	text = trimmed;
	// The length test must come first, since characters 3 and 4 are read next.
	if (text.size() < 5 || text[3] != ',' || text[4] != ' ') {
		return std::nullopt;
	}
	bool knownDay = false;
	for (std::string_view day : DAYS) {
		knownDay = knownDay || EqualsIgnoreCase(text.substr(0, 3), day);
	}
	// The weekday only has to be a known name; it is not compared with the date that follows.
	if (!knownDay) {
		return std::nullopt;
	}
	size_t pos = 5;
	int d, y, h, mi, s;
	// The last test leaves room for a three-letter month and the space after it.
	if (!ReadNumber(text, pos, 1, 2, d) || !Expect(text, pos, ' ') || pos + 4 > text.size()) {
		return std::nullopt;
	}
	int month = 0;
	for (int i = 0; i < 12; ++i) {
		if (EqualsIgnoreCase(text.substr(pos, 3), MONTHS[i])) {
			month = i + 1;
		}
	}
	pos += 3;
	// A month still at 0 means no name matched.
	if (month == 0 || !Expect(text, pos, ' ') || !ReadNumber(text, pos, 4, 4, y) || !Expect(text, pos, ' ') ||
	    !ReadNumber(text, pos, 2, 2, h) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, mi) ||
	    !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, s) || !Expect(text, pos, ' ')) {
		return std::nullopt;
	}
	// The zone is all the remaining text, so anything after "GMT" or "UTC" makes the parse fail.
	const std::string_view zone = text.substr(pos);
	if (!EqualsIgnoreCase(zone, "GMT") && !EqualsIgnoreCase(zone, "UTC")) {
		return std::nullopt;
	}
	return Make(y, month, d, h, mi, s, 0, DateTimeKind::Utc);
}

} // namespace Engine::Format
