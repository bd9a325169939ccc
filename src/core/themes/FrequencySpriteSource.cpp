/*
 * Fills a name-to-sprite map from the letter sheet on first demand and answers each letter request
 * from that map.
 */
#include "core/themes/FrequencySpriteSource.h"

#include "core/framework/Log.h"
#include "platform/base/Format.h"
#include "platform/resources/Resources.h"

namespace Gridwell {

SpritePtr FrequencySpriteSource::GetCharacterSprite(const std::string& letter) {
	if (_ChacterSprites.empty()) {
		for (const SpritePtr& sprite : Engine::Resources::LoadAllSprites(CharactersImagePath)) {
			if (sprite) {
				// Null entries are skipped because the name is read from the sprite; of two
				// sprites with one name, the later stays.
				_ChacterSprites[sprite->name()] = sprite;
			}
		}
		Pelkan::Log::Info(TypeName(),
		                  Engine::Format::Fill("加载了{0}个字母图", static_cast<int>(_ChacterSprites.size())));
	}
	auto found = _ChacterSprites.find(letter);
	if (found == _ChacterSprites.end()) {
		Pelkan::Log::Error(TypeName(), "加载字母" + letter + "失败");
		return nullptr;
	}
	return found->second;
}

} // namespace Gridwell
