#include "Themes.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_set>

namespace Gridwell::Content {

namespace {

constexpr size_t MIN_THEME_WORDS = 5;
// Other broader meanings stay small and close: deep below a vague meaning, words stop reading as its kind.
constexpr size_t MAX_THEME_WORDS = 150;
constexpr size_t MAX_SUBTREE = 4000;
constexpr int MAX_DEPTH = 3;
// A preferred root may gather from far below it ("bird" holds "robin" six steps down).
constexpr size_t MAX_PREFERRED_WORDS = 300;
constexpr size_t MAX_PREFERRED_SUBTREE = 40000;
// A level word is one a player hears; a theme's name is an everyday word.
constexpr int MAX_MEMBER_RANK = 40000;
constexpr int MAX_NAME_RANK = 10000;

// Lexicographer files whose meanings make good, concrete puzzle themes.
bool IsThemeFile(char pos, int lexFile) {
	static const std::set<int> nouns = {5, 6, 8, 13, 17, 18, 19, 20, 23, 25, 27, 28};
	static const std::set<int> verbs = {32, 34, 35, 36, 38, 39};
	return pos == 'n' ? nouns.contains(lexFile) : verbs.contains(lexFile);
}

std::vector<uint32_t> SortedOffsets(const WordNet& wordNet, char pos) {
	std::vector<uint32_t> offsets;
	for (const auto& [offset, synset] : wordNet.All(pos)) {
		offsets.push_back(offset);
	}
	std::sort(offsets.begin(), offsets.end());
	return offsets;
}

std::string NameOf(const Synset& synset, const Lexicon& lexicon) {
	for (const auto& word : synset.words) {
		if (word.size() > 16) {
			continue;
		}
		std::string name;
		bool good = true;
		std::string part;
		for (size_t i = 0; i <= word.size(); ++i) {
			if (i == word.size() || word[i] == '_') {
				good = good && !part.empty() && lexicon.IsKnown(part) && !lexicon.IsBlocked(part);
				part.clear();
			} else {
				part += word[i];
			}
		}
		if (good) {
			return word;
		}
	}
	return {};
}

std::string Lower(std::string text) {
	for (char& c : text) {
		if (c >= 'A' && c <= 'Z') {
			c = static_cast<char>(c - 'A' + 'a');
		}
	}
	return text;
}

std::string Upper(std::string text) {
	for (char& c : text) {
		if (c == '_') {
			c = ' ';
		} else if (c >= 'a' && c <= 'z') {
			c = static_cast<char>(c - 'a' + 'A');
		}
	}
	return text;
}

std::string Title(const std::string& text) {
	std::string result;
	bool start = true;
	for (char c : text) {
		if (c == '_') {
			result += ' ';
			start = true;
		} else {
			result += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
			start = false;
		}
	}
	return result;
}

// Meanings whose narrower words are grim or unfit for a casual game, however common the words are.
bool IsBanned(const Synset& synset) {
	static const std::set<std::string> banned = {
	    "drug", "narcotic", "weapon", "arm", "explosive", "explosive_device", "killing", "crime", "wrongdoing",
	    "punishment", "disease", "illness", "injury", "wound", "excretion", "body_waste", "sexual_activity", "sex",
	    "tobacco", "poison", "toxin", "alcohol", "intoxicant", "firearm", "ammunition", "reproductive_organ",
	    "genitalia", "sex_organ", "corpse", "death", "kill", "hit", "strike", "attack", "assail", "injure", "abuse",
	    "torture", "steal", "rob", "undergarment", "body_substance", "bodily_fluid", "restraint", "shackle", "beat",
	    "punish", "seize", "kidnap", "deceive", "misinform", "underwear", "lingerie", "secretion", "body_fluid",
	    "toxic_substance", "weaponry", "arms", "penetrate", "thrust", "reproduce", "destroy", "provoke", "mock",
	    "military_officer", "serviceman", "waste", "rubbish", "medicine", "medication", "soldier", "military_personnel",
	    "buttocks", "brothel", "crematory", "kamikaze",
	    // Sewage, toilets and spit: grim under a pot or a jar.
	    "cistern", "sewer", "toilet", "bedpan", "chamberpot", "cuspidor", "urinal",
	    // Cigarette ends, the roach among them.
	    "butt"};
	return std::any_of(synset.words.begin(), synset.words.end(),
	                   [](const auto& word) { return banned.contains(word); });
}

bool HasBannedAncestor(const WordNet& wordNet, char pos, uint32_t offset, int depth = 0) {
	const Synset* s = wordNet.Find(pos, offset);
	if (s == nullptr || depth > 20) {
		return false;
	}
	if (IsBanned(*s)) {
		return true;
	}
	for (uint32_t parent : s->hypernyms) {
		if (HasBannedAncestor(wordNet, pos, parent, depth + 1)) {
			return true;
		}
	}
	return false;
}

double Overlap(const std::vector<std::string>& a, const std::vector<std::string>& b) {
	std::unordered_set<std::string> first(a.begin(), a.end());
	size_t shared = 0;
	for (const auto& word : b) {
		shared += first.contains(word) ? 1 : 0;
	}
	return static_cast<double>(shared) / static_cast<double>(a.size() + b.size() - shared);
}

int SenseRank(const WordNet& wordNet, char pos, const std::string& word, uint32_t offset) {
	const auto& senses = wordNet.Senses(pos, word);
	auto it = std::find(senses.begin(), senses.end(), offset);
	return it == senses.end() ? 1000 : static_cast<int>(it - senses.begin());
}

// Broader meanings whose narrower words are technically right but not what a player means by the name:
// the botanical "herb" holds corn and beets.
bool IsBannedRoot(const WordNet& wordNet, char pos, uint32_t offset) {
	static const std::vector<std::pair<const char*, int>> roots = {
	    {"herb", 1},  {"young", 1},  {"side", 1},      {"foodstuff", 1}, {"solid", 1},  {"part", 1},
	    {"piece", 1}, {"unit", 1},   {"thing", 1},     {"object", 1},    {"whole", 1},  {"matter", 1},
	    {"stuff", 1}, {"member", 1}, {"component", 1}, {"material", 1},  {"device", 1}, {"structure", 1}};
	for (const auto& [lemma, sense] : roots) {
		const auto& senses = wordNet.Senses(pos, lemma);
		if (static_cast<int>(senses.size()) >= sense && senses[static_cast<size_t>(sense - 1)] == offset) {
			return true;
		}
	}
	return false;
}

// How far below its root a theme gathers words, and what it does with too many: a preferred root keeps the
// most common ones, another root is too vague to be a theme.
struct Reach {
	int depth;
	size_t maxSubtree;
	size_t maxWords;
	bool keepsMostCommon;
	bool takesAdjectives = false;
};

} // namespace

const std::vector<PreferredRoot>& PreferredRoots() {
	// The order is the order of preference among equals; the first-session ones come first.
	static const std::vector<PreferredRoot> roots = {
	    {'n', "edible_fruit", 1, "Fruits", 3},
	    {'n', "vegetable", 1, "Vegetables", 3},
	    {'n', "bird", 1, "Birds", 3},
	    {'n', "fish", 1, "Fish", 3},
	    {'n', "insect", 1, "Insects", 3},
	    {'n', "tree", 1, "Trees", 3},
	    {'n', "flower", 1, "Flowers", 3},
	    {'n', "mammal", 1, "Animals", 3},
	    {'n', "dog", 1, "Dogs", 3},
	    {'n', "tool", 1, "Tools", 3},
	    {'n', "kitchen_utensil", 1, "Kitchen Things", 3},
	    {'n', "furniture", 1, "Furniture", 3},
	    {'n', "clothing", 1, "Clothes", 3},
	    {'n', "footwear", 2, "Shoes", 3},
	    {'n', "hat", 1, "Hats", 3},
	    {'n', "musical_instrument", 1, "Instruments", 3},
	    {'n', "sport", 1, "Sports", 3},
	    {'n', "body_part", 1, "Body Parts", 3, 5},
	    {'n', "chromatic_color", 1, "Colors", 3, 8, true},
	    {'n', "toy", 1, "Toys", 3},
	    {'n', "vehicle", 1, "Vehicles", 3},
	    {'n', "building", 1, "Buildings", 3},
	    {'n', "room", 1, "Rooms", 3},
	    {'n', "beverage", 1, "Drinks", 3},
	    {'n', "dessert", 1, "Desserts", 3},
	    {'n', "meat", 1, "Meat", 3},
	    {'n', "weather", 1, "Weather", 3},
	    {'n', "meal", 1, "Meals", 3},
	    {'n', "herb", 2, "Herbs", 2},
	    {'n', "spice", 2, "Spices", 2},
	    {'n', "nut", 1, "Nuts", 2},
	    {'n', "berry", 1, "Berries", 2},
	    {'n', "cheese", 1, "Cheese", 2},
	    {'n', "bread", 1, "Bread", 2},
	    {'n', "cake", 3, "Cakes", 2},
	    {'n', "cookie", 1, "Cookies", 2},
	    {'n', "candy", 1, "Sweets", 2},
	    {'n', "soup", 1, "Soups", 2},
	    {'n', "sauce", 1, "Sauces", 2},
	    {'n', "pasta", 2, "Pasta", 2},
	    {'n', "sandwich", 1, "Sandwiches", 2},
	    {'n', "seafood", 1, "Seafood", 2},
	    {'n', "dish", 2, "Dishes", 2},
	    {'n', "reptile", 1, "Reptiles", 2},
	    {'n', "snake", 1, "Snakes", 2},
	    {'n', "rodent", 1, "Rodents", 2},
	    {'n', "primate", 2, "Apes and Monkeys", 2},
	    {'n', "big_cat", 1, "Big Cats", 2},
	    {'n', "horse", 1, "Horses", 2},
	    {'n', "domestic_animal", 1, "Pets and Farm Animals", 2},
	    {'n', "container", 1, "Containers", 2, 2},
	    {'n', "bag", 1, "Bags", 2},
	    {'n', "jewelry", 1, "Jewelry", 2},
	    {'n', "fabric", 1, "Fabrics", 2},
	    {'n', "metal", 1, "Metals", 2},
	    {'n', "gem", 2, "Gems", 2},
	    {'n', "rock", 2, "Rocks", 2},
	    {'n', "tableware", 1, "Tableware", 2},
	    {'n', "home_appliance", 1, "Appliances", 2},
	    {'n', "car", 1, "Cars", 2},
	    {'n', "aircraft", 1, "Aircraft", 2},
	    {'n', "boat", 1, "Boats", 2},
	    {'n', "dwelling", 1, "Homes", 2},
	    {'n', "shop", 1, "Shops", 2},
	    {'n', "body_of_water", 1, "Water", 2},
	    {'n', "natural_elevation", 1, "Hills", 2},
	    {'n', "geological_formation", 1, "Landscape", 2},
	    {'n', "wind", 1, "Winds", 2},
	    {'n', "dance", 3, "Dances", 2},
	    {'n', "game", 1, "Games", 2},
	    {'n', "card_game", 1, "Card Games", 2},
	    {'n', "board_game", 1, "Board Games", 2},
	    {'n', "musician", 1, "Musicians", 2},
	    {'n', "scientist", 1, "Scientists", 2},
	    {'n', "athlete", 1, "Athletes", 2},
	    {'n', "worker", 1, "Jobs", 2},
	    {'n', "relative", 1, "Family", 2},
	    {'n', "entertainer", 1, "Entertainers", 2},
	    {'n', "feeling", 1, "Feelings", 2},
	    {'n', "plane_figure", 1, "Shapes", 2},
	    {'n', "hand_tool", 1, "Hand Tools", 2},
	    {'n', "young_mammal", 1, "Baby Animals", 2},
	    {'n', "bird_of_prey", 1, "Birds of Prey", 2},
	    {'n', "aquatic_bird", 1, "Water Birds", 2},
	    {'n', "seabird", 1, "Seabirds", 2},
	    {'n', "parrot", 1, "Parrots", 2},
	    {'n', "deer", 1, "Deer", 2},
	    {'n', "whale", 2, "Whales", 2},
	    {'n', "bear", 1, "Bears", 2},
	    {'n', "frog", 1, "Frogs", 2},
	    {'n', "lizard", 1, "Lizards", 2},
	    {'n', "spider", 1, "Spiders", 2},
	    {'n', "butterfly", 1, "Butterflies", 2},
	    {'n', "beetle", 1, "Beetles", 2},
	    {'n', "domestic_cat", 1, "Cats", 2},
	    {'n', "bovine", 1, "Cattle", 2},
	    {'n', "swine", 1, "Pigs", 2},
	    {'n', "writing_implement", 1, "Writing Tools", 2},
	    {'n', "light_source", 1, "Lights", 2},
	    {'n', "book", 1, "Books", 2},
	    {'n', "song", 1, "Songs", 2},
	    {'n', "poem", 1, "Poems", 2},
	    {'n', "story", 2, "Stories", 2},
	    {'n', "movie", 1, "Films", 2},
	    {'n', "party", 2, "Parties", 2},
	    {'n', "holiday", 2, "Holidays", 2},
	    {'n', "pie", 1, "Pies", 2},
	    {'n', "cereal", 2, "Grains", 2},
	    {'n', "legume", 2, "Beans and Peas", 2},
	    {'n', "condiment", 1, "Condiments", 2},
	    {'n', "salad", 1, "Salads", 2},
	    {'n', "sausage", 1, "Sausages", 2},
	    {'n', "citrus", 1, "Citrus", 2},
	    {'n', "melon", 1, "Melons", 2},
	    {'n', "dairy_product", 1, "Dairy", 2},
	    {'n', "time_of_day", 1, "Times of Day", 2},
	    {'n', "season", 2, "Seasons", 2},
	    {'n', "forest", 2, "Woods", 2},
	    {'n', "garden", 1, "Gardens", 2},
	    {'n', "stringed_instrument", 1, "String Instruments", 2},
	    {'n', "wind_instrument", 1, "Wind Instruments", 2},
	    {'n', "keyboard_instrument", 1, "Keyboards", 2},
	    {'n', "percussion_instrument", 1, "Drums", 2},
	    {'n', "garden_tool", 1, "Garden Tools", 2},
	    {'n', "knife", 1, "Knives", 2},
	    {'n', "saw", 2, "Saws", 2},
	    {'n', "cooking_utensil", 1, "Pots and Pans", 2},
	    {'n', "chair", 1, "Chairs", 2},
	    {'n', "table", 2, "Tables", 2},
	    {'n', "bed", 1, "Beds", 2},
	    {'n', "coat", 1, "Coats", 2},
	    {'n', "dress", 1, "Dresses", 2},
	    {'n', "shirt", 1, "Shirts", 2},
	    {'n', "trouser", 1, "Trousers", 2},
	    {'n', "truck", 1, "Trucks", 2},
	    {'n', "ship", 1, "Ships", 2},
	    {'n', "train", 1, "Trains", 2},
	    {'n', "house", 1, "Houses", 2},
	    {'n', "place_of_worship", 1, "Places of Worship", 2},
	    {'n', "school", 1, "Schools", 2},
	    {'n', "educator", 1, "Teachers", 2},
	    {'n', "writer", 1, "Writers", 2},
	    {'n', "artist", 1, "Artists", 2},
	    {'n', "aristocrat", 1, "Nobles", 2},
	    {'n', "cleric", 1, "Clergy", 2},
	    {'n', "medical_practitioner", 1, "Doctors", 2},
	    {'n', "field_game", 1, "Field Games", 2},
	    {'n', "water_sport", 1, "Water Sports", 2},
	    {'n', "popular_music", 1, "Music Styles", 2},
	    {'n', "coin", 1, "Coins", 2},
	    {'n', "hairdo", 1, "Hairstyles", 2},
	    {'n', "toiletry", 1, "Toiletries", 2},
	    // Parts of the large everyday themes, each under a name of its own, so one name stands for only a
	    // few categories.
	    {'n', "organ", 1, "Organs", 2},
	    {'n', "external_body_part", 1, "Head to Toe", 2},
	    {'n', "animal_tissue", 1, "Skin and Bone", 2},
	    {'n', "bone", 1, "Bones", 2},
	    {'n', "joint", 1, "Joints", 2},
	    {'n', "carnivore", 1, "Carnivores", 2},
	    {'n', "ungulate", 1, "Hoofed Animals", 2},
	    {'n', "ruminant", 1, "Grazing Animals", 2},
	    {'n', "canine", 2, "Wolves and Dogs", 2},
	    {'n', "feline", 1, "Wild Cats", 2},
	    {'n', "garment", 1, "Garments", 2},
	    {'n', "attire", 1, "Outfits", 2},
	    {'n', "overgarment", 1, "Outerwear", 2},
	    {'n', "headdress", 1, "Headwear", 2},
	    {'n', "emotion", 1, "Emotions", 2},
	    {'n', "happiness", 1, "Happiness", 2},
	    {'n', "fear", 1, "Fears", 2},
	    {'n', "anger", 1, "Anger", 2},
	    {'n', "pleasure", 1, "Pleasures", 2},
	    {'n', "sadness", 1, "Sadness", 2},
	    {'n', "sailor", 1, "Sailors", 2},
	    {'n', "craft", 2, "Air and Sea Craft", 2},
	    {'n', "wheeled_vehicle", 1, "On Wheels", 2},
	    {'n', "self-propelled_vehicle", 1, "Motor Vehicles", 2},
	    {'n', "vessel", 2, "Boats and Ships", 2},
	    {'n', "military_vehicle", 1, "Military Vehicles", 2},
	    {'n', "natural_depression", 1, "Valleys and Caves", 2},
	    {'n', "vessel", 3, "Pots and Jars", 2},
	    {'n', "passerine", 1, "Songbirds", 2},
	    {'n', "gallinaceous_bird", 1, "Farm and Game Birds", 2},
	    {'n', "angiospermous_tree", 1, "Flowering Trees", 2},
	    {'n', "piece_of_cloth", 1, "Cloths", 2},
	    {'n', "performer", 1, "Performers", 2},
	    {'n', "ancestor", 1, "Parents and Grandparents", 2},
	    {'n', "offspring", 1, "Children", 2},
	    // More concrete themes, so that words need not come back often.
	    {'n', "root_vegetable", 1, "Root Vegetables", 2},
	    {'n', "pastry", 1, "Pastries", 2},
	    {'n', "baked_goods", 1, "Baked Goods", 2},
	    {'n', "frozen_dessert", 1, "Frozen Desserts", 2},
	    {'n', "soft_drink", 1, "Soft Drinks", 2},
	    {'n', "fruit_tree", 1, "Fruit Trees", 2},
	    {'n', "shrub", 1, "Shrubs", 2},
	    {'n', "vine", 1, "Vines", 2},
	    {'n', "hunting_dog", 1, "Hunting Dogs", 2},
	    {'n', "terrier", 1, "Terriers", 2},
	    {'n', "duck", 1, "Ducks", 2},
	    {'n', "shark", 1, "Sharks", 2},
	    {'n', "marsupial", 1, "Pouched Animals", 2},
	    {'n', "storm", 1, "Storms", 2},
	    {'n', "valley", 1, "Valleys", 2},
	    {'n', "shore", 1, "Seaside", 2},
	    {'n', "road", 1, "Roads", 2},
	    {'n', "tower", 1, "Towers", 2},
	    {'n', "restaurant", 1, "Places to Eat", 2},
	    {'n', "small_boat", 1, "Small Boats", 2},
	    {'n', "bottle", 1, "Bottles", 2},
	    {'n', "box", 1, "Boxes", 2},
	    {'n', "ball", 1, "Balls", 2},
	    {'n', "lamp", 1, "Lamps", 2},
	    {'n', "timepiece", 1, "Clocks and Watches", 2},
	    {'n', "bedclothes", 1, "Bedding", 2},
	    {'n', "floor_cover", 1, "Rugs and Carpets", 2},
	    {'n', "fastener", 1, "Fasteners", 2},
	    {'n', "facial_hair", 1, "Beards and Mustaches", 2},
	    {'n', "ball_game", 1, "Ball Games", 2},
	    {'n', "mollusk", 1, "Shellfish and Snails", 2},
	    {'n', "crustacean", 1, "Crabs and Shrimps", 2},
	    {'n', "amphibian", 3, "Frogs and Toads", 2},
	    {'n', "kitchen_appliance", 1, "Kitchen Machines", 2},
	    {'n', "electronic_equipment", 1, "Electronics", 2},
	    {'n', "barrier", 1, "Fences and Gates", 2},
	    {'n', "container", 1, "Containers", 2, 3},
	    {'n', "farmer", 1, "Farmers", 2},
	    {'n', "fruit", 1, "Fruit and Seeds", 2},
	    {'n', "edible_nut", 1, "Edible Nuts", 2},
	    {'n', "baby", 1, "Babies", 2},
	    {'n', "craftsman", 1, "Craftsmen", 2},
	    {'n', "shopkeeper", 1, "Shopkeepers", 2},
	    {'n', "driver", 1, "Drivers", 2},
	    {'n', "cook", 1, "Cooks", 2},
	    {'n', "seat", 3, "Seats", 2},
	    {'n', "street", 1, "Streets", 2},
	    {'n', "bridge", 1, "Bridges", 2},
	    {'n', "farm_building", 1, "Farm Buildings", 2},
	    {'n', "wheeled_vehicle", 1, "Things with Wheels", 2, 2},
	    {'n', "professional", 1, "Professions", 2},
	    {'n', "linear_unit", 1, "Lengths", 2},
	    {'n', "volume_unit", 1, "Measures", 2},
	    {'v', "cook", 3, "Ways to Cook", 2},
	    {'v', "walk", 1, "Ways to Walk", 2},
	    {'v', "talk", 2, "Ways to Talk", 2},
	    {'v', "eat", 1, "Ways to Eat", 2},
	    {'v', "laugh", 1, "Ways to Laugh", 2},
	    {'v', "cry", 2, "Ways to Cry", 2},
	    {'v', "look", 1, "Ways to Look", 2},
	    {'v', "throw", 1, "Ways to Throw", 2},
	    {'v', "jump", 1, "Ways to Jump", 2},
	    {'v', "shake", 1, "Ways to Shake", 2},
	    {'v', "run", 1, "Ways to Run", 2},
	    {'v', "pull", 1, "Ways to Pull", 2},
	    {'v', "rub", 1, "Ways to Rub", 2},
	    {'v', "breathe", 1, "Ways to Breathe", 2},
	    {'v', "cut", 1, "Ways to Cut", 2},
	    {'v', "turn", 1, "Ways to Turn", 2},
	    {'v', "bend", 1, "Ways to Bend", 2},
	    {'v', "clean", 1, "Ways to Clean", 2},
	};
	return roots;
}

namespace {

// With no tagged use, the database's order of senses says little: a first sense filed apart from most of the
// others is a technical one ("suture" the joint of the skull, before the surgeon's stitch).
bool IsOddFirstSense(const WordNet& wordNet, char pos, const std::string& word, const std::vector<uint32_t>& senses) {
	if (senses.size() < 3 || wordNet.TagTotal(pos, word) > 0) {
		return false;
	}
	std::map<int, int> files;
	for (uint32_t offset : senses) {
		if (const Synset* s = wordNet.Find(pos, offset)) {
			++files[s->lexFile];
		}
	}
	const Synset* first = wordNet.Find(pos, senses.front());
	int firstFile = first != nullptr ? first->lexFile : -1;
	return std::any_of(files.begin(), files.end(),
	                   [&](const auto& file) { return file.first != firstFile && file.second > files[firstFile]; });
}

} // namespace

bool IsFirstSense(const WordNet& wordNet, char pos, const std::string& word, int rank) {
	const auto& all = wordNet.Senses(pos, word);
	if (rank < 0 || static_cast<size_t>(rank) >= all.size()) {
		return false;
	}
	// The plant and its fruit are one meaning to a player: the cherry tree listed before the cherry does not
	// push the fruit down, nor the banana plant the banana (the other way round, coffee is no tree).
	std::vector<uint32_t> senses;
	const Synset* target = wordNet.Find(pos, all[static_cast<size_t>(rank)]);
	int partner = target != nullptr && target->lexFile == 13 ? 20 : -1;
	for (size_t i = 0; i < all.size(); ++i) {
		const Synset* s = wordNet.Find(pos, all[i]);
		if (i < static_cast<size_t>(rank) && s != nullptr && s->lexFile == partner) {
			continue;
		}
		senses.push_back(all[i]);
	}
	// Meanings the database lists first that a player would never think of first (1-based sense numbers).
	static const std::set<std::pair<std::string, int>> oddSenses = {{"peacock", 1}, {"drone", 1}};
	if (oddSenses.contains({word, rank + 1})) {
		return false;
	}
	rank = static_cast<int>(std::find(senses.begin(), senses.end(), all[static_cast<size_t>(rank)]) - senses.begin());
	if (rank == 0) {
		return !IsOddFirstSense(wordNet, pos, word, senses);
	}
	if (rank != 1 || senses.size() < 2) {
		return false;
	}
	const Synset* first = wordNet.Find(pos, senses[0]);
	const Synset* second = wordNet.Find(pos, senses[1]);
	if (first == nullptr || second == nullptr) {
		return false;
	}
	int firstTags = wordNet.TagCount(word, *first);
	int secondTags = wordNet.TagCount(word, *second);
	if (secondTags == 0 && firstTags == 0) {
		// Fruit and tree often share a word with neither meaning tagged: both count then, but an untagged
		// butterfly does not stand beside an admiral, nor a second sense beside an odd first one.
		static const std::set<int> living = {5, 13, 20};
		return living.contains(first->lexFile) && living.contains(second->lexFile) &&
		       !IsOddFirstSense(wordNet, pos, word, senses);
	}
	// One tagged use says little: the peacock butterfly was seen once, beside two peacocks.
	return secondTags >= 2 && 2 * secondTags >= firstTags;
}

bool IsEverydaySense(const WordNet& wordNet, char pos, const std::string& word, int rank) {
	if (!IsFirstSense(wordNet, pos, word, rank)) {
		return false;
	}
	const auto& all = wordNet.Senses(pos, word);
	const Synset* target = wordNet.Find(pos, all[static_cast<size_t>(rank)]);
	if (target == nullptr) {
		return false;
	}
	// A plant and its fruit or nut are one meaning to a player.
	auto kind = [](int lexFile) { return lexFile == 20 ? 13 : lexFile; };
	int targetTags = wordNet.TagCount(word, *target);
	int mostTags = 0;
	bool firstListed = true;
	bool oneKind = true;
	for (size_t i = 0; i < all.size(); ++i) {
		const Synset* s = wordNet.Find(pos, all[i]);
		if (s != nullptr) {
			mostTags = std::max(mostTags, wordNet.TagCount(word, *s));
			firstListed =
			    firstListed && (i >= static_cast<size_t>(rank) || (target->lexFile == 13 && s->lexFile == 20));
			oneKind = oneKind && kind(s->lexFile) == kind(target->lexFile);
		}
	}
	// With tagged uses, the meaning must be the one seen most ("heart" is the feelings before the organ).
	// With none, the order of senses says little: the first listed counts for a plant, an animal or a food,
	// whose other meanings are mostly borrowed from it ("cherry" the colour), but a person or a thing must
	// have no meaning of another kind ("hanger" is listed first as one who hangs things).
	static const std::set<int> living = {5, 13, 20};
	return mostTags > 0 ? targetTags == mostTags : firstListed && (oneKind || living.contains(target->lexFile));
}

bool IsMainlyPos(const WordNet& wordNet, char pos, const std::string& word, bool adjectivesAlike) {
	// "Quick" is an adjective to a player whatever the database files under body parts, and "felt" is
	// what one did before it is a cloth.
	if (wordNet.IsIrregularForm(word)) {
		return false;
	}
	int here = wordNet.TagTotal(pos, word);
	// A verb nobody was seen using that is also a thing reads as the thing: "puddle", "backpack".
	if (pos == 'v' && here == 0 && !wordNet.Senses('n', word).empty()) {
		return false;
	}
	// Likewise an untagged word with more meanings as another part of speech: "tidy" is neat before it is
	// a box for odds and ends.
	auto counts = [&](char other) { return other != pos && !(adjectivesAlike && other == 'a'); };
	for (char other : {'n', 'v', 'a', 'r'}) {
		if (counts(other) && here == 0 && wordNet.Senses(other, word).size() > wordNet.Senses(pos, word).size()) {
			return false;
		}
	}
	for (char other : {'n', 'v', 'a', 'r'}) {
		if (counts(other) && wordNet.TagTotal(other, word) > 3 * here) {
			return false;
		}
	}
	return true;
}

int SenseRankUnder(const WordNet& wordNet, char pos, const std::string& word, uint32_t root, int depth) {
	const auto& senses = wordNet.Senses(pos, word);
	for (size_t i = 0; i < senses.size(); ++i) {
		// Upwards, breadth first, up to depth steps.
		std::vector<uint32_t> level = {senses[i]};
		std::unordered_set<uint32_t> seen;
		for (int step = 0; step <= depth && !level.empty(); ++step) {
			std::vector<uint32_t> next;
			for (uint32_t offset : level) {
				if (offset == root && step > 0) {
					return static_cast<int>(i);
				}
				const Synset* s = wordNet.Find(pos, offset);
				if (s == nullptr || !seen.insert(offset).second) {
					continue;
				}
				next.insert(next.end(), s->hypernyms.begin(), s->hypernyms.end());
			}
			level = std::move(next);
		}
	}
	return -1;
}

namespace {

bool ShareAMeaning(const WordNet& wordNet, char pos, const std::string& a, const std::string& b) {
	const auto& senses = wordNet.Senses(pos, b);
	for (uint32_t sense : wordNet.Senses(pos, a)) {
		if (std::find(senses.begin(), senses.end(), sense) != senses.end()) {
			return true;
		}
	}
	return false;
}

// The theme under one broader meaning, or false when it has too few or too many words.
bool MakeTheme(const WordNet& wordNet, const Lexicon& lexicon, char pos, uint32_t offset, const std::string& name,
               const Reach& reach, Theme& theme) {
	const Synset& root = *wordNet.Find(pos, offset);
	std::unordered_set<std::string> rootWords(root.words.begin(), root.words.end());
	std::map<std::string, int> found;
	std::unordered_set<uint32_t> seen = {offset};
	std::deque<std::pair<uint32_t, int>> queue = {{offset, 0}};
	while (!queue.empty() && seen.size() < reach.maxSubtree) {
		auto [current, depth] = queue.front();
		queue.pop_front();
		const Synset* s = wordNet.Find(pos, current);
		// A grim narrower meaning (drugs under "agent") takes its whole branch out of the theme.
		if (s == nullptr || (current != offset && IsBanned(*s))) {
			continue;
		}
		if (current != offset && !s->isInstance) {
			for (const auto& word : s->words) {
				// Words whose everyday use the database does not list: "must" is no drink to a player.
				static const std::set<std::string> misleading = {
				    "must",     "will",      "may",     "might",   "shall",    "hind",    "frank",   "organs",
				    "elements", "main",      "gig",     "beef",    "grubby",   "turtle",  "dinky",   "limber",
				    "hulk",     "horseback", "sticker", "hooks",   "conk",     "shunt",   "facial",  "john",
				    "bunny",    "gob",       "bones",   "string",  "despite",  "yen",     "fever",   "cab",
				    "mate",     "feller",    "reaper",  "breaker", "chill",    "taste",   "ego",     "ruin",
				    "grill",    "stalls",    "wishing", "drab",    "chips",    "vibes",   "caring",  "humans",
				    "cuckold",  "stops",     "fuzz",    "mitt",    "swinger",  "willies", "throes",  "morrow",
				    "whiff",    "min",       "sec",     "nucleus", "tissue",   "papoose", "tumbler", "mankind",
				    "cutlery",  "trouser",   "cavity",  "website", "sadism",   "ironing", "prancer", "weenie",
				    "wormhole", "landfill",  "tipster", "warpath", "sevens",   "auction", "cassino", "goober",
				    "windfall", "orb",       "wag",     "zany",    "thespian", "ashcan",  "wolfram", "lisle",
				    "absinthe"};
				int spoken = lexicon.SpokenRank(word);
				// Nor is a word the category's own name ("clothes" under Clothes).
				std::string lowerName = Lower(name);
				if (misleading.contains(word) || word == lowerName || word + "s" == lowerName) {
					continue;
				}
				if (word.size() < 3 || word.size() > 9 || rootWords.contains(word) || !lexicon.IsFitForLevels(word) ||
				    !s->IsCommonNounFor(word) || spoken > MAX_MEMBER_RANK) {
					continue;
				}
				// The word must mean this in one of its first senses: "boot" is footwear before it is a
				// car's luggage space.
				if (!IsEverydaySense(wordNet, pos, word, SenseRank(wordNet, pos, word, current)) ||
				    !IsMainlyPos(wordNet, pos, word, reach.takesAdjectives)) {
					continue;
				}
				found.emplace(word, spoken);
			}
		}
		if (depth < reach.depth) {
			for (uint32_t child : s->hyponyms) {
				// A meaning filed under several broader ones belongs to its first: a spoon is cutlery before it
				// is a container, and a car no container at all.
				// Foods are the exception: milk is a dairy product and a drink alike.
				const Synset* c = wordNet.Find(pos, child);
				if (c != nullptr && c->lexFile != 13 && c->hypernyms.size() > 1 && c->hypernyms.front() != current) {
					continue;
				}
				if (seen.insert(child).second) {
					queue.emplace_back(child, depth + 1);
				}
			}
		}
	}
	// Two spellings of one meaning ("omelet", "omelette"; "bath", "bathtub") are one word to a player:
	// the more common stays.
	for (auto it = found.begin(); it != found.end();) {
		bool variant = false;
		for (const auto& [other, otherSpoken] : found) {
			size_t common = 0;
			while (common < other.size() && common < it->first.size() && other[common] == it->first[common]) {
				++common;
			}
			bool rarer = otherSpoken < it->second || (otherSpoken == it->second && other < it->first);
			variant = variant ||
			          (other != it->first && common >= 4 && rarer && ShareAMeaning(wordNet, pos, other, it->first));
		}
		it = variant ? found.erase(it) : std::next(it);
	}
	// A plural lemma next to its singular ("eggs", "egg") would let one level ask for both.
	for (auto it = found.begin(); it != found.end();) {
		const std::string& word = it->first;
		bool plural = word.size() > 3 && word.back() == 's' && found.contains(word.substr(0, word.size() - 1));
		it = plural ? found.erase(it) : std::next(it);
	}
	if (seen.size() >= reach.maxSubtree || found.size() < MIN_THEME_WORDS ||
	    (!reach.keepsMostCommon && found.size() > reach.maxWords)) {
		return false;
	}
	char key[32];
	std::snprintf(key, sizeof key, "%c%08u", pos, offset);
	theme.key = key;
	theme.offset = offset;
	theme.depth = reach.depth;
	theme.takesAdjectives = reach.takesAdjectives;
	theme.pos = pos;
	theme.lexFile = root.lexFile;
	theme.name = name;
	theme.subject = Upper(name);
	std::vector<std::pair<std::string, int>> ordered(found.begin(), found.end());
	std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
	for (const auto& [word, spoken] : ordered) {
		if (theme.words.size() < reach.maxWords) {
			theme.words.push_back(word);
			theme.ranks.push_back(spoken);
		}
	}
	return true;
}

// Whether every part of a name is an everyday word.
bool IsEverydayName(const std::string& name, const Lexicon& lexicon) {
	std::string part;
	for (size_t i = 0; i <= name.size(); ++i) {
		if (i == name.size() || name[i] == '_') {
			if (lexicon.SpokenRank(part) > MAX_NAME_RANK) {
				return false;
			}
			part.clear();
		} else {
			part += name[i];
		}
	}
	return true;
}

// Names of broader meanings too vague for a player to guess their words by ("Creation" holds dance and
// work, "Chemical Element" holds soot).
bool IsVagueName(const std::string& name) {
	static const std::set<std::string> vague = {"chemical_element",
	                                            "chemical",
	                                            "organic_compound",
	                                            "carbon",
	                                            "woody_plant",
	                                            "covering",
	                                            "protective_cover",
	                                            "protective_covering",
	                                            "surface",
	                                            "creation",
	                                            "copy",
	                                            "system",
	                                            "space",
	                                            "consequence",
	                                            "force",
	                                            "helping",
	                                            "work",
	                                            "strip",
	                                            "tube",
	                                            "lever",
	                                            "block",
	                                            "crystal",
	                                            "soil",
	                                            "fluid",
	                                            "gas",
	                                            "fuel",
	                                            "opening",
	                                            "land",
	                                            "rate",
	                                            "round_shape",
	                                            "curve",
	                                            "plant_part",
	                                            "plant_organ",
	                                            "animal_tissue",
	                                            "tissue",
	                                            "body_covering",
	                                            "facility",
	                                            "equipment",
	                                            "instrument",
	                                            "animal_material",
	                                            "animal_product",
	                                            "plant_material",
	                                            "paper",
	                                            "light",
	                                            "platform",
	                                            "rod",
	                                            "cord",
	                                            "strip",
	                                            "sports_equipment",
	                                            "game_equipment",
	                                            "memory_device",
	                                            "building_complex",
	                                            "chamber",
	                                            "shelter",
	                                            "housing",
	                                            "covering",
	                                            "produce",
	                                            "seed",
	                                            "grass",
	                                            "time_off",
	                                            "art",
	                                            "merchandise",
	                                            "pause",
	                                            "barrier",
	                                            "machine",
	                                            "plant",
	                                            "cloth_covering",
	                                            "glass",
	                                            "hole",
	                                            "living_quarters",
	                                            "photograph",
	                                            "pipe",
	                                            "stick",
	                                            "trap",
	                                            "root",
	                                            "branch",
	                                            "feed",
	                                            "animal_skin",
	                                            "mass_unit",
	                                            "volume_unit",
	                                            "calendar_day",
	                                            "long_bone",
	                                            "muscle",
	                                            "sense_organ",
	                                            "internal_organ",
	                                            "time_period"};
	return vague.contains(name);
}

bool IsRepeat(const std::vector<Theme>& themes, const Theme& theme) {
	// "Fruit" beside "Fruits" is one name to a player.
	auto stem = [](const std::string& name) {
		std::string upper = Upper(name);
		return upper.ends_with("S") ? upper.substr(0, upper.size() - 1) : upper;
	};
	for (const auto& earlier : themes) {
		if (stem(earlier.name) == stem(theme.name) ||
		    (earlier.pos == theme.pos && Overlap(earlier.words, theme.words) > 0.6)) {
			return true;
		}
	}
	return false;
}

} // namespace

std::vector<Theme> FindThemes(const WordNet& wordNet, const Lexicon& lexicon) {
	std::vector<Theme> themes;
	for (const auto& preferred : PreferredRoots()) {
		const auto& senses = wordNet.Senses(preferred.pos, preferred.lemma);
		if (static_cast<int>(senses.size()) < preferred.sense) {
			continue;
		}
		Theme theme;
		Reach reach{preferred.depth, MAX_PREFERRED_SUBTREE, MAX_PREFERRED_WORDS, true, preferred.takesAdjectives};
		if (MakeTheme(wordNet, lexicon, preferred.pos, senses[static_cast<size_t>(preferred.sense - 1)], preferred.name,
		              reach, theme) &&
		    !IsRepeat(themes, theme)) {
			theme.familiarity = preferred.familiarity;
			themes.push_back(std::move(theme));
		}
	}
	for (uint32_t offset : SortedOffsets(wordNet, 'n')) {
		const Synset& root = *wordNet.Find('n', offset);
		if (!IsThemeFile('n', root.lexFile) || root.isInstance || root.hyponyms.empty() ||
		    IsBannedRoot(wordNet, 'n', offset)) {
			continue;
		}
		// People and substances make themes only under a name chosen by hand: a database name such as
		// "Expert" or "Solution" does not lead a player to its words.
		if (root.lexFile == 18 || root.lexFile == 27) {
			continue;
		}
		std::string name = NameOf(root, lexicon);
		// The name itself must be meant in its usual sense: "tool" the implement, not the dupe.
		if (name.empty() || !IsEverydayName(name, lexicon) || IsVagueName(name) ||
		    !IsFirstSense(wordNet, 'n', name, SenseRank(wordNet, 'n', name, offset)) ||
		    HasBannedAncestor(wordNet, 'n', offset)) {
			continue;
		}
		Theme theme;
		if (MakeTheme(wordNet, lexicon, 'n', offset, Title(name), Reach{MAX_DEPTH, MAX_SUBTREE, MAX_THEME_WORDS, false},
		              theme) &&
		    !IsRepeat(themes, theme)) {
			theme.familiarity = 1;
			themes.push_back(std::move(theme));
		}
	}
	return themes;
}

bool ThemeAround(const WordNet& wordNet, const Lexicon& lexicon, const std::string& word, Theme& theme) {
	bool found = false;
	for (uint32_t sense : wordNet.Senses('n', word)) {
		for (uint32_t parent : wordNet.Find('n', sense)->hypernyms) {
			Theme candidate;
			std::string name = NameOf(*wordNet.Find('n', parent), lexicon);
			if (name.empty() || !MakeTheme(wordNet, lexicon, 'n', parent, Title(name),
			                               Reach{MAX_DEPTH, MAX_SUBTREE, MAX_THEME_WORDS, false}, candidate)) {
				continue;
			}
			// The word may be a rarer meaning of its broader one; it belongs to the theme all the same.
			if (std::find(candidate.words.begin(), candidate.words.end(), word) == candidate.words.end()) {
				candidate.words.insert(candidate.words.begin(), word);
				candidate.ranks.insert(candidate.ranks.begin(), lexicon.SpokenRank(word));
			}
			if (!found || candidate.words.size() > theme.words.size()) {
				theme = std::move(candidate);
				found = true;
			}
		}
	}
	return found;
}

} // namespace Gridwell::Content
