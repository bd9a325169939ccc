/*
 * Builds and drives one letter slot, which shows one of two stacked backgrounds. Create wires the
 * three child references that the other methods rely on, so slots have to come from it.
 */
#include "play/words/SecretCharacterItem.h"

#include "core/pages/ViewKit.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/board/BoardData.h"

namespace Gridwell {

Engine::GameObject* SecretCharacterItem::Create(Engine::GameObject* parent) {
	Engine::GameObject* root = Engine::RectTransform::Create("SecretCharacterItem", parent);
	Engine::RectTransform::Of(root)->SetSizeDelta({110, 110});
	auto* item = root->AddComponent<SecretCharacterItem>();
	item->defaultBackgroundImage =
	    ViewKit::AddImage(ViewKit::Fill("default", root), ViewKit::Icon("panel"), Engine::Color{0.42f, 0.45f, 0.55f, 1});
	item->foundBackgroundImage =
	    ViewKit::AddImage(ViewKit::Fill("found", root), ViewKit::Icon("panel"), Engine::Color{0.05f, 0.52f, 0.41f, 1});
	item->characterText = ViewKit::AddLabel(root, "", 64, Engine::Color::White());
	return root;
}

// Sets both backgrounds every time, since a pooled slot may still carry the state of its last
// letter.
void SecretCharacterItem::Initial(char16_t character, bool isFound) {
	characterText->SetText(BoardData::ToUtf8(std::u16string(1, character)));
	defaultBackgroundImage->gameObject()->SetActive(!isFound);
	foundBackgroundImage->gameObject()->SetActive(isFound);
}

const std::string& SecretCharacterItem::CharacterText() const {
	return characterText->text();
}

// The active background is the only record of the state; no separate flag can drift from what is
// drawn.
bool SecretCharacterItem::IsFound() const {
	return foundBackgroundImage->gameObject()->ActiveSelf();
}

} // namespace Gridwell
