#pragma once

#include "platform/render/Color.h"
#include "platform/render/Sprite.h"

#include <memory>
#include <string>

namespace Pelkan {

// What a screen background is made of: its picture, whether it is shown blurred, an effect name and the
// colours that go with it.
class BackgroundResource {
public:
	const std::shared_ptr<const Engine::Sprite>& Image() const { return image; }
	void SetImage(std::shared_ptr<const Engine::Sprite> value) { image = std::move(value); }
	const std::string& Name() const { return name; }
	void SetName(std::string value) { name = std::move(value); }
	bool IsBlur() const { return isBlur; }
	void SetIsBlur(bool value) { isBlur = value; }
	const std::string& EffectName() const { return effectName; }
	void SetEffectName(std::string value) { effectName = std::move(value); }
	Engine::Color BackgroundColor() const { return backgroundColor; }
	void SetBackgroundColor(Engine::Color value) { backgroundColor = value; }
	Engine::Color TextColor() const { return textColor; }
	void SetTextColor(Engine::Color value) { textColor = value; }

private:
	std::shared_ptr<const Engine::Sprite> image;
	std::string name;
	bool isBlur = false;
	std::string effectName;
	Engine::Color backgroundColor;
	Engine::Color textColor;
};

} // namespace Pelkan
