/*
 * Fills one synchronize card with pairs of records and compares its four texts and their colours
 * with a table. Initial takes the card's own record first and the record to compare with second,
 * so swapping the two shows the other side of the same choice.
 */
#include "platform/app/App.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/social/SynchronizePopup.h"

#include <gtest/gtest.h>

#include <string>

namespace Gridwell {
namespace {

using Pelkan::FirebaseEntity;

FirebaseEntity Record(int level, int quotes, int coins, Engine::DateTime lastOpen) {
	FirebaseEntity record;
	record.PassedLevel = level;
	record.PassedQuoteLevelNum = quotes;
	record.Coins = coins;
	record.LastOpenTime = lastOpen;
	return record;
}

// Each value of a card is lit only where it beats the other record; the texts show the next levels.
TEST(SynchronizeItem, HighlightsOnlyTheValuesThatBeatTheOtherRecord) {
	Engine::App app(Engine::App::Options{.headless = true});
	Engine::GameObject* object = Engine::RectTransform::Create("Card");
	auto* card = object->AddComponent<SynchronizeItem>();
	// The array holds the addresses of the card's pointers, so the loop can fill them in. Its
	// order, level, quotes, coins, date, is also the order of lit in each case.
	Engine::Text** texts[] = {&card->levelNum, &card->quotesLevelNum, &card->coinNum, &card->saveTimeText};
	for (Engine::Text** text : texts)
		*text = Engine::RectTransform::Create("Value", object)->AddComponent<Engine::Text>();

	const Engine::DateTime may3{2026, 5, 3, 18, 30}, may1{2026, 5, 1, 9, 0}, may3Earlier{2026, 5, 3, 8, 0};
	struct Case {
		const char* name;
		FirebaseEntity data, compare;
		std::string level, quotes, coins, date;
		bool lit[4];
	};
	// Levels and quotes are shown one higher than the passed count, so 120 becomes 121, while
	// coins appear as they are. Equal values light neither side. The date text has just day, month
	// and year, but the comparison uses the full time: 18:30 beats 8:00 on the same day.
	const Case cases[] = {
	    {"cloud ahead in level, behind in coins",
	     Record(120, 4, 300, may3),
	     Record(80, 4, 500, may1),
	     "121",
	     "5",
	     "300",
	     "03/05/2026",
	     {true, false, false, true}},
	    {"local ahead in coins",
	     Record(80, 4, 500, may1),
	     Record(120, 4, 300, may3),
	     "81",
	     "5",
	     "500",
	     "01/05/2026",
	     {false, false, true, false}},
	    {"equal values",
	     Record(7, 2, 50, may1),
	     Record(7, 2, 50, may1),
	     "8",
	     "3",
	     "50",
	     "01/05/2026",
	     {false, false, false, false}},
	    {"quotes ahead, later the same day",
	     Record(7, 9, 50, may3),
	     Record(7, 2, 50, may3Earlier),
	     "8",
	     "10",
	     "50",
	     "03/05/2026",
	     {false, true, false, true}},
	};
	for (const Case& c : cases) {
		// The same card serves all the cases, so Initial must also return a text to the plain
		// colour: the level lit in the first case is plain in the second.
		card->Initial(c.data, c.compare);
		EXPECT_EQ(card->levelNum->text(), c.level) << c.name;
		EXPECT_EQ(card->quotesLevelNum->text(), c.quotes) << c.name;
		EXPECT_EQ(card->coinNum->text(), c.coins) << c.name;
		EXPECT_EQ(card->saveTimeText->text(), c.date) << c.name;
		for (int i = 0; i < 4; ++i)
			EXPECT_EQ((*texts[i])->color(), c.lit[i] ? SynchronizeItem::HIGHLIGHT_COLOR : SynchronizeItem::PLAIN_COLOR)
			    << c.name << " value " << i;
	}
}

} // namespace
} // namespace Gridwell
