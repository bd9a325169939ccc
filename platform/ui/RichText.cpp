/*
 * Turns markup into a flat list of styled runs in one left-to-right pass: text gathers in a
 * buffer, and a recognised tag closes that buffer into a run before it changes the bold depth or
 * the colour or size stack. Nesting therefore rests on a counter and two stacks, with no tree of
 * tags. Plain joins the text of the same runs, so it agrees with Parse on what counts as a tag.
 * Escape writes the two entities that Parse turns back into characters.
 */
#include "platform/ui/RichText.h"

#include <cstdlib>

namespace Engine {

std::optional<Color> RichText::ParseColor(std::string_view hex) {
	// Length 7 or 9 guarantees two digits for each channel read below.
	if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) {
		return std::nullopt;
	}
	// Alpha starts at 255, so the six-digit form is opaque: #FF8000 gives 255, 128, 0, 255.
	unsigned values[4] = {0, 0, 0, 255};
	for (size_t i = 1, channel = 0; i < hex.size(); i += 2, ++channel) {
		unsigned value = 0;
		for (size_t j = i; j < i + 2; ++j) {
			const char c = hex[j];
			unsigned digit;
			if (c >= '0' && c <= '9') {
				digit = c - '0';
			} else if (c >= 'a' && c <= 'f') {
				digit = c - 'a' + 10;
			} else if (c >= 'A' && c <= 'F') {
				digit = c - 'A' + 10;
			} else {
				return std::nullopt;
			}
			value = value * 16 + digit;
		}
		values[channel] = value;
	}
	return Color{values[0] / 255.0f, values[1] / 255.0f, values[2] / 255.0f, values[3] / 255.0f};
}

namespace {

// "N" of a size tag: a whole number from 1 to 400.
std::optional<int> ParseSize(std::string_view digits) {
	// At most three digits, so the sum cannot overflow.
	if (digits.empty() || digits.size() > 3) {
		return std::nullopt;
	}
	int value = 0;
	for (char c : digits) {
		if (c < '0' || c > '9') {
			return std::nullopt;
		}
		value = value * 10 + (c - '0');
	}
	return value >= 1 && value <= 400 ? std::optional<int>(value) : std::nullopt;
}

} // namespace

std::string RichText::Escape(std::string_view text) {
	std::string out;
	out.reserve(text.size());
	for (char c : text) {
		if (c == '<') {
			out += "&lt;";
		} else if (c == '&') {
			// Without this, text that already reads "&lt;" would come out of Parse as "<".
			out += "&amp;";
		} else {
			out += c;
		}
	}
	return out;
}

std::vector<RichText::Run> RichText::Parse(std::string_view markup) {
	std::vector<Run> runs;
	int boldDepth = 0;
	std::vector<Color> colors;
	std::vector<int> sizes;
	std::string current;
	// Must run before a style changes, as it stamps the buffered text with the style in force now.
	// An empty buffer adds no run, so "<b></b>" yields nothing.
	auto flush = [&] {
		if (!current.empty()) {
			Run run{std::move(current), boldDepth > 0, std::nullopt, std::nullopt};
			if (!colors.empty()) {
				run.color = colors.back();
			}
			if (!sizes.empty()) {
				run.size = sizes.back();
			}
			runs.push_back(std::move(run));
			current.clear();
		}
	};
	size_t i = 0;
	while (i < markup.size()) {
		const char c = markup[i];
		if (c == '&') {
			if (markup.substr(i, 4) == "&lt;") {
				current += '<';
				i += 4;
				continue;
			}
			if (markup.substr(i, 5) == "&amp;") {
				current += '&';
				i += 5;
				continue;
			}
		}
		if (c == '<') {
			const size_t close = markup.find('>', i);
			if (close != std::string_view::npos) {
				const std::string_view tag = markup.substr(i + 1, close - i - 1);
				bool known = true;
				if (tag == "b") {
					flush();
					++boldDepth;
				} else if (tag == "/b" && boldDepth > 0) {
					flush();
					--boldDepth;
				} else if (tag.substr(0, 6) == "color=" && ParseColor(tag.substr(6))) {
					flush();
					colors.push_back(*ParseColor(tag.substr(6)));
				} else if (tag == "/color" && !colors.empty()) {
					flush();
					colors.pop_back();
				} else if (tag.substr(0, 5) == "size=" && ParseSize(tag.substr(5))) {
					flush();
					sizes.push_back(*ParseSize(tag.substr(5)));
				} else if (tag == "/size" && !sizes.empty()) {
					flush();
					sizes.pop_back();
				} else {
					// A closing tag with nothing open ends up here too and shows as written.
					known = false;
				}
				if (known) {
					i = close + 1;
					continue;
				}
			}
		}
		// An unknown tag gives up only its "<", and scanning goes on right behind it. In "a <
		// <b>x" the first "<" becomes text and the <b> after it still counts.
		current += c;
		++i;
	}
	flush();
	return runs;
}

std::string RichText::Plain(std::string_view markup) {
	std::string out;
	for (const Run& run : Parse(markup)) {
		out += run.text;
	}
	return out;
}

} // namespace Engine
