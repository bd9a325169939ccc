#pragma once

#include "core/framework/ObjPool.h"
#include "core/pages/UIComponentBase.h"
#include "platform/render/Color.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Vector.h"
#include "platform/ui/PointerEvents.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
} // namespace Engine

namespace Pelkan {
class UILine;
}

namespace Gridwell {

class ActiveLevel;
class LetterUI;

// The input of the quotes mode: the current word's letters on a circle. A press on one letter and a
// drag over others spells a word along a line; moving back onto the previous letter takes the last
// one off; the release submits the word. It also shuffles its letters along curved flights, swaps in
// the next word's letters with a fade, and can trace a word with a guiding finger. Main thread only.
class LetterWheel : public Pelkan::UIComponentBase,
                    public Engine::IPointerDownHandler,
                    public Engine::IDragHandler,
                    public Engine::IPointerUpHandler {
public:
	enum class State { Idle = 0, Selecting = 1 };

	// Letter scale and wheel size for a number of letters.
	struct ScaleInfo {
		int letterCount = 0;
		float letterScale = 1;
		float rectTransformSize = 0;
	};

	// Lifecycle.
	// Builds the pool and the line; once, before the first Setup.
	void Initialize();
	// An animated Setup fades the old letters out and the new ones in, with no input meanwhile.
	void Setup(const std::shared_ptr<ActiveLevel>& level, const std::string& letters, bool anim);

	// Selection.
	void Scramble();
	void ClearSelectedLetters();
	bool HasSelectedLetter() const { return !selectedLetterUIs.empty(); }
	std::string GetSelectedWord() const;
	int ConinueBackStep() const { return _ConinueBackStep; }
	State CurrentState() const { return state; }
	bool IsAnimatingLetters() const { return isAnimatingLetters; }
	const std::vector<LetterUI*>& Letters() const { return letterUIs; }
	const std::vector<LetterUI*>& SelectedLetters() const { return selectedLetterUIs; }

	// Pointer input on the wheel's rectangle.
	void OnPointerDown(Engine::PointerEventData& data) override;
	void OnDrag(Engine::PointerEventData& data) override;
	void OnPointerUp(Engine::PointerEventData& data) override;

	// Guides. The finger guide runs on the caller's component; dots holds one list per segment.
	Engine::Routine GuidAnimatorFinger(std::string word, bool isFirst, Engine::GameObject* finger,
	                                   std::vector<std::vector<Engine::GameObject*>> dots);
	void Guid(const std::string& word, bool isFirst);

	// Font size of the letters for a word of n letters.
	static int FontSize(int letterCount);
	// The n places on the circle of the given radius: straight up first, then counter-clockwise.
	static std::vector<Engine::Vector2> CirclePositions(int letterCount, float radius);

	// Hooks.
	// Asked on release with the spelled word: 1 or 2 shake the selection (a level or bonus word found before).
	std::function<int(const std::string&)> OnWordSelected;
	std::function<void(const std::string&)> OnSelectedLettersUpdated;
	std::function<void()> OnPointDown;
	std::function<void(bool)> OnPointUp;

	// Settings.
	Pelkan::UILine* uiLine = nullptr;
	float selectThreshold = 75;
	bool lineFollowsFinger = true;
	Engine::Color normalTextColor = Engine::Color::Black();
	Engine::Color selectedTextColor = Engine::Color::White();
	std::vector<ScaleInfo> scaleInfos;
	// The shuffles' random source; a test may seed it.
	std::mt19937 random{std::random_device{}()};

	static constexpr const char* _LogTag = "LetterWheel";

private:
	void ResetWheel();
	void Recycle(LetterUI* letter);
	void CreateLetters(const std::string& letters);
	void Shuffle(bool withFlight);
	Engine::Routine ShuffleFlight(std::vector<Engine::Vector2> targets);
	void SelectAt(Engine::Vector2 screenPoint);
	void RedrawLine(const Engine::Vector2* finger);
	void ShakeSelection(int kind);
	Engine::Vector2 LocalPosition(const LetterUI* letter) const;
	const ScaleInfo* CurrentScaleInfo(int letterCount) const;
	void SetTakesInput(bool takes);
	Engine::Routine GuideLetters(std::string word, bool isFirst);

	std::unique_ptr<Pelkan::ObjPool> letterUIPool;
	std::vector<LetterUI*> letterUIs;
	std::vector<LetterUI*> selectedLetterUIs;
	std::vector<LetterUI*> toRecycleLetterUIs;
	State state = State::Idle;
	bool isAnimatingLetters = false;
	int _ConinueBackStep = 0;
	Engine::Color packColor = Engine::Color::White();
	float letterScale = 1;
	// Completions still awaited by an animated Setup's fade, and which swap they belong to.
	int pendingFades = 0;
	int swapSerial = 0;
};

} // namespace Gridwell
