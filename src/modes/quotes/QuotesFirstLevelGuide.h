#pragma once

#include "core/pages/UIComponentBase.h"
#include "platform/routine/Routine.h"
#include "platform/scene/ObjectTemplate.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Pelkan {
class ObjPool;
}

namespace Gridwell {

class LetterWheel;

// The finger of the first quote level: it traces the current word over the wheel, with dotted lines
// between the letters, until the player presses the wheel. The quotes view shows and hides it.
class QuotesFirstLevelGuide : public Pelkan::UIComponentBase {
public:
	// Parts, set before the first Show.
	Engine::GameObject* finger = nullptr;
	Engine::ObjectTemplate linePointTemplate;
	Engine::GameObject* linePointContainer = nullptr;
	LetterWheel* letterWheel = nullptr;

	void Show(const std::string& word, bool isFirst);
	void Hide();
	bool IsShown() const;

	int _LineNum = 3;
	int _PointNumPerLine = 3;
	static constexpr const char* _LogTag = "QuotesFirstLevelGuide";

private:
	void MakeLines();
	// A word of n letters needs n - 1 lines; longer words than the lines made take more from the pool.
	void EnsureLines(size_t count);

	std::unique_ptr<Pelkan::ObjPool> pointPool;
	std::vector<std::vector<Engine::GameObject*>> lines;
	Engine::RoutineHandle guiding;
};

} // namespace Gridwell
