#include "play/words/SecretWordContext.h"

#include "play/board/BoardData.h"

#include <cstdint>
#include <stdexcept>

namespace Gridwell {

using Json = nlohmann::ordered_json;

namespace {

Json Letters(const std::set<char16_t>& letters) {
	Json list = Json::array();
	for (char16_t letter : letters) {
		list.push_back(BoardData::ToUtf8(std::u16string(1, letter)));
	}
	return list;
}

std::set<char16_t> ReadLetters(const Json& list) {
	if (!list.is_array()) {
		throw std::invalid_argument("a letter set that is not an array");
	}
	std::set<char16_t> letters;
	for (const Json& item : list) {
		const std::u16string letter = BoardData::ToBoardWord(item.get<std::string>());
		if (letter.size() != 1) {
			throw std::invalid_argument("a letter that is not one character");
		}
		letters.insert(letter.front());
	}
	return letters;
}

template <class T>
void Read(const Json& json, const char* key, T& value) {
	auto found = json.find(key);
	if (found != json.end() && !found->is_null()) {
		value = found->get<T>();
	}
}

// Whole numbers only, inside the int range: an outside number never converts out of range.
void ReadInt(const Json& json, const char* key, int& value) {
	auto found = json.find(key);
	if (found == json.end() || found->is_null()) {
		return;
	}
	if (!found->is_number_integer()) {
		throw std::invalid_argument(std::string("\"") + key + "\" is not a whole number");
	}
	const bool tooLarge =
	    found->is_number_unsigned() ? found->get<uint64_t>() > INT32_MAX : found->get<int64_t>() > INT32_MAX;
	if (tooLarge || (!found->is_number_unsigned() && found->get<int64_t>() < INT32_MIN)) {
		throw std::invalid_argument(std::string("\"") + key + "\" is out of range");
	}
	value = static_cast<int>(found->get<int64_t>());
}

} // namespace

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
	SecretWordContext context;
	try {
		Read(json, "HasCompleted", context.HasCompleted);
		Read(json, "CurrentWord", context.CurrentWord);
		if (json.contains("CurrentLetters") && !json["CurrentLetters"].is_null()) {
			context.CurrentLetters = ReadLetters(json["CurrentLetters"]);
		}
		if (json.contains("FoundCharacters") && !json["FoundCharacters"].is_null()) {
			context.FoundCharacters = ReadLetters(json["FoundCharacters"]);
		}
		Read(json, "RewardType", context.RewardType);
		ReadInt(json, "RewardQuantity", context.RewardQuantity);
		Read(json, "HasCollectReward", context.HasCollectReward);
		ReadInt(json, "FoundTotalNum", context.FoundTotalNum);
		Read(json, "LastFoundWords", context.LastFoundWords);
	} catch (const Json::exception& error) {
		throw std::invalid_argument(std::string("a secret-word context member of the wrong kind: ") + error.what());
	}
	return context;
}

} // namespace Gridwell
