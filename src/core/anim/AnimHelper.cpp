/*
 * Starts tweens that show, hide or reskin UI objects. The show and hide helpers tag their tweens
 * with the object through Owned and kill those already tagged with it before starting anew.
 * Completion callbacks hold a Ref and look the object up again, because it may be gone by the time
 * the tween ends. FadeSkinAnim chooses between a direct swap and two cross-fades that use a
 * temporary clone image; those fades are not tagged, so a show or hide does not replace them.
 */
#include "core/anim/AnimHelper.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Pelkan {

namespace {

// The helpers' tweens have the object as their target, so a new show or hide can replace them without
// touching tweens that others run on the same transform or group.
template <class TweenPtr>
TweenPtr Owned(Engine::GameObject* obj, TweenPtr tween) {
	if (tween) {
		tween->SetTarget(obj);
	}
	return tween;
}

} // namespace

void AnimHelper::AnimShowByZoom(Engine::GameObject* obj) {
	AnimShowByZoom(obj, {0.7f, 0.7f, 0.7f}, 0.2f, 0);
}

void AnimHelper::AnimShowByZoom(Engine::GameObject* obj, Engine::Vector3 begin, float duration, float delay) {
	if (!obj) {
		return;
	}
	Engine::Tweens::Kill(obj);
	Engine::Transform* transform = obj->GetTransform();
	Engine::Ref<Engine::GameObject> ref(obj);
	// The begin scale is reached by a 0.01 s tween and the object is activated only afterwards, so
	// an inactive object does not appear at its old scale first.
	Owned(obj, Engine::TransformTweens::Scale(transform, begin, 0.01))->OnComplete([ref, duration, delay] {
		Engine::GameObject* live = ref.Get();
		if (!live) {
			return;
		}
		live->SetActive(true);
		auto grow = Owned(live, Engine::TransformTweens::Scale(live->GetTransform(), Engine::Vector3::One(), duration));
		grow->SetEase(Engine::Ease::Linear).SetUnscaled();
		// The object is already active here, so during the delay it stands at the begin scale.
		if (delay > 0) {
			grow->SetDelay(delay);
		}
	});
}

void AnimHelper::AnimShowByFade(Engine::GameObject* obj, float beginValue, float duration) {
	if (!obj) {
		return;
	}
	auto* group = obj->GetComponent<Engine::CanvasGroup>();
	if (!group) {
		obj->SetActive(true);
		return;
	}
	Engine::Tweens::Kill(obj);
	// An inactive object could flash at its old alpha when activated, so the alpha is set to zero
	// first. The fade itself then starts from beginValue.
	if (!obj->ActiveSelf()) {
		group->alpha = 0;
		obj->SetActive(true);
	}
	auto fade = Owned(obj, Engine::UiTweens::Fade(group, 1.0f, duration));
	fade->From(beginValue).SetUnscaled();
}

void AnimHelper::AnimHideByFade(Engine::GameObject* obj, float duration) {
	if (!obj) {
		return;
	}
	auto* group = obj->GetComponent<Engine::CanvasGroup>();
	if (!group) {
		obj->SetActive(false);
		return;
	}
	Engine::Tweens::Kill(obj);
	Engine::Ref<Engine::GameObject> ref(obj);
	Owned(obj, Engine::UiTweens::Fade(group, 0.0f, duration))->SetUnscaled().OnComplete([ref] {
		// The group's alpha stays at zero after this; AnimShowByFade raises it again on the next
		// show.
		if (Engine::GameObject* live = ref.Get()) {
			live->SetActive(false);
		}
	});
}

void AnimHelper::AnimHide(Engine::GameObject* obj, float duration) {
	if (!obj || !obj->ActiveSelf()) {
		return;
	}
	Engine::Tweens::Kill(obj);
	Engine::Ref<Engine::GameObject> ref(obj);
	Owned(obj, Engine::TransformTweens::Scale(obj->GetTransform(), 0.0f, duration))->SetUnscaled().OnComplete([ref] {
		Engine::GameObject* live = ref.Get();
		if (!live) {
			return;
		}
		// Deactivating comes first so that the return to full size is not seen. The scale goes
		// back to one, not to whatever it was before the shrink.
		live->SetActive(false);
		Owned(live, Engine::TransformTweens::Scale(live->GetTransform(), Engine::Vector3::One(), 0.01));
	});
}

namespace {

// A null object, such as a missing parent, counts as having no group.
bool HasRowOrColumn(const Engine::GameObject* object) {
	return object && object->GetComponent<Engine::HorizontalOrVerticalLayoutGroup>() != nullptr;
}

// An inactive image object "cloneBG" under parent, to be set up and then activated.
Engine::Image* MakeClone(Engine::GameObject* parent) {
	Engine::GameObject* clone = Engine::RectTransform::Create("cloneBG", parent);
	clone->SetActive(false);
	return clone->AddComponent<Engine::Image>();
}

// The clone may already be gone, for example together with its parent, so it is looked up before
// being destroyed.
void DestroyClone(const Engine::Ref<Engine::GameObject>& clone) {
	if (Engine::GameObject* live = clone.Get()) {
		Engine::GameObject::Destroy(live);
	}
}

// A clone beside an image that its layout group positions: it shows the new sprite behind the image while
// the image fades out, takes the sprite and fades back in.
void FadeBesideLaidOutImage(Engine::Image* image, std::shared_ptr<const Engine::Sprite> sprite) {
	Engine::GameObject* own = image->gameObject();
	Engine::Image* clone = MakeClone(own->Parent());
	Engine::GameObject* cloneObject = clone->gameObject();
	// An image with its own canvas is sorted by that canvas, so the clone needs one too, one order
	// lower to stay behind: 5 gives 4.
	if (auto* canvas = own->GetComponent<Engine::Canvas>()) {
		auto* cloneCanvas = cloneObject->AddComponent<Engine::Canvas>();
		cloneCanvas->SetOverrideSorting(canvas->overrideSorting());
		cloneCanvas->SetSortingOrder(canvas->sortingOrder() - 1);
	}
	size_t index = own->SiblingIndex();
	// Earlier siblings are drawn first, so the clone has to come before the image. For an image at
	// 3 the clone goes to 2; for one at 0 it takes 0 and the image moves up.
	cloneObject->SetSiblingIndex(index > 0 ? index - 1 : index);
	Engine::RectTransform* from = Engine::RectTransform::Of(own);
	Engine::RectTransform* to = Engine::RectTransform::Of(cloneObject);
	if (from) {
		to->SetAnchorMin(from->anchorMin());
		to->SetAnchorMax(from->anchorMax());
		to->SetPivot(from->pivot());
		to->SetAnchoredPosition(from->anchoredPosition());
		to->SetLocalPosition(from->LocalPosition());
		to->SetSizeDelta(from->sizeDelta());
	}
	to->SetLocalScale(own->GetTransform()->LocalScale());
	clone->SetType(image->type());
	clone->SetSprite(sprite);
	cloneObject->SetActive(true);

	Engine::Ref<Engine::Image> ref(image);
	Engine::Ref<Engine::GameObject> cloneRef(cloneObject);
	// The callback shares ownership of the sprite, which keeps it alive until the image takes it.
	Engine::UiTweens::Fade(image, 0.0f, 1)->OnComplete([ref, cloneRef, sprite] {
		Engine::Image* live = ref.Get();
		// With the image gone there is no second fade to remove the clone, so it is removed here.
		if (!live) {
			DestroyClone(cloneRef);
			return;
		}
		live->SetSprite(sprite);
		// The clone stays until the image is opaque again, so the new sprite remains in view
		// throughout.
		Engine::UiTweens::Fade(live, 1.0f, 0.1)->OnComplete([cloneRef] { DestroyClone(cloneRef); });
	});
}

// A clone over the image keeps the old sprite and fades out, uncovering the new one.
void FadeOverImage(Engine::Image* image, std::shared_ptr<const Engine::Sprite> sprite) {
	Engine::Image* clone = MakeClone(image->gameObject());
	Engine::GameObject* cloneObject = clone->gameObject();
	// As a child the clone is drawn over the image, and as the first child it stays beneath the
	// image's other children.
	cloneObject->SetAsFirstSibling();
	Engine::RectTransform* rect = Engine::RectTransform::Of(cloneObject);
	// Anchors on the parent's corners with zero offsets stretch the clone over the whole image,
	// whatever its size.
	rect->SetAnchorMin({0, 0});
	rect->SetAnchorMax({1, 1});
	rect->SetPivot({0.5f, 0.5f});
	rect->SetOffsetMin({0, 0});
	rect->SetOffsetMax({0, 0});
	rect->SetLocalPosition({0, 0, 0});
	rect->SetLocalScale(Engine::Vector3::One());
	clone->SetType(image->type());
	// The clone must take the old sprite and become active before the image switches, or the new
	// sprite would show at once and the fade would start from the wrong picture.
	clone->SetSprite(image->sprite());
	cloneObject->SetActive(true);
	image->SetSprite(std::move(sprite));
	Engine::Ref<Engine::GameObject> cloneRef(cloneObject);
	Engine::UiTweens::Fade(clone, 0.0f, 1)->OnComplete([cloneRef] { DestroyClone(cloneRef); });
}

} // namespace

void AnimHelper::FadeSkinAnim(Engine::RectTransform* transform, Engine::Image* backgroundImage,
                              std::shared_ptr<const Engine::Sprite> sprite) {
	if (!transform || !backgroundImage || !backgroundImage->gameObject()) {
		return;
	}
	Engine::GameObject* own = backgroundImage->gameObject();
	// A row or column group on the image's own object would lay out a child clone as one of its
	// items, so this case uses a sibling instead.
	if (own == transform->gameObject() && HasRowOrColumn(own)) {
		// Here a sibling clone would be laid out as well and push the others aside, which leaves
		// only the direct swap.
		if (HasRowOrColumn(own->Parent())) {
			backgroundImage->SetSprite(std::move(sprite));
			return;
		}
		FadeBesideLaidOutImage(backgroundImage, std::move(sprite));
		return;
	}
	FadeOverImage(backgroundImage, std::move(sprite));
}

} // namespace Pelkan
