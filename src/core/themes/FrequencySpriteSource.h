#pragma once

#include "core/framework/SingletonComponent.h"
#include "platform/render/Sprite.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Gridwell {

using SpritePtr = std::shared_ptr<const Engine::Sprite>;

// The scene's store of often-used sprites (set on the component) and of the word grid's letter sprites,
// loaded all together from the letter sheet at the first request and looked up by name afterwards.
class FrequencySpriteSource : public Pelkan::SingletonComponent<FrequencySpriteSource> {
public:
	// The letter sheet, whose sprite names are the letters.
	static constexpr std::string_view CharactersImagePath = "Images/SpriteSheets/Characters";

	SpritePtr coinIcon;
	SpritePtr manyCoinsIcon;
	SpritePtr lettersHintToolIcon;
	SpritePtr shuffleToolIcon;
	SpritePtr searchToolIcon;
	// Indexed by the combo display.
	std::vector<SpritePtr> gameEffects;
	SpritePtr grayStar;
	SpritePtr lightStar;
	SpritePtr smallGrayStar;
	SpritePtr smallLightStar;
	SpritePtr topRoundBkg;
	SpritePtr bottomRoundBkg;

	const SpritePtr& CoinIcon() const { return coinIcon; }
	const SpritePtr& ManyCoinsIcon() const { return manyCoinsIcon; }
	const SpritePtr& LettersHintToolIcon() const { return lettersHintToolIcon; }
	const SpritePtr& ShuffleToolIcon() const { return shuffleToolIcon; }
	const SpritePtr& SearchToolIcon() const { return searchToolIcon; }
	const std::vector<SpritePtr>& GameEffects() const { return gameEffects; }
	const SpritePtr& GrayStar() const { return grayStar; }
	const SpritePtr& LightStar() const { return lightStar; }
	const SpritePtr& SmallGrayStar() const { return smallGrayStar; }
	const SpritePtr& SmallLightStar() const { return smallLightStar; }
	const SpritePtr& TopRoundBkg() const { return topRoundBkg; }
	const SpritePtr& BottomRoundBkg() const { return bottomRoundBkg; }

	// The sprite named exactly as the letter, or null (logged). An empty sheet is read again next time.
	SpritePtr GetCharacterSprite(const std::string& letter);

private:
	std::map<std::string, SpritePtr> _ChacterSprites;
};

} // namespace Gridwell
