/*
 * Shows one letter tile and plays its background changes, hint effects and motions. Setup has to
 * run first: it triggers the one-time Initial, records the rest scale and position that later
 * pulses and shakes return to, and clears an old hint. From then on isHintDisplayed decides which
 * background an unselected tile falls back to, and the hint methods switch it together with the
 * three particle objects. Background sprites pass through ShowBackground, which keeps the current
 * look when a sprite is null.
 */
#include "play/grid/GridLetterTile.h"

#include "core/anim/UIAnimation.h"
#include "core/themes/FrequencySpriteSource.h"
#include "core/themes/KvImage.h"
#include "core/themes/ThemeManager.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/board/BoardData.h"

namespace Gridwell {

namespace {

constexpr double HINT_FLIGHT_SECONDS = 0.3;

void SetParticleOrder(Engine::GameObject* object, int layer) {
	if (auto* particles = object ? object->GetComponent<Engine::ParticleSystem>() : nullptr) {
		particles->SetSortingOrder(layer);
	}
}

} // namespace

void GridLetterTile::Setup(char16_t letter) {
	LetterTile::Setup(letter);
	scale = {transform()->LocalScale().x, transform()->LocalScale().y};
	position = RectT() ? RectT()->anchoredPosition() : Engine::Vector2{};
	// Undoes the fade of Remove, which leaves a pooled tile fully transparent.
	CG()->alpha = 1;
	std::shared_ptr<const Engine::Sprite> sprite;
	if (letter != 0) {
		if (FrequencySpriteSource* source = FrequencySpriteSource::Instance()) {
			sprite = source->GetCharacterSprite(BoardData::ToUtf8(std::u16string(1, letter)));
		}
	}
	if (letterImage) {
		letterImage->SetSprite(sprite);
		letterImage->gameObject()->SetActive(sprite != nullptr);
	}
	if (letterText) {
		// The label is the fallback when there is no sprite source or it has no sprite for this
		// letter. This also turns a label back on that Remove switched off.
		letterText->gameObject()->SetActive(sprite == nullptr);
	}
	// Must be cleared before SetSelected, which would otherwise pick the hint background and leave
	// the old particles on.
	isHintDisplayed = false;
	SetSelected(false, false);
}

void GridLetterTile::Initial() {
	if (backgroundImage) {
		_BkgImage = backgroundImage->gameObject()->GetComponent<KvImage>();
	}
	if (_BkgImage) {
		// Initial runs once per tile, so the handler is added once and survives pooling. The Ref
		// turns it into a no-op after the tile is destroyed.
		Engine::Ref<GridLetterTile> self(this);
		_BkgImage->ChangeSkinAction.Add([self](std::shared_ptr<SkinElement>) {
			if (self) {
				self->ChangeSkin(false);
			}
		});
	}
	LetterTile::Initial();
}

void GridLetterTile::ChangeSkin(bool playAnim) {
	if (ThemeManager* themes = ThemeManager::Instance()) {
		// Leaves the target as it was when the id is empty or the theme has no sprite for it, so a
		// missing element keeps the previous picture.
		auto reload = [themes](const std::string& id, std::shared_ptr<const Engine::Sprite>& target) {
			if (id.empty()) {
				return;
			}
			if (std::shared_ptr<SkinElement> skin = themes->GetSkin(id); skin && skin->sprite) {
				target = skin->sprite;
			}
		};
		reload(normalBkgThemeId, normalImage);
		reload(selectedBkgThemeId, selectedImage);
		reload(hintBkgThemeId, hintImage);
	}
	ShowBackground(isHintDisplayed ? hintImage : normalImage);
}

void GridLetterTile::SetSelected(bool isSelected, bool justSelected) {
	ShowBackground(isSelected ? selectedImage : isHintDisplayed ? hintImage : normalImage);
	// On a hinted tile the glow stays on through selection; otherwise leftover effects are
	// switched off.
	if (!isHintDisplayed) {
		SetEffect(searchMoveParticle, false);
		SetEffect(searchBurstParticle, false);
		SetEffect(searchStayParticle, false);
	}
	if (justSelected) {
		Pulse(scale.x, scale.y, pulseAmount, pulseForce, pulseAnimDuration);
	}
}

void GridLetterTile::ShowHint(bool animate, Engine::RectTransform* searchToolRect) {
	if (searchToolRect && searchMoveParticle) {
		Engine::Transform* flying = searchMoveParticle->GetTransform();
		// The particle is placed at the tool before it is switched on, so it does not appear at
		// its old spot first. isHintDisplayed stays false until ArriveHint, 0.3 seconds later.
		flying->SetPosition(searchToolRect->Position());
		SetEffect(searchMoveParticle, true);
		Engine::Ref<GridLetterTile> self(this);
		auto tween = Engine::TransformTweens::Move(flying, transform()->Position(), HINT_FLIGHT_SECONDS);
		tween->SetEase(Engine::Ease::Linear);
		tween->OnComplete([self] {
			if (self) {
				self->ArriveHint();
			}
		});
		return;
	}
	isHintDisplayed = true;
	ShowBackground(hintImage);
	SetEffect(searchBurstParticle, animate);
	SetEffect(searchStayParticle, true);
}

void GridLetterTile::ArriveHint() {
	SetEffect(searchBurstParticle, true);
	SetEffect(searchStayParticle, true);
	isHintDisplayed = true;
	ShowBackground(hintImage);
	SetEffect(searchMoveParticle, false);
	searchMoveParticle->GetTransform()->SetPosition(transform()->Position());
}

void GridLetterTile::HideHint() {
	isHintDisplayed = false;
	ShowBackground(normalImage);
	SetEffect(searchMoveParticle, false);
	SetEffect(searchBurstParticle, false);
	SetEffect(searchStayParticle, false);
}

void GridLetterTile::SetMask(bool showMask) {
	if (backgroundMask) {
		backgroundMask->gameObject()->SetActive(showMask);
	}
}

void GridLetterTile::SetTileParticleRenderLayer(int layer) {
	for (const Engine::Ref<Engine::GameObject>& effect :
	     {searchMoveParticle, searchBurstParticle, searchStayParticle}) {
		if (!effect) {
			continue;
		}
		SetParticleOrder(effect.Get(), layer);
		for (Engine::GameObject* child : effect->Children()) {
			SetParticleOrder(child, layer);
		}
	}
}

void GridLetterTile::ShakeX() {
	// The zero-argument ShakeX hides the base overloads, so the class name is needed to reach the
	// base one. The same holds for ShakeY and Twist.
	LetterTile::ShakeX(position.x, shakeAmount, shakeForce, shakeAnimDuration);
}

void GridLetterTile::ShakeY() {
	LetterTile::ShakeY(position.y, shakeAmount, shakeForce, shakeAnimDuration);
}

void GridLetterTile::Twist() {
	LetterTile::Twist(twistAmount, twistForce, twistAnimDuration);
}

void GridLetterTile::Remove(std::function<void(Engine::GameObject*)> finished) {
	if (letterText) {
		letterText->gameObject()->SetActive(false);
	}
	Pelkan::UIAnimation* fade = Pelkan::UIAnimation::Alpha(gameObject(), 0, fadeAnimDuration);
	fade->style = Pelkan::UIAnimation::Style::EaseOut;
	fade->OnAnimationFinished = std::move(finished);
	fade->Play();
}

void GridLetterTile::Move(Engine::Vector2 toPos, std::function<void()> finished) {
	Pelkan::UIAnimation* moveX = Pelkan::UIAnimation::PositionX(transform(), toPos.x, moveAnimDuration);
	moveX->OnAnimationFinished = nullptr;
	moveX->Play();
	Pelkan::UIAnimation* moveY = Pelkan::UIAnimation::PositionY(transform(), toPos.y, moveAnimDuration);
	moveY->OnAnimationFinished = nullptr;
	// Both axes take the same time, so the callback hangs on the Y animation alone and runs once.
	// An empty one is not wrapped, since calling an empty std::function throws.
	if (finished) {
		moveY->OnAnimationFinished = [finished = std::move(finished)](Engine::GameObject*) { finished(); };
	}
	moveY->Play();
	// Set at once, not on arrival, so a shake started during the move already swings around the
	// new place.
	position = toPos;
}

void GridLetterTile::ShowBackground(const std::shared_ptr<const Engine::Sprite>& sprite) {
	if (backgroundImage && sprite) {
		backgroundImage->SetSprite(sprite);
	}
}

void GridLetterTile::SetEffect(const Engine::Ref<Engine::GameObject>& effect, bool on) {
	if (effect && effect->ActiveSelf() != on) {
		effect->SetActive(on);
	}
}

} // namespace Gridwell
