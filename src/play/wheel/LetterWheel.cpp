/*
 * Lays the letters out on a circle, turns a drag across them into a word, and animates swaps,
 * shuffles and guides. Initialize prepares the pool and the line, and Setup then replaces the
 * letters, at once or by fading. Pointer events lead to SelectAt, which edits selectedLetterUIs
 * and redraws the line; the release hands the word to OnWordSelected and clears the selection.
 * Three fields keep these apart: state marks a drag, isAnimatingLetters a shuffle flight, and
 * swapSerial tells a current swap from a replaced one.
 */
#include "play/wheel/LetterWheel.h"

#include "core/controls/UILine.h"
#include "core/framework/ExtensionHelper.h"
#include "core/framework/Log.h"
#include "core/themes/ThemeManager.h"
#include "data/hub/CommHelper.h"
#include "data/settings/ResPath.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardData.h"
#include "play/wheel/LetterUI.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Gridwell {

using Engine::Vector2;
using Pelkan::Log;

namespace {

constexpr double FADE_SECONDS = 0.2;
constexpr double FLIGHT_SECONDS = 0.35;
constexpr float FLIGHT_BOW = 200;

float Distance(Vector2 a, Vector2 b) {
	return std::hypot(a.x - b.x, a.y - b.y);
}

// Counts start at 1 and stop rising at 10: count 3 gives the third clip, count 12 the tenth. The
// index is unchecked, so the list needs at least ten clips.
const std::string& Numbered(const std::vector<std::string>& clips, int count) {
	return clips[static_cast<size_t>(std::clamp(count - 1, 0, 9))];
}

// The sideways bow of a flight by d: to the left of the travel direction.
Vector2 Bow(Vector2 d) {
	// A move within one unit of an axis bows straight along the other axis. Otherwise the
	// direction is turned by 90 degrees and stretched to the bow's length: (300, 400) has length
	// 500 and gives (-160, 120). A zero move would divide by zero; ShuffleFlight skips moves of
	// length 1 or less before calling.
	const bool flatX = std::fabs(d.x) < 1;
	const bool flatY = std::fabs(d.y) < 1;
	if (!flatX && flatY) {
		return {0, d.x > 0 ? FLIGHT_BOW : -FLIGHT_BOW};
	}
	if (flatX && !flatY) {
		return {d.y > 0 ? -FLIGHT_BOW : FLIGHT_BOW, 0};
	}
	const float length = std::hypot(d.x, d.y);
	return {-d.y / length * FLIGHT_BOW, d.x / length * FLIGHT_BOW};
}

} // namespace

int LetterWheel::FontSize(int letterCount) {
	if (letterCount <= 6) {
		return 250;
	}
	return letterCount <= 8 ? 235 : 200;
}

// The first position is at the top and the rest follow in equal steps, 90 degrees for four
// letters. A count of 0 gives an empty list and never reaches the division.
std::vector<Vector2> LetterWheel::CirclePositions(int letterCount, float radius) {
	std::vector<Vector2> positions;
	for (int i = 0; i < letterCount; ++i) {
		const Vector2 up = Pelkan::ExtensionHelper::Rotate(Vector2{0, 1}, 360.0f / static_cast<float>(letterCount) * i);
		positions.push_back({up.x * radius, up.y * radius});
	}
	return positions;
}

// The pool is made anew on every call, while the line, the image and the scale table are added
// only where they are missing.
void LetterWheel::Initialize() {
	letterUIPool =
	    std::make_unique<Pelkan::ObjPool>([](Engine::GameObject* parent) { return LetterUI::Create(parent); }, 3,
	                                      Pelkan::ObjPool::CreatePoolContainer(transform(), "pool_container"));
	if (!uiLine) {
		Engine::GameObject* line = Engine::RectTransform::Create("uiLine", gameObject());
		Engine::RectTransform::Of(line)->SetSizeDelta({0, 0});
		uiLine = line->AddComponent<Pelkan::UILine>();
		uiLine->thickness = 14;
	}
	// The wheel's own rectangle takes the presses, between the letters too.
	if (!gameObject()->GetComponent<Engine::Image>()) {
		gameObject()->AddComponent<Engine::Image>()->SetColor(Engine::Color{1, 1, 1, 0});
	}
	// A table set beforehand wins. A row holds the letter count, the letter scale and the wheel's
	// side length.
	if (scaleInfos.empty()) {
		scaleInfos = {{3, 0.6f, 560},  {4, 0.55f, 600}, {5, 0.5f, 640}, {6, 0.45f, 660},
		              {7, 0.42f, 680}, {8, 0.4f, 700},  {9, 0.36f, 720}};
	}
}

// A count without a row of its own, low or high, takes the last row, so the order of the table
// matters: with the default rows, 12 letters get scale 0.36 and size 720. The pointer leads into
// scaleInfos and is good only until that list changes.
const LetterWheel::ScaleInfo* LetterWheel::CurrentScaleInfo(int letterCount) const {
	for (const ScaleInfo& info : scaleInfos) {
		if (info.letterCount == letterCount) {
			return &info;
		}
	}
	return scaleInfos.empty() ? nullptr : &scaleInfos.back();
}

void LetterWheel::SetTakesInput(bool takes) {
	CG()->blocksRaycasts = takes;
}

void LetterWheel::Setup(const std::shared_ptr<ActiveLevel>&, const std::string& letters, bool anim) {
	if (!letterUIPool) {
		Log::Warn(_LogTag, "Setup came before Initialize; initializing now.");
		Initialize();
	}
	// Without a theme manager or the skin, packColor keeps its earlier value.
	if (auto* themes = ThemeManager::Instance()) {
		if (std::shared_ptr<SkinElement> skin = themes->GetSkin("QuotesGameColor")) {
			packColor = skin->beginColor;
		}
	}
	uiLine->SetColor(packColor);
	// Counted in board characters rather than bytes, so an accented letter does not pick the wrong
	// row.
	const int count = static_cast<int>(BoardData::ToBoardWord(letters).size());
	const ScaleInfo* info = CurrentScaleInfo(count);
	letterScale = info ? info->letterScale : 1;
	if (info) {
		// Must come before the letters are created, because Shuffle takes the circle's radius from
		// this rectangle: five letters give a size of 640 and a radius of 320.
		RectT()->SetSizeDelta({info->rectTransformSize, info->rectTransformSize});
	}
	if (!anim) {
		ResetWheel();
		CreateLetters(letters);
		return;
	}
	// Input stays off until the last new letter has grown in, so a press cannot select a letter
	// that is about to be recycled.
	SetTakesInput(false);
	// These are the outgoing letters of a swap that was interrupted; its own fadeIn will not run
	// any more, so they go back to the pool here.
	for (LetterUI* old : toRecycleLetterUIs) {
		Recycle(old);
	}
	toRecycleLetterUIs.clear();
	ClearSelectedLetters();
	// The fades of a swap still running belong to letters gone now; their completions must not count.
	const int swap = ++swapSerial;
	// All letters share one scale, so the first stands for the rest.
	const float oldScale = letterUIs.empty() ? 1 : letterUIs.front()->transform()->LocalScale().x;
	toRecycleLetterUIs = std::move(letterUIs);
	// A moved-from vector has no guaranteed content, hence the explicit clear.
	letterUIs.clear();

	// Without old letters (or new ones) there is nothing to wait for: go on at once.
	auto fadeIn = [this, letters, swap] {
		// The lambda holds copies of the letters and the serial because it usually runs after
		// Setup has returned. If another Setup or ResetWheel has raised swapSerial since then, it
		// must leave the wheel alone.
		if (swap != swapSerial) {
			return;
		}
		for (LetterUI* old : toRecycleLetterUIs) {
			Recycle(old);
		}
		toRecycleLetterUIs.clear();
		CreateLetters(letters);
		// The counter is used twice in a swap: first for the old letters fading out, then from
		// here for the new ones coming in.
		pendingFades = static_cast<int>(letterUIs.size());
		if (pendingFades == 0) {
			SetTakesInput(true);
		}
		for (LetterUI* letter : letterUIs) {
			// CreateLetters left the letters opaque and at full scale; they start transparent at
			// 70 percent and grow to letterScale.
			letter->CG()->alpha = 0;
			letter->transform()->SetLocalScale({letterScale * 0.7f, letterScale * 0.7f, 1});
			Engine::UiTweens::Fade(letter->CG(), 1, FADE_SECONDS)->SetEase(Engine::Ease::InSine);
			Engine::TransformTweens::Scale(letter->transform(), letterScale, FADE_SECONDS)
			    ->SetEase(Engine::Ease::InSine)
			    .OnComplete([this, swap] {
				    // The serial is tested first, so a completion from a replaced swap does not
				    // lower the count of the current one.
				    if (swap == swapSerial && --pendingFades == 0) {
					    SetTakesInput(true);
				    }
			    });
		}
	};
	// One completion is counted per letter, that of its scale tween; the alpha fade beside it
	// lasts just as long.
	pendingFades = static_cast<int>(toRecycleLetterUIs.size());
	if (pendingFades == 0) {
		fadeIn();
		return;
	}
	for (LetterUI* old : toRecycleLetterUIs) {
		Engine::UiTweens::Fade(old->CG(), 0, FADE_SECONDS)->SetEase(Engine::Ease::OutSine);
		Engine::TransformTweens::Scale(old->transform(), oldScale * 0.7f, FADE_SECONDS)
		    ->SetEase(Engine::Ease::OutSine)
		    .OnComplete([this, fadeIn, swap] {
			    if (swap == swapSerial && --pendingFades == 0) {
				    fadeIn();
			    }
		    });
	}
}

// Drops any swap in progress. Raising the serial silences its completions, so input, which they
// would have given back, is turned on here instead.
void LetterWheel::ResetWheel() {
	ClearSelectedLetters();
	++swapSerial;
	for (LetterUI* letter : letterUIs) {
		Recycle(letter);
	}
	for (LetterUI* letter : toRecycleLetterUIs) {
		Recycle(letter);
	}
	letterUIs.clear();
	toRecycleLetterUIs.clear();
	SetTakesInput(true);
}

// Alpha is restored after the kills, since a running fade would overwrite it.
void LetterWheel::Recycle(LetterUI* letter) {
	// A pooled letter is reused at once: no fade or flight of its old word may go on moving it.
	Engine::Tweens::Kill(letter->transform());
	Engine::Tweens::Kill(letter->CG());
	letter->CG()->alpha = 1;
	Pelkan::ObjPool::ReturnObjectToPool(letter->gameObject());
}

// Appends to letterUIs, which the callers have emptied, and relies on the scale and colour chosen
// by Setup. A repeated character gets an object of its own each time. The closing Shuffle gives
// the letters their places on the circle.
void LetterWheel::CreateLetters(const std::string& letters) {
	const std::u16string characters = BoardData::ToBoardWord(letters);
	const int fontSize = FontSize(static_cast<int>(characters.size()));
	for (char16_t character : characters) {
		auto* letter = letterUIPool->GetObject<LetterUI>(transform());
		letter->CG()->alpha = 1;
		letter->Initial(character, fontSize, letterScale, normalTextColor, packColor);
		letterUIs.push_back(letter);
	}
	Shuffle(false);
}

void LetterWheel::Scramble() {
	CommHelper::PlayAudio(ResPath::ShuffleLettersAudio);
	Shuffle(true);
}

// Shuffles the places, not the letters: positions[i] belongs to letterUIs[i], whose order stays as
// it is. Without flight the letters jump there at once.
void LetterWheel::Shuffle(bool withFlight) {
	// During a drag, moving letters would slip from under the finger; during a flight, a second
	// one would compete for the same positions.
	if (state == State::Selecting || isAnimatingLetters) {
		return;
	}
	const int n = static_cast<int>(letterUIs.size());
	const Vector2 size = RectT()->Size();
	std::vector<Vector2> positions = CirclePositions(n, std::min(size.x, size.y) / 2);
	if (n > 1) {
		std::uniform_int_distribution<int> any(0, n - 1);
		// Five letters get 50 random swaps. Both indices may be equal, and such a swap changes
		// nothing.
		for (int i = 0; i < 10 * n; ++i) {
			std::swap(positions[static_cast<size_t>(any(random))], positions[static_cast<size_t>(any(random))]);
		}
		// The first letter always moves, so a shuffle is seen to happen.
		if (Distance(positions[0], LocalPosition(letterUIs[0])) <= 1) {
			// The draw starts at 1, so the first place is always exchanged with a different one. A
			// single letter skips this whole block and stays at the top.
			std::uniform_int_distribution<int> other(1, n - 1);
			std::swap(positions[0], positions[static_cast<size_t>(other(random))]);
		}
	}
	if (withFlight) {
		StartCoroutine(ShuffleFlight(std::move(positions)));
		return;
	}
	for (int i = 0; i < n; ++i) {
		letterUIs[static_cast<size_t>(i)]->RectT()->SetAnchoredPosition(positions[static_cast<size_t>(i)]);
	}
}

// The targets are taken by value because the routine outlives the call that starts it. While it
// runs, isAnimatingLetters makes SelectAt and Shuffle return at once.
Engine::Routine LetterWheel::ShuffleFlight(std::vector<Vector2> targets) {
	isAnimatingLetters = true;
	for (size_t i = 0; i < letterUIs.size() && i < targets.size(); ++i) {
		Engine::RectTransform* rect = letterUIs[i]->RectT();
		const Vector2 from = rect->anchoredPosition();
		const Vector2 d{targets[i].x - from.x, targets[i].y - from.y};
		if (std::hypot(d.x, d.y) <= 1) {
			continue;
		}
		// Two moves add up: out by the bow in half the time, and by the rest of the way in the whole,
		// so the letter swings sideways and lands exactly on its place.
		const Vector2 o = Bow(d);
		// The tween may outlast the letter, so the setter goes through a Ref and tests it before
		// each move.
		Engine::Ref<LetterUI> target(letterUIs[i]);
		auto progress = std::make_shared<float>(0);
		// The tween runs linearly from 0 to 1 because the setter applies the easing itself, at two
		// different speeds.
		Engine::Tweens::To<float>(
		    [progress] { return *progress; },
		    [progress, target, from, d, o](float p) {
			    *progress = p;
			    if (!target) {
				    return;
			    }
			    // For d = (300, 0) and a bow of (0, 200), the letter is pushed up by 200 in the
			    // first half while the rest, (300, -200), is added over the whole time. At p = 1
			    // both factors are 1, and the sum is exactly d.
			    const float out = static_cast<float>(Engine::Evaluate(Engine::DEFAULT_EASE, std::min(1.0f, 2 * p)));
			    const float rest = static_cast<float>(Engine::Evaluate(Engine::DEFAULT_EASE, p));
			    target->RectT()->SetAnchoredPosition(
			        {from.x + o.x * out + (d.x - o.x) * rest, from.y + o.y * out + (d.y - o.y) * rest});
		    },
		    1.0f, FLIGHT_SECONDS)
		    ->SetEase(Engine::Ease::Linear)
		    .SetTarget(rect);
	}
	// As long as the tweens, so input is accepted again when the letters have landed.
	co_await Engine::Wait::Seconds(FLIGHT_SECONDS);
	isAnimatingLetters = false;
}

// Taken as a point in the wheel's own space: SelectAt compares it with the pointer, and the finger
// guide passes it to TransformPoint.
Vector2 LetterWheel::LocalPosition(const LetterUI* letter) const {
	return letter->RectT()->anchoredPosition();
}

// Joined in the order of selection, not in the order around the wheel.
std::string LetterWheel::GetSelectedWord() const {
	std::string word;
	for (const LetterUI* letter : selectedLetterUIs) {
		word += letter->Content();
	}
	return word;
}

// The redraw comes after the clear, so the line is handed an empty list of points.
void LetterWheel::ClearSelectedLetters() {
	for (LetterUI* letter : selectedLetterUIs) {
		letter->SetUnselected(normalTextColor);
	}
	selectedLetterUIs.clear();
	RedrawLine(nullptr);
}

// Runs through the selected letters in order. A finger adds a loose end only when it is farther
// than selectThreshold from the last letter; closer than that, the line stops at the letter.
void LetterWheel::RedrawLine(const Vector2* finger) {
	if (!uiLine) {
		return;
	}
	std::vector<Vector2> points;
	for (const LetterUI* letter : selectedLetterUIs) {
		points.push_back(LocalPosition(letter));
	}
	if (finger && !selectedLetterUIs.empty() &&
	    Distance(*finger, LocalPosition(selectedLetterUIs.back())) > selectThreshold) {
		points.push_back(*finger);
	}
	uiLine->SetPoints(points);
}

// Runs for the press and for every drag step. It first looks for a step back, then for a letter
// not yet selected, and last lets the line follow the finger.
void LetterWheel::SelectAt(Vector2 screenPoint) {
	if (isAnimatingLetters) {
		return;
	}
	Vector2 p;
	if (!RectT()->ScreenPointToLocalPoint(screenPoint, p)) {
		return;
	}
	const size_t count = selectedLetterUIs.size();
	// Touching the last letter but one undoes the last: with C, A, T selected, going back to A
	// removes T. This is tested before the search below, which skips selected letters.
	if (count >= 2 && Distance(p, LocalPosition(selectedLetterUIs[count - 2])) <= selectThreshold) {
		selectedLetterUIs.back()->SetUnselected(normalTextColor);
		selectedLetterUIs.pop_back();
		RedrawLine(nullptr);
		if (OnSelectedLettersUpdated) {
			OnSelectedLettersUpdated(GetSelectedWord());
		}
		// Raised before the sound is chosen, so the first undo plays clip 1 and each further one
		// in a row the next. Selecting a letter starts the count again.
		++_ConinueBackStep;
		CommHelper::PlayAudio(Numbered(ResPath::DeselectLetterAudio, _ConinueBackStep));
		return;
	}
	for (LetterUI* letter : letterUIs) {
		const bool selected =
		    std::find(selectedLetterUIs.begin(), selectedLetterUIs.end(), letter) != selectedLetterUIs.end();
		if (selected || Distance(p, LocalPosition(letter)) > selectThreshold) {
			continue;
		}
		_ConinueBackStep = 0;
		selectedLetterUIs.push_back(letter);
		letter->SetSelected(selectedTextColor);
		RedrawLine(nullptr);
		// The callback runs inside the loop over letterUIs, so a handler must not replace the
		// wheel's letters from here.
		if (OnSelectedLettersUpdated) {
			OnSelectedLettersUpdated(GetSelectedWord());
		}
		// Numbered by the length of the selection: the third letter plays the third clip.
		CommHelper::PlayAudio(Numbered(ResPath::SelectLetterAudio, static_cast<int>(selectedLetterUIs.size())));
	}
	if (lineFollowsFinger) {
		RedrawLine(&p);
	}
}

void LetterWheel::OnPointerDown(Engine::PointerEventData& data) {
	// Set before the callback and the selection; the guides watch this state to know when the
	// player has taken over.
	state = State::Selecting;
	_ConinueBackStep = 0;
	if (OnPointDown) {
		OnPointDown();
	}
	SelectAt(data.position);
}

void LetterWheel::OnDrag(Engine::PointerEventData& data) {
	SelectAt(data.position);
}

void LetterWheel::OnPointerUp(Engine::PointerEventData&) {
	state = State::Idle;
	const std::string word = GetSelectedWord();
	if (OnWordSelected && !word.empty()) {
		// The handler's answer picks the animation: 1 or 2 for those of ShakeSelection, 0 or less
		// for none.
		const int kind = OnWordSelected(word);
		if (kind > 0) {
			ShakeSelection(kind);
		}
	}
	// Read before the selection is cleared, since OnPointUp is to learn whether there was one. The
	// shake above also needs the selection intact.
	const bool hadSelection = HasSelectedLetter();
	ClearSelectedLetters();
	if (OnPointUp) {
		OnPointUp(hadSelection);
	}
}

// Kind 1 swells each selected letter by 15 percent and back in 0.4 s, for example from 0.5 to
// 0.575. Kind 2 rocks it between -5 and 5 degrees. Other values do nothing.
void LetterWheel::ShakeSelection(int kind) {
	for (LetterUI* letter : selectedLetterUIs) {
		Engine::Transform* t = letter->transform();
		if (kind == 1) {
			const float scale = t->LocalScale().x;
			auto sequence = Engine::Tweens::MakeSequence();
			sequence->Append(Engine::TransformTweens::Scale(t, scale * 1.15f, 0.2));
			sequence->Append(Engine::TransformTweens::Scale(t, scale, 0.2));
			sequence->SetEase(Engine::Ease::Linear);
		} else if (kind == 2) {
			// Four yoyo legs of 0.1 s starting at -5 end at -5 again, so the completion turns the
			// letter back to 0.
			t->SetLocalRotation(-5);
			Engine::TransformTweens::LocalRotate(t, 5, 0.1)
			    ->SetEase(Engine::Ease::InOutQuad)
			    .SetLoops(4, Engine::LoopType::Yoyo)
			    .OnComplete([t] { Engine::TransformTweens::LocalRotate(t, 0, 0.01); });
		}
	}
}

// Shows a finger gliding along the word with dots between the letters, and repeats this until a
// drag is under way at the start of a round. For four letters a round takes 3 * 0.5 + 0.5 + 2.5 =
// 4.5 s. The arguments are copies because the routine outlives its caller's.
Engine::Routine LetterWheel::GuidAnimatorFinger(std::string word, bool isFirst, Engine::GameObject* finger,
                                                std::vector<std::vector<Engine::GameObject*>> dots) {
	// Adds a canvas group where none exists. Having passed every dot through here, the code below
	// can fetch their groups without a check.
	auto setAlpha = [](Engine::GameObject* object, float alpha) {
		auto* group = object->GetComponent<Engine::CanvasGroup>();
		(group ? group : object->AddComponent<Engine::CanvasGroup>())->alpha = alpha;
	};
	for (auto& list : dots) {
		for (Engine::GameObject* dot : list) {
			setAlpha(dot, 0);
			dot->SetActive(true);
		}
	}
	co_await Engine::Wait::Seconds(isFirst ? 1.2 : 0.5);
	const std::u16string letters = BoardData::ToBoardWord(word);
	while (state != State::Selecting) {
		// Rebuilt each round, since the letters may have been swapped during the pause. Of several
		// equal letters, the last in letterUIs is used.
		std::map<std::string, LetterUI*> byText;
		for (LetterUI* letter : letterUIs) {
			byText[letter->Content()] = letter;
		}
		setAlpha(finger, 1);
		ClearSelectedLetters();
		for (size_t i = 0; i + 1 < letters.size(); ++i) {
			auto a = byText.find(BoardData::ToUtf8(std::u16string(1, letters[i])));
			auto b = byText.find(BoardData::ToUtf8(std::u16string(1, letters[i + 1])));
			// Each pair of neighbouring letters needs its own list of dots, so a word of four
			// needs three lists. A letter absent from the wheel ends the guide as well.
			if (a == byText.end() || b == byText.end() || i >= dots.size()) {
				Log::Error(_LogTag, "The guide's word \"" + word + "\" is not on the wheel.");
				co_return;
			}
			const Vector2 from = LocalPosition(a->second);
			const Vector2 to = LocalPosition(b->second);
			const bool aligned = std::fabs(from.x - to.x) < 0.001f || std::fabs(from.y - to.y) < 0.001f;
			const int dotCount = std::min<int>(aligned ? 3 : 2, static_cast<int>(dots[i].size()));
			const float parts = aligned ? 6 : 5;
			for (int k = 0; k < dotCount; ++k) {
				// The dots sit evenly about the middle: at 2/6, 3/6 and 4/6 of the way for letters
				// in one row or column, and at 2/5 and 3/5 otherwise. A shorter list of dots
				// limits their number.
				const float f = static_cast<float>(k + 2) / parts;
				auto* rect = Engine::RectTransform::Of(dots[i][static_cast<size_t>(k)]);
				const Engine::Vector3 world =
				    transform()->TransformPoint({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, 1});
				rect->SetPosition(world);
			}
			Engine::Transform* fingerT = finger->GetTransform();
			if (!a->second->IsSelected()) {
				fingerT->SetPosition(transform()->TransformPoint({from.x, from.y, 0}));
			}
			if (!b->second->IsSelected()) {
				Engine::TransformTweens::Move(fingerT, transform()->TransformPoint({to.x, to.y, 0}), 0.5);
				for (int k = 0; k < dotCount; ++k) {
					auto* group = dots[i][static_cast<size_t>(k)]->GetComponent<Engine::CanvasGroup>();
					// Delays of 0.1, 0.2 and 0.3 s make the dots appear one after another while
					// the finger travels for 0.5 s.
					Engine::UiTweens::Fade(group, 1, 0.1)->SetDelay(0.1 * (k + 1));
				}
			}
			co_await Engine::Wait::Seconds(0.5);
		}
		co_await Engine::Wait::Seconds(0.5);
		ClearSelectedLetters();
		setAlpha(finger, 0);
		for (auto& list : dots) {
			for (Engine::GameObject* dot : list) {
				setAlpha(dot, 0);
			}
		}
		co_await Engine::Wait::Seconds(2.5);
	}
}

void LetterWheel::Guid(const std::string& word, bool isFirst) {
	Log::Info(_LogTag, "动画引导");
	StartCoroutine(GuideLetters(word, isFirst));
}

// Plays the word once by lighting its letters 0.2 s apart. It fills selectedLetterUIs directly
// instead of going through SelectAt, so no sound plays and OnSelectedLettersUpdated is not called.
Engine::Routine LetterWheel::GuideLetters(std::string word, bool isFirst) {
	co_await Engine::Wait::Seconds(isFirst ? 1.2 : 0.5);
	// A player who began during the opening wait needs no guide, and the selection is left
	// untouched.
	if (state == State::Selecting) {
		co_return;
	}
	std::map<std::string, LetterUI*> byText;
	for (LetterUI* letter : letterUIs) {
		byText[letter->Content()] = letter;
	}
	ClearSelectedLetters();
	auto select = [&](char16_t character) {
		auto found = byText.find(BoardData::ToUtf8(std::u16string(1, character)));
		// A character that is not on the wheel, or whose letter is already lit, adds nothing,
		// though its 0.2 s still pass.
		if (found != byText.end() && !found->second->IsSelected()) {
			selectedLetterUIs.push_back(found->second);
			found->second->SetSelected(selectedTextColor);
			RedrawLine(nullptr);
		}
	};
	const std::u16string letters = BoardData::ToBoardWord(word);
	for (size_t i = 0; i < letters.size(); ++i) {
		select(letters[i]);
		co_await Engine::Wait::Seconds(0.2);
		if (state == State::Selecting) {
			co_await Engine::Wait::Seconds(0.3);
			ClearSelectedLetters();
			co_return;
		}
	}
	// Keeps the complete word visible for a moment before it is cleared.
	co_await Engine::Wait::Seconds(0.3);
	ClearSelectedLetters();
}

} // namespace Gridwell
