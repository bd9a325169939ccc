#include "ScreenCheck.h"

#include "Launch.h"
#include "PlayKit.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ViewKit.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/SocialPanels.h"
#include "platform/sdk/StorePanels.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "core/themes/KvButton.h"
#include "play/grid/GridLetterTile.h"
#include "play/grid/LetterTile.h"
#include "play/guide/GuidUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace QuillTest {

using Json = nlohmann::json;

namespace {

struct Box {
	float left = 0, bottom = 0, right = 0, top = 0;
	float Width() const { return right - left; }
	float Height() const { return top - bottom; }
	bool Empty() const { return Width() < 0.5f || Height() < 0.5f; }
	Box Clip(const Box& other) const {
		return {std::max(left, other.left), std::max(bottom, other.bottom), std::min(right, other.right),
		        std::min(top, other.top)};
	}
	bool Overlaps(const Box& other) const { return !Clip(other).Empty(); }
	bool Covers(const Box& other) const {
		return left <= other.left + 1 && bottom <= other.bottom + 1 && right >= other.right - 1 &&
		       top >= other.top - 1;
	}
};

Box BoxOf(Engine::GameObject* object) {
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	return {std::min(corners[0].x, corners[2].x), std::min(corners[0].y, corners[2].y),
	        std::max(corners[0].x, corners[2].x), std::max(corners[0].y, corners[2].y)};
}

std::string Figure(const char* format, double a, double b = 0, double c = 0, double d = 0) {
	char text[160];
	std::snprintf(text, sizeof text, format, a, b, c, d);
	return text;
}

std::string Shown(const std::string& text) {
	std::string one = text.substr(0, 40);
	std::replace(one.begin(), one.end(), '\n', ' ');
	return "\"" + one + (text.size() > 40 ? "…" : "") + "\"";
}

// What the draw pass sees of a graphic: the screen rectangle it may draw in and its drawn alpha.
struct Drawn {
	Engine::Graphic* graphic;
	float alpha;
	Box box;
	bool blocksRays;
	// The alpha of the canvas groups above it alone: below 1 while a fade runs.
	float groupAlpha;
};

std::vector<Drawn> DrawnGraphics() {
	std::vector<Drawn> drawn;
	Engine::UISystem::ForEachGraphic([&](const Engine::UISystem::Visit& visit) {
		Engine::Graphic* graphic = visit.graphic;
		if (!graphic->IsActiveAndEnabled() || !graphic->rectTransform())
			return;
		Box box = BoxOf(graphic->gameObject());
		if (visit.clip.width >= 0)
			box = box.Clip({visit.clip.x, visit.clip.y, visit.clip.x + visit.clip.width,
			                visit.clip.y + visit.clip.height});
		const float alpha = visit.alpha * graphic->color().a;
		if (box.Empty() || alpha < 0.05f)
			return;
		drawn.push_back({graphic, alpha, box, visit.blocksRaycasts, visit.alpha});
	});
	return drawn;
}

// Overlays drawn over the screens on purpose: the tutorial guide, each open popup (the later above the
// earlier) and the stand-in panels over everything. A higher layer may cover a lower one's buttons.
int LayerOf(Engine::GameObject* object) {
	for (Engine::GameObject* at = object; at; at = at->Parent())
		if (at->Name() == "AdBanner")
			return 999;
	for (Engine::GameObject* at = object; at; at = at->Parent())
		if (at->GetComponent<Engine::AdPanels>() || at->GetComponent<Engine::StorePanels>() ||
		    at->GetComponent<Engine::SocialPanels>())
			return 1000;
	if (Pelkan::PopupManager::Exists()) {
		const auto& popups = Pelkan::PopupManager::Instance()->_ActivePopups;
		for (size_t i = popups.size(); i-- > 0;) {
			Engine::GameObject* root = popups[i]->gameObject();
			Engine::GameObject* mask = popups[i]->maskLayer;
			if (object == root || object->IsChildOf(root) || (mask && (object == mask || object->IsChildOf(mask))))
				return 100 + static_cast<int>(i);
		}
	}
	for (Engine::GameObject* at = object; at; at = at->Parent())
		if (at->Name() == "Guides")
			return 50;
	// The bonus words' panel lies over the whole game view while it is open.
	for (Engine::GameObject* at = object; at; at = at->Parent())
		if (at->Name() == "BonusWordsPanel")
			return 60;
	return 0;
}

double Luminance(double r, double g, double b) {
	auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
	return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

double Contrast(double a, double b) {
	return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool Letter(char c) {
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The text without rich-text tags, as the layout breaks it.
std::string PlainText(Engine::Text& text) {
	if (!text.supportRichText())
		return text.text();
	std::string plain;
	bool inTag = false;
	for (char c : text.text()) {
		if (c == '<')
			inTag = true;
		else if (c == '>' && inTag)
			inTag = false;
		else if (!inTag)
			plain += c;
	}
	return plain;
}

// A word the wrap split: a line ending in a letter whose next line goes on with a letter of the same word.
std::string BrokenWord(Engine::Text& text, const std::vector<std::string>& lines) {
	const std::string plain = PlainText(text);
	size_t at = 0;
	for (size_t i = 0; i + 1 < lines.size(); ++i) {
		const size_t found = plain.find(lines[i], at);
		if (found == std::string::npos || lines[i].empty())
			return "";
		at = found + lines[i].size();
		// A run longer than the line (a link) has nowhere else to break.
		const bool oneRun = lines[i].find(' ') == std::string::npos;
		if (at < plain.size() && !oneRun && Letter(lines[i].back()) && Letter(plain[at]))
			return lines[i] + "/" + lines[i + 1];
	}
	return "";
}

void CheckText(Engine::Text& text, Json& findings) {
	const std::string path = PathOf(text.gameObject());
	const Engine::RectF rect = text.rectTransform()->rect();
	const std::vector<std::string> lines = text.Lines();
	const int size = text.ActualFontSize();
	const float lineHeight =
	    text.font() ? text.font()->LineHeight(size) * text.lineSpacing() : static_cast<float>(size);
	const float total = lineHeight * static_cast<float>(lines.size());
	size_t fitting = 1;
	while (fitting < lines.size() && (fitting + 1) * lineHeight <= rect.height + 0.01f)
		++fitting;
	if (text.verticalOverflow() == Engine::Text::VerticalWrapMode::Truncate && lines.size() > fitting)
		findings.push_back({{"check", "text clipped"},
		                    {"path", path},
		                    {"figure", Shown(text.text()) + Figure(" %.0f of %.0f lines fit", fitting, lines.size())}});
	else if (total > rect.height + 0.35f * lineHeight)
		findings.push_back({{"check", "text too tall"},
		                    {"path", path},
		                    {"figure", Shown(text.text()) + Figure(" lines %.0f high in %.0f", total, rect.height)}});
	float left = rect.x, right = rect.x + rect.width;
	for (const Engine::UIVertex& vertex : text.Mesh().vertices) {
		left = std::min(left, vertex.position.x);
		right = std::max(right, vertex.position.x);
	}
	if (left < rect.x - 1 || right > rect.x + rect.width + 1)
		findings.push_back(
		    {{"check", "text too wide"},
		     {"path", path},
		     {"figure", Shown(text.text()) + Figure(" drawn %.0f wide in %.0f", right - left, rect.width)}});
	const std::string broken = BrokenWord(text, lines);
	if (!broken.empty())
		findings.push_back({{"check", "word broken"}, {"path", path}, {"figure", Shown(broken)}});
}

struct Frame {
	std::vector<uint8_t> pixels;
	int width = 0, height = 0;
	// The luminance at a screen point (y up); below 0 outside the frame.
	double At(float x, float y) const {
		const int px = static_cast<int>(x), py = height - 1 - static_cast<int>(y);
		if (px < 0 || py < 0 || px >= width || py >= height)
			return -1;
		const uint8_t* p = &pixels[(static_cast<size_t>(py) * width + px) * 4];
		return Luminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0);
	}
};

Frame ReadFrame(Launch& launch) {
	Frame frame;
	launch.App().RequestFramePixels([&](const std::vector<uint8_t>& rgba, int w, int h) {
		frame.pixels = rgba;
		frame.width = w;
		frame.height = h;
	});
	launch.Frame();
	return frame;
}

double Median(std::vector<double>& values) {
	std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
	return values[values.size() / 2];
}

// Whether a later graphic dims the one at index i wholly: the dimming or modal mask of a popup or panel
// above it, or a dimming overlay that takes the taps (a tutorial's). What lies under it is not the player's
// to read or touch now.
bool Dimmed(const std::vector<Drawn>& drawn, size_t i) {
	const int layer = LayerOf(drawn[i].graphic->gameObject());
	for (size_t j = i + 1; j < drawn.size(); ++j)
		if (dynamic_cast<Engine::Image*>(drawn[j].graphic) && drawn[j].box.Covers(drawn[i].box) &&
		    (drawn[j].alpha >= 0.3f || drawn[j].blocksRays) &&
		    (LayerOf(drawn[j].graphic->gameObject()) > layer || (drawn[j].alpha >= 0.3f && drawn[j].blocksRays)))
			return true;
	return false;
}

// Every text drawn against the pixels behind it: the frame as drawn and the frame with the texts hidden.
// The ink is what changed most between the two inside the text's glyph runs, whatever tinted it.
void CheckContrast(Launch& launch, const std::vector<Drawn>& drawn, Json& findings) {
	std::vector<std::pair<Engine::Text*, Engine::Color>> texts;
	for (size_t i = 0; i < drawn.size(); ++i)
		if (auto* text = dynamic_cast<Engine::Text*>(drawn[i].graphic)) {
			const bool hidden = Dimmed(drawn, i);
			// A text fading in or out is read once its fade is over.
			const bool fading = drawn[i].groupAlpha < 0.95f;
			if (!hidden && !fading && text->text().find_first_not_of(" \n") != std::string::npos)
				texts.push_back({text, text->rendererColor()});
		}
	if (texts.empty())
		return;
	const Frame shown = ReadFrame(launch);
	// The draw tint, since a themed text's gradient rewrites the mesh's colours.
	for (auto& [text, tint] : texts)
		text->SetRendererColor({tint.r, tint.g, tint.b, 0});
	const Frame behind = ReadFrame(launch);
	for (auto& [text, tint] : texts)
		text->SetRendererColor(tint);
	if (shown.pixels.empty() || behind.pixels.empty()) {
		findings.push_back({{"check", "frame unread"}, {"path", ""}, {"figure", ""}});
		return;
	}
	for (auto& [text, tint] : texts) {
		Engine::RectTransform* rect = text->rectTransform();
		const auto& vertices = text->Mesh().vertices;
		std::vector<std::pair<double, double>> changed; // change, ink luminance
		std::vector<double> ground;
		for (size_t quad = 0; quad + 3 < vertices.size(); quad += 4) {
			Box run{1e9f, 1e9f, -1e9f, -1e9f};
			for (size_t k = quad; k < quad + 4; ++k) {
				const Engine::Vector2 at = rect->LocalToScreenPoint(vertices[k].position);
				run = {std::min(run.left, at.x), std::min(run.bottom, at.y), std::max(run.right, at.x),
				       std::max(run.top, at.y)};
			}
			for (float y = run.bottom + 0.5f; y < run.top; y += 1)
				for (float x = run.left + 0.5f; x < run.right; x += 1) {
					const double ink = shown.At(x, y), back = behind.At(x, y);
					if (ink < 0)
						continue;
					ground.push_back(back);
					if (std::abs(ink - back) > 0.01)
						changed.push_back({std::abs(ink - back), ink});
				}
		}
		// Glyphs too thin to measure, or drawn the same as what lies behind (that fails below).
		if (ground.empty())
			continue;
		const double back = Median(ground);
		double ink = back;
		if (!changed.empty()) {
			// The strokes' core: the third of the pixels that changed most.
			std::sort(changed.begin(), changed.end(), [](auto& a, auto& b) { return a.first > b.first; });
			std::vector<double> core;
			for (size_t i = 0; i < std::max<size_t>(1, changed.size() / 3); ++i)
				core.push_back(changed[i].second);
			ink = Median(core);
		}
		const double figure = Contrast(ink, back);
		const int size = text->ActualFontSize();
		const bool large = size >= 48 || (text->fontStyle() == Engine::Text::FontStyle::Bold && size >= 38);
		const double needed = large ? 3.0 : 4.5;
		if (figure < needed)
			findings.push_back({{"check", "contrast"},
			                    {"path", PathOf(text->gameObject())},
			                    {"figure", Shown(text->text()) + Figure(" %.2f:1, needs %.1f", figure, needed)}});
	}
}

// The screen box of a text's drawn glyphs; empty without any.
Box GlyphBox(Engine::Text& text) {
	Box box{1e9f, 1e9f, -1e9f, -1e9f};
	Engine::RectTransform* rect = text.rectTransform();
	for (const Engine::UIVertex& vertex : text.Mesh().vertices) {
		const Engine::Vector2 at = rect->LocalToScreenPoint(vertex.position);
		box = {std::min(box.left, at.x), std::min(box.bottom, at.y), std::max(box.right, at.x), std::max(box.top, at.y)};
	}
	return box;
}

bool Related(Engine::GameObject* a, Engine::GameObject* b) {
	return a == b || a->IsChildOf(b) || b->IsChildOf(a);
}

// Turned graphics (a wheel's wedges) fill only part of their bounding box.
bool Turned(Engine::GameObject* object) {
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	return std::abs(corners[0].x - corners[1].x) > 0.5f;
}

// A tutorial's finger and its tip point at what they stand over.
bool Guiding(Engine::GameObject* object) {
	for (Engine::GameObject* at = object; at; at = at->Parent())
		if (at->Name().find("Guid") != std::string::npos)
			return true;
	return false;
}

// Parts that stand apart in one layer: a button over another button, a button or a text over a letter tile
// (of the board or of the word list), a text over another text or over a button it is not part of, and a
// text and a picture drawn over one another's edge. Each pair once, named by its upper part.
void CheckApart(const std::vector<Drawn>& drawn, const std::vector<Engine::GameObject*>& buttons, Json& findings) {
	struct Part {
		Engine::GameObject* object;
		Box box;
		enum Kind { Button, Tile, Text, Picture } kind;
		size_t order;
		int layer;
	};
	std::vector<Part> parts;
	std::map<Engine::GameObject*, size_t> orderOf;
	std::set<Engine::GameObject*> tilesSeen;
	for (size_t i = 0; i < drawn.size(); ++i)
		orderOf.emplace(drawn[i].graphic->gameObject(), i);
	for (Engine::GameObject* object : buttons) {
		auto at = orderOf.find(object);
		if (Tappable(object) && at != orderOf.end() && drawn[at->second].blocksRays && !Guiding(object) &&
		    !Dimmed(drawn, at->second))
			parts.push_back({object, drawn[at->second].box, Part::Button, at->second, LayerOf(object)});
	}
	for (size_t i = 0; i < drawn.size(); ++i) {
		Engine::GameObject* object = drawn[i].graphic->gameObject();
		if (Dimmed(drawn, i))
			continue;
		if (auto* text = dynamic_cast<Engine::Text*>(drawn[i].graphic)) {
			if (text->text().find_first_not_of(" \n") == std::string::npos || drawn[i].groupAlpha < 0.95f)
				continue;
			const Box glyphs = GlyphBox(*text).Clip(drawn[i].box);
			if (!glyphs.Empty())
				parts.push_back({object, glyphs, Part::Text, i, LayerOf(object)});
		} else if (auto* image = dynamic_cast<Engine::Image*>(drawn[i].graphic)) {
			Engine::GameObject* tile = nullptr;
			for (Engine::GameObject* at = object; at && !tile; at = at->Parent())
				if (at->GetComponent<Gridwell::LetterTile>())
					tile = at;
			// A tile once, as the box of the whole tile, whichever of its images are drawn.
			if (tile && tilesSeen.insert(tile).second)
				parts.push_back({tile, BoxOf(tile), Part::Tile, i, LayerOf(tile)});
			else if (!tile && image->sprite() && !object->GetComponent<Gridwell::ViewKit::PlainPanel>() &&
			         drawn[i].alpha >= 0.5f && !orderOf.count(object->Parent()) && !Turned(object) &&
			         !Guiding(object))
				parts.push_back({object, drawn[i].box, Part::Picture, i, LayerOf(object)});
		}
	}
	const char* names[] = {"button", "tile", "text", "picture"};
	for (size_t a = 0; a < parts.size(); ++a)
		for (size_t b = 0; b < parts.size(); ++b) {
			const Part& lower = parts[a];
			const Part& upper = parts[b];
			if (a == b || lower.layer != upper.layer || Related(lower.object, upper.object))
				continue;
			const Box shared = lower.box.Clip(upper.box);
			if (shared.Width() < 2 || shared.Height() < 2)
				continue;
			// What lies wholly inside a button or picture is drawn on it (a caption, a badge on a card); a
			// text may touch another part by a pixel or two of its glyphs' reach.
			const bool onIt = upper.box.Covers(lower.box) || lower.box.Covers(upper.box);
			const float reach = std::min(lower.box.Height(), upper.box.Height()) / 4;
			bool apart = false;
			switch (upper.kind) {
			case Part::Button:
				apart = (lower.kind == Part::Button && b > a && !onIt) || lower.kind == Part::Tile ||
				        (lower.kind == Part::Text && !onIt);
				break;
			case Part::Text:
				apart = lower.kind == Part::Tile || (lower.kind == Part::Text && b > a && shared.Height() > reach) ||
				        (lower.kind == Part::Picture && upper.order > lower.order && !onIt &&
				         std::min(shared.Width(), shared.Height()) > reach);
				break;
			case Part::Picture:
				// A picture the text lies wholly inside is its ground (a badge, a panel).
				apart = lower.kind == Part::Text && upper.order > lower.order && !onIt;
				break;
			case Part::Tile:
				break;
			}
			if (apart)
				findings.push_back(
				    {{"check", "overlap"},
				     {"path", PathOf(upper.object)},
				     {"figure", std::string(names[upper.kind]) + " over " + names[lower.kind] + " " + PathOf(lower.object) +
				                    Figure(" by %.0fx%.0f", shared.Width(), shared.Height())}});
		}
}

// A tutorial's finger is drawn over what it points at, whatever its fade shows now: no picture drawn after
// it covers its middle.
void CheckFingers(Json& findings) {
	struct Seen {
		Engine::GameObject* object;
		Box box;
		bool picture;
	};
	std::vector<Seen> order;
	Engine::UISystem::ForEachGraphic([&](const Engine::UISystem::Visit& visit) {
		Engine::Graphic* graphic = visit.graphic;
		if (!graphic->IsActiveAndEnabled() || !graphic->rectTransform())
			return;
		auto* image = dynamic_cast<Engine::Image*>(graphic);
		order.push_back({graphic->gameObject(), BoxOf(graphic->gameObject()),
		                 image && image->sprite() && visit.alpha * graphic->color().a >= 0.5f});
	});
	for (size_t i = 0; i < order.size(); ++i) {
		if (order[i].object->Name().find("Finger") == std::string::npos)
			continue;
		const Box& finger = order[i].box;
		const float x = (finger.left + finger.right) / 2, y = (finger.bottom + finger.top) / 2;
		for (size_t j = i + 1; j < order.size(); ++j)
			if (order[j].picture && !Related(order[i].object, order[j].object) && !Guiding(order[j].object) &&
			    LayerOf(order[j].object) == LayerOf(order[i].object) &&
			    order[j].box.left <= x && x <= order[j].box.right && order[j].box.bottom <= y && y <= order[j].box.top) {
				findings.push_back({{"check", "overlap"},
				                    {"path", PathOf(order[i].object)},
				                    {"figure", "finger under picture " + PathOf(order[j].object)}});
				break;
			}
	}
}

} // namespace

bool Tappable(Engine::GameObject* object) {
	if (auto* button = object->GetComponent<Engine::Button>())
		return button->IsActiveAndEnabled() && button->IsInteractable();
	if (auto* button = object->GetComponent<Gridwell::KvButton>())
		return button->IsActiveAndEnabled() && button->Interactable();
	return false;
}

std::string PathOf(Engine::GameObject* object) {
	std::string path;
	for (Engine::GameObject* at = object; at && at->Parent(); at = at->Parent())
		path = at->Name() + (path.empty() ? "" : "/" + path);
	// Past the canvas and its root, which every element shares.
	for (const char* shared : {"Root/", "Screens/", "Popups/"})
		if (path.rfind(shared, 0) == 0)
			path = path.substr(std::string(shared).size());
	return path;
}

Json CheckScreen(Launch& launch) {
	Json findings = Json::array();
	const std::vector<Drawn> drawn = DrawnGraphics();
	const float width = static_cast<float>(launch.App().GetOptions().windowWidth);
	const float height = static_cast<float>(launch.App().GetOptions().windowHeight);
	const Box window{0, 0, width, height};
	const Engine::Device::Rect safe = Engine::Device::SafeArea();
	const Box safeBox{safe.x, safe.y, safe.x + safe.width, safe.y + safe.height};

	// Text fits, images have sprites, elements lie on screen.
	for (const Drawn& item : drawn) {
		Engine::GameObject* object = item.graphic->gameObject();
		if (auto* text = dynamic_cast<Engine::Text*>(item.graphic)) {
			if (text->text().find_first_not_of(" \n") != std::string::npos)
				CheckText(*text, findings);
		} else if (auto* image = dynamic_cast<Engine::Image*>(item.graphic)) {
			// The SDK stand-ins draw plain strips and panels of their own.
			if (!image->sprite() && !object->GetComponent<Gridwell::ViewKit::PlainPanel>() &&
			    LayerOf(object) < 999)
				findings.push_back({{"check", "blank image"},
				                    {"path", PathOf(object)},
				                    {"figure", Figure("%.0fx%.0f", item.box.Width(), item.box.Height())}});
		}
		const Box box = BoxOf(object);
		// A backdrop or mask over the whole window may reach past it.
		if (item.box.Covers(window))
			continue;
		const Box inside = item.box.Clip(window).Clip(safeBox);
		if (inside.Width() < item.box.Width() - 1.5f || inside.Height() < item.box.Height() - 1.5f)
			findings.push_back({{"check", "off screen"},
			                    {"path", PathOf(object)},
			                    {"figure", Figure("%.0f,%.0f..%.0f,%.0f", box.left, box.bottom, box.right, box.top)}});
	}

	// Interactable buttons are reachable, and clear of a shown banner.
	Engine::Scene* scene = Engine::Scene::Active();
	Engine::AdPanels* ads = AdPanels();
	Engine::GameObject* banner = ads ? ads->Banner() : nullptr;
	const bool bannerShown = banner && banner->ActiveInHierarchy();
	const Box bannerBox = bannerShown ? BoxOf(banner) : Box{};
	std::map<Engine::GameObject*, const Drawn*> drawnOn;
	for (const Drawn& item : drawn)
		drawnOn[item.graphic->gameObject()] = &item;
	std::vector<Engine::GameObject*> buttons;
	for (Engine::Button* button : scene->FindObjectsOfType<Engine::Button>())
		buttons.push_back(button->gameObject());
	for (Gridwell::KvButton* button : scene->FindObjectsOfType<Gridwell::KvButton>())
		buttons.push_back(button->gameObject());
	for (Engine::GameObject* object : buttons) {
		if (!Tappable(object))
			continue;
		auto seen = drawnOn.find(object);
		if (seen == drawnOn.end() || !seen->second->blocksRays)
			continue;
		const Box box = seen->second->box.Clip(window);
		if (box.Empty())
			continue;
		const Engine::Vector2 centre{(box.left + box.right) / 2, (box.bottom + box.top) / 2};
		Engine::GameObject* top = Engine::EventSystem::RaycastTop(centre);
		const int layer = LayerOf(object);
		// A backdrop over the whole window (a tap outside closes) lies under its popup's panel by design;
		// a guide's mask leaves only the step it points at to be tapped.
		const bool meant = box.Covers(window) || (top && top->Name() == "GuideMask");
		if (!meant && top != object && !(top && top->IsChildOf(object)) && !(top && LayerOf(top) > layer))
			findings.push_back({{"check", "button covered"},
			                    {"path", PathOf(object)},
			                    {"figure", "by " + (top ? PathOf(top) : std::string("nothing"))}});
		if (bannerShown && layer < 1000 && box.Overlaps(bannerBox))
			findings.push_back({{"check", "under banner"},
			                    {"path", PathOf(object)},
			                    {"figure", Figure("%.0f px deep", std::min(box.top, bannerBox.top) -
			                                                          std::max(box.bottom, bannerBox.bottom))}});
	}
	if (bannerShown)
		for (Gridwell::GridLetterTile* tile : scene->FindObjectsOfType<Gridwell::GridLetterTile>())
			if (tile->gameObject()->ActiveInHierarchy() && BoxOf(tile->gameObject()).Overlaps(bannerBox)) {
				findings.push_back({{"check", "under banner"}, {"path", PathOf(tile->gameObject())}, {"figure", "tile"}});
				break;
			}

	CheckApart(drawn, buttons, findings);
	CheckFingers(findings);
	CheckContrast(launch, drawn, findings);
	return findings;
}

} // namespace QuillTest
