/*
 * Converts bytes to Base64 and back, three bytes to four characters at a time. Both Encode forms
 * share EncodeRaw, and EncodeUrl rewrites the finished standard text.
 */
#include "platform/crypto/Base64.h"

namespace Engine {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
	if (c >= 'A' && c <= 'Z') {
		return c - 'A';
	}
	if (c >= 'a' && c <= 'z') {
		return c - 'a' + 26;
	}
	if (c >= '0' && c <= '9') {
		return c - '0' + 52;
	}
	if (c == '+') {
		return 62;
	}
	if (c == '/') {
		return 63;
	}
	return -1;
}

std::string EncodeRaw(const std::uint8_t* data, std::size_t size) {
	std::string text;
	text.reserve((size + 2) / 3 * 4);
	for (std::size_t i = 0; i < size; i += 3) {
		// Three bytes form 24 bits, read as four 6-bit indexes. The single byte 0x4D gives indexes
		// 19 and 16, then two pads: "TQ==".
		std::uint32_t chunk = static_cast<std::uint32_t>(data[i]) << 16;
		if (i + 1 < size) {
			chunk |= static_cast<std::uint32_t>(data[i + 1]) << 8;
		}
		if (i + 2 < size) {
			chunk |= data[i + 2];
		}
		text += ALPHABET[(chunk >> 18) & 63];
		text += ALPHABET[(chunk >> 12) & 63];
		text += i + 1 < size ? ALPHABET[(chunk >> 6) & 63] : '=';
		text += i + 2 < size ? ALPHABET[chunk & 63] : '=';
	}
	return text;
}

} // namespace

std::string Base64::Encode(const Bytes& bytes) {
	return EncodeRaw(bytes.data(), bytes.size());
}

std::string Base64::Encode(std::string_view bytes) {
	return EncodeRaw(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::optional<Bytes> Base64::Decode(std::string_view text) {
	// Empty text passes and decodes to no bytes.
	if (text.size() % 4 != 0) {
		return std::nullopt;
	}
	Bytes out;
	out.reserve(text.size() / 4 * 3);
	for (std::size_t i = 0; i < text.size(); i += 4) {
		bool last = i + 4 == text.size();
		int values[4];
		int padding = 0;
		for (int k = 0; k < 4; ++k) {
			char c = text[i + k];
			// Padding counts only in the last two places of the last group; elsewhere '=' has no
			// value and is rejected.
			if (c == '=' && last && k >= 2) {
				values[k] = 0;
				++padding;
				continue;
			}
			// A character after padding is refused, as in "TQ=A".
			if (padding > 0) {
				return std::nullopt;
			}
			values[k] = ValueOf(c);
			if (values[k] < 0) {
				return std::nullopt;
			}
		}
		std::uint32_t chunk =
		    static_cast<std::uint32_t>(values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3]);
		out.push_back(static_cast<std::uint8_t>(chunk >> 16));
		// Each '=' takes away one byte, so "TQ==" yields just 0x4D.
		if (padding < 2) {
			out.push_back(static_cast<std::uint8_t>(chunk >> 8));
		}
		if (padding < 1) {
			out.push_back(static_cast<std::uint8_t>(chunk));
		}
	}
	return out;
}

// Decode does not take this form in general: it rejects '-' and '_', and the stripped length may
// not be a multiple of 4.
std::string Base64::EncodeUrl(std::string_view bytes) {
	std::string text = Encode(bytes);
	while (!text.empty() && text.back() == '=') {
		text.pop_back();
	}
	for (char& c : text) {
		if (c == '+') {
			c = '-';
		} else if (c == '/') {
			c = '_';
		}
	}
	return text;
}

} // namespace Engine
