/*
 * Fills the settings object's sound list and, when no products are present yet, its product list.
 * Initial builds one row per clip id taken from ResPath through the Sound helper, music first and
 * effects after it, then falls back to AddDefaultProduct. That step asks the DefaultCatalogue
 * callback for its entries, so the callback has to be installed before Initial runs.
 */
#include "data/settings/ConfigHelper.h"

#include "core/framework/Log.h"
#include "data/settings/ResPath.h"

namespace Gridwell {

namespace {

// Joins the audio folder and the id with a slash, so "music_page_home" is requested as
// "Audio/music_page_home". With an empty loader the clip member keeps its default.
Pelkan::SoundInfo Sound(const std::string& id, Pelkan::SoundType type, const ConfigHelper::ClipLoader& loadClip) {
	Pelkan::SoundInfo info;
	info.id = id;
	info.type = type;
	info.clipVolume = 1;
	// A missing clip still gets its row; the loader logs it.
	if (loadClip) {
		info.audioClip = loadClip(ResPath::AudioSourceBaseDir + "/" + id);
	}
	return info;
}

} // namespace

std::string ConfigHelper::PrivacyPolicyContent() const {
	// The adjacent literals are joined with nothing between them, so the space ending each of the
	// first two pieces keeps words apart.
	return "We care about the privacy of your personal data. In order to keep improving your experience, we do collect "
	       "some data during gameplay. Tap the link below to view our privacy policy for information on data "
	       "collection, its use, and your rights as a player.\nHappy gaming!";
}

// Rows are appended to SoundList without clearing it, so a second call would add each sound again.
void ConfigHelper::Initial(const ClipLoader& loadClip) {
	using Pelkan::SoundType;
	Pelkan::SoundInfo home = Sound(ResPath::HomePageBackgroudMusic, SoundType::Music, loadClip);
	// Set before the push, because push_back stores a copy of the row.
	home.playAndLoopOnStart = true;
	SoundList.push_back(home);
	for (const std::string& id : ResPath::GamePageBackgroundMusic) {
		SoundList.push_back(Sound(id, SoundType::Music, loadClip));
	}
	SoundList.push_back(Sound(ResPath::LevelCompletedMusic, SoundType::Music, loadClip));

	std::vector<std::string> effects = {
	    ResPath::ClickButtonAudio,
	    ResPath::SelectUnValidWordAudio,
	    ResPath::SelectValidWordAudio,
	    ResPath::SelectBonusWordAudio,
	    ResPath::CollectCoinAudio,
	    ResPath::OpenPopupAudio,
	    ResPath::AutoShuffle,
	    ResPath::TipUseToolAudio,
	    ResPath::GetRewardAudio,
	    ResPath::GetThemeAudio,
	    ResPath::SearchLetterAudio,
	    ResPath::LettersHintAudio,
	    ResPath::ShuffleLettersAudio,
	    ResPath::OpenPageAudio,
	    ResPath::ClosePageAudio,
	    ResPath::RewardCoinsAudio,
	    ResPath::GameBeginAudio,
	    ResPath::SelectFoundedWordAudio,
	    ResPath::GameOverAudio,
	    ResPath::CompletedNewLevelAudio,
	    ResPath::CompletedNewCategoryAudio,
	    ResPath::WinAndToNextLevelAudio,
	    ResPath::ShoppingCompletedAudio,
	    ResPath::GoNextPackLevel,
	    ResPath::AddScoreAudio,
	    ResPath::WellPlayed,
	    ResPath::DailyPuzzleShowStar(),
	    ResPath::DailyPuzzleCollectStar,
	    ResPath::CoinWord,
	    ResPath::CategoryChange,
	    ResPath::QuestCompleted,
	    ResPath::DailyRewardShow,
	    ResPath::BonusProgress,
	    ResPath::BonusFull,
	    ResPath::BonusBurst,
	    ResPath::Confetti,
	    ResPath::Spyglass_positive,
	    ResPath::CollectTool,
	    ResPath::LeaderBoardScore,
	};
	// Walks over pointers so that the four lists are not copied. They add 10 + 10 + 4 + 4 = 28 ids
	// to the 39 above.
	for (const auto* list :
	     {&ResPath::SelectLetterAudio, &ResPath::DeselectLetterAudio, &ResPath::ComboEffectAudio, &ResPath::TileDrop}) {
		effects.insert(effects.end(), list->begin(), list->end());
	}
	for (const std::string& id : effects) {
		if (!id.empty()) {
			SoundList.push_back(Sound(id, SoundType::SoundEffect, loadClip));
		}
	}

	// Products already in the list, for instance from a configuration, suppress the default
	// catalogue.
	if (ProductList.empty()) {
		Pelkan::Log::Info(_LogTag, "使用缺省商品");
		AddDefaultProduct();
	}
}

void ConfigHelper::AddDefaultProduct() {
	if (!DefaultCatalogue) {
		Pelkan::Log::Warn(_LogTag, "No default catalogue is installed; the product list stays empty");
		return;
	}
	std::vector<std::shared_ptr<ProductEntity>> products = DefaultCatalogue();
	// Appends, so a direct call on a filled list keeps the existing entries in front.
	ProductList.insert(ProductList.end(), products.begin(), products.end());
}

} // namespace Gridwell
