#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/routine/Routine.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
} // namespace Engine

namespace Gridwell {

class KvText;

// The banner that pops up over the board when a level starts: a normal level's hint, one word per line
// in a size chosen by its longest word, or the daily puzzle's month and day. A show stops a fade-out
// still running and starts afresh. Needs a canvas group on its object. Main thread only.
class LevelBeginHint : public Pelkan::BaseBehaviour {
public:
	// Scene references; the date group holds the month and the day.
	Engine::GameObject* dateGroup = nullptr;
	KvText* monthText = nullptr;
	KvText* dayText = nullptr;
	KvText* beginHintText = nullptr;
	// Rows of [font size, line spacing] by the longest word: up to 6, 9, 11, 13, 15 units, then longer.
	std::vector<std::vector<float>> textProperty = {{160, 0.85f}, {148, 0.9f}, {135, 0.95f},
	                                                {118, 1},     {105, 1},    {65, 1}};

	// True shows the banner for the current level; false fades a shown one out.
	void SetActive(bool show);
	// The font-table row for a hint: the longest run between spaces, in 16-bit text units.
	static size_t FontRow(const std::string& hint);

private:
	Engine::Routine FadeOut(float delay);
	void Reset();

	Engine::RoutineHandle fadeOut;
};

} // namespace Gridwell
