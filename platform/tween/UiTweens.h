#pragma once

#include "platform/render/Color.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Vector.h"
#include "platform/tween/ColorValue.h"
#include "platform/tween/Tweens.h"

#include <memory>
#include <string>

namespace Engine {

// Ready-made tweens of the UI toolkit's parts, written against the members they use so that this library
// needs no link to the toolkit: a rectangle's anchored position (anchoredPosition), a canvas group's alpha
// (alpha, a field or a property), a graphic's colour (color: images and texts), a text's number (SetText) and a scroll
// view's normalized position (normalizedPosition). Each tween has the part as its target and stops silently once the
// part's object is destroyed. Null when the part is null.
class UiTweens {
public:
	using FloatTween = std::shared_ptr<Tweener<float>>;

	// Anchored position, whole or one axis.
	template <class Rect>
	static std::shared_ptr<Tweener<Vector2>> AnchorPos(Rect* rect, Vector2 end, double duration) {
		return Make<Vector2>(
		    rect, [](Rect* r) { return r->anchoredPosition(); }, [](Rect* r, Vector2 v) { r->SetAnchoredPosition(v); },
		    end, duration);
	}
	template <class Rect>
	static FloatTween AnchorPosX(Rect* rect, float end, double duration) {
		return Make<float>(
		    rect, [](Rect* r) { return r->anchoredPosition().x; },
		    [](Rect* r, float x) {
			    r->SetAnchoredPosition({x, r->anchoredPosition().y});
		    },
		    end, duration);
	}
	template <class Rect>
	static FloatTween AnchorPosY(Rect* rect, float end, double duration) {
		return Make<float>(
		    rect, [](Rect* r) { return r->anchoredPosition().y; },
		    [](Rect* r, float y) {
			    r->SetAnchoredPosition({r->anchoredPosition().x, y});
		    },
		    end, duration);
	}

	// Alpha of a canvas group, or of a graphic's colour.
	template <class Part>
	static FloatTween Fade(Part* part, float end, double duration) {
		if constexpr (requires(Part * p) { p->SetAlpha(1.0f); }) {
			return Make<float>(
			    part, [](Part* p) { return p->alpha(); }, [](Part* p, float a) { p->SetAlpha(a); }, end, duration);
		} else if constexpr (requires(Part * p) { p->alpha = 1.0f; }) {
			return Make<float>(
			    part, [](Part* p) { return p->alpha; }, [](Part* p, float a) { p->alpha = a; }, end, duration);
		} else {
			return Make<float>(
			    part, [](Part* p) { return p->color().a; },
			    [](Part* p, float a) {
				    Engine::Color c = p->color();
				    c.a = a;
				    p->SetColor(c);
			    },
			    end, duration);
		}
	}

	// The whole colour of a graphic.
	template <class Graphic>
	static std::shared_ptr<Tweener<Engine::Color>> ColorTo(Graphic* graphic, Engine::Color end, double duration) {
		return Make<Engine::Color>(
		    graphic, [](Graphic* g) { return g->color(); }, [](Graphic* g, Engine::Color c) { g->SetColor(c); }, end,
		    duration);
	}

	// Counts whole numbers from one value to another in a text.
	template <class Text>
	static std::shared_ptr<Tweener<int>> Counter(Text* text, int from, int to, double duration) {
		auto tween = Make<int>(
		    text, [from](Text*) { return from; }, [](Text* t, int v) { t->SetText(std::to_string(v)); }, to, duration);
		if (tween) {
			tween->From(from);
		}
		return tween;
	}

	// A scroll view's normalized position (0..1 on each axis).
	template <class Scroll>
	static std::shared_ptr<Tweener<Vector2>> NormalizedPos(Scroll* scroll, Vector2 end, double duration) {
		return Make<Vector2>(
		    scroll, [](Scroll* s) { return s->normalizedPosition(); },
		    [](Scroll* s, Vector2 v) { s->SetNormalizedPosition(v); }, end, duration);
	}

private:
	template <class T, class Part, class Get, class Set>
	static std::shared_ptr<Tweener<T>> Make(Part* part, Get get, Set set, T end, double duration) {
		if (!part) {
			return nullptr;
		}
		std::weak_ptr<const void> life;
		bool linked = true;
		if constexpr (requires(Part * p) { p->LifeToken(); }) {
			life = part->LifeToken();
		} else if (part->gameObject()) {
			life = part->gameObject()->LifeToken();
		} else {
			linked = false;
		}
		auto tween =
		    Tweens::To<T>([part, get] { return get(part); }, [part, set](T value) { set(part, value); }, end, duration);
		tween->SetTarget(part);
		if (linked) {
			tween->SetLink([life] { return !life.expired(); });
		}
		return tween;
	}
};

} // namespace Engine
