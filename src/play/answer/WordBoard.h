#pragma once

#include "core/pages/UIComponentBase.h"
#include "play/answer/WordBoardCell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class RectTransform;
}

namespace Gridwell {

class ActiveLevel;

// A crossword-style panel of letter cells, one row of cells per target word: found words light up, single
// letters can be revealed as hints, and a cell with a coin pays it once, when it is first revealed. The
// layout is the derived board's. The host gives it the coin services; without them a coin is not paid.
// Main thread only.
class WordBoard : public Pelkan::UIComponentBase {
public:
	// What the board needs of the wallet and the coin counter.
	struct CoinServices {
		std::function<int()> Balance;
		// Credits through the game controller: (coins, renewToUI, playAudio).
		std::function<void(int coins, bool renewToUI, bool playAudio)> GiveCoins;
		// The coin counter's flight from the rectangles, counting from the old to the new balance; unset
		// when there is no counter.
		std::function<void(int from, int to, const std::vector<Engine::RectTransform*>& rects)> AnimateCoins;
	};

	using Cells = std::vector<WordBoardCell*>;

	// Layout.
	virtual void Initialize() = 0;
	virtual void Setup(const std::shared_ptr<ActiveLevel>& level) = 0;
	virtual void Clear() = 0;
	// The word's cells in letter order; empty for a word that is not on the board.
	virtual Cells GetWordGridCells(const std::string& word) = 0;

	// Reveals.
	virtual void ShowWord(const std::string& word, bool fromSelect);
	virtual void ShowLetterForHint(const std::string& word, int index);
	virtual void ShakeWord(const std::string& word);
	virtual Cells FindWordCells(const std::string& word);
	void ShowWord(const std::string& word, bool animate, bool awardCoins, bool fromSelect);
	void ShowLetterForHint(const std::string& word, int index, bool animate, bool awardCoins);
	Cells FindWordCellsOnBoard(const std::string& word);
	void ShowFoundWords(const std::shared_ptr<ActiveLevel>& level);
	// A Found cell never changes; other changes animate when both the board and the call allow it.
	void SetWordBoardState(WordBoardCell* cell, WordBoardCell::State state, bool animate, float delay, bool fromSelect);
	void AwardCoins(const std::vector<Engine::RectTransform*>& rects);

	// Focus over a list of words.
	void SetLight(const std::vector<std::string>& words, const std::string& word);
	void SetUnSelectCellLight(const std::vector<std::string>& words);
	void SetNormal(const std::vector<std::string>& words);
	void SetFade(const std::vector<std::string>& words);
	// The cells of the first listed word that still has a blank cell; empty when every word is full.
	Cells GetLastWordCells(const std::vector<std::string>& words);

	// Settings.
	bool animateInCells = true;
	float animationDuration = 0.2f;
	// Kept for the editor; reveals step by 0.01 s.
	static inline float delaySecondsBetweenCells = 0.1f;
	std::function<float(float)> animationCurve;
	std::function<void(int row, int col)> OnWordBoardCellClicked;
	CoinServices coins;

	static constexpr const char* _LogTag = "WordBoard";

protected:
	void Awake() override;

private:
	Engine::Routine AwardCoinsLater(std::vector<Engine::RectTransform*> rects);
	void AnimateChange(WordBoardCell* cell, WordBoardCell::State from, WordBoardCell::State to, float delay,
	                   bool fromSelect);
};

} // namespace Gridwell
