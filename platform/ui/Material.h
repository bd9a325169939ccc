#pragma once

#include "platform/render/Color.h"

#include <map>
#include <string>

namespace Engine {

// What a shader material is to the game: the shader's name and the colour and float values set on it by
// name. There are no shaders; the effect that owns a material reads the values and draws with the UI's
// triangle path (gradient quads, additive or multiplied). A value never set reads as 0 (clear black).
class Material {
public:
	explicit Material(std::string shaderName) : shaderName(std::move(shaderName)) {}

	const std::string& shader() const { return shaderName; }

	void SetFloat(const std::string& name, float value) { floats[name] = value; }
	float GetFloat(const std::string& name) const {
		const auto found = floats.find(name);
		return found == floats.end() ? 0.0f : found->second;
	}
	void SetColor(const std::string& name, Color value) { colors[name] = value; }
	Color GetColor(const std::string& name) const {
		const auto found = colors.find(name);
		return found == colors.end() ? Color::Clear() : found->second;
	}
	bool HasProperty(const std::string& name) const { return floats.count(name) > 0 || colors.count(name) > 0; }

private:
	std::string shaderName;
	std::map<std::string, float> floats;
	std::map<std::string, Color> colors;
};

} // namespace Engine
