#pragma once

#include "core/pages/Popup.h"
#include "platform/scene/ObjectTemplate.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class GameObject;
class InputField;
class RectTransform;
} // namespace Engine

namespace Pelkan {
class ObjPool;
}

namespace Gridwell {

class InnerHeadImageItemUI;
class KvButton;

// "EditProfilePopup": the nickname and the avatar, chosen among the built-in head images and the
// social picture when it is on disk. A change goes into the profile, raises "EditProfile" and is
// patched into the cloud record; the popup then closes not cancelled, and cancelled when nothing
// changed. The profile is saved with the next save. Main thread only.
class EditProfilePopup : public Pelkan::Popup {
public:
	// Scene references.
	Engine::InputField* inputText = nullptr;
	KvButton* confirmButton = nullptr;
	Engine::ObjectTemplate itemPrfab;
	Engine::RectTransform* itemContainer = nullptr;
	Engine::GameObject* scrollRect = nullptr;

	void BuildView();

	std::string Id() const override { return "EditProfilePopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;

	void SetSelected(InnerHeadImageItemUI* item);
	void Confirm();

	// The items of this show by image name, in the order they were added.
	const std::vector<std::pair<std::string, InnerHeadImageItemUI*>>& Images() const { return _Images; }

	static constexpr const char* _LogTag = "EditProfilePopup";

private:
	InnerHeadImageItemUI* Find(const std::string& name) const;
	void ClearItems();

	std::unique_ptr<Pelkan::ObjPool> _ObjPool;
	std::vector<std::pair<std::string, InnerHeadImageItemUI*>> _Images;
};

} // namespace Gridwell
