/*
 * Gathers the names by which the game finds its files, clips and products. Constants hold plain
 * relative names, and functions build the paths that depend on the running machine. The audio ids
 * are bare names: ConfigHelper puts the audio folder in front when it loads the clips, and uses
 * the same id as the key of the sound's row. The id lists are registered there as well, entry by
 * entry.
 */
#pragma once

#include <string>
#include <vector>

namespace Gridwell {

// Fixed storage paths, resource paths, audio clip ids and product ids. The paths in the data
// folder are functions, since the folder is known only at run time; the first use of one creates
// the working folders there. Main thread only.
class ResPath {
public:
	// In the persistent data folder P; each creates P/, P/Images/ and P/levels/ on first use.
	static std::string ResourcesRootDir();
	// A file path without a closing slash, unlike the folder paths beside it, which end in one so
	// that a file name can be appended directly.
	static std::string AppConfigFileFullName();
	static std::string DownLoadLevelDataPath();
	static std::string DownloadImagePath();
	// Files packed in the app package.
	static std::string StreamingAssetsPath();

	// Resources.
	static inline const std::string WordLibraryFileName = "WordLibrary";
	static inline const std::string BonusWordsFileName = "ExtraWords";
	static inline const std::string SecretFileName = "SecretWords";
	static inline const std::string LevelDataRootDir = "LevelFiles";
	// This and the next two spell out the level root again instead of deriving it, so renaming
	// LevelDataRootDir alone would leave them pointing at the old folder.
	static inline const std::string LevelBackupDir = "LevelFiles/Backup";
	static inline const std::string DailyChallengeLevelDataDir = "LevelFiles/DailyChallenge";
	static inline const std::string QuotesLevelDataDir = "LevelFiles/Quotes";
	// Ends with a slash, unlike AudioSourceBaseDir, so an image name follows directly. The two
	// paths below are complete and must not be put behind it.
	static inline const std::string StoreItemImageRootPath = "Images/StoreImages/";
	static inline const std::string RemoveAdsImage = "Images/StoreImages/RemoveAds";
	static inline const std::string GiftPackageDefaultImage = "Images/StoreImages/GiftPackage";
	static inline const std::string QuestSpriteName = "Images/SpriteSheets/Quests";
	static inline const std::string InnerHeadImagesName = "Images/SpriteSheets/InnerHeadImages";
	static inline const std::string CharactersImagePath = "Images/SpriteSheets/Characters";
	static inline const std::string InnerHeadImageNamePrefix = "Inner:";
	static inline const std::string RewardNumberPrefix = "+";

	// Products.
	static inline const std::string DailyPuzzleVipProductId = "daily_vip";
	static inline const std::string RemoveAdsProductId = "remove_ads";
	static inline const std::string PiggyBankProductId = "piggy_bank";

	// Music.
	static inline const std::string AudioSourceBaseDir = "Audio";
	// ConfigHelper marks this track, and no other, to play and loop on start.
	static inline const std::string HomePageBackgroudMusic = "music_page_home";
	// The ids are registered as music in this order, between the home track and the level
	// completed track.
	static inline const std::vector<std::string> GamePageBackgroundMusic = {"music_gameplay_01", "music_gameplay_02",
	                                                                        "music_gameplay_03", "music_gameplay_04"};
	static inline const std::string LevelCompletedMusic = "music_page_complete";
	// A function, not a constant like its neighbours, so uses need the parentheses and receive a
	// new string.
	static std::string DailyPuzzleShowStar() { return "daily_star_show"; }

	// Sound effects.
	static inline const std::string ClickButtonAudio = "btn-click";
	// An id becomes the last part of the clip's resource path unchanged, so its hyphens and
	// underscores have to match the resource name exactly.
	static inline const std::string OpenPageAudio = "ui_slide_in";
	static inline const std::string ClosePageAudio = "ui_slide_out";
	static inline const std::string OpenPopupAudio = "ui_popup";
	static inline const std::string CollectCoinAudio = "collect_coins";
	// Easily confused with GetRewardAudio below: the id "reward_coins" belongs to that one, not to
	// this.
	static inline const std::string RewardCoinsAudio = "ui_video_rewarded";
	static inline const std::string GameBeginAudio = "level_begin";
	static inline const std::string SelectValidWordAudio = "word-correct";
	static inline const std::string SelectBonusWordAudio = "word-extra";
	static inline const std::string SelectUnValidWordAudio = "word-invalid";
	static inline const std::string SelectFoundedWordAudio = "word-already-found";
	static inline const std::string AutoShuffle = "auto_shuffle";
	static inline const std::string ShuffleLettersAudio = "magic_shuffle_letters";
	static inline const std::string LettersHintAudio = "magic_hint";
	// Differs from the hint sound above only by the suffix "_tap"; they are two separate clips.
	static inline const std::string SearchLetterAudio = "magic_hint_tap";
	static inline const std::string TipUseToolAudio = "hint_jiggle";
	// Plays a winning clip despite the constant's name. The three ids after it share the
	// "game_win" prefix but are clips of their own.
	static inline const std::string GameOverAudio = "game_win";
	static inline const std::string CompletedNewLevelAudio = "game_win_progress_bar";
	static inline const std::string CompletedNewCategoryAudio = "game_win_reward";
	static inline const std::string WinAndToNextLevelAudio = "game_win_next_level";
	static inline const std::string ShoppingCompletedAudio = "shop_purchase_complete";
	static inline const std::string GoNextPackLevel = "group_transition";
	static inline const std::string AddScoreAudio = "score_count";
	// A constant added to this group does not reach the sound list by itself;
	// ConfigHelper::Initial names each single effect explicitly.
	static inline const std::string LeaderBoardScore = "leader_board_score";
	static inline const std::string WellPlayed = "well_played";
	static inline const std::string DailyPuzzleCollectStar = "daily_star_collect";
	static inline const std::string CoinWord = "coin_word";
	static inline const std::string CategoryChange = "category_change";
	static inline const std::string CollectTool = "collect_tool";
	static inline const std::string QuestCompleted = "quest_complete";
	static inline const std::string GetRewardAudio = "reward_coins";
	static inline const std::string GetThemeAudio = "reward_theme";
	static inline const std::string DailyRewardShow = "daily_reward_show";
	static inline const std::string BonusProgress = "bonus_progress";
	static inline const std::string BonusFull = "bonus_full";
	static inline const std::string BonusBurst = "bonus_burst";
	static inline const std::string Confetti = "confetti";
	static inline const std::string Spyglass_positive = "spyglass_positive";

	// Sound lists; the n-th selected letter plays entry n, the tenth from then on.
	static const std::vector<std::string> SelectLetterAudio;
	// Both letter lists are filled in the source file by a helper during static initialization, so
	// the initializer of a global in another source file must not rely on them being ready.
	static const std::vector<std::string> DeselectLetterAudio;
	// Has four entries, so an index taken from a longer combo has to be limited to 3 before use.
	static inline const std::vector<std::string> ComboEffectAudio = {"attaboy_01", "attaboy_02", "attaboy_03",
	                                                                 "attaboy_04"};
	// Written out because the last entry, index 3, leaves the numbered pattern, and the helper
	// behind the letter lists would produce ten ids.
	static inline const std::vector<std::string> TileDrop = {"tile_drop_01", "tile_drop_02", "tile_drop_03",
	                                                         "word_down"};

	// A compile-time constant, so it is usable even before the strings above have been
	// constructed.
	static constexpr const char* _LogTag = "ResPath";

private:
	// Gives the data folder without a closing slash; the public functions add their own. A new
	// path in that folder should start from here so that the working folders are prepared first.
	static std::string Root();
};

} // namespace Gridwell
