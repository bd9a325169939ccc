/*
 * Turns a tap on a found word into a one-word request for the dictionary popup, reading the label
 * at tap time, so changing the shown word needs no new listener.
 */
#include "play/words/FounWordButton.h"

#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace Gridwell {

void FounWordButton::Start() {
	KvButton::Start();
	RemoveAllListeners();
	AddListener([this] { OnClick(); });
}

void FounWordButton::OnClick() {
	if (!wordContainer || !wordContainer->ActiveInHierarchy() || !wordText || wordText->text().empty())
		return;
	const std::string word = wordText->text();
	Pelkan::Log::Info(_LogTag, "单词" + word);
	if (auto* popups = Pelkan::PopupManager::Instance())
		popups->Insert("DictionaryPopup", Engine::MakeArgs(std::vector<std::string>{word}));
}

} // namespace Gridwell
