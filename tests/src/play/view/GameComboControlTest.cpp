/*
 * Checks the two badges of the combo display, which is driven by global combo events and by the
 * level in play. The parts are wired by hand, then Initial hides both badges and SetActive fills
 * in the level text. After that the test sends events and compares what each badge shows for an
 * open level and a completed one.
 */
#include "play/view/GameComboControl.h"

#include "ViewFixture.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "platform/ui/Text.h"

namespace Gridwell {
namespace {

class GameComboControlTest : public ViewFixture {};

Engine::Text* Label(const char* name, Engine::GameObject* parent) {
	return Engine::RectTransform::Create(name, parent)->AddComponent<Engine::Text>();
}

TEST_F(GameComboControlTest, ACombosBadgeFollowsTheEventAndTheScoreBadgeOnlyAnOpenLevel) {
	Engine::GameObject* object = Engine::RectTransform::Create("Combo", canvas);
	auto* combo = object->AddComponent<GameComboControl>();
	combo->comboNumContainer = Engine::RectTransform::Create("ComboBadge", object);
	combo->comboNumText = Label("ComboText", combo->comboNumContainer);
	combo->scoreContainer = Engine::RectTransform::Create("ScoreBadge", object);
	combo->scoreText = Label("ScoreText", combo->scoreContainer);
	combo->levelText = Label("Level", object);
	// The parts are assigned before this call, which hides both badges.
	combo->Initial();
	EXPECT_FALSE(combo->comboNumContainer->ActiveSelf());
	EXPECT_FALSE(combo->scoreContainer->ActiveSelf());

	source.current = std::make_shared<ActiveLevel>(GameCategory::Crush, PlayMode::Normal);
	source.current->levelData = Level(12);
	source.current->levelSaveData = std::make_shared<LevelSaveData>(*source.current->levelData);
	combo->SetActive(true);
	EXPECT_EQ(combo->levelText->text(), "Level 12");

	auto& bus = Pelkan::EventManager::Instance();
	// The first argument is the combo count, so 2 reads "X2". The score badge appears with it and
	// shows "X0".
	bus.SendEvent(Pelkan::EventId::ShowComboEffects(), Engine::MakeArgs(2, true));
	EXPECT_EQ(combo->comboNumText->text(), "X2");
	EXPECT_EQ(combo->scoreText->text(), "X0");
	EXPECT_TRUE(combo->scoreContainer->ActiveSelf());
	combo->FoundWordFailed();
	EXPECT_FALSE(combo->comboNumContainer->ActiveSelf());

	// The score badge is hidden by hand and the level marked complete, so a badge switched on by
	// the next event would show up. The combo still follows it to 3, while the score badge stays
	// off.
	combo->scoreContainer->SetActive(false);
	source.current->SetIsCompleted(true);
	bus.SendEvent(Pelkan::EventId::ShowComboEffects(), Engine::MakeArgs(3, false));
	EXPECT_EQ(combo->_ComboNum, 3);
	EXPECT_TRUE(combo->comboNumContainer->ActiveSelf());
	EXPECT_FALSE(combo->scoreContainer->ActiveSelf());
	Engine::GameObject::Destroy(object);
	app.Step(0.016);
}

} // namespace
} // namespace Gridwell
