/*
 * Sends pooled stars and letters flying over the game view when a word scores. A star goes from
 * the word's place to the quest button or the cup, waits first, and reports its arrival through a
 * callback that punches the target. Letters leave the board tiles for either the word list or the
 * bonus button, using text pools built on first use from a tile's look. The letter flights also
 * need animationContainer, so CreateAnimationContainer has to run before them. Targets are held as
 * Refs, because they may be gone by the time a wait or tween ends.
 */
#include "core/framework/Log.h"
#include "core/framework/ObjPool.h"
#include "core/pages/ViewKit.h"
#include "data/hub/CommHelper.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/board/BoardData.h"
#include "play/grid/GridHandler.h"
#include "play/grid/GridLetterTile.h"
#include "play/grid/WordLetterTile.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GameViewHooks.h"
#include "play/words/BonusWordsButton.h"
#include "play/words/WordListHandler.h"

#include <cmath>

namespace Gridwell {

using Pelkan::Log;

namespace {

constexpr double LIST_FLIGHT_SECONDS = 0.7;
constexpr float LIST_FLIGHT_SWING = 20;
constexpr int BONUS_FLIGHT_FONT_SIZE = 50;
constexpr float BONUS_FLIGHT_SHIFT = 50;
constexpr double PI = 3.14159265358979323846;
constexpr int TUTORIAL_LETTER_ORDER = 20;
constexpr double STAR_WAIT = 0.6;
constexpr double STAR_FLIGHT_SECONDS = 0.4;
constexpr double TRAIL_DELAY = 0.1;
// Counted from the start of the trail's tween, delay included. The move is over after 0.1 + 0.4 =
// 0.5 seconds, so the trail then rests on its target for about another second before it goes back
// to the pool.
constexpr double TRAIL_LIFE = 1.5;
constexpr float PUNCH_SCALE = 1.3f;
constexpr double PUNCH_UP_SECONDS = 0.2;
constexpr double PUNCH_DOWN_SECONDS = 0.1;
constexpr Engine::Vector2 STAR_SIZE = {90, 90};
constexpr Engine::Vector2 TRAIL_SIZE = {60, 60};

// A template of a flying letter: a bare text styled like the tile's letter.
// A positive order draws the letters on a canvas of their own, above a tutorial's mask.
Engine::ObjectTemplate LetterTemplate(const Engine::Text& look, std::string name, int fontSize, int order) {
	// Font and colour are read now and captured by value, so the template does not touch look when
	// it runs later to make an object.
	auto font = look.font();
	const Engine::Color color = look.color();
	return [font, color, name, fontSize, order](Engine::GameObject* parent) {
		Engine::GameObject* object = Engine::RectTransform::Create(name, parent);
		if (order > 0) {
			// Without an overriding canvas the letter would be sorted with the canvas it sits in,
			// and the order would have no effect.
			auto* canvas = object->AddComponent<Engine::Canvas>();
			canvas->SetOverrideSorting(true);
			canvas->SetSortingOrder(order);
		}
		Engine::RectTransform::Of(object)->SetSizeDelta({150, 150});
		auto* text = object->AddComponent<Engine::Text>();
		if (font)
			text->SetFont(font);
		text->SetFontSize(fontSize);
		text->SetColor(color);
		text->SetAlignment(Engine::TextAnchor::MiddleCenter);
		return object;
	};
}

// A star or its trail: a picture that takes no touches.
Engine::ObjectTemplate StarTemplate(std::string name, Engine::Vector2 size, Engine::Color color) {
	return [name, size, color](Engine::GameObject* parent) {
		Engine::GameObject* object = ViewKit::Rect(name, parent, {0.5f, 0.5f}, {}, size);
		ViewKit::AddImage(object, ViewKit::Icon("Star"), color)->SetRaycastTarget(false);
		return object;
	};
}

// Up to 1.3 and back to 1.
void Punch(Engine::GameObject* target) {
	// The second tween starts 0.2 seconds later, when the target may already be destroyed, hence
	// the Ref. Both scales are absolute, so the target ends at 1 whatever scale it had before.
	Engine::Ref<Engine::GameObject> punched(target);
	Engine::TransformTweens::Scale(target->GetTransform(), PUNCH_SCALE, PUNCH_UP_SECONDS)
	    ->SetEase(Engine::Ease::OutCubic)
	    .OnComplete([punched] {
		    if (punched)
			    Engine::TransformTweens::Scale(punched->GetTransform(), 1.0f, PUNCH_DOWN_SECONDS);
	    });
}

} // namespace

// Safe to repeat: each pool is built only while its pointer is empty. FlyStar calls this before it
// takes anything from either pool.
void CrushGame::CreateStarPools() {
	if (!questStarPool)
		questStarPool = std::make_unique<Pelkan::ObjPool>(
		    StarTemplate("quest_star_template", STAR_SIZE, Engine::Color::White()), 1,
		    Pelkan::ObjPool::CreatePoolContainer(transform(), "quest_star_pool_container"));
	if (!questStarTrailPool)
		questStarTrailPool = std::make_unique<Pelkan::ObjPool>(
		    StarTemplate("quest_star_trail_template", TRAIL_SIZE, Engine::Color{1, 1, 1, 0.45f}), 1,
		    Pelkan::ObjPool::CreatePoolContainer(transform(), "quest_star_trail_pool_container"));
}

void CrushGame::OnQuestProgressChanged(const Engine::Args& data) {
	if (const std::string* word = Engine::ArgAt<std::string>(data, 0))
		PlayQuestAddProgressAnim(*word);
}

void CrushGame::PlayQuestAddProgressAnim(const std::string& word) {
	// A hidden button gets no star, and the arrival callback is not run either.
	if (!questButton || !questButton->ActiveInHierarchy())
		return;
	Log::Info(_LogTag(), "[Quests]星星收集动画,单词:" + word);
	// May be null when there is no list. FlyStar then skips the star and runs the callback at once
	// after its wait, so the button is still punched.
	Engine::RectTransform* source = wordListHandler ? wordListHandler->GetRectTransform(word) : nullptr;
	Engine::Ref<Engine::GameObject> button(questButton);
	StartCoroutine(
	    FlyStar(Engine::Ref<Engine::GameObject>(source ? source->gameObject() : nullptr), button, button, [button] {
		    if (button)
			    Punch(button.Get());
	    }));
}

void CrushGame::OnGroupLeaderboardScoreChanged(const Engine::Args& data) {
	const std::string* word = Engine::ArgAt<std::string>(data, 0);
	if (!word) {
		// After the tournament popup showed its data: the cup catches up, while the game is on screen.
		if (gameObject()->ActiveInHierarchy())
			PlayLeaderboardScoreChangedAnim("", false);
		return;
	}
	// A missing flag counts as false, which makes the star start from the bonus button instead of
	// the word list.
	const bool* isLevelWord = Engine::ArgAt<bool>(data, 1);
	PlayLeaderboardScoreChangedAnim(*word, isLevelWord && *isLevelWord);
}

void CrushGame::PlayLeaderboardScoreChangedAnim(const std::string& word, bool isLevelWord) {
	if (!cupButton || !cupButton->ActiveInHierarchy())
		return;
	// An empty word without the level flag is the signal from OnGroupLeaderboardScoreChanged that
	// no star is due: the cup is only redrawn.
	if (word.empty() && !isLevelWord) {
		if (GameViewHooks::CupRenew)
			GameViewHooks::CupRenew(cupButton);
		return;
	}
	Log::Info(_LogTag(), "[Leaderboard]星星收集动画,单词:" + word);
	Engine::RectTransform* source = nullptr;
	if (isLevelWord && wordListHandler)
		source = wordListHandler->GetRectTransform(word);
	else if (!isLevelWord && bonusWordButton)
		source = Engine::RectTransform::Of(bonusWordButton);
	// The star aims at the icon inside the cup when the hook supplies one, while the trail and the
	// punch use the whole cup.
	Engine::GameObject* icon = GameViewHooks::CupIcon ? GameViewHooks::CupIcon(cupButton) : nullptr;
	Engine::Ref<Engine::GameObject> cup(cupButton);
	StartCoroutine(FlyStar(Engine::Ref<Engine::GameObject>(source ? source->gameObject() : nullptr),
	                       Engine::Ref<Engine::GameObject>(icon ? icon : cupButton), cup, [cup] {
		                       if (!cup)
			                       return;
		                       Punch(cup.Get());
		                       // The point is already credited; the cup shows it now that its star is in.
		                       if (GameViewHooks::CupScoreIncrease)
			                       GameViewHooks::CupScoreIncrease(cup.Get());
	                       }));
}

Engine::Routine CrushGame::FlyStar(Engine::Ref<Engine::GameObject> source, Engine::Ref<Engine::GameObject> starTarget,
                                   Engine::Ref<Engine::GameObject> trailTarget, std::function<void()> onArrive) {
	// The Refs are tested only after this wait, since the source or a target can disappear during
	// it.
	co_await Engine::Wait::Seconds(STAR_WAIT);
	CreateStarPools();
	if (!source || !starTarget || !trailTarget) {
		// Nothing to fly from or to: the target still takes its point.
		if (onArrive)
			onArrive();
		co_return;
	}
	// Both flights start from this one position. The target positions are also read once, when
	// each tween is created, so a target that moves later is not followed.
	const Engine::Vector3 from = source->GetTransform()->Position();
	if (Engine::GameObject* star = questStarPool->GetObject(transform())) {
		star->GetTransform()->SetPosition(from);
		Engine::Ref<Engine::GameObject> flying(star);
		Engine::TransformTweens::Jump(star->GetTransform(), starTarget->GetTransform()->Position(), 0, 1,
		                              STAR_FLIGHT_SECONDS)
		    ->SetEase(Engine::Ease::InCubic)
		    .OnComplete([flying, onArrive] {
			    // The callback runs before the star is returned, and does not depend on the star
			    // still existing. Only the return to the pool needs the object.
			    CommHelper::PlayAudio("leader_board_score");
			    if (onArrive)
				    onArrive();
			    if (flying)
				    Pelkan::ObjPool::ReturnObjectToPool(flying.Get());
		    });
	} else if (onArrive) {
		// The pool gave no star, so the arrival is reported here. Otherwise the cup would not show
		// its new score.
		onArrive();
	}
	Engine::GameObject* trail = questStarTrailPool->GetObject(transform());
	if (!trail)
		co_return;
	trail->GetTransform()->SetPosition(from);
	Engine::Ref<Engine::GameObject> trailing(trail);
	Engine::TransformTweens::Move(trail->GetTransform(), trailTarget->GetTransform()->Position(), STAR_FLIGHT_SECONDS)
	    ->SetDelay(TRAIL_DELAY)
	    .SetEase(Engine::Ease::InOutSine);
	// The coroutine itself keeps the trail's lifetime, whereas the star is returned by its tween's
	// completion.
	co_await Engine::Wait::Seconds(TRAIL_LIFE);
	if (trailing)
		Pelkan::ObjPool::ReturnObjectToPool(trailing.Get());
}

void CrushGame::CreateAnimationContainer() {
	// Does nothing when the container exists or there is no board to hold it. Without it both
	// letter flights return early.
	if (animationContainer || !boardContainer)
		return;
	Engine::GameObject* object = Engine::RectTransform::Create("animation_container", boardContainer->gameObject());
	// Keeps a layout group on the board from arranging the container as if it were one of its
	// cells.
	object->AddComponent<Engine::LayoutElement>()->SetIgnoreLayout(true);
	animationContainer = Engine::RectTransform::Of(object);
}

// Builds whichever of the two letter pools is missing, so a call made for one flight also prepares
// the other. With no tile or no letter text it leaves them unset, and the callers give up after
// checking their pool.
void CrushGame::CreateTileLetterTextPool(GridLetterTile* tile) {
	Engine::Text* look = tile ? tile->LetterText() : nullptr;
	if (!look)
		return;
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	// Level 1 in Guid mode, or a daily challenge with registered guide cells, gives order 20.
	// Level 2 in Guid mode gives 0, and the letters get no canvas of their own. The order is fixed
	// in the template when a pool is built; it is not read again for a pool that already exists.
	const bool aboveMask = (CurrentGameMode == GameMode::Guid && CurrentPlayMode == PlayMode::Normal && level &&
	                        level->CurrentLevelNumber() == 1) ||
	                       (CurrentPlayMode == PlayMode::DailyChallenge && !_GuideDicWordPos.empty());
	const int order = aboveMask ? TUTORIAL_LETTER_ORDER : 0;
	if (!tileLetterTextPool)
		tileLetterTextPool = std::make_unique<Pelkan::ObjPool>(
		    LetterTemplate(*look, "letter_tile_text_template", look->fontSize(), order), 10,
		    Pelkan::ObjPool::CreatePoolContainer(transform(), "letter_tile_text_pool_container"));
	if (!tileExtraWordPool)
		tileExtraWordPool = std::make_unique<Pelkan::ObjPool>(
		    LetterTemplate(*look, "extra_letter_tile_text_template", BONUS_FLIGHT_FONT_SIZE, order), 6,
		    Pelkan::ObjPool::CreatePoolContainer(transform(), "extra_word_letter_tile_pool_container"));
}

void CrushGame::LettersToWordListAnim(const std::string& word, const std::vector<CellPos>& cells) {
	// Letters, tiles and slots are matched by index, so the length is counted in UTF-16 units of
	// the board word, not in the UTF-8 bytes of the argument.
	const std::u16string letters = BoardData::ToBoardWord(word);
	std::vector<GridLetterTile*> tiles =
	    gridHandler ? gridHandler->GetLetterTiles(cells) : std::vector<GridLetterTile*>{};
	std::vector<WordLetterTile*> slots =
	    wordListHandler ? wordListHandler->GetLetterTiles(word) : std::vector<WordLetterTile*>{};
	// This check also makes tiles.front() below valid: letters is not empty and tiles has the same
	// size.
	if (letters.empty() || tiles.size() != letters.size() || slots.size() != letters.size()) {
		Log::Error(_LogTag(), "LettersToWordListAnim: The word length does not match!!");
		return;
	}
	if (!tileLetterTextPool)
		CreateTileLetterTextPool(tiles.front());
	if (!tileLetterTextPool || !animationContainer)
		return;
	for (size_t i = 0; i < letters.size(); ++i) {
		Engine::Text* from = tiles[i] ? tiles[i]->LetterText() : nullptr;
		Engine::Text* to = slots[i] ? slots[i]->LetterText() : nullptr;
		auto* flying = tileLetterTextPool->GetObject<Engine::Text>(animationContainer);
		if (!from || !to || !flying)
			continue;
		flying->SetText(BoardData::ToUtf8(std::u16string(1, letters[i])));
		flying->transform()->SetPosition(from->transform()->Position());
		flying->transform()->SetLocalScale(from->transform()->LocalScale());
		// Text size is matched through scale, not font size. A slot font of 40 against a flying
		// font of 80 gives 0.5, which is then multiplied by the slot's own scale. The max keeps a
		// font size of 0 from dividing by zero.
		const float ratio = static_cast<float>(to->fontSize()) / std::max(flying->fontSize(), 1);
		Engine::Vector3 scale = to->transform()->LocalScale() * ratio;
		scale.z = 0;
		// Lasts as long as the path in SwingTo, so the letter reaches the slot's size as it
		// reaches the slot.
		Engine::TransformTweens::Scale(flying->transform(), scale, LIST_FLIGHT_SECONDS);
		StartCoroutine(SwingTo(Engine::Ref<Engine::Text>(flying), Engine::Ref<Engine::Text>(to)));
	}
}

Engine::Routine CrushGame::SwingTo(Engine::Ref<Engine::Text> flying, Engine::Ref<Engine::Text> target) {
	// Out sideways first, then onto the slot: the offset perpendicular to the way rises and falls back.
	const Engine::Vector3 start = flying->transform()->Position();
	// Ends early when the letter or its slot is gone. A letter that is still there is returned to
	// the pool after the loop in either case.
	for (double elapsed = 0; elapsed < LIST_FLIGHT_SECONDS && flying && target;) {
		co_await Engine::Wait::NextFrame();
		elapsed += Engine::Time::deltaTime();
		// Capped so that a long last frame cannot overshoot: 0.72 / 0.7 becomes 1, which puts the
		// letter on the slot.
		const double t = std::min(elapsed / LIST_FLIGHT_SECONDS, 1.0);
		// The slot's position is read again each frame, so the letter still lands on it if the
		// list moves during the flight.
		const Engine::Vector3 d = target->transform()->Position() - start;
		const float length = std::sqrt(d.x * d.x + d.y * d.y);
		// A unit vector at right angles to the way. For d = (30, 40) the length is 50 and side is
		// (-0.8, 0.6). A zero length would divide by zero, so the letter then gets no sideways
		// offset.
		const Engine::Vector3 side =
		    length > 0 ? Engine::Vector3{-d.y / length, d.x / length, 0} : Engine::Vector3{0, 0, 0};
		// Zero at t = 0, the full 20 units at t = 0.5, and back to practically zero at t = 1.
		const float swing = LIST_FLIGHT_SWING * static_cast<float>(std::sin(PI * t));
		flying->transform()->SetPosition(start + d * static_cast<float>(t) + side * swing);
	}
	if (flying)
		Pelkan::ObjPool::ReturnObjectToPool(flying->gameObject());
}

void CrushGame::LettersToBonusWordAnim(const std::string& word, const std::vector<CellPos>& cells) {
	const std::u16string letters = BoardData::ToBoardWord(word);
	std::vector<GridLetterTile*> tiles =
	    gridHandler ? gridHandler->GetLetterTiles(cells) : std::vector<GridLetterTile*>{};
	if (letters.empty() || tiles.size() != letters.size()) {
		Log::Error(_LogTag(), "AnimateLettersToExtraWords: The word length does not match!!");
		return;
	}
	if (!tileExtraWordPool)
		CreateTileLetterTextPool(tiles.front());
	// The text container is the preferred landing place; the button's own rectangle is used when
	// there is none.
	Engine::RectTransform* landing = bonusWordsButton ? bonusWordsButton->TextContainer() : nullptr;
	if (!landing && bonusWordButton)
		landing = Engine::RectTransform::Of(bonusWordButton);
	if (!tileExtraWordPool || !animationContainer || !landing)
		return;
	const Engine::Vector3 end = landing->Position();
	for (size_t i = 0; i < letters.size(); ++i) {
		Engine::Text* from = tiles[i] ? tiles[i]->LetterText() : nullptr;
		auto* flying = tileExtraWordPool->GetObject<Engine::Text>(animationContainer);
		if (!from || !flying)
			continue;
		flying->SetText(BoardData::ToUtf8(std::u16string(1, letters[i])));
		flying->transform()->SetPosition(from->transform()->Position());
		// The shift is in the container's local units, so it is applied after the world position
		// is set; the other way round, SetPosition would overwrite it.
		Engine::Vector3 local = flying->transform()->LocalPosition();
		local.x += BONUS_FLIGHT_SHIFT;
		flying->transform()->SetLocalPosition(local);
		flying->transform()->SetLocalScale(from->transform()->LocalScale());
		// Half the height between start and end: from y = 100 to y = 300 the jump power is 100. A
		// landing at the same height gives 0.
		const float power = std::abs(end.y - flying->transform()->Position().y) / 2;
		Engine::Ref<Engine::GameObject> object(flying->gameObject());
		// Each letter takes 0.05 seconds longer than the one before, so a word of five lands one
		// by one between 0.5 and 0.7 seconds although all start together.
		Engine::TransformTweens::Jump(flying->transform(), end, power, 1, 0.5 + 0.05 * static_cast<double>(i))
		    ->SetEase(Engine::Ease::InSine)
		    .OnComplete([object] {
			    if (object)
				    Pelkan::ObjPool::ReturnObjectToPool(object.Get());
		    });
	}
}

} // namespace Gridwell
