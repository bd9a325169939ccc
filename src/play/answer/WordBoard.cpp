/*
 * Turns answers, hints and focus changes into cell changes, finding the cells through the derived
 * board's GetWordGridCells. Reveals pass through SetWordBoardState, which changes the cell first
 * and then starts the tweens towards the new look. Coins are decided from the state before that
 * change, so the check has to see the cell while it is still Blank. The focus methods work on
 * frames, masks and the glow and leave the letter states alone.
 */
#include "play/answer/WordBoard.h"

#include "core/anim/UIAnimation.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "data/profile/UserInfo.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/view/GameViewHooks.h"

#include <any>

namespace Gridwell {

using Pelkan::Log;
using Pelkan::UIAnimation;
using State = WordBoardCell::State;

namespace {

constexpr float REVEAL_STEP = 0.01f;

} // namespace

// Fills in only what is still unset, so services assigned before Awake are kept. The coin hook is
// looked up at each payment, so it can be installed later; while it is empty nothing is credited.
void WordBoard::Awake() {
	if (!animationCurve) {
		animationCurve = [](float t) { return static_cast<float>(Engine::Evaluate(Engine::Ease::OutQuad, t)); };
	}
	if (!coins.Balance) {
		coins.Balance = [] { return UserInfo::Instance().Coins(); };
	}
	if (!coins.GiveCoins) {
		coins.GiveCoins = [](int amount, bool renewToUI, bool playAudio) {
			if (GameViewHooks::GiveCoins) {
				GameViewHooks::GiveCoins(amount, renewToUI, playAudio);
			}
		};
	}
}

void WordBoard::ShowWord(const std::string& word, bool fromSelect) {
	ShowWord(word, true, true, fromSelect);
}

// Coins are collected in the loop and paid together at the end, so three coin cells make one
// credit of 3. With fromSelect the receiver of the event decides when each cell is revealed.
void WordBoard::ShowWord(const std::string& word, bool animate, bool awardCoins, bool fromSelect) {
	const Cells cells = GetWordGridCells(word);
	std::vector<Engine::RectTransform*> toPay;
	for (size_t i = 0; i < cells.size(); ++i) {
		WordBoardCell* cell = cells[i];
		// Hinted and found cells fail the Blank test, so a coin is not paid twice. The test must
		// precede the reveal below, which takes the cell out of Blank.
		if (awardCoins && cell->HasCoin && cell->CurrentState() == State::Blank) {
			toPay.push_back(Engine::RectTransform::Of(cell->coinObject));
		}
		if (fromSelect) {
			// The receiver flies something to the cell and then reveals it.
			std::function<void()> reveal = [board = Engine::Ref<WordBoard>(this),
			                                target = Engine::Ref<WordBoardCell>(cell), animate] {
				// The callback may run after the board or the cell is gone, so both references are
				// tested first.
				if (board && target) {
					board->SetWordBoardState(target.Get(), State::Found, animate, REVEAL_STEP, true);
				}
			};
			// The receiver has to unpack exactly a WordBoardCell pointer, an int and a
			// std::function, because std::any does not convert; hence the cast of the index.
			Pelkan::EventManager::Instance().SendEvent(
			    Pelkan::EventId::FindWordAnim(), {std::any(cell), std::any(static_cast<int>(i)), std::any(reveal)});
		} else {
			// Letters start one after another: the fifth, with i = 4, waits 0.04 s.
			SetWordBoardState(cell, State::Found, animate, static_cast<float>(i) * REVEAL_STEP, false);
		}
	}
	if (toPay.empty()) {
		return;
	}
	if (fromSelect) {
		StartCoroutine(AwardCoinsLater(std::move(toPay)));
	} else {
		AwardCoins(toPay);
	}
}

Engine::Routine WordBoard::AwardCoinsLater(std::vector<Engine::RectTransform*> rects) {
	co_await Engine::Wait::Seconds(0.2);
	AwardCoins(rects);
}

void WordBoard::ShowLetterForHint(const std::string& word, int index) {
	ShowLetterForHint(word, index, true, true);
}

void WordBoard::ShowLetterForHint(const std::string& word, int index, bool animate, bool awardCoins) {
	const Cells cells = GetWordGridCells(word);
	if (index < 0 || index >= static_cast<int>(cells.size()) || !cells[static_cast<size_t>(index)]) {
		Log::Info(_LogTag, "wordBoardCell为空,index:" + std::to_string(index));
		return;
	}
	WordBoardCell* cell = cells[static_cast<size_t>(index)];
	// Has to come before the state change below, since a hinted cell no longer counts as Blank.
	if (awardCoins && cell->HasCoin && cell->CurrentState() == State::Blank && coins.AnimateCoins) {
		AwardCoins({Engine::RectTransform::Of(cell->coinObject)});
	}
	SetWordBoardState(cell, State::Hint, animate, 0, false);
}

void WordBoard::ShakeWord(const std::string&) {
	StartCoroutine([]() -> Engine::Routine { co_await Engine::Wait::NextFrame(); }());
}

WordBoard::Cells WordBoard::FindWordCells(const std::string& word) {
	return GetWordGridCells(word);
}

WordBoard::Cells WordBoard::FindWordCellsOnBoard(const std::string& word) {
	return GetWordGridCells(word);
}

void WordBoard::ShowFoundWords(const std::shared_ptr<ActiveLevel>&) {}

void WordBoard::SetWordBoardState(WordBoardCell* cell, State state, bool animate, float delay, bool fromSelect) {
	const State from = cell->CurrentState();
	if (from == State::Found) {
		return;
	}
	// Must come before the tweens, which read the letter's colour as the end of their fade; a
	// blank letter has alpha 0 and would fade to nothing.
	cell->SetState(state);
	if (animateInCells && animate) {
		AnimateChange(cell, from, state, delay, fromSelect);
	}
}

// All tweens of one change share the delay and the board's curve. Pairs not listed, such as Hint
// to Hint, start none and keep the look SetState gave.
void WordBoard::AnimateChange(WordBoardCell* cell, State from, State to, float delay, bool fromSelect) {
	Engine::Text* letter = cell->letterText;
	Engine::GameObject* plate = cell->letterBackground->gameObject();
	auto play = [&](UIAnimation* animation) { cell->SetupAndPlay(animation, animationCurve, delay); };
	auto fadeLetterIn = [&] {
		Engine::Color shown = letter->color();
		Engine::Color hidden = shown;
		hidden.a = 0;
		play(UIAnimation::Color(letter, hidden, shown, animationDuration));
	};
	auto growLetter = [&] {
		play(UIAnimation::ScaleX(letter->transform(), 0, 1, animationDuration));
		play(UIAnimation::ScaleY(letter->transform(), 0, 1, animationDuration));
	};
	auto fadePlateIn = [&] { play(UIAnimation::Alpha(plate, 0, 1, animationDuration)); };
	if (from == State::Blank && to == State::Found) {
		fadeLetterIn();
		fadePlateIn();
		if (!fromSelect) {
			growLetter();
		}
	} else if (from == State::Blank && to == State::Hint) {
		fadeLetterIn();
		growLetter();
	} else if (from == State::Hint && to == State::Found) {
		fadePlateIn();
		play(UIAnimation::Color(letter, cell->normalTextColor, cell->foundTextColor, animationDuration));
	}
}

// The balance is read on both sides of the credit: with 10 coins and two rectangles the counter
// runs from 10 to 12, if the credit lands within the call. Without a Balance service both ends are
// 0.
void WordBoard::AwardCoins(const std::vector<Engine::RectTransform*>& rects) {
	const int before = coins.Balance ? coins.Balance() : 0;
	if (coins.GiveCoins) {
		coins.GiveCoins(static_cast<int>(rects.size()), false, true);
	}
	const int after = coins.Balance ? coins.Balance() : before;
	if (coins.AnimateCoins) {
		coins.AnimateCoins(before, after, rects);
	}
}

void WordBoard::SetLight(const std::vector<std::string>& words, const std::string& word) {
	for (const std::string& other : words) {
		if (other == word) {
			continue;
		}
		for (WordBoardCell* cell : GetWordGridCells(other)) {
			cell->SetFade(true);
		}
	}
	// The chosen word comes last so that a cell it shares with another word ends up lit, not
	// masked.
	for (WordBoardCell* cell : GetWordGridCells(word)) {
		cell->SetLight();
	}
}

void WordBoard::SetUnSelectCellLight(const std::vector<std::string>& words) {
	for (const std::string& word : words) {
		for (WordBoardCell* cell : GetWordGridCells(word)) {
			if (cell->CurrentState() == State::Blank) {
				cell->SetLight();
			} else {
				cell->SetFade(true);
			}
		}
	}
}

void WordBoard::SetNormal(const std::vector<std::string>& words) {
	for (const std::string& word : words) {
		for (WordBoardCell* cell : GetWordGridCells(word)) {
			cell->SetFade(false);
		}
	}
	if (!WordBoardCell::lastWordFlag) {
		return;
	}
	// Must follow the loop above, because SetFade hides the frame that SetLightLastWord switches
	// on.
	const Cells last = GetLastWordCells(words);
	for (size_t i = 0; i < last.size(); ++i) {
		last[i]->SetLightLastWord(static_cast<int>(i));
	}
}

void WordBoard::SetFade(const std::vector<std::string>& words) {
	for (const std::string& word : words) {
		for (WordBoardCell* cell : GetWordGridCells(word)) {
			cell->SetFade(true);
		}
	}
}

// Hinted cells count as filled, so a fully hinted word is passed over. The result includes the
// word's filled cells too, so positions in it are letter positions.
WordBoard::Cells WordBoard::GetLastWordCells(const std::vector<std::string>& words) {
	for (const std::string& word : words) {
		Cells cells = GetWordGridCells(word);
		for (WordBoardCell* cell : cells) {
			if (cell->CurrentState() == State::Blank) {
				return cells;
			}
		}
	}
	return {};
}

} // namespace Gridwell
