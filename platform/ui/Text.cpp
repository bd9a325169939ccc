/*
 * Breaks styled text into lines and draws it as one textured quad per piece. Layout turns the
 * content into measured pieces; FitSize runs it with trial sizes, and OnPopulateMesh runs it with
 * the chosen one. OnPopulateMesh adds a quad and an entry in runs together, so entry i belongs to
 * the six indices from i * 6, and ForEachRun and Draw rely on that pairing. Mesh() therefore has
 * to be called before runs is read. Setters only mark the vertices, and where needed the layout,
 * as dirty.
 */
#include "platform/ui/Text.h"

#include "platform/render/TextCache.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Text::Text() : fontValue(Font::Default()) {}

void Text::Changed() {
	SetVerticesDirty();
	SetLayoutDirty();
}

void Text::SetText(std::string value) {
	// Setting the same text again costs no rebuild.
	if (value != content) {
		content = std::move(value);
		Changed();
	}
}

void Text::SetFont(std::shared_ptr<Font> value) {
	fontValue = std::move(value);
	Changed();
}

void Text::SetFontSize(int value) {
	// A text that shrinks from its own size keeps doing so at the new size.
	if (bestFit && bestFitMax == size) {
		bestFitMax = std::max(1, value);
	}
	// Assigned after the check above, which needs the old size.
	size = std::max(1, value);
	Changed();
}

void Text::SetFontStyle(FontStyle value) {
	style = value;
	Changed();
}

void Text::SetAlignment(TextAnchor value) {
	anchor = value;
	// Alignment moves the quads but leaves the preferred size alone, so the layout stays valid.
	SetVerticesDirty();
}

void Text::SetLineSpacing(float value) {
	spacing = value;
	Changed();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode value) {
	horizontalWrap = value;
	Changed();
}

void Text::SetVerticalOverflow(VerticalWrapMode value) {
	verticalWrap = value;
	Changed();
}

void Text::SetSupportRichText(bool value) {
	richText = value;
	Changed();
}

void Text::SetResizeTextForBestFit(bool value) {
	bestFit = value;
	Changed();
}

void Text::SetResizeTextMinSize(int value) {
	bestFitMin = std::max(1, value);
	Changed();
}

void Text::SetResizeTextMaxSize(int value) {
	bestFitMax = std::max(1, value);
	Changed();
}

float Text::LineHeight(int pixelSize) const {
	return fontValue ? fontValue->LineHeight(pixelSize) * spacing : pixelSize * spacing;
}

float Text::LineHeight(const Line& line, int pixelSize) const {
	// The tallest piece decides the height; a line without pieces takes the base size, so blank
	// lines keep their room.
	int largest = line.pieces.empty() ? pixelSize : 0;
	for (const Piece& piece : line.pieces) {
		largest = std::max(largest, piece.size);
	}
	return LineHeight(largest);
}

float Text::LinesHeight(const std::vector<Line>& lines, int pixelSize) const {
	float total = 0;
	for (const Line& line : lines) {
		total += LineHeight(line, pixelSize);
	}
	return total;
}

// Works on a size passed in and changes no member, which lets FitSize try sizes freely. The result
// has at least one line, even for empty text or without a font, and OnPopulateMesh counts on that
// when it reads lines[0].
std::vector<Text::Line> Text::Layout(float width, bool wrap, int pixelSize) const {
	std::vector<Line> lines(1);
	if (!fontValue) {
		return lines;
	}
	std::vector<RichText::Run> source;
	if (richText) {
		source = RichText::Parse(content);
	} else {
		source.push_back({content, false, std::nullopt, std::nullopt});
	}
	const bool allBold = style == FontStyle::Bold;
	auto measure = [&](const std::string& text, bool bold, int pieceSize) {
		return static_cast<float>(fontValue->Measure(text, pieceSize, bold || allBold));
	};
	auto append = [&](Line& line, const std::string& text, const RichText::Run& run) {
		if (text.empty()) {
			return;
		}
		const bool bold = run.bold || allBold;
		const int pieceSize = run.size.value_or(pixelSize);
		Piece* last = line.pieces.empty() ? nullptr : &line.pieces.back();
		// Neighbours of one style merge into one piece, which saves quads. The joined text is
		// measured as a whole, since its width need not equal the sum of its parts.
		if (last && last->bold == bold && last->color == run.color && last->size == pieceSize) {
			last->text += text;
			last->width = measure(last->text, bold, pieceSize);
		} else {
			line.pieces.push_back({text, bold, run.color, measure(text, bold, pieceSize), pieceSize});
		}
		line.width = 0;
		for (const Piece& piece : line.pieces) {
			line.width += piece.width;
		}
	};
	for (const RichText::Run& run : source) {
		const int runSize = run.size.value_or(pixelSize);
		size_t i = 0;
		while (i < run.text.size()) {
			// Breaks the line even with wrapping off; text that ends in a line break gets an empty
			// last line.
			if (run.text[i] == '\n') {
				lines.emplace_back();
				++i;
				continue;
			}
			// A word with the spaces after it.
			size_t end = i;
			while (end < run.text.size() && run.text[end] != ' ' && run.text[end] != '\n') {
				++end;
			}
			size_t spaceEnd = end;
			while (spaceEnd < run.text.size() && run.text[spaceEnd] == ' ') {
				++spaceEnd;
			}
			const std::string word = run.text.substr(i, end - i);
			const std::string spaces = run.text.substr(end, spaceEnd - end);
			i = spaceEnd;
			// A word wider than the line stands whole on a line of its own: a word split between letters reads
			// as two words, so a text that must fit shrinks instead (best fit).
			const float wordWidth = measure(word, run.bold, runSize);
			// Only the word is tested, so its trailing spaces cannot push it down. With a width of
			// 100, a line at 80 and a word of 30 start a new line. The test for a width above zero
			// keeps an overlong first word from leaving an empty line before it.
			if (wrap && lines.back().width > 0 && lines.back().width + wordWidth > width + 0.01f) {
				// Spaces at the end of a wrapped line take no room.
				Line& done = lines.back();
				if (!done.pieces.empty()) {
					std::string& last = done.pieces.back().text;
					// For a piece of nothing but spaces the search returns npos, and npos + 1 is
					// 0, so the whole text goes.
					last.erase(last.find_last_not_of(' ') + 1);
					done.pieces.back().width = measure(last, done.pieces.back().bold, done.pieces.back().size);
					done.width = 0;
					for (const Piece& piece : done.pieces) {
						done.width += piece.width;
					}
				}
				lines.emplace_back();
			}
			append(lines.back(), word + spaces, run);
		}
	}
	return lines;
}

int Text::FitSize() const {
	if (!bestFit || !rectTransform()) {
		return size;
	}
	const Vector2 box = rectTransform()->Size();
	const bool wrap = horizontalWrap == HorizontalWrapMode::Wrap;
	auto fits = [&](int candidate) {
		const std::vector<Line> lines = Layout(box.x, wrap, candidate);
		float widest = 0;
		for (const Line& line : lines) {
			widest = std::max(widest, line.width);
		}
		// The width matters with wrapping too, because an overlong word is not split.
		return LinesHeight(lines, candidate) <= box.y + 0.01f && widest <= box.x + 0.01f;
	};
	// The largest size that fits: a smaller size never needs more room, so halving the range finds it.
	int low = bestFitMin, high = std::max(bestFitMin, bestFitMax);
	// Tested first because the loop below takes for granted that high does not fit. From 10 to 40
	// with 23 as the largest fit, it tries 25, 17, 21, 23 and 24 and returns 23. The minimum is
	// returned even if it does not fit.
	if (fits(high)) {
		return high;
	}
	while (high - low > 1) {
		const int middle = low + (high - low) / 2;
		if (fits(middle)) {
			low = middle;
		} else {
			high = middle;
		}
	}
	return low;
}

int Text::ActualFontSize() {
	usedSize = FitSize();
	return usedSize;
}

std::vector<std::string> Text::Lines() {
	const float width = rectTransform() ? rectTransform()->Size().x : 0;
	std::vector<std::string> out;
	for (const Line& line : Layout(width, horizontalWrap == HorizontalWrapMode::Wrap, ActualFontSize())) {
		std::string plain;
		for (const Piece& piece : line.pieces) {
			plain += piece.text;
		}
		out.push_back(plain);
	}
	return out;
}

float Text::preferredWidth() const {
	float widest = 0;
	// Uses the set size and not the fitted one, so the preferred size does not depend on the box
	// it may help to determine. The width of 0 has no effect with wrapping off.
	for (const Line& line : Layout(0, false, size)) {
		widest = std::max(widest, line.width);
	}
	return std::ceil(widest);
}

float Text::preferredHeight() const {
	const float width = rectTransform() ? rectTransform()->Size().x : 0;
	const auto lines = Layout(width, horizontalWrap == HorizontalWrapMode::Wrap, size);
	return std::ceil(LinesHeight(lines, size));
}

void Text::OnPopulateMesh(VertexHelper& mesh) {
	// Cleared before the early return, so that emptied text leaves no old runs to draw.
	runs.clear();
	RectTransform* rect = rectTransform();
	if (!rect || content.empty()) {
		return;
	}
	usedSize = FitSize();
	const RectF r = rect->rect();
	std::vector<Line> lines = Layout(r.width, horizontalWrap == HorizontalWrapMode::Wrap, usedSize);
	if (verticalWrap == VerticalWrapMode::Truncate) {
		// Whole lines only, and always the first.
		size_t fit = 1;
		// Lines of 20 in a box of 50 keep two, as a third would reach 60.
		float used = LineHeight(lines[0], usedSize);
		while (fit < lines.size() && used + LineHeight(lines[fit], usedSize) <= r.height + 0.01f) {
			used += LineHeight(lines[fit], usedSize);
			++fit;
		}
		lines.resize(fit);
	}
	// Taken after the cut, so the alignment below places only the lines that remain.
	const float total = LinesHeight(lines, usedSize);
	// Measured from the top of the rectangle down.
	float top = r.y + r.height - (r.height - total) * AlignmentOnAxis(anchor, 1);
	for (const Line& line : lines) {
		const float lineHeight = LineHeight(line, usedSize);
		float x = r.x + (r.width - line.width) * AlignmentOnAxis(anchor, 0);
		for (const Piece& piece : line.pieces) {
			// Leaves out the line spacing, which moves lines apart without stretching the glyphs.
			const float glyphHeight =
			    fontValue ? static_cast<float>(fontValue->LineHeight(piece.size)) : LineHeight(piece.size);
			// A smaller piece of a taller line sits on the line's foot.
			const float pieceTop = top - (lineHeight - LineHeight(piece.size));
			Color c = piece.color ? *piece.color : color();
			// A tag's alpha is multiplied by the text's own, so fading the text fades its coloured
			// parts as well.
			c.a = piece.color ? piece.color->a * color().a : color().a;
			// The quad starts on a whole unit while x stays unrounded, so rounding errors do not
			// add up along the line.
			const float left = std::round(x), right = left + piece.width;
			mesh.AddQuad({{{left, pieceTop - glyphHeight}, c, 0, 1},
			              {{left, pieceTop}, c, 0, 0},
			              {{right, pieceTop}, c, 1, 0},
			              {{right, pieceTop - glyphHeight}, c, 1, 1}});
			runs.push_back(piece);
			x += piece.width;
		}
		top -= lineHeight;
	}
}

void Text::Draw(Renderer& renderer, float screenHeight, float alpha) {
	const VertexHelper& built = Mesh();
	ForEachRun(renderer, [&](size_t i, const TextCache::Run& run) {
		if (run.texture) {
			// Each quad has a texture of its own, so each is drawn by itself from its six indices.
			DrawMesh(renderer, built, run.texture, screenHeight, alpha, i * 6, 6);
		}
	});
}

void Text::Prepare(Renderer& renderer) {
	Graphic::Prepare(renderer);
	// The visitor does nothing; the walk itself requests each visible run from the cache ahead of
	// drawing.
	ForEachRun(renderer, [](size_t, const TextCache::Run&) {});
	// The runs needed the mesh; a hidden object's mesh effects did not run on it, so the draw builds it again.
	if (!IsActiveAndEnabled()) {
		SetVerticesDirty();
	}
}

void Text::ForEachRun(Renderer& renderer, const std::function<void(size_t, const TextCache::Run&)>& visit) {
	const VertexHelper& built = Mesh();
	RectTransform* rect = rectTransform();
	if (!fontValue || !rect || runs.empty()) {
		return;
	}
	// Rasterise at the screen's scale so glyphs stay sharp.
	const float pixelScale = std::max(0.01f, std::fabs(rect->LossyScale().y));
	TextCache& cache = TextCache::For(renderer);
	// The second condition stops the walk if the mesh holds fewer quads than there are runs.
	for (size_t i = 0; i < runs.size() && (i + 1) * 6 <= built.indices.size(); ++i) {
		std::string visible = runs[i].text;
		// The trimmed copy only tells whether there is anything to see. The cache gets the full
		// text, because the quad's width was measured with its spaces.
		visible.erase(visible.find_last_not_of(' ') + 1);
		if (visible.empty()) {
			continue;
		}
		const int pixelSize = std::max(1, static_cast<int>(std::lround(runs[i].size * pixelScale)));
		visit(i, cache.Get(*fontValue, pixelSize, runs[i].bold, runs[i].text));
	}
}

} // namespace Engine
