/*
 * Implements exact decimal arithmetic on 64-bit units with a count of decimal places. Operands are
 * brought to a common number of places in 128-bit integers, and results that must be stored are
 * narrowed back with a range check. Doubles come in by being printed as text and read by Parse, so
 * the digit and range rules sit in one place.
 */
#include "platform/base/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Engine {

namespace {

using Wide = __int128;

// Needs n from 0 to 18, as 10^19 overflows int64_t. Callers pass differences of valid place
// counts, which stay within that.
constexpr int64_t Pow10(int n) {
	int64_t value = 1;
	for (int i = 0; i < n; ++i) {
		value *= 10;
	}
	return value;
}

int64_t Narrow(Wide value) {
	if (value > INT64_MAX || value < INT64_MIN) {
		throw std::overflow_error("Decimal: value out of range");
	}
	return static_cast<int64_t>(value);
}

bool IsSpace(char c) {
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

Decimal::Decimal(int64_t units, int places) : units(units), places(places) {
	if (places < 0 || places > MAX_PLACES) {
		throw std::out_of_range("Decimal: places out of range");
	}
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
	while (!text.empty() && IsSpace(text.front())) {
		text.remove_prefix(1);
	}
	while (!text.empty() && IsSpace(text.back())) {
		text.remove_suffix(1);
	}
	bool negative = false;
	if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
		negative = text.front() == '-';
		text.remove_prefix(1);
	}
	Wide value = 0;
	int places = 0;
	int digits = 0;
	bool seenPoint = false;
	for (char c : text) {
		// A second point falls through to the digit test and is refused.
		if (c == '.' && !seenPoint) {
			seenPoint = true;
			continue;
		}
		if (c < '0' || c > '9') {
			return std::nullopt;
		}
		value = value * 10 + (c - '0');
		++digits;
		if (seenPoint) {
			++places;
		}
		// Testing after each digit keeps value small enough that the next multiplication cannot
		// overflow, however long the text is. "4.90" ends as value 490 with places 2.
		if (value > INT64_MAX || places > MAX_PLACES) {
			return std::nullopt;
		}
	}
	// Refuses empty text, a lone sign and a lone point, while ".5" and "5." pass.
	if (digits == 0) {
		return std::nullopt;
	}
	return Decimal(static_cast<int64_t>(negative ? -value : value), places);
}

Decimal Decimal::FromDouble(double value, int places) {
	// Keeps the printed text within the buffer: at most 19 whole digits, a sign, a point and 18
	// places.
	if (places < 0 || places > MAX_PLACES || !std::isfinite(value) || std::fabs(value) >= 9.2e18) {
		return Decimal(0, places < 0 || places > MAX_PLACES ? 0 : places);
	}
	// printf rounds from the exact binary value, so 2.675 (really 2.67499...) gives 2.67.
	char buffer[64];
	std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
	std::optional<Decimal> parsed = Parse(buffer);
	// Parse can still refuse: 1e17 with 2 places would need 10^19 units, so the result is zero.
	return parsed ? *parsed : Decimal(0, places);
}

std::string Decimal::ToString() const {
	const bool negative = units < 0;
	// Negated in 128 bits because INT64_MIN has no positive counterpart in 64.
	const unsigned __int128 magnitude = negative ? -static_cast<Wide>(units) : static_cast<Wide>(units);
	const std::string digits = std::to_string(static_cast<unsigned long long>(magnitude));
	const size_t count = static_cast<size_t>(places);
	std::string text = negative ? "-" : "";
	if (count == 0) {
		return text + digits;
	}
	// Zeros in front guarantee a digit before the point: 5 units with 2 places become "005" and
	// then "0.05".
	const std::string padded = digits.size() <= count ? std::string(count + 1 - digits.size(), '0') + digits : digits;
	text.append(padded, 0, padded.size() - count);
	text.push_back('.');
	text.append(padded, padded.size() - count, count);
	return text;
}

// Reading the text rounds once, where converting units and then dividing could round twice.
double Decimal::ToDouble() const {
	return std::strtod(ToString().c_str(), nullptr);
}

Decimal Decimal::operator+(const Decimal& other) const {
	// 4.99 + 5 is scaled to 499 + 500 and gives 999 units with 2 places. Even the largest
	// operands, scaled by 10^18, fit in 128 bits.
	const int common = std::max(places, other.places);
	const Wide sum = static_cast<Wide>(units) * Pow10(common - places) +
	                 static_cast<Wide>(other.units) * Pow10(common - other.places);
	return Decimal(Narrow(sum), common);
}

Decimal Decimal::operator-(const Decimal& other) const {
	return *this + -other;
}

Decimal Decimal::operator-() const {
	return Decimal(Narrow(-static_cast<Wide>(units)), places);
}

Decimal Decimal::operator*(int64_t factor) const {
	return Decimal(Narrow(static_cast<Wide>(units) * factor), places);
}

// Compares the scaled values without narrowing, so it cannot throw on range; 5.0 and 5 both become
// 50.
std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
	const int common = std::max(places, other.places);
	const Wide left = static_cast<Wide>(units) * Pow10(common - places);
	const Wide right = static_cast<Wide>(other.units) * Pow10(common - other.places);
	return left <=> right;
}

std::optional<Decimal> DecimalFromJsonNumber(double value) {
	if (!std::isfinite(value)) {
		return std::nullopt;
	}
	char buffer[400];
	// Fixed notation, because Parse takes no exponent. Parse then refuses values with more than 18
	// decimals, such as 1e-19.
	auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
	if (error != std::errc()) {
		return std::nullopt;
	}
	return Decimal::Parse(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

} // namespace Engine
