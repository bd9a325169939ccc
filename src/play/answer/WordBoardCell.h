#pragma once

#include "core/pages/UIComponentBase.h"
#include "platform/render/Color.h"
#include "platform/routine/Routine.h"
#include "platform/tween/Ease.h"

#include <functional>

namespace Engine {
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Text;
} // namespace Engine

namespace Pelkan {
class UIAnimation;
}

namespace Gridwell {

class KvButton;

// One letter cell of the answer board: blank, hinted (its letter shown) or found (the letter on a plate).
// A cell with a coin hides it once revealed. Tapping the cell reports its (word, letter) place. Belongs to
// the board's pool and is set up again by every Initial. Main thread only.
class WordBoardCell : public Pelkan::UIComponentBase {
public:
	enum class State { Blank = 0, Hint = 1, Found = 2 };

	// A cell object with its face, letter, plate, coin, frame, mask, decorations, glow and tap target,
	// under parent; its WordBoardCell.
	static Engine::GameObject* Create(Engine::GameObject* parent);

	// Set-up.
	void Initial(int row, int col, bool hasCoin);
	void SetState(State state);
	void SetColor(Engine::Color face, Engine::Color text);
	void OnClick();

	// Highlights.
	void SetLight();
	// The frame of the next word to fill, with a glow that starts later the further the letter is in.
	void SetLightLastWord(int index);
	void SetFade(bool showMask);
	void ClearLightInLastWord();
	// Plays a component tween of the board after delay, following the curve.
	void SetupAndPlay(Pelkan::UIAnimation* animation, const std::function<float(float)>& curve, float delay);

	// State.
	int Row() const { return row; }
	int Col() const { return col; }
	State CurrentState() const { return currentState; }
	Engine::GameObject* SpecialImage() const { return specialImage; }
	Engine::GameObject* ButterFlyBG() const { return butterFlyBG; }
	bool GlowRunning() const { return _ShowAnim; }

	// Parts, set by the template.
	Engine::Image* backgroundImage = nullptr;
	Engine::Text* letterText = nullptr;
	Engine::Image* letterBackground = nullptr;
	Engine::GameObject* coinObject = nullptr;
	Engine::GameObject* edgeContainer = nullptr;
	Engine::Image* innerEdge = nullptr;
	Engine::Image* border = nullptr;
	Engine::GameObject* mask = nullptr;
	Engine::GameObject* specialImage = nullptr;
	Engine::GameObject* butterFlyBG = nullptr;
	Engine::RectTransform* animRect = nullptr;
	Engine::Ease animEaseType = Engine::Ease::OutBack;
	Engine::GameObject* button = nullptr;

	Engine::Color normalTextColor = Engine::Color::White();
	Engine::Color foundTextColor = Engine::Color::White();
	float animInterval = 0.15f;
	bool HasCoin = false;
	std::function<void(int row, int col)> OnCellClicked;

	// Lights up the next word to fill on every board; off unless a host turns it on.
	static inline bool lastWordFlag = false;

	static constexpr const char* _LogTag = "WordBoardCell";

private:
	Engine::Routine Glow(float delay);
	void KillGlow();
	void ApplyTextColor(Engine::Color rgb);

	int row = 0;
	int col = 0;
	State currentState = State::Blank;
	bool _ShowAnim = false;
	Engine::CanvasGroup* _AnimCanvasGroup = nullptr;
	KvButton* _Button = nullptr;
	Engine::RoutineHandle glowing;
};

} // namespace Gridwell
