#pragma once

#include "platform/render/Font.h"
#include "platform/render/TextCache.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UITypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A label: a font at a size, aligned in its rectangle, wrapped at its width or overflowing, optionally
// shrunk to fit (best fit), with rich-text runs when enabled. Sizes are canvas units; the glyphs are
// rasterised at the screen's pixel size and cached, so an unchanged text costs no rasterising.
class Text : public Graphic {
public:
	enum class FontStyle { Normal, Bold };
	enum class HorizontalWrapMode { Wrap, Overflow };
	enum class VerticalWrapMode { Truncate, Overflow };

	Text();

	const std::string& text() const { return content; }
	void SetText(std::string value);
	const std::shared_ptr<Font>& font() const { return fontValue; }
	void SetFont(std::shared_ptr<Font> value);
	int fontSize() const { return size; }
	// Under best fit whose largest size is the current size, the largest size follows the new one.
	void SetFontSize(int value);
	FontStyle fontStyle() const { return style; }
	void SetFontStyle(FontStyle value);
	TextAnchor alignment() const { return anchor; }
	void SetAlignment(TextAnchor value);
	// A multiple of the font's line height.
	float lineSpacing() const { return spacing; }
	void SetLineSpacing(float value);
	HorizontalWrapMode horizontalOverflow() const { return horizontalWrap; }
	void SetHorizontalOverflow(HorizontalWrapMode value);
	VerticalWrapMode verticalOverflow() const { return verticalWrap; }
	void SetVerticalOverflow(VerticalWrapMode value);
	bool supportRichText() const { return richText; }
	void SetSupportRichText(bool value);
	bool resizeTextForBestFit() const { return bestFit; }
	void SetResizeTextForBestFit(bool value);
	int resizeTextMinSize() const { return bestFitMin; }
	int resizeTextMaxSize() const { return bestFitMax; }
	void SetResizeTextMinSize(int value);
	void SetResizeTextMaxSize(int value);

	// The size used by the last layout of the text (differs from fontSize under best fit).
	int ActualFontSize();
	// Lines after wrapping at the rectangle's width, as plain text.
	std::vector<std::string> Lines();

	// The width of the longest line without wrapping, and the height of all lines wrapped at the width.
	float preferredWidth() const override;
	float preferredHeight() const override;

	void Draw(Renderer& renderer, float screenHeight, float alpha) override;
	void Prepare(Renderer& renderer) override;

protected:
	void OnPopulateMesh(VertexHelper& mesh) override;

private:
	// The visible runs of the current mesh with their rasterised textures, in mesh order.
	void ForEachRun(Renderer& renderer, const std::function<void(size_t, const TextCache::Run&)>& visit);

	struct Piece {
		std::string text;
		bool bold = false;
		std::optional<Color> color;
		float width = 0;
		// The piece's font size; set by the layout.
		int size = 0;
	};
	struct Line {
		std::vector<Piece> pieces;
		float width = 0;
	};

	std::vector<Line> Layout(float width, bool wrap, int pixelSize) const;
	float LineHeight(int pixelSize) const;
	// The height of a laid-out line: that of its largest piece, or of the text's size when empty.
	float LineHeight(const Line& line, int pixelSize) const;
	float LinesHeight(const std::vector<Line>& lines, int pixelSize) const;
	int FitSize() const;
	void Changed();

	std::string content;
	std::shared_ptr<Font> fontValue;
	int size = 14;
	FontStyle style = FontStyle::Normal;
	TextAnchor anchor = TextAnchor::UpperLeft;
	float spacing = 1;
	HorizontalWrapMode horizontalWrap = HorizontalWrapMode::Wrap;
	VerticalWrapMode verticalWrap = VerticalWrapMode::Truncate;
	bool richText = true;
	bool bestFit = false;
	int bestFitMin = 10;
	int bestFitMax = 40;
	int usedSize = 14;
	// The drawn runs, one quad each in mesh order.
	std::vector<Piece> runs;
};

} // namespace Engine
