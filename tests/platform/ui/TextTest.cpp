/*
 * Checks how rich-text markup is parsed and how the Text component wraps, measures and shrinks
 * what it shows. The parser test calls RichText directly with literal strings; the layout tests
 * put one Text on a box under the fixture's canvas and change its text, size or style between
 * readings. Expected sizes come mostly from the component's earlier readings or from its font, so
 * few pixel figures are fixed here. Settings carry over from step to step within a test, so the
 * order of the steps matters.
 */
#include "platform/ui/Text.h"

#include "UiFixture.h"
#include "platform/ui/RichText.h"

using namespace Engine;

TEST(RichText, ParsesBoldAndColourAndLeavesTheRestAsWritten) {
	struct Case {
		const char* markup;
		// The number holds a single style, 0 meaning none, so a run that is both bold and coloured
		// cannot be written in this table.
		std::vector<std::pair<std::string, int>> runs; // text, 1 bold / 2 coloured / 3 sized
	} cases[] = {
	    {"plain", {{"plain", 0}}},
	    {"a <b>bold</b> word", {{"a ", 0}, {"bold", 1}, {" word", 0}}},
	    {"<color=#FF0000>red</color>!", {{"red", 2}, {"!", 0}}},
	    {"<b>open", {{"open", 1}}},
	    {"<i>x</i> </b> <color=red>", {{"<i>x</i> </b> <color=red>", 0}}},
	    {"1 &lt; 2 &amp;&amp; 3", {{"1 < 2 && 3", 0}}},
	    {"<size=60>WORD</size>\n1.a", {{"WORD", 3}, {"\n1.a", 0}}},
	    {"<size=0>x</size><size=1000>y</size>", {{"<size=0>x</size><size=1000>y</size>", 0}}},
	};
	// An unclosed tag styles everything to the end, while unknown tags, a stray closing tag, a
	// colour that is not in hex and sizes of 0 or 1000 stay in the text as written.
	for (const Case& c : cases) {
		const auto runs = RichText::Parse(c.markup);
		// Stops the test on a count mismatch, since the loop below indexes both lists by the same
		// i.
		ASSERT_EQ(runs.size(), c.runs.size()) << c.markup;
		for (size_t i = 0; i < runs.size(); ++i) {
			EXPECT_EQ(runs[i].text, c.runs[i].first) << c.markup;
			EXPECT_EQ(runs[i].bold, c.runs[i].second == 1) << c.markup;
			EXPECT_EQ(runs[i].color.has_value(), c.runs[i].second == 2) << c.markup;
			EXPECT_EQ(runs[i].size.has_value(), c.runs[i].second == 3) << c.markup;
		}
	}
	// The fourth hex pair is alpha: 80 is 128, so a is 128 / 255, about 0.5.
	EXPECT_EQ(RichText::ParseColor("#FF000080")->a, 128 / 255.0f);
	EXPECT_FALSE(RichText::ParseColor("#GG0000"));
	// Outside text cannot inject markup.
	EXPECT_EQ(RichText::Plain(RichText::Escape("<b>name</b> & co")), "<b>name</b> & co");
}

TEST_F(UiFixture, TextWrapsAtItsWidthAndReportsPreferredSizes) {
	auto* text = Box("Label", canvasObject, 0, 0, 1000, 1000)->gameObject()->AddComponent<Text>();
	text->SetFontSize(40);
	text->SetText("alpha beta gamma");
	const float oneLine = text->preferredWidth();
	EXPECT_GT(oneLine, 0);
	EXPECT_EQ(text->Lines(), (std::vector<std::string>{"alpha beta gamma"}));
	// At 70% of the one-line width "alpha beta" still fits but "gamma" does not, and the space at
	// the break is dropped.
	text->rectTransform()->SetSizeDelta({oneLine * 0.7f, 1000});
	EXPECT_EQ(text->Lines(), (std::vector<std::string>{"alpha beta", "gamma"}));
	// The text still stands on two lines here, so half the height is one line.
	const float lineHeight = text->preferredHeight() / 2;
	text->SetLineSpacing(2);
	// Each line is rounded up before the lines are added: a line of 45.3 would give ceil(90.6) * 2
	// = 182.
	EXPECT_FLOAT_EQ(text->preferredHeight(), std::ceil(lineHeight * 2) * 2);
	text->SetText("a\nb\n\nc");
	EXPECT_EQ(text->Lines(), (std::vector<std::string>{"a", "b", "", "c"}));
	// A word longer than the line is never split: it stands whole on a line of its own.
	text->SetText("to abcdefghijklmnopqrstuvwxyz it");
	text->rectTransform()->SetSizeDelta({100, 1000});
	EXPECT_EQ(text->Lines(), (std::vector<std::string>{"to", "abcdefghijklmnopqrstuvwxyz", "it"}));
	// Rich markup takes no room.
	text->SetText("<b>x</b>");
	// Both readings use the bold style, so only the tags could make them differ.
	text->SetFontStyle(Text::FontStyle::Bold);
	const float bold = text->preferredWidth();
	text->SetText("x");
	EXPECT_FLOAT_EQ(text->preferredWidth(), bold);
}

TEST_F(UiFixture, ASizedRunMeasuresAndHeightensOnlyItsOwnLine) {
	auto* text = Box("Label", canvasObject, 0, 0, 1000, 1000)->gameObject()->AddComponent<Text>();
	text->SetFontSize(40);
	text->SetText("word\nnext");
	const float plain = text->preferredHeight();
	const float plainWidth = text->preferredWidth();
	text->SetText("<size=80>word</size>\nnext");
	EXPECT_EQ(text->Lines(), (std::vector<std::string>{"word", "next"}));
	// Half of the plain height is the untouched "next" line; the sized line adds its own height at
	// 80.
	EXPECT_NEAR(text->preferredHeight(), plain / 2 + text->font()->LineHeight(80), 2);
	EXPECT_NEAR(text->preferredWidth(), text->font()->Measure("word", 80, false), 1);
	EXPECT_GT(text->preferredWidth(), plainWidth);
}

TEST_F(UiFixture, BestFitShrinksTheSizeUntilTheTextFits) {
	auto* text = Box("Label", canvasObject, 0, 0, 300, 60)->gameObject()->AddComponent<Text>();
	text->SetResizeTextForBestFit(true);
	text->SetResizeTextMinSize(10);
	text->SetResizeTextMaxSize(60);
	text->SetText("Hi");
	const int big = text->ActualFontSize();
	text->SetText("A much longer sentence to fit");
	const int small = text->ActualFontSize();
	EXPECT_GT(big, small);
	EXPECT_GE(small, 10);
	// Measures the wrapped lines again at the chosen size, so the fit is checked against the font
	// and not against the component's own word.
	float widest = 0;
	for (const std::string& line : text->Lines()) {
		widest = std::max(widest, static_cast<float>(text->font()->Measure(line, small, false)));
	}
	EXPECT_LE(widest, 300);
	EXPECT_LE(text->Lines().size() * text->font()->LineHeight(small), 60);
	// A word wider than the box shrinks the text rather than being split between letters.
	text->rectTransform()->SetSizeDelta({300, 400});
	// The box is now 400 high, so width is what limits this single word; the 10 to 60 size range
	// still applies.
	text->SetText("GRANDPARENTS");
	const int fitted = text->ActualFontSize();
	EXPECT_EQ(text->Lines(), (std::vector<std::string>{"GRANDPARENTS"}));
	EXPECT_LE(text->font()->Measure("GRANDPARENTS", fitted, false), 300);
}
