/*
 * Turns values into text and text into values, and holds small string helpers. Floating-point
 * output is split into significant digits and a decimal exponent, which LayOut arranges in plain
 * or scientific form after SpecialText has dealt with zero and non-finite values. Parsers trim the
 * text, demand that all the rest be used and report failure as an empty optional. Letter case and
 * spaces are handled for ASCII only, whatever the locale.
 */
#include "platform/base/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Engine::Format {

namespace {

bool IsSpace(char c) {
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The result points into the caller's characters, so it must not outlive them.
std::string_view TrimView(std::string_view text) {
	while (!text.empty() && IsSpace(text.front())) {
		text.remove_prefix(1);
	}
	while (!text.empty() && IsSpace(text.back())) {
		text.remove_suffix(1);
	}
	return text;
}

// Bytes outside A to Z pass unchanged, which leaves multi-byte UTF-8 characters intact.
char LowerChar(char c) {
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
	if (a.size() != b.size()) {
		return false;
	}
	for (size_t i = 0; i < a.size(); ++i) {
		if (LowerChar(a[i]) != LowerChar(b[i])) {
			return false;
		}
	}
	return true;
}

template <class T>
std::optional<T> ParseInteger(std::string_view text) {
	text = TrimView(text);
	// from_chars takes a '-' but not a '+'; a sign followed by another sign is not a number.
	if (!text.empty() && text.front() == '+') {
		text.remove_prefix(1);
		if (!text.empty() && text.front() == '-') {
			return std::nullopt;
		}
	}
	T value{};
	const char* end = text.data() + text.size();
	auto [ptr, error] = std::from_chars(text.data(), end, value);
	// Stopping before the end means trailing characters, so "12x" fails as a whole instead of
	// giving 12. A number too large for T arrives here as an error too.
	if (error != std::errc() || ptr != end || text.empty()) {
		return std::nullopt;
	}
	return value;
}

// Digits and decimal exponent of the shortest round-trip form: value = d1.d2d3... * 10^exponent.
template <class T>
void ShortestDigits(T value, std::string& digits, int& exponent) {
	char buffer[64];
	// Expects a finite value without a sign, since only the digits are kept. 1234.5 is written as
	// "1.2345e+03" and leaves digits "12345" and exponent 3.
	auto [ptr, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
	std::string_view text(buffer, static_cast<size_t>(ptr - buffer));
	const size_t e = text.find('e');
	digits.clear();
	for (char c : text.substr(0, e)) {
		if (c >= '0' && c <= '9') {
			digits.push_back(c);
		}
	}
	exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
}

// Lays out significant digits in the general form: plain notation inside the range, d.dddE+XX outside.
std::string LayOut(bool negative, std::string digits, int exponent, int scientificFrom) {
	// Matters for input of fixed precision, such as that of Float7, where 0.5 arrives as
	// "5000000".
	while (digits.size() > 1 && digits.back() == '0') {
		digits.pop_back();
	}
	std::string text = negative ? "-" : "";
	// Exponents from -4 up to scientificFrom - 1 stay plain. With a limit of 15, 1e15 becomes
	// "1E+15" while 1e14 is written out in full.
	if (exponent >= scientificFrom || exponent < -4) {
		text += digits.substr(0, 1);
		if (digits.size() > 1) {
			text += "." + digits.substr(1);
		}
		char exp[16];
		std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
		return text + exp;
	}
	if (exponent < 0) {
		// Digits "5" with exponent -2 need one zero after the point and give "0.05".
		return text + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
	}
	// The number of digits before the point. Digits "12345" with exponent 3 split after four into
	// "1234.5"; digits "12" with exponent 4 are filled up to "12000".
	const size_t whole = static_cast<size_t>(exponent) + 1;
	if (digits.size() <= whole) {
		return text + digits + std::string(whole - digits.size(), '0');
	}
	return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

// Callers try this first, so the digit code sees only finite, non-zero values. Negative zero also
// compares equal to 0 and loses its sign.
std::optional<std::string> SpecialText(double value) {
	if (std::isnan(value)) {
		return "NaN";
	}
	if (std::isinf(value)) {
		return value > 0 ? "Infinity" : "-Infinity";
	}
	if (value == 0) {
		return std::string("0");
	}
	return std::nullopt;
}

} // namespace

std::string ToText(bool value) {
	return value ? "True" : "False";
}
std::string ToText(int64_t value) {
	return std::to_string(value);
}
std::string ToText(uint64_t value) {
	return std::to_string(value);
}

std::string ToText(double value) {
	if (std::optional<std::string> special = SpecialText(value)) {
		return *special;
	}
	std::string digits;
	int exponent;
	ShortestDigits(std::fabs(value), digits, exponent);
	return LayOut(value < 0, digits, exponent, 15);
}

// Stays apart from the double version so that the shortest digits are those of a float: 0.1f gives
// "0.1", but widened to double it would give "0.10000000149011612".
std::string ToText(float value) {
	if (std::optional<std::string> special = SpecialText(value)) {
		return *special;
	}
	std::string digits;
	int exponent;
	ShortestDigits(std::fabs(value), digits, exponent);
	return LayOut(value < 0, digits, exponent, 15);
}

std::string ToText(const DateTime& value) {
	return DateTimeText(value);
}
std::string ToText(const Decimal& value) {
	return value.ToString();
}

// Makes one pass over the pattern and does not scan inserted texts again, so braces inside them
// are harmless to the result. Doubled braces stand for single ones: "{{0}}" gives "{0}".
std::string FillTexts(std::string_view pattern, const std::vector<std::string>& texts) {
	std::string out;
	out.reserve(pattern.size());
	size_t i = 0;
	while (i < pattern.size()) {
		const char c = pattern[i];
		if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
			out.push_back('}');
			i += 2;
			continue;
		}
		if (c != '{') {
			out.push_back(c);
			++i;
			continue;
		}
		if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
			out.push_back('{');
			i += 2;
			continue;
		}
		const size_t close = pattern.find('}', i + 1);
		if (close != std::string_view::npos) {
			const std::string_view inside = pattern.substr(i + 1, close - i - 1);
			size_t index = 0;
			auto [ptr, error] = std::from_chars(inside.data(), inside.data() + inside.size(), index);
			// The braces must hold a plain index within texts and nothing else; "{0:N2}" or an
			// index past the end does not qualify.
			if (!inside.empty() && error == std::errc() && ptr == inside.data() + inside.size() &&
			    index < texts.size()) {
				out += texts[index];
				i = close + 1;
				continue;
			}
		}
		// Copies just the brace, and the loop goes on with the next character, so an unusable
		// placeholder appears in the output as written.
		out.push_back(c);
		++i;
	}
	return out;
}

std::string Float7(double value) {
	if (std::optional<std::string> special = SpecialText(value)) {
		return *special;
	}
	char buffer[64];
	// One digit before the point and six after make seven significant digits.
	std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(value));
	std::string_view text(buffer);
	const size_t e = text.find('e');
	std::string digits;
	for (char c : text.substr(0, e)) {
		if (c >= '0' && c <= '9') {
			digits.push_back(c);
		}
	}
	// Read after rounding, which can raise it: 9999999.6 prints as "1.000000e+07" and so comes out
	// as "1E+07".
	const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
	return LayOut(value < 0, digits, exponent, 7);
}

std::optional<int> ParseInt(std::string_view text) {
	return ParseInteger<int>(text);
}
std::optional<int64_t> ParseInt64(std::string_view text) {
	return ParseInteger<int64_t>(text);
}

std::optional<double> ParseDouble(std::string_view text) {
	text = TrimView(text);
	if (!text.empty() && text.front() == '+') {
		// from_chars knows no leading '+', so it is dropped here, and "+-1" is refused.
		text.remove_prefix(1);
		if (!text.empty() && text.front() == '-') {
			return std::nullopt;
		}
	}
	if (text.empty()) {
		return std::nullopt;
	}
	double value = 0;
	const char* end = text.data() + text.size();
	// Ignores the locale, so the decimal separator is a point. Exponents are accepted, and so are
	// "inf" and "nan", which means the result need not be finite; "1e999" is out of range and
	// fails.
	auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
	if (error != std::errc() || ptr != end) {
		return std::nullopt;
	}
	return value;
}

std::optional<bool> ParseBool(std::string_view text) {
	text = TrimView(text);
	if (EqualsIgnoreCase(text, "true")) {
		return true;
	}
	if (EqualsIgnoreCase(text, "false")) {
		return false;
	}
	// Other spellings such as "1" or "yes" give no value, which callers can tell apart from false.
	return std::nullopt;
}

double RoundHalfEven(double value) {
	if (!std::isfinite(value)) {
		return value;
	}
	const double floor = std::floor(value);
	const double difference = value - floor;
	if (difference < 0.5) {
		return floor;
	}
	if (difference > 0.5) {
		return floor + 1;
	}
	// An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is
	// -3, which is odd, so the result is -2.
	return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::string Upper(std::string_view text) {
	std::string out(text);
	for (char& c : out) {
		if (c >= 'a' && c <= 'z') {
			c = static_cast<char>(c - 'a' + 'A');
		}
	}
	return out;
}

std::string Lower(std::string_view text) {
	std::string out(text);
	for (char& c : out) {
		c = LowerChar(c);
	}
	return out;
}

std::string Trim(std::string_view text) {
	return std::string(TrimView(text));
}

// With keepEmpty, "a,,b" gives three parts and an empty text gives one empty part; without it they
// give two and none.
std::vector<std::string> Split(std::string_view text, char separator, bool keepEmpty) {
	std::vector<std::string> parts;
	size_t start = 0;
	while (true) {
		const size_t end = text.find(separator, start);
		const std::string_view part = text.substr(start, end == std::string_view::npos ? end : end - start);
		if (keepEmpty || !part.empty()) {
			parts.emplace_back(part);
		}
		// Tested after the part is stored, so the piece behind the last separator is not lost.
		if (end == std::string_view::npos) {
			return parts;
		}
		start = end + 1;
	}
}

// Undoes a Split that kept empty parts, given the same separator.
std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
	std::string out;
	for (size_t i = 0; i < parts.size(); ++i) {
		if (i > 0) {
			out += separator;
		}
		out += parts[i];
	}
	return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
	return text.starts_with(prefix);
}
bool EndsWith(std::string_view text, std::string_view suffix) {
	return text.ends_with(suffix);
}

std::string PercentEncode(std::string_view text) {
	static constexpr char HEX[] = "0123456789ABCDEF";
	std::string out;
	out.reserve(text.size());
	for (char c : text) {
		// A plain char may be negative, and shifting it would then index outside HEX.
		const unsigned char byte = static_cast<unsigned char>(c);
		// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9". The percent sign is encoded as
		// well, so encoding a text twice changes it again.
		if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
		    c == '_' || c == '~') {
			out.push_back(c);
		} else {
			out.push_back('%');
			out.push_back(HEX[byte >> 4]);
			out.push_back(HEX[byte & 0x0F]);
		}
	}
	return out;
}

} // namespace Engine::Format
