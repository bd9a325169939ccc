#pragma once

#include "Launch.h"
#include "core/pages/ScreenManager.h"
#include "modes/quotes/QuoteSentenceHandler.h"
#include "modes/quotes/QuotesGame.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardData.h"
#include "play/view/GamePage.h"
#include "play/wheel/LetterUI.h"
#include "play/wheel/LetterWheel.h"
#include "tests/support/HeadlessUi.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// A finger on the quotes view's letter wheel, through the real pointer path.
namespace QuillTest {

inline Gridwell::QuotesGame* QuotesView() {
	auto* page = static_cast<Gridwell::GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
	return page ? static_cast<Gridwell::QuotesGame*>(page->quotesGame) : nullptr;
}

inline Engine::Vector2 Centre(Engine::GameObject* object) {
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

// The wheel letters that spell word, each letter used once; empty when the wheel cannot spell it.
inline std::vector<Gridwell::LetterUI*> LettersFor(Gridwell::LetterWheel& wheel, const std::string& word) {
	std::vector<Gridwell::LetterUI*> path;
	std::vector<bool> used(wheel.Letters().size(), false);
	for (char16_t c : Gridwell::BoardData::ToBoardWord(word)) {
		const std::string letter = Gridwell::BoardData::ToUtf8(std::u16string(1, c));
		bool found = false;
		for (size_t i = 0; i < wheel.Letters().size() && !found; ++i)
			if (!used[i] && wheel.Letters()[i]->Content() == letter) {
				used[i] = found = true;
				path.push_back(wheel.Letters()[i]);
			}
		if (!found)
			return {};
	}
	return path;
}

// Presses the first letter, drags through the others a few frames each, and lets go; with release false
// the finger stays down (for a screenshot mid-drag).
inline bool Drag(Launch& launch, Gridwell::LetterWheel& wheel, const std::string& word, bool release = true) {
	std::vector<Gridwell::LetterUI*> path = LettersFor(wheel, word);
	if (path.empty())
		return false;
	Engine::Vector2 at = Centre(path.front()->gameObject());
	FeedMouse(SDL_MOUSEBUTTONDOWN, at);
	launch.Frame();
	for (size_t i = 1; i < path.size(); ++i) {
		const Engine::Vector2 to = Centre(path[i]->gameObject());
		for (int step = 1; step <= 4; ++step) {
			FeedMouse(SDL_MOUSEMOTION, at + (to - at) * (step / 4.0f));
			launch.Frame();
		}
		at = to;
	}
	if (release) {
		FeedMouse(SDL_MOUSEBUTTONUP, at);
		launch.Frame();
	}
	return true;
}

// Spells the level's current word on the wheel; the new word's letters fade in after it.
inline bool DragCurrentWord(Launch& launch, Gridwell::QuotesGame& view) {
	const std::string word = view.sentenceHandler->CurrentWord();
	const bool dragged = Drag(launch, *view.letterWheel, word);
	launch.Settle(0.8);
	return dragged;
}

// Every hidden word in turn, then the completion's celebration up to the map's request.
inline nlohmann::json PlayToEnd(Launch& launch, Gridwell::QuotesGame& view) {
	nlohmann::json words = nlohmann::json::array();
	for (int guard = 0; guard < 12 && !view.sentenceHandler->CurrentWord().empty(); ++guard) {
		words.push_back(view.sentenceHandler->CurrentWord());
		if (!DragCurrentWord(launch, view))
			return nlohmann::json{{"notOnWheel", view.sentenceHandler->CurrentWord()}};
	}
	launch.Settle(5);
	return words;
}

// Whether a press on every wheel letter reaches the wheel, and not a bubble or mask drawn over it.
inline bool EveryLetterTakesAPress(Gridwell::LetterWheel& wheel) {
	for (Gridwell::LetterUI* letter : wheel.Letters()) {
		Engine::GameObject* hit = Engine::EventSystem::RaycastTop(Centre(letter->gameObject()));
		bool inWheel = false;
		for (Engine::GameObject* at = hit; at && !inWheel; at = at->Parent())
			inWheel = at == wheel.gameObject();
		if (!inWheel)
			return false;
	}
	return !wheel.Letters().empty();
}

} // namespace QuillTest
