/*
 * Turns the secret-word state into JSON and back for the save. Both directions share the same key
 * names, and the letter sets pass through one-letter UTF-8 texts, because a char16_t would be
 * written as a number. Reading checks each member by itself, so one damaged value costs only that
 * member.
 */
#include "play/words/SecretWordContext.h"

#include "core/framework/ExtensionHelper.h"
#include "play/board/BoardData.h"

#include <stdexcept>

namespace Gridwell {

using Json = nlohmann::ordered_json;

namespace {

// A std::set iterates in ascending order, so equal sets give the same array.
Json Letters(const std::set<char16_t>& letters) {
	Json list = Json::array();
	for (char16_t letter : letters) {
		list.push_back(BoardData::ToUtf8(std::u16string(1, letter)));
	}
	return list;
}

// Letters that are not one character are left out.
std::set<char16_t> ReadLetters(const Json& json, const char* key) {
	std::set<char16_t> letters;
	auto list = json.find(key);
	if (list == json.end() || !list->is_array()) {
		return letters;
	}
	for (const Json& item : *list) {
		// Anything but a string becomes empty text here, and the length test below drops it like
		// an entry of two letters.
		const std::u16string letter = item.is_string() ? BoardData::ToBoardWord(item.get<std::string>()) : u"";
		if (letter.size() == 1) {
			letters.insert(letter.front());
		}
	}
	return letters;
}

} // namespace

// A key renamed here but not in FromJson would read as missing and fall back to its default,
// losing saved progress.
Json SecretWordContext::ToJson() const {
	Json json = Json::object();
	json["HasCompleted"] = HasCompleted;
	json["CurrentWord"] = CurrentWord;
	json["CurrentLetters"] = Letters(CurrentLetters);
	json["FoundCharacters"] = Letters(FoundCharacters);
	json["RewardType"] = RewardType;
	json["RewardQuantity"] = RewardQuantity;
	json["HasCollectReward"] = HasCollectReward;
	json["FoundTotalNum"] = FoundTotalNum;
	json["LastFoundWords"] = LastFoundWords;
	return json;
}

SecretWordContext SecretWordContext::FromJson(const Json& json) {
	if (!json.is_object()) {
		throw std::invalid_argument("the secret-word context is not an object");
	}
	using Pelkan::ExtensionHelper;
	SecretWordContext context;
	context.HasCompleted = ExtensionHelper::Parse(json, "HasCompleted", false);
	context.CurrentWord = ExtensionHelper::Parse(json, "CurrentWord", std::string());
	context.CurrentLetters = ReadLetters(json, "CurrentLetters");
	context.FoundCharacters = ReadLetters(json, "FoundCharacters");
	context.RewardType = ExtensionHelper::Parse(json, "RewardType", std::string());
	context.RewardQuantity = ExtensionHelper::Parse(json, "RewardQuantity", 0);
	context.HasCollectReward = ExtensionHelper::Parse(json, "HasCollectReward", false);
	context.FoundTotalNum = ExtensionHelper::Parse(json, "FoundTotalNum", 0);
	// Filtered entry by entry: ["SUN", 5, "MOON"] gives SUN and MOON in their saved order.
	if (auto words = json.find("LastFoundWords"); words != json.end() && words->is_array()) {
		for (const Json& word : *words) {
			if (word.is_string()) {
				context.LastFoundWords.push_back(word.get<std::string>());
			}
		}
	}
	return context;
}

} // namespace Gridwell
