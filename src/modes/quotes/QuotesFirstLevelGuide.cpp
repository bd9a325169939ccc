/*
 * Runs a finger over the letter wheel along dotted lines to trace a word. Show makes the point
 * pool on first use, adds lines until the word has enough, and hands finger and lines to the
 * wheel's coroutine. Hide stops that coroutine, blanks the points and switches the tips off. Lines
 * stay in the list between runs, so later words reuse them.
 */
#include "modes/quotes/QuotesFirstLevelGuide.h"

#include "core/framework/ObjPool.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "play/board/BoardData.h"
#include "play/guide/GuidUI.h"
#include "play/wheel/LetterWheel.h"

namespace Gridwell {

namespace {

void SetAlpha(Engine::GameObject* object, float alpha) {
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	(group ? group : object->AddComponent<Engine::CanvasGroup>())->alpha = alpha;
}

} // namespace

void QuotesFirstLevelGuide::MakeLines() {
	if (pointPool || !linePointTemplate || !linePointContainer) {
		return;
	}
	pointPool = std::make_unique<Pelkan::ObjPool>(linePointTemplate, _LineNum * _PointNumPerLine,
	                                              linePointContainer->GetTransform());
	EnsureLines(static_cast<size_t>(_LineNum));
}

// Only grows: a shorter word leaves the surplus lines in place, and without a pool nothing is
// added. With 3 lines made, a word of 5 board letters needs 4, so one more is built.
void QuotesFirstLevelGuide::EnsureLines(size_t count) {
	while (pointPool && lines.size() < count) {
		std::vector<Engine::GameObject*> line;
		for (int i = 0; i < _PointNumPerLine; ++i) {
			if (Engine::GameObject* point = pointPool->GetObject(linePointContainer->GetTransform())) {
				SetAlpha(point, 0);
				point->SetActive(false);
				line.push_back(point);
			}
		}
		lines.push_back(std::move(line));
	}
}

void QuotesFirstLevelGuide::Show(const std::string& word, bool isFirst) {
	MakeLines();
	if (!letterWheel || !finger) {
		return;
	}
	const size_t letters = BoardData::ToBoardWord(word).size();
	EnsureLines(letters > 1 ? letters - 1 : 0);
	// The old run must end first, or two coroutines would move the same finger and points.
	StopRoutine(guiding);
	SetAlpha(finger, 0);
	gameObject()->SetActive(true);
	guiding = StartCoroutine(letterWheel->GuidAnimatorFinger(word, isFirst, finger, lines));
}

void QuotesFirstLevelGuide::Hide() {
	StopRoutine(guiding);
	guiding = {};
	for (auto& line : lines) {
		for (Engine::GameObject* point : line) {
			SetAlpha(point, 0);
			point->SetActive(false);
		}
	}
	gameObject()->SetActive(false);
	if (GuidUI* tips = GuidUI::Exists() ? GuidUI::Instance() : nullptr) {
		tips->QuotesFirstLevelGuid(false, "", {1, 1, 1}, 0, false);
	}
}

bool QuotesFirstLevelGuide::IsShown() const {
	return gameObject()->ActiveSelf();
}

} // namespace Gridwell
