/*
 * Lets the player type a nickname and choose one avatar, then saves the changes. Each showing
 * rebuilds the avatar choices from the image cache into pooled items, and _Images pairs each
 * stored name with its item. SetSelected keeps a single item marked, and Confirm reads the mark
 * and the text field back into UserInfo. A real change is then announced, logged and passed to the
 * update hook before the popup closes.
 */
#include "progression/profile/EditProfilePopup.h"

#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/framework/ObjPool.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/cache/CacheHelper.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ResPath.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "progression/hooks/ProgressionHooks.h"
#include "progression/profile/InnerHeadImageItemUI.h"

#include <random>

namespace Gridwell {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
namespace Format = Engine::Format;

namespace {

constexpr Color INK = Color::FromRgb(0x3B2A1A);

} // namespace

void EditProfilePopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, 0}, {960, 1180});
	Kit::PanelTitle(panel, {0, -90}, {800, 100}, "EDIT PROFILE", 62, INK);
	closeButton =
	    Kit::MakeButton<KvButton>("Close", panel, {1, 1}, {-70, -70}, {100, 100}, Kit::Icon("button_red"), "X", 50)
	        ->gameObject();

	GameObject* nameCaption = Kit::Rect("NameCaption", panel, {0.5f, 1}, {0, -200}, {820, 60});
	Kit::AddLabel(nameCaption, "Nickname", 40, INK, Engine::Text::FontStyle::Normal);
	GameObject* field = Kit::Rect("InputText", panel, {0.5f, 1}, {0, -290}, {820, 110});
	Kit::AddPanel(field, Color::FromRgb(0xF4E9D2));
	GameObject* hint = Kit::Rect("Placeholder", field, {0.5f, 0.5f}, {0, 0}, {780, 100});
	Engine::Text* placeholder =
	    Kit::AddLabel(hint, "Type your name", 44, Color{0.23f, 0.16f, 0.1f, 0.75f}, Engine::Text::FontStyle::Normal);
	GameObject* typed = Kit::Rect("Text", field, {0.5f, 0.5f}, {0, 0}, {780, 100});
	Engine::Text* shown = Kit::AddLabel(typed, "", 48, INK, Engine::Text::FontStyle::Normal);
	// The field draws through the two labels made above it: one for the typed text, the other for
	// the hint.
	inputText = field->AddComponent<Engine::InputField>();
	inputText->SetTextComponent(shown);
	inputText->SetPlaceholder(placeholder);

	GameObject* avatarCaption = Kit::Rect("AvatarCaption", panel, {0.5f, 1}, {0, -400}, {820, 60});
	Kit::AddLabel(avatarCaption, "Avatar", 40, INK, Engine::Text::FontStyle::Normal);
	scrollRect = Kit::Rect("Scroll", panel, {0.5f, 1}, {0, -700}, {860, 520});
	Kit::AddPanel(scrollRect, Color{1, 1, 1, 0.01f});
	scrollRect->AddComponent<Engine::RectMask2D>();
	auto* scroll = scrollRect->AddComponent<Engine::ScrollRect>();
	scroll->horizontal = false;
	GameObject* content = Engine::RectTransform::Create("Content", scrollRect);
	Engine::RectTransform* grid = Engine::RectTransform::Of(content);
	// The grid hangs from the top edge and takes the full width of 860. Four cells need 4 * 170 +
	// 3 * 24 = 752 and a fifth would need 946, so a row holds four.
	grid->SetAnchorMin({0, 1});
	grid->SetAnchorMax({1, 1});
	grid->SetPivot({0.5f, 1});
	grid->SetSizeDelta({0, 540});
	auto* layout = content->AddComponent<Engine::GridLayoutGroup>();
	layout->SetCellSize({170, 170});
	layout->SetSpacing({24, 24});
	layout->SetChildAlignment(Engine::TextAnchor::UpperCenter);
	scroll->SetContent(grid);
	itemContainer = grid;
	itemPrfab = &InnerHeadImageItemUI::Build;

	confirmButton = Kit::MakeButton<KvButton>("Confirm", panel, {0.5f, 0}, {0, 120}, {420, 130},
	                                          Kit::Icon("button_green"), "CONFIRM", 52);
}

void EditProfilePopup::Initialize() {
	// confirmButton doubles as the sign that the view exists. The pool below needs scrollRect and
	// itemPrfab, so the view has to come first.
	if (!confirmButton)
		BuildView();
	Pelkan::Popup::Initialize();
	Engine::Transform* pool = Pelkan::ObjPool::CreatePoolContainer(scrollRect->GetTransform(), Id() + "Pool");
	_ObjPool = std::make_unique<Pelkan::ObjPool>(itemPrfab, 5, pool);
	confirmButton->AddListener([this] { Confirm(); });
}

void EditProfilePopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	UserInfo& user = UserInfo::Instance();
	inputText->gameObject()->SetActive(true);
	if (!user.UserName().empty()) {
		inputText->SetText(user.UserName());
		inputText->ActivateInputField();
	} else {
		inputText->SetText("");
	}
	// Starts from an empty grid, so choices from an earlier showing are neither repeated nor left
	// selected.
	ClearItems();
	CacheHelper* cache = CacheHelper::Instance();
	std::vector<std::pair<std::string, CacheHelper::SpriteRef>> images;
	if (cache) {
		cache->GetInnerHeaImages();
		images = cache->InnerHeadImage();
	}
	Log::Info(_LogTag, "Facebook图像:" + user.FacebookHeadImage());
	// Counted before the social picture is added, so the log reports the built-in images alone.
	const size_t builtIn = images.size();
	bool withSocial = false;
	if (!images.empty()) {
		if (!user.FacebookHeadImage().empty() && cache)
			// Under the key the social picture was downloaded as, so a stored picture is found.
			if (auto picture = cache->GetHeadImage("FacebookHeadImage", UserInfoEx::GetKey(user),
			                                       user.FacebookHeadImage(), 100, 100, ".jpg")) {
				// Placed first, which makes it the fallback choice below. Its name is the
				// picture's address, and that is what Confirm stores if it is chosen.
				images.insert(images.begin(), {user.FacebookHeadImage(), picture});
				withSocial = true;
			}
		for (const auto& [name, sprite] : images) {
			auto* item = _ObjPool->GetObject<InnerHeadImageItemUI>(itemContainer);
			if (!item)
				continue;
			// Items report a tap through SetSelected instead of marking themselves, so the
			// previous choice can be cleared.
			item->Initial(sprite, name, [this](InnerHeadImageItemUI* chosen) { SetSelected(chosen); });
			_Images.emplace_back(name, item);
		}
		itemContainer->SetLocalPosition({0, 0, 0});
		if (!_Images.empty()) {
			const std::string& stored = user.HeadImage();
			// With no stored avatar, one is picked at random. It counts as a normal selection, so
			// confirming without touching the grid saves it.
			if (stored.empty()) {
				static std::mt19937 random{std::random_device{}()};
				const size_t at = std::uniform_int_distribution<size_t>(0, _Images.size() - 1)(random);
				// A built-in name is looked up among the choices. A stored name without the
				// prefix, or one no longer offered, selects the first item, which is the social
				// picture when there is one.
				_Images[at].second->SeStatus(true);
			} else if (InnerHeadImageItemUI* same =
			               Format::StartsWith(stored, ResPath::InnerHeadImageNamePrefix) ? Find(stored) : nullptr) {
				SetSelected(same);
			} else {
				SetSelected(_Images.front().second);
			}
		}
	}
	Log::Info(_LogTag, withSocial ? Format::Fill("内置图像总数:{0},Facebook头像1个", static_cast<int>(builtIn))
	                              : Format::Fill("内置图像总数:{0}", static_cast<int>(builtIn)));
}

// Clears every mark before setting one, since Confirm takes the first marked item it finds. A null
// or already marked item changes nothing, so tapping the current choice does not deselect it.
void EditProfilePopup::SetSelected(InnerHeadImageItemUI* item) {
	if (!item || item->HasSelected())
		return;
	for (auto& entry : _Images)
		entry.second->SeStatus(false);
	item->SeStatus(true);
}

void EditProfilePopup::Confirm() {
	const std::string typed = inputText->text();
	// An empty name is not accepted: nothing is saved and the popup stays open.
	if (typed.empty())
		return;
	UserInfo& user = UserInfo::Instance();
	// Collects the changes for the log and also tells whether there were any. If both name and
	// avatar change, the two parts are joined by a comma.
	std::string message;
	if (typed != user.Name()) {
		message = "修改昵称:" + user.Name() + "-->" + typed;
		user.SetUserName(typed);
	}
	for (const auto& [name, item] : _Images) {
		if (!item->HasSelected())
			continue;
		// Choosing the stored avatar again is not a change. The loop ends at the marked item
		// either way.
		if (name != user.HeadImage()) {
			const std::string change = "修改图像:" + user.HeadImage() + "-->" + name;
			message = message.empty() ? change : message + "," + change;
			user.SetHeadImage(name);
		}
		break;
	}
	if (message.empty()) {
		Log::Info(_LogTag, "信息没有做任何修改");
		// Closes with true, while a saved edit closes with false, so the opener can tell whether
		// anything needs redrawing.
		Hide(true, {});
		return;
	}
	Log::Info(_LogTag, message);
	// Sent after UserInfo has been updated, so listeners that read it get the new values.
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::EditProfile());
	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
	    _LogTag, Pelkan::EventCategory::Feedback, "EditProfile", "", message, Pelkan::EventPriority::Normal));
	// Both fields are sent even if only one has changed.
	nlohmann::ordered_json members;
	members["Name"] = user.Name();
	members["HeadImage"] = user.HeadImage();
	// The hook is optional. Without it the edit still stands in UserInfo and the popup closes as
	// saved.
	if (ProgressionHooks::UpdateUserInfo)
		ProgressionHooks::UpdateUserInfo(UserInfoEx::GetKey(user), members);
	Hide(false, {});
}

void EditProfilePopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	ClearItems();
}

// Returns the first item with exactly this name, or null, which BeforeShow takes as a reason to
// use the first choice.
InnerHeadImageItemUI* EditProfilePopup::Find(const std::string& name) const {
	for (const auto& entry : _Images)
		if (entry.first == name)
			return entry.second;
	return nullptr;
}

void EditProfilePopup::ClearItems() {
	// _Images holds plain pointers to views owned by the pool, so the list is emptied before those
	// views are handed back for reuse.
	_Images.clear();
	if (_ObjPool)
		_ObjPool->ReturnAllObjectsToPool();
}

} // namespace Gridwell
