#pragma once

#include "core/framework/ObjPool.h"
#include "core/pages/UIComponentBase.h"
#include "modes/quotes/QuoteSentenceEntity.h"
#include "platform/scene/Vector.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

class ActiveLevel;
class SentenceTile;

// The quotation of the quote level in play as rows of word tiles that wrap like text; the hidden
// words stay blank until found, and the current word (the first one not found, in slot order) is in
// focus with the letters a hint revealed. The quotes view drives it. Main thread only.
class QuoteSentenceHandler : public Pelkan::UIComponentBase {
public:
	// Lifecycle.
	// Builds the row stack and the pools; once, before the first Setup.
	void Initial();
	void Setup(const std::shared_ptr<ActiveLevel>& level);
	void Clear();

	// The current word.
	const std::string& CurrentWord();
	void RenewCurrentWord(const std::optional<std::string>& letters);
	// The revealed letters of the current word, or none.
	std::optional<std::string> GetSelectedLetters();
	// Turns every slot of the word found and moves the focus on; the source of the find moves nothing.
	void FoundWord(const std::string& word, Engine::Vector3 source = {});
	void AfterUseTool();

	// Effects on a hidden word's tile.
	void HintLetterAnim(const std::string& word, Engine::GameObject* burst, Engine::GameObject* moving,
	                    std::function<void()> completed);
	void Shake(const std::string& word);

	// Tiles in sentence order, and the tile of each hidden word (its last slot).
	const std::vector<SentenceTile*>& Tiles() const { return tiles; }
	SentenceTile* TileOf(const std::string& word) const;
	int RowCount() const { return static_cast<int>(rows.size()); }

	// Layout values.
	Engine::Text* testText = nullptr;
	float spaceBetweenWords = 0;
	float spacerWidth = 15;
	float spaceBetweenRows = 5;
	float maxWidth = 1040;

	static constexpr const char* _LogTag = "QuoteSentenceHandler";

protected:
	void Awake() override;

private:
	float RowWidth();
	float ScaleFactor() const;
	float Measure(const std::string& text);

	std::shared_ptr<ActiveLevel> _Level;
	std::vector<QuoteSentenceEntity> _Sentences;
	std::map<std::string, SentenceTile*> _AnswerList;
	std::vector<SentenceTile*> tiles;
	std::vector<Engine::GameObject*> rows;
	std::unique_ptr<Pelkan::ObjPool> rowPool;
	std::unique_ptr<Pelkan::ObjPool> itemPool;
	std::unique_ptr<Pelkan::ObjPool> spacerPool;
	std::string _CurrentWord;
	float _Width = 0;
};

} // namespace Gridwell
