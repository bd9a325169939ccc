/*
 * Makes random ids and converts them to and from hex text. NewGuid and Parse both fill a 16-byte
 * array and wrap it, and ToString prints that array in index order, so Parse reads its output back
 * to an equal id.
 */
#include "platform/base/Guid.h"

#include <random>

namespace Engine {

namespace {

int HexValue(char c) {
	if (c >= '0' && c <= '9') {
		return c - '0';
	}
	if (c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	if (c >= 'A' && c <= 'F') {
		return c - 'A' + 10;
	}
	return -1;
}

} // namespace

Guid Guid::NewGuid() {
	// One engine per thread: std::random_device is not safe to share between threads.
	thread_local std::random_device device;
	std::array<uint8_t, 16> bytes;
	for (size_t i = 0; i < bytes.size(); i += 4) {
		// Each draw supplies 32 bits, spread over four bytes with the lowest first.
		const uint32_t word = device();
		for (size_t k = 0; k < 4; ++k) {
			bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
		}
	}
	// Puts version 4 in the high half of byte 6 and the variant bits 10 at the top of byte 8; the
	// other 122 bits stay random.
	bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
	bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
	return Guid(bytes);
}

std::string Guid::ToString() const {
	static constexpr char DIGITS[] = "0123456789abcdef";
	std::string text;
	text.reserve(32);
	for (uint8_t byte : bytes) {
		text.push_back(DIGITS[byte >> 4]);
		text.push_back(DIGITS[byte & 0x0F]);
	}
	return text;
}

std::optional<Guid> Guid::Parse(std::string_view text) {
	// The size test keeps front() and back() off an empty text.
	if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
		text = text.substr(1, text.size() - 2);
	}
	const bool dashed = text.size() == 36;
	if (!dashed && text.size() != 32) {
		return std::nullopt;
	}
	std::array<uint8_t, 16> bytes{};
	size_t digit = 0;
	for (size_t i = 0; i < text.size(); ++i) {
		if (dashed && (i == 8 || i == 13 || i == 18 || i == 23)) {
			if (text[i] != '-') {
				return std::nullopt;
			}
			continue;
		}
		const int value = HexValue(text[i]);
		if (value < 0) {
			return std::nullopt;
		}
		// Even digits fill the high half: "b9" gives 11 << 4 = 176, then 176 | 9 = 185.
		bytes[digit / 2] = static_cast<uint8_t>(bytes[digit / 2] | (digit % 2 == 0 ? value << 4 : value));
		++digit;
	}
	return Guid(bytes);
}

} // namespace Engine
