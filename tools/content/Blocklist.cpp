/*
 * Supplies three fixed lists of lower-case text for screening words: whole words in two separate
 * grades, and word fragments. Each function builds its vector on the first call, in a local
 * static, and hands out a const reference to that same object from then on. The functions don't
 * call each other or share state, so they can be called in any order, and the comparing is left to
 * the caller.
 */
#include "Lexicon.h"

namespace Gridwell::Content {

// Holds complete words, so an inflected form needs its own entry: "dick" and "dicks" both appear
// because an exact comparison with one misses the other. Short entries belong here and not among
// the stems: "ass" as a fragment would also hit "class", and "cum" would hit "document".
const std::vector<std::string>& BlockedWords() {
	// Initialising a local static is thread-safe, and the strings are copied in just once. The
	// entries aren't sorted ("dago" comes before "asses"), so a binary search needs a sorted copy.
	static const std::vector<std::string> words = {
	    "arse", "ass", "chink", "dago", "asses", "bastard", "bastards", "bimbo", "bitch", "bitches", "bitchy",
	    "blowjob", "bollocks", "boner", "boob", "boobs", "bugger", "clit", "cock", "cocks", "concubine", "coon",
	    "coons", "cum", "cums", "dick", "dicks", "dildo", "dildos", "dong", "dyke", "dykes", "fag", "faggot", "fagot",
	    "fags", "fart", "farts", "fetish", "floozy", "gay", "gays", "gigolo", "gimp", "gook", "gooks", "harlot",
	    "hitler", "homo", "homos", "honky", "hooker", "hookers", "hooters", "horny", "hussy", "incest", "jap", "japs",
	    "jerkoff", "jew", "jews", "jism", "jizz", "kike", "kikes", "kkk", "knockers", "lesbian", "lsd", "muff", "nazi",
	    "negro", "negroes", "orgasm", "orgy", "paki", "pansy", "pecker", "penis", "pervert", "pimp", "pimps", "piss",
	    "prick", "pricks", "prostitute", "pube", "pubic", "pussy", "queer", "queers", "rape", "raped", "rapes",
	    "rapist", "retard", "retarded", "schlong", "scrotum", "semen", "shag", "shemale", "skank", "slag", "slut",
	    "sluts", "smut", "spastic", "spaz", "sperm", "spic", "spics", "testicle", "tit", "tits", "titty", "tranny",
	    "trollop", "turd", "turds", "twat", "vagina", "vulva", "wank", "wanker", "wench", "whore", "whores", "wiener",
	    "willy", "wog", "wop", "wops", "yid",
	    // Widely taken as an ethnic slur.
	    "gipsy", "gipsies", "gypsies"};
	return words;
}

// Kept apart from BlockedWords so that a caller can treat the two grades differently. An exact
// lookup can split a word family: "gypsies" is found in the first list, but "gypsy" only in this
// one.
const std::vector<std::string>& AvoidedWords() {
	// Keep the comma after every entry, above all at line ends: adjacent literals are joined, so
	// "bum" "bums" would compile without an error as the single word "bumbums" and both words
	// would be lost.
	static const std::vector<std::string> words = {
	    "abortion", "anal", "anus", "balls", "beaver", "bladder", "bloody", "bomb", "bombs", "bong", "booby", "booze",
	    "boozer", "bowel", "bowels", "bra", "bras", "breast", "breasts", "bum", "bums", "buns", "butt", "butts",
	    "cocaine", "cocky", "corpse", "crack", "cracker", "crap", "crappy", "cretin", "cripple", "crippled", "crotch",
	    "damn", "damned", "damns", "dead", "death", "demon", "devil", "die", "drunk", "drunken", "dumb", "ecstasy",
	    "erotic", "fatso", "feces", "freak", "genocide", "groin", "gun", "guns", "gypsy", "hang", "hell", "hells",
	    "hemp", "heroin", "heroine", "hick", "idiot", "imbecile", "jugs", "kill", "killer", "kinky", "knob", "lame",
	    "loony", "lunatic", "lust", "lusty", "meth", "midget", "mistress", "molest", "moron", "murder", "naked",
	    "nipple", "nipples", "noose", "nude", "nudes", "nudity", "opium", "ovary", "panties", "pee", "poop", "pot",
	    "psycho", "pussycat", "rectum", "redneck", "satan", "screw", "sex", "sexes", "sexual", "sexy", "sissy", "slave",
	    "slaves", "snot", "sod", "stoned", "strip", "stripper", "stupid", "suicide", "syringe", "teat", "teats",
	    "thong", "torture", "tramp", "urine", "uterus", "vomit", "weed", "weirdo", "womb", "panty", "pantie",
	    "marijuana", "marihuana", "autopsy", "cannabis", "ganja", "tobacco", "cigar", "cigarette", "lingerie", "corset",
	    "brassiere", "girdle", "spittle", "saliva", "mucus", "phlegm", "pus", "dung", "manure", "dug", "udder", "slit",
	    "shrink", "quack", "poky", "pokey", "jail", "prison", "gallows", "coffin", "grave", "tomb", "bigamist",
	    "sniper", "forger", "gunner", "commando", "fodder", "knacker", "wrecker", "blaster", "coroner", "hypnotic",
	    "sedative", "laxative", "dope", "narcotic", "morphine", "liquor", "alcohol", "liqueur", "drug", "germicide",
	    "fungicide", "pesticide", "insecticide", "poison", "venom", "arsenic", "cyanide", "clitoris", "copulate",
	    "foreskin", "fondle", "harem", "negligee", "necking", "napalm", "nicotine", "mortuary", "morgue", "hearse",
	    "casket", "garter", "bosom", "fetus", "foetus", "entrails", "innards", "latrine", "outhouse", "madhouse",
	    "butchery", "bludgeon", "missile", "casino", "blackjack", "convict", "caning", "lash", "mace", "ambush",
	    "bombard", "placenta", "testis", "seduce", "terrorize", "tomahawk", "saber", "sabre", "sepulcher", "shroud",
	    "mausoleum", "swear", "scourge", "gallows", "pelvis", "belly", "paunch", "suck", "bunghole", "prostate", "rump",
	    "armpit", "gonad", "cervix", "sphincter", "colon", "rectal", "scrotal", "gizzard", "vitals", "ejaculate",
	    "hooter",
	    // Put-downs and off-colour words a family would rather not meet in a level.
	    "peon", "nappy", "biddy", "libido", "wedgie", "bidet", "pussyfoot"};
	return words;
}

// Fragments are cut where the endings start to differ, so one entry covers a family: "suicid" is
// shared by "suicide" and "suicidal", "prostitut" by "prostitute" and "prostitution". They need a
// partial match, since an equality test would never find "suicide" through "suicid". Before adding
// one, check which ordinary words contain it.
const std::vector<std::string>& BlockedStems() {
	static const std::vector<std::string> stems = {
	    "fuck",   "shit",   "cunt",      "nigg",   "whore",  "slut",    "bitch",   "porn",
	    "piss",   "faggot", "jizz",      "dildo",  "wank",   "nazi",    "rapist",  "masturb",
	    "orgasm", "erotic", "prostitut", "molest", "pedoph", "bestial", "genital", "testic",
	    "hooker", "boob",   "tittie",    "sodom",  "suicid", "murder",  "homicid", "bastard"};
	return stems;
}

} // namespace Gridwell::Content
