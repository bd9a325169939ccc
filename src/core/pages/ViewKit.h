#pragma once

#include "platform/render/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Vector.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITypes.h"

#include <string>

namespace Engine {
class GameObject;
class Graphic;
class Image;
class RectTransform;
class VerticalLayoutGroup;
} // namespace Engine

namespace Pelkan {
class Popup;
} // namespace Pelkan

namespace Gridwell {

class KvButton;
class KvText;

// Small builders for the views that screens and popups make in code: rectangles placed by anchor and
// centre, images from the icon sheet or a plain colour, texts and buttons with a caption. Every size and
// position is in canvas units of the 1080 x 1920 reference. Main thread only.
namespace ViewKit {

// The icon sheet's entries are "Images/SpriteSheets/Icons/<name>".
std::string Icon(const std::string& name);

// A rectangle anchored at one point of its parent (0..1 on each axis), centred there plus offset.
Engine::GameObject* Rect(const std::string& name, Engine::GameObject* parent, Engine::Vector2 anchor,
                         Engine::Vector2 offset, Engine::Vector2 size);
// A rectangle filling its parent.
Engine::GameObject* Fill(const std::string& name, Engine::GameObject* parent);
// A sliced image of a sheet sprite, tinted; an empty sprite draws the colour alone.
Engine::Image* AddImage(Engine::GameObject* object, const std::string& sprite, Engine::Color color);
// Marks an image drawn as a plain colour on purpose (a backdrop, a mask, a bar), so a check of the screens
// can tell it from an icon whose sprite never came.
class PlainPanel : public Engine::Component {};
// An image of the colour alone, marked as such.
Engine::Image* AddPanel(Engine::GameObject* object, Engine::Color color);
// Keeps a graphic's colour and sets its alpha.
void SetAlpha(Engine::Graphic* graphic, float alpha);
// A text over the whole of its parent's rectangle.
Engine::Text* AddLabel(Engine::GameObject* parent, const std::string& text, int fontSize, Engine::Color color,
                       Engine::Text::FontStyle style = Engine::Text::FontStyle::Bold);
// A label in the active theme's text colour for a skin id: drawn white, so the theme's colours show as they are.
KvText* AddThemedLabel(Engine::GameObject* parent, const std::string& text, int fontSize, const std::string& skinId,
                       Engine::Text::FontStyle style = Engine::Text::FontStyle::Bold);
// A popup's dimming layer: translucent black over the whole of its root, set as its maskLayer.
Engine::GameObject* PopupMask(Pelkan::Popup* popup, float alpha);
// A popup's panel, centred on its root plus offset and set as its animContainer, so the entrance and exit
// animate it; it draws nothing of its own.
Engine::GameObject* PopupPanel(Pelkan::Popup* popup, Engine::Vector2 offset, Engine::Vector2 size);
// The frame most popups stand on: the mask at 0.6 and over it the panel, drawn with the sheet's panel sprite.
Engine::GameObject* PopupFrame(Pelkan::Popup* popup, Engine::Vector2 offset, Engine::Vector2 size);
// A title in a rectangle anchored at the top centre of a panel, plus offset.
Engine::Text* PanelTitle(Engine::GameObject* panel, Engine::Vector2 offset, Engine::Vector2 size,
                         const std::string& text, int fontSize, Engine::Color color, const std::string& name = "Title");
// The round close button in a panel's top-right corner, set as the popup's closeButton.
Engine::GameObject* PopupCloseButton(Pelkan::Popup* popup, Engine::GameObject* panel);
// Stacks an object's children from the top with the given spacing, each at its own size, and makes the object
// as tall as they need.
Engine::VerticalLayoutGroup* Column(Engine::GameObject* object, float spacing);
// Makes an object a vertically scrolling, clipped list and gives back its column: rows added to the column stack
// from the top with the given spacing inside the padding, each at its own size, and the column grows to hold them.
Engine::RectTransform* ScrollColumn(Engine::GameObject* scrollRect, float spacing, Engine::RectOffset padding = {});
// A button with a background sprite and a caption; T is KvButton or a class derived from it.
template <class T>
T* MakeButton(const std::string& name, Engine::GameObject* parent, Engine::Vector2 anchor, Engine::Vector2 offset,
              Engine::Vector2 size, const std::string& sprite, const std::string& caption, int fontSize);
// A caption under a button, its KvText set as the button's text.
void SetCaption(KvButton* button, const std::string& caption, int fontSize, Engine::Color color);
// A copy of how a control looks, under parent: its rectangles, images and texts, and a plain button on
// the copy's root when the control is a button (its listeners are the copy's owner's to set).
Engine::GameObject* CopyLook(Engine::GameObject* source, Engine::GameObject* parent);

} // namespace ViewKit

} // namespace Gridwell

#include "core/pages/ViewKitImpl.h"
