/*
 * Builds the running game's object tree in code and connects the layers to each other. Compose
 * runs the steps in a fixed order: framework, online layer, services object, interface, hooks,
 * data folder lock, and last the loader component that starts the controllers. The services object
 * carries the managers, and the interface step looks them up there and fills their lists of
 * screens and popups. The hook steps then assign callbacks through which the lower layers reach
 * singletons they do not include themselves. Stacking on screen follows creation order, so moving
 * a build call changes what covers what.
 */
#include "app/GameScene.h"

#include "app/CloudCheck.h"
#include "app/GameController.h"
#include "app/GameScreenBuilder.h"
#include "app/HomePage.h"
#include "app/LevelCompleteBuilder.h"
#include "app/ServiceLoader.h"
#include "app/SocialAccount.h"
#include "app/UIController.h"
#include "app/hooks/HookCheck.h"
#include "core/controls/EdgeLightButton.h"
#include "core/controls/ProgressBar.h"
#include "core/diagnostics/FPSScript.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "core/framework/SoundManager.h"
#include "core/hooks/CoreHooks.h"
#include "core/pages/LoaderProgress.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/MsgBox.h"
#include "core/framework/EventId.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/Toast.h"
#include "core/pages/ViewKit.h"
#include "core/themes/FrequencySpriteSource.h"
#include "core/themes/KvButton.h"
#include "core/themes/KvImage.h"
#include "core/themes/KvText.h"
#include "core/themes/ThemeCatalogue.h"
#include "core/themes/ThemeManager.h"
#include "data/cache/CacheHelper.h"
#include "data/hooks/DataHooks.h"
#include "data/hub/CommHelper.h"
#include "data/popups/ConsentPopup.h"
#include "data/popups/MoreGamesPopup.h"
#include "data/popups/QuitTipPopup.h"
#include "data/popups/SettingsPopup.h"
#include "data/popups/TopMessagePopup.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/GameContext.h"
#include "data/settings/ResPath.h"
#include "data/tasks/TaskManager.h"
#include "economy/ads/AdmobNetwork.h"
#include "economy/ads/MobileAdsHelper.h"
#include "economy/gifts/DailyRewardPopup.h"
#include "economy/gifts/InnerBoxIconControl.h"
#include "economy/gifts/InnerBoxPopup.h"
#include "economy/gifts/LotteryPopup.h"
#include "economy/rewards/CoinController.h"
#include "economy/rewards/CollectRewardPopup.h"
#include "economy/rewards/RewardItemUI.h"
#include "economy/rewards/CollectSingleRewardPopup.h"
#include "economy/rewards/ComboRewardPopup.h"
#include "economy/rewards/GroupLeaderboardRewardPopup.h"
#include "economy/rewards/OfferPopups.h"
#include "economy/rewards/RewardRecords.h"
#include "economy/rewards/ScoreButton.h"
#include "economy/rewards/SingleRewardPopup.h"
#include "economy/store/IAPManager.h"
#include "economy/store/ProductEntity.h"
#include "economy/store/GiftPackage.h"
#include "economy/store/GiftPackageManager.h"
#include "economy/store/PiggyBankManager.h"
#include "economy/store/PiggyBankPopup.h"
#include "economy/store/VipPurchasePopup.h"
#include "economy/store/StoreButton.h"
#include "economy/store/StoreHooks.h"
#include "economy/store/StorePopup.h"
#include "modes/daily/DailyPuzzleButton.h"
#include "modes/daily/DailyPuzzleMainPopup.h"
#include "online/cloud/FireBaseManager.h"
#include "modes/hooks/ModesHooks.h"
#include "modes/maps/LevelMapPopup.h"
#include "modes/maps/MapButon.h"
#include "modes/maps/ThemePopup.h"
#include "modes/maps/QuotesButton.h"
#include "modes/maps/QuotesLevelMapPopup.h"
#include "modes/maps/UnlockQuotesGamePopup.h"
#include "modes/maps/UnlockQuotesLevelPopup.h"
#include "online/cloud/CloudServices.h"
#include "online/cloud/FireBaseManager.h"
#include "online/cloud/SystemMessageManager.h"
#include "online/social/FacebookAccount.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/SocialPanels.h"
#include "platform/sdk/StorePanels.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "play/board/BoardData.h"
#include "play/guide/GuidPopup.h"
#include "play/guide/GuidUI.h"
#include "play/guide/PlayHelpPopup.h"
#include "play/view/GameViewHooks.h"
#include "play/sources/ChapterFile.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "play/words/DictionaryPopup.h"
#include "progression/hooks/ProgressionHooks.h"
#include "progression/leaderboard/LeaderBoardManager.h"
#include "progression/quests/QuestButton.h"
#include "progression/quests/QuestsPopup.h"
#include "progression/quests/QuestsManager.h"
#include "progression/tournament/GroupLeaderBoardPopup.h"
#include "progression/tournament/GroupLeaderboardBeginPopup.h"
#include "progression/tournament/GroupLeaderboardButton.h"
#include "progression/tournament/GroupLeaderboardManager.h"
#include "progression/social/Rate.h"
#include "progression/social/RatePopup.h"
#include "progression/social/SharePopup.h"
#include "progression/social/SynchronizePopup.h"
#include "progression/leaderboard/LeaderBoardPopup.h"
#include "progression/profile/EditProfilePopup.h"
#include "progression/profile/LoginTipPopup.h"

namespace Gridwell {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
namespace Kit = ViewKit;

namespace {

constexpr Color TITLE_COLOR = Color::FromRgb(0xFFF4DC);
constexpr Color BAR_COLOR = Color::FromRgb(0x16203A);
// Anchors are fractions of the parent, with y growing upwards. An offset of {0, -430} from TOP
// therefore lies 430 units below the top edge, and the same offset from CENTER lies below the
// middle.
constexpr Vector2 TOP{0.5f, 1};
constexpr Vector2 CENTER{0.5f, 0.5f};

template <class T>
T* Button(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 offset, Vector2 size,
          const std::string& sprite, const std::string& caption, int fontSize) {
	return Kit::MakeButton<T>(name, parent, anchor, offset, size, sprite, caption, fontSize);
}

// An icon button with a small caption beneath it.
template <class T = KvButton>
T* IconButton(const std::string& name, GameObject* parent, Vector2 offset, const std::string& icon,
              const std::string& caption) {
	// The button gets no caption of its own, because its text would sit over the icon. The label
	// is a child anchored to the bottom edge and pushed 30 units below it, so it moves and hides
	// together with the button.
	T* button = Button<T>(name, parent, CENTER, offset, {150, 150}, Kit::Icon(icon), "", 0);
	GameObject* label = Kit::Rect("Caption", button->gameObject(), {0.5f, 0}, {0, -30}, {260, 50});
	Kit::AddThemedLabel(label, caption, 34, "TitleText");
	return button;
}

// A centred row whose shown children line up with the given spacing.
GameObject* Row(const std::string& name, GameObject* parent, float y, float height, float spacing) {
	GameObject* row = Kit::Rect(name, parent, CENTER, {0, y}, {1080, height});
	auto* layout = row->AddComponent<Engine::HorizontalLayoutGroup>();
	layout->SetSpacing(spacing);
	layout->SetChildAlignment(Engine::TextAnchor::MiddleCenter);
	// With size control and forced expansion off, children keep the size they were built with and
	// spare width is not shared out among them. The two 300-wide mode buttons with a spacing of 40
	// take 640 of the 1080 units and leave 220 free on each side.
	layout->SetChildControlWidth(false);
	layout->SetChildControlHeight(false);
	layout->SetChildForceExpandWidth(false);
	layout->SetChildForceExpandHeight(false);
	return row;
}

// Creates the page and fills the HomePage fields with the parts as they are made, so the page can
// reach them without searching the tree. The page is returned for the screen manager's list; the
// scene tree holds the object.
HomePage* BuildHome(GameObject* screens) {
	GameObject* object = Kit::Fill("Home", screens);
	auto* home = object->AddComponent<HomePage>();

	// Title: a row of letter tiles above the app's name.
	GameObject* logo = Kit::Rect("WordLogo", object, TOP, {0, -430}, {700, 150});
	const std::string letters = "QUILL";
	for (size_t i = 0; i < letters.size(); ++i) {
		// Offsets from the logo's left edge run 70, 210, 350, 490, 630, which is symmetric in the
		// 700 units of the logo. Tiles 124 wide at steps of 140 leave gaps of 16. A word of
		// another length needs a new logo width or step.
		GameObject* tile = Kit::Rect(std::string("Tile") + letters[i], logo, {0, 0.5f},
		                             {70 + 140.0f * static_cast<float>(i), 0}, {124, 124});
		Kit::AddImage(tile, Kit::Icon("panel"), Color::White());
		Kit::AddLabel(tile, std::string(1, letters[i]), 84, Color::FromRgb(0x3B2A1A));
	}
	GameObject* name = Kit::Rect("AppName", object, TOP, {0, -600}, {1000, 170});
	Kit::AddThemedLabel(name, "Quillmoor", 150, "TitleText");
	GameObject* tagline = Kit::Rect("Tagline", object, TOP, {0, -710}, {1000, 60});
	Kit::AddThemedLabel(tagline, "Find every hidden word", 44, "BodyText", Engine::Text::FontStyle::Normal);
	home->wordLogo = logo;
	home->appName = name;

	// Play button with the next level.
	auto* play =
	    Button<EdgeLightButton>("PlayButton", object, CENTER, {0, -60}, {620, 200}, Kit::Icon("button_green"), "", 0);
	// The button is made without a caption so that the label's object is at hand for the KvText
	// put on it. The text here stands until something writes another one through the button's text
	// field.
	Engine::Text* caption = Kit::AddLabel(play->gameObject(), "LEVEL 1", 84, Color::White());
	play->text = caption->gameObject()->AddComponent<KvText>();
	home->playButton = Skinned(play, "ButtonPrimary");

	// Modes.
	GameObject* modes = Row("Modes", object, -310, 140, 40);
	home->quotesButton = QuotesButton::Build(modes, {300, 120});
	home->dailyPuzzleButton = DailyPuzzleButton::Build(modes, {300, 120});

	// Features.
	// Shown buttons stay centred in their row whichever of them are hidden.
	// High enough that the countdowns under its buttons stay clear of CONNECT.
	GameObject* features = Row("Features", object, -520, 160, 50);
	auto* quest = IconButton<QuestButton>("QuestButton", features, {}, "Quest", "Quests");
	// The button is kept under its own type until BuildView has run, then stored in the page's
	// field; the tournament button follows the same pattern.
	quest->BuildView();
	home->questButton = quest;
	auto* tournament = IconButton<GroupLeaderboardButton>("GroupLeaderboardButton", features, {}, "Cup", "Tournament");
	tournament->BuildView();
	home->groupLeaderboardButton = tournament;
	home->mapButon = IconButton<MapButon>("MapButton", features, {}, "Play", "Map");
	home->changeThemeButton = IconButton("ChangeThemeButton", features, {}, "Star", "Themes");
	home->moreGamesButton = IconButton<MoreGamesButton>("MoreGamesButton", features, {}, "Gift", "More");
	home->innerBoxIcon = IconButton<InnerBoxIconControl>("InnerBoxIcon", features, {}, "Mail", "Inbox");
	home->innerBoxIcon->BuildView();
	// The inbox icon starts hidden, as do the tournament and quest buttons further down. Their
	// fields on the page are set all the same, so each can be switched on later without being
	// rebuilt.
	home->innerBoxIcon->gameObject()->SetActive(false);
	// Anchored to the bottom edge, unlike the rows above, which hang from the centre. On a taller
	// screen the distance between it and the Features row grows, and on a shorter one it shrinks.
	home->facebookLogin = Button<KvButton>("FacebookLogin", object, {0.5f, 0}, {0, 170}, {520, 110},
	                                       Kit::Icon("button_blue"), "CONNECT", 46);
	home->groupLeaderboardButton->gameObject()->SetActive(false);
	home->questButton->gameObject()->SetActive(false);
	return home;
}

// The store button's sale badge, its coin icon with the sweeping light, and the stars after a sweep.
void BuildStoreButtonParts(StoreButton* store) {
	GameObject* button = store->gameObject();
	store->coinIcon = Kit::Fill("CoinIcon", button);
	// The mask clips children to the icon's rectangle, so the strip of light shows just where it
	// crosses the icon and can start and end its sweep outside it.
	store->coinIcon->AddComponent<Engine::RectMask2D>();
	store->ScanLight = Kit::Rect("ScanLight", store->coinIcon, CENTER, {0, 0}, {30, 110});
	// The decorations on this button are left out of hit tests, because they lie on top of it and
	// taps should go to the button itself. The stars and the sale badge are treated alike.
	Kit::AddPanel(store->ScanLight, Color{1, 1, 1, 0.45f})->SetRaycastTarget(false);
	store->ScanLight->SetActive(false);
	store->coinStarPointParticle = Kit::Rect("Stars", button, CENTER, {30, 30}, {40, 40});
	Kit::AddImage(store->coinStarPointParticle, Kit::Icon("Star"), Color::FromRgb(0xFFE9A0))->SetRaycastTarget(false);
	store->coinStarPointParticle->SetActive(false);
	store->storeSaleImage = Kit::Rect("SaleImage", button, {1, 1}, {-10, -10}, {64, 40});
	Kit::AddImage(store->storeSaleImage, Kit::Icon("shade"), Color::FromRgb(0xD9483B))->SetRaycastTarget(false);
	Kit::AddLabel(store->storeSaleImage, "SALE", 22, Color::White())->SetRaycastTarget(false);
	// The light, the stars and the badge all start inactive; the store button holds pointers to
	// them and they stay invisible until switched on.
	store->storeSaleImage->SetActive(false);
}

// Builds the bar shared by the screens and hands its parts to the UI controller. It hangs under
// the root rather than under one screen, so changing screens does not take it away.
void BuildTopBar(GameObject* root, UIController& ui) {
	GameObject* bar = Kit::Rect("TopContainer", root, TOP, {0, -80}, {1080, 160});
	Kit::AddPanel(bar, BAR_COLOR);
	Skinned(bar->AddComponent<KvImage>(), "TopBar");
	ui.topContainer = bar;

	GameObject* coins = Kit::Rect("Coins", bar, {0, 0.5f}, {220, 0}, {340, 100});
	Kit::AddImage(coins, Kit::Icon("shade"), Color::FromRgb(0x2C3A60));
	GameObject* coinIcon = Kit::Rect("CoinIcon", coins, {0, 0.5f}, {50, 0}, {96, 96});
	Kit::AddImage(coinIcon, Kit::Icon("Coin"), Color::White());
	GameObject* coinNumber = Kit::Rect("Number", coins, CENTER, {40, 0}, {230, 100});
	// The counter component sits on the container and writes into the label made here. The zero
	// stands until the first coin update arrives, which the game controller sends through its
	// SetCoinsText hook.
	auto* counter = coins->AddComponent<CoinController>();
	counter->coinsText = Kit::AddLabel(coinNumber, "0", 52, Color::FromRgb(0xFFD45C));
	ui.coinController = counter;

	// The three buttons are measured from the bar's right edge at 90, 220 and 350. Steps of 130
	// with a width of 110 leave 20 units between neighbours, so a further button would belong at
	// 480.
	auto* store = Button<StoreButton>("StoreButton", bar, {1, 0.5f}, {-220, 0}, {110, 110}, Kit::Icon("Store"), "", 0);
	ui.storeButton = store;
	BuildStoreButtonParts(store);
	// No field of the UI controller refers to this button. It lives on as a child of the bar, so
	// the local pointer can be dropped.
	auto* settings =
	    Button<SettingButton>("SettingButton", bar, {1, 0.5f}, {-90, 0}, {110, 110}, Kit::Icon("Settings"), "", 0);
	(void)settings;
	auto* lottery = Button<KvButton>("LotteryButton", bar, {1, 0.5f}, {-350, 0}, {110, 110}, Kit::Icon("Chest"), "", 0);
	ui.lotteryButton = lottery;
}

// Builds the start-up page in plain colours, without the theme wrapping that the other pages get.
// The progress component keeps both the bar and the page itself.
GameObject* BuildLoader(GameObject* canvas) {
	GameObject* page = Kit::Fill("LoaderPage", canvas);
	Kit::AddPanel(page, GameScene::LOADER_COLOR);
	auto* progress = page->AddComponent<Pelkan::LoaderProgress>();
	GameObject* title = Kit::Rect("Title", page, CENTER, {0, 250}, {1000, 170});
	Kit::AddLabel(title, "Quillmoor", 150, TITLE_COLOR);
	GameObject* back = Kit::Rect("BarBack", page, CENTER, {0, -300}, {700, 44});
	Kit::AddImage(back, Kit::Icon("shade"), Color::FromRgb(0x0E1528));
	GameObject* fill = Kit::Fill("Bar", back);
	Engine::Image* bar = Kit::AddPanel(fill, Color::FromRgb(0x9ED27F));
	// The bar grows by showing a larger part of a full-size image, not by being resized. A fill
	// amount of 0 shows nothing, and 0.5 shows 350 of the 700 units.
	bar->SetType(Engine::Image::Type::Filled);
	bar->SetFillMethod(Engine::Image::FillMethod::Horizontal);
	bar->SetFillAmount(0);
	GameObject* percent = Kit::Rect("Percent", page, CENTER, {0, -380}, {400, 60});
	// The progress bar component drives two objects together: the image inside the trough and the
	// percent label below it. The label is a child of the page, not of the bar, so the fill does
	// not clip it.
	auto* progressBar = back->AddComponent<Pelkan::ProgressBar>();
	progressBar->fillImage = bar;
	progressBar->progressText = Kit::AddLabel(percent, "0%", 40, TITLE_COLOR, Engine::Text::FontStyle::Normal);
	progress->progressBar = progressBar;
	progress->loader = page;
	return page;
}

// A routine that ends at its first step. It stands in when there is no UI controller, so whoever
// runs the start-up routine receives a real routine in either case.
Engine::Routine NoInterface() {
	co_return;
}

// Creates a full-size popup object, builds its view, skins its panel and registers it with the
// manager. Each new object becomes the last child of its parent, so the order of the calls is the
// stacking order: a popup that opens over another must be added after it.
template <class T>
T* AddPopup(GameObject* popups, const std::string& name, Pelkan::PopupManager& manager) {
	GameObject* object = Kit::Fill(name, popups);
	T* popup = object->AddComponent<T>();
	popup->BuildView();
	// Tested after BuildView, when the popup's parts are in place. A popup without an animated
	// container gets no skinned panel and keeps whatever look its own view gives it.
	if (popup->animContainer)
		Skinned(popup->animContainer->gameObject()->template AddComponent<KvImage>(), "PopupPanel");
	// Popups wait inactive until they are shown.
	object->SetActive(false);
	// The entry holds the popup and no separate id. The object names given by the callers are the
	// same strings the hooks below pass to Show and Enqueue, such as "SingleRewardPopup", so a
	// rename has to be made in both places.
	manager.popupInfos.push_back({popup});
	return popup;
}

// The share card's own score counter: the top bar's look, with no action of its own.
void BuildSharePopup(SharePopup* share) {
	// The counter is placed inside the popup's share rectangle, which must already exist, so this
	// may run only after the popup's view has been built.
	auto* score = Kit::MakeButton<ScoreButton>("ScoreButton", share->shareRect->gameObject(), {0.5f, 0.5f}, {0, -100},
	                                           {320, 130}, Kit::Icon("shade"), "", 0);
	score->interactable = false;
	GameObject* star = Kit::Rect("Star", score->gameObject(), {0, 0.5f}, {60, 0}, {96, 96});
	Kit::AddImage(star, Kit::Icon("Star"), Engine::Color::White());
	GameObject* text = Kit::Rect("Score", score->gameObject(), {0.5f, 0.5f}, {40, 0}, {220, 130});
	Engine::Text* label = Kit::AddLabel(text, "0", 64, Engine::Color::FromRgb(0x3B2A1A));
	score->scoreText = label->gameObject()->AddComponent<KvText>();
	// Comes after scoreText is set, because the score needs a label to be written to; until then
	// the label shows its initial zero.
	score->RenewScoreToUI();
	share->scoreButton = score;
}

} // namespace

// The order matters. Building the interface reads components off the services object, and
// installing the hooks looks up objects the interface created. The hook report comes after every
// hook step, so it sees the finished set, and the folder lock is settled before the controllers
// start and have progress to save.
void GameScene::Compose(Engine::App& app) {
	InstallFrameWork(app);
	InstallOnlineLayer();
	GameObject* services = BuildServices();
	BuildInterface(services);
	InstallHooks();
	HookCheck::Report();
	GuardTheDataFolder();
	// Last: its creation hook starts the controllers with the scene as built above.
	services->AddComponent<ServiceLoader>();
}

// Decides whether this process may save. The failure message is set in both outcomes; the rest
// runs just when another process holds the folder.
void GameScene::GuardTheDataFolder() {
	Pelkan::SaveManager& saves = Pelkan::SaveManager::Instance();
	saves.SaveFailed = [] { Pelkan::MsgBox::Toast("Progress cannot be saved"); };
	// True means this process now holds the folder, and saving goes on as usual.
	if (Engine::Device::LockDataFolder())
		return;
	// A second game on the same folder would overwrite the first one's progress when it closes.
	Pelkan::Log::Error("GameScene", "Another game is running on the data folder " +
	                                    Engine::Device::PersistentDataPath().string() + "; this one saves nothing");
	// Play goes on but nothing is written from here on. This has to happen before ServiceLoader is
	// added, since the controllers start there.
	saves.SetFolderHeldElsewhere();
	// The message goes through the main-thread dispatcher, which InstallFrameWork has already
	// created, instead of being raised in the middle of composing the scene.
	Pelkan::InvokeOnMainThread::Action([] { Pelkan::MsgBox::Toast("Already open in another window"); });
}

void GameScene::InstallFrameWork(Engine::App& app) {
	// The same colour as the loader page and the plain backdrop, so any part of the window the
	// canvas does not cover blends in with them.
	app.background = LOADER_COLOR;
	Engine::UISystem::Install(app);
	Engine::Tweens::Install(app);
	// Made here, on the main thread, before any worker can queue work for it.
	Pelkan::InvokeOnMainThread::Instance();
	// Before the views subscribe to its events.
	Pelkan::Ads::MobileAdsHelper::Instance();
}

void GameScene::InstallOnlineLayer() {
	// The backend facade, the warehouse and the HTTP client the lower layers reach through their
	// interfaces; with no address configured they answer without a request.
	Pelkan::Tools::CloudServices::Install();
	// Set before any view is built, so code that knows just the interface finds an inbox behind it
	// from the start.
	ISystemMessageInbox::SetCurrent(&SystemMessageManager::Instance());
	// Constructed the first time this line runs and kept until the program ends, so anything the
	// constructor ties to the object stays valid after the function returns. Running this again
	// does not make a second one.
	static Rate rate;
}

// Puts all managers on one object, which BuildInterface later queries by type. The order of the
// components counts where one relies on another, so a new one belongs after whatever it uses when
// it is created.
GameObject* GameScene::BuildServices() {
	GameObject* services = GameObject::Create("Services");
	services->AddComponent<Pelkan::FPSScript>();
	services->AddComponent<Pelkan::TimeTask::TaskManager>();
	services->AddComponent<Pelkan::SoundManager>();
	// The catalogue is set before the UI controller starts the registry.
	ThemeCatalogue::LoadInto(*services->AddComponent<ThemeManager>());
	services->AddComponent<CacheHelper>();
	// The shared sprites, one source the reward popups read their icons from. The round backgrounds are
	// white, so each list's first or last row keeps its own colour.
	auto* sprites = services->AddComponent<FrequencySpriteSource>();
	services->AddComponent<Pelkan::Ads::AdmobNetwork>();
	services->AddComponent<GuidUI>();
	// One picture serves for both a single coin and a pile of coins. To tell them apart, load a
	// second sprite and assign the fields separately.
	sprites->coinIcon = sprites->manyCoinsIcon = Engine::Resources::LoadSprite(Kit::Icon("Coin"));
	sprites->shuffleToolIcon = Engine::Resources::LoadSprite(Kit::Icon("Shuffle"));
	sprites->lettersHintToolIcon = Engine::Resources::LoadSprite(Kit::Icon("LettersHint"));
	sprites->searchToolIcon = Engine::Resources::LoadSprite(Kit::Icon("Search"));
	sprites->topRoundBkg = Engine::Resources::LoadSprite(Kit::Icon("TopRoundBkg"));
	sprites->bottomRoundBkg = Engine::Resources::LoadSprite(Kit::Icon("BottomRoundBkg"));
	// The two managers start with empty lists; BuildInterface adds the screens and popups to them
	// afterwards.
	services->AddComponent<Pelkan::ScreenManager>();
	services->AddComponent<Pelkan::PopupManager>();
	services->AddComponent<GameController>();
	services->AddComponent<UIController>();
	return services;
}

// Builds everything visible, from back to front. Under the canvas come Background, Root and the
// loader page; under Root come Screens, the top bar, Guides, Popups, the loading mask and the
// toast. Later siblings are drawn over earlier ones, so a new layer must be created at the point
// where it should lie.
void GameScene::BuildInterface(GameObject* services) {
	GameObject* canvasObject = Engine::RectTransform::Create("Canvas");
	canvasObject->AddComponent<Engine::Canvas>();
	auto* scaler = canvasObject->AddComponent<Engine::CanvasScaler>();
	// Fitted before any page is laid out, so the positions pages keep from their first layout hold.
	const float width = static_cast<float>(Engine::Device::ScreenWidth());
	const float height = static_cast<float>(Engine::Device::ScreenHeight());
	scaler->matchWidthOrHeight =
	    UIController::FitMatch(width, height, scaler->referenceResolution.x, scaler->referenceResolution.y);
	// Applies the match value now instead of waiting for the first frame. The scale is brought up
	// to date first, because the root rectangles are measured with it.
	Engine::CanvasScaler::UpdateAll(width, height);
	Engine::Canvas::UpdateRootRects(width, height);
	// Dereferenced without a test, as are the screen manager, popup manager and guide component
	// below: BuildServices adds all four, so dropping one there breaks this function.
	UIController& ui = *services->GetComponent<UIController>();

	GameObject* background = Kit::Fill("Background", canvasObject);
	ui.backgroundImage = Kit::AddPanel(background, LOADER_COLOR);
	// The active theme's backdrop lies behind Home and the game screen; the plain colour stays until a theme
	// gives it a picture, which is drawn untinted.
	Engine::Image* backdrop = ui.backgroundImage;
	Skinned(background->AddComponent<KvImage>(), "Background")
	    ->ChangeSkinAction.Add([backdrop](std::shared_ptr<SkinElement> skin) {
		    // White leaves the picture's own colours unchanged, since the tint is multiplied in. A
		    // null skin, or one without a sprite, brings the plain colour back, so going from a
		    // theme with a picture to one without does not leave a white screen. The captured
		    // image is on the same object as the component that raises the event.
		    backdrop->SetColor(skin && skin->sprite ? Color::White() : LOADER_COLOR);
	    });
	GameObject* root = Kit::Fill("Root", canvasObject);

	GameObject* screens = Kit::Fill("Screens", root);
	auto& screenManager = *services->GetComponent<Pelkan::ScreenManager>();
	screenManager.screens.push_back(BuildHome(screens));

	// Created after the Screens layer and before the popups, so the bar lies over the screens and
	// any popup can cover it.
	BuildTopBar(root, ui);
	GameScreenBuilder::BuildScreen(screens, screenManager, ui);
	LevelCompleteBuilder::BuildScreen(screens, screenManager, ui);
	// The game views' tip bubbles lie over the screens and under the popups.
	services->GetComponent<GuidUI>()->BuildView(Kit::Fill("Guides", root));

	GameObject* popups = Kit::Fill("Popups", root);
	auto& popupManager = *services->GetComponent<Pelkan::PopupManager>();
	AddPopup<SettingsPopup>(popups, "SettingPopup", popupManager);
	AddPopup<QuitTipPopup>(popups, "QuitTipPopup", popupManager);
	AddPopup<TopMessagePopup>(popups, "TopMessagePopup", popupManager);
	AddPopup<ConsentPopup>(popups, "ConsentPopup", popupManager);
	AddPopup<MoreGamesPopup>(popups, "MoreGamesPopup", popupManager);
	// Below the thank-you popups a purchase opens over it.
	AddPopup<StorePopup>(popups, "StorePopup", popupManager);
	AddPopup<GiftPackagePopup>(popups, "GiftPackagePopup", popupManager);
	AddPopup<PiggyBankPopup>(popups, "PiggyBankPopup", popupManager);
	AddPopup<VipPurchasePopup>(popups, "VipPurchasePopup", popupManager);
	// Below the reward popups its collections open over it.
	AddPopup<QuestsPopup>(popups, "QuestsPopup", popupManager);
	AddPopup<QuestsFinishMessagePopup>(popups, "QuestsFinishMessagePopup", popupManager);
	AddPopup<SingleRewardPopup>(popups, "SingleRewardPopup", popupManager);
	AddPopup<CollectSingleRewardPopup>(popups, "CollectSingleRewardPopup", popupManager);
	AddPopup<ComboRewardPopup>(popups, "ComboRewardPopup", popupManager);
	AddPopup<CollectRewardPopup>(popups, "CollectRewardPopup", popupManager);
	AddPopup<GroupLeaderboardRewardPopup>(popups, "GroupLeaderboardRewardPopup", popupManager);
	AddPopup<GroupLeaderBoardPopup>(popups, "GroupLeaderboardPopup", popupManager);
	AddPopup<GroupLeaderboardBeginPopup>(popups, "GroupLeaderboardBeginPopup", popupManager);
	AddPopup<FreeCoinCollectTipsPage>(popups, "FreeCoinCollectTipsPopup", popupManager);
	AddPopup<ContinousErrorTipWatchAd>(popups, "ContinousErrorTipWatchAdPopup", popupManager);
	AddPopup<FreeRewardPopup>(popups, "FreeRewardPopup", popupManager);
	// The game screen's own popups are stacked at this point: over those added above, such as the
	// store, and under those added below.
	GameScreenBuilder::BuildPopups(popups, popupManager);
	AddPopup<ThemePopup>(popups, "ThemePopup", popupManager);
	// The object name and the type name differ here, as they do for several other popups in this
	// list, for instance "SettingPopup" and "LoginTooltipPopup". When opening a popup by name,
	// copy the string and do not derive it from the type.
	AddPopup<LevelMapPopup>(popups, "LevelMapPage", popupManager);
	AddPopup<SynchronizePopup>(popups, "SynchronizePopup", popupManager);
	AddPopup<RatePopup>(popups, "RatePopup", popupManager);
	// AddPopup has already built the view, so the share rectangle is there to take the score
	// counter. The popup is inactive by now, and the counter is added under it unseen.
	BuildSharePopup(AddPopup<SharePopup>(popups, "SharePopup", popupManager));
	AddPopup<DailyPuzzleMainPopup>(popups, "DailyPuzzleMainPopup", popupManager);
	AddPopup<DictionaryPopup>(popups, "DictionaryPopup", popupManager);
	AddPopup<GuidPopup>(popups, "GuidPopup", popupManager);
	AddPopup<PlayHelpPopup>(popups, "PlayHelpPopup", popupManager);
	AddPopup<LeaderBoardPopup>(popups, "LeaderboardPopup", popupManager);
	// Over the boards, which open it.
	AddPopup<EditProfilePopup>(popups, "EditProfilePopup", popupManager);
	AddPopup<LoginTipPopup>(popups, "LoginTooltipPopup", popupManager);
	AddPopup<QuotesLevelMapPopup>(popups, "QuotesLevelMapPopup", popupManager);
	AddPopup<UnlockQuotesGamePopup>(popups, "UnlockQuotesGamePopup", popupManager);
	AddPopup<UnlockQuotesLevelPopup>(popups, "UnlockQuotesLevelPopup", popupManager);
	AddPopup<DailyRewardPopup>(popups, "DailyRewardPopup", popupManager);
	AddPopup<LotteryPopup>(popups, "LotteryPopup", popupManager);
	AddPopup<InnerBoxPopup>(popups, "InnerBoxPopup", popupManager);

	// The mask lies over every popup and the toast over the mask, so a message can still be read
	// while the mask is up. The mask must exist before InstallCoreHooks, which looks it up once.
	GameObject* mask = Kit::Fill("LoadingMaskLayer", root);
	mask->AddComponent<Pelkan::LoadingMaskLayer>();
	GameObject* toast = Kit::Fill("Toast", root);
	toast->AddComponent<Pelkan::Toast>();
	// A child of the canvas and not of Root, created after it, so it covers the screens, popups,
	// mask and toast while the game loads.
	ui.loaderPage = BuildLoader(canvasObject);
	// The ad SDK draws its banner and panels on a canvas of its own, above the game.
	Engine::RectTransform::Create("AdLayer")->AddComponent<Engine::AdPanels>();
	Engine::RectTransform::Create("StoreLayer")->AddComponent<Engine::StorePanels>();
	// The social SDK's login and share panels, likewise.
	Engine::RectTransform::Create("SocialLayer")->AddComponent<Engine::SocialPanels>();
}

// Has to follow BuildInterface. Most hooks look up their singleton each time they are called, but
// InstallCoreHooks looks up the UI controller and the loading mask here and now, and wires nothing
// for one that is absent.
void GameScene::InstallHooks() {
	InstallCoreHooks();
	InstallDataHooks();
	InstallModesHooks();
	InstallProgressionHooks();
	InstallControllerHooks();
	GameScreenBuilder::InstallHooks();
	LevelCompleteBuilder::InstallHooks();
}

void GameScene::InstallModesHooks() {
	GameViewHooks::RenewThemeContext = [] { UserInfoEx::RenewThemeContext(UserInfo::Instance()); };
	ModesHooks::ChangeTheme = [](const std::shared_ptr<Theme>& theme) {
		if (UIController* ui = UIController::Instance())
			ui->ChangeTheme(theme);
	};
	// Finds whose head to draw on a quotes level. A row's level counts one less than the level the
	// player stands on, so asking for 12 matches a row with 11. The first match in board order
	// wins, and it may be the player's own row, which the last member of the result marks. Without
	// friends data, or without a match, there is no head.
	ModesHooks::FriendOnLevel = [](int quoteLevel) -> std::optional<ModesHooks::FriendHead> {
		LeaderBoardManager& boards = LeaderBoardManager::Instance();
		if (!boards.HasData(LeaderboardType::Friends))
			return std::nullopt;
		const std::string me = UserInfoEx::GetKey(UserInfo::Instance());
		const LeaderBoardManager::Board board = boards.GetData(LeaderboardType::Friends);
		for (const auto& row : std::get<0>(board))
			if (row.Level + 1 == quoteLevel)
				return ModesHooks::FriendHead{row.UserId, row.Name, row.HeadImage, row.UserId == me};
		return std::nullopt;
	};
	ModesHooks::OwnHead = [] {
		const UserInfo& user = UserInfo::Instance();
		return ModesHooks::FriendHead{UserInfoEx::GetKey(user), user.UserName(), user.HeadImage(), true};
	};
	// Shows rewards the player already has. The flag Credited tells the popup so, which keeps it
	// from being treated as a reward still to be given. A key that appears twice in the list keeps
	// its last count; counts are not added up.
	ModesHooks::ShowCreditedRewards = [](const std::string& title,
	                                     const std::vector<std::pair<std::string, int>>& rewards,
	                                     const std::string& remark, std::function<void()> closed) {
		auto entity = std::make_shared<MultiRewardEntity>();
		entity->Title = title;
		for (const auto& reward : rewards)
			entity->Rewards[reward.first] = reward.second;
		// Derived from the reward table, so it has to come after the loop that fills it.
		entity->SubTitle = RewardText::SubTitle(entity->Rewards);
		entity->Remark = remark;
		entity->Credited = true;
		if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance())
			popups->Show(
			    "CollectRewardPopup",
			    [closed](bool, const Engine::Args&) {
				    // The popup's own callback arguments are dropped, and an empty callback from
				    // the caller is allowed.
				    if (closed)
					    closed();
			    },
			    Engine::MakeArgs(entity));
	};
	ModesHooks::SetKeepStoreStatus = [](bool keep) {
		if (UIController* ui = UIController::Instance())
			ui->SetKeepStoreStatus(keep);
	};
}

void GameScene::InstallProgressionHooks() {
	ProgressionHooks::SynchronizeCloudData = [](bool useCloudData, const Pelkan::FirebaseEntity& cloudInfo) {
		CloudCheck::SynchronizeCloudData(useCloudData, cloudInfo);
	};
	// Falls back to level 1 when no controller exists, so callers always get a level number.
	ProgressionHooks::GetCurrentLevel = [] {
		GameController* controller = GameController::Instance();
		return controller ? controller->GetCurrentLevel() : 1;
	};
	ProgressionHooks::ShareLink = [](const std::string& url, std::function<void(const std::string&)> success,
	                                 std::function<void(bool, const std::string&)> failure) {
		Pelkan::FacebookAccount::Instance().ShareLink(url, std::move(success), std::move(failure));
	};
	// The callback is answered in both cases. Without a controller it gets an empty date at once,
	// so a caller waiting for the time can carry on.
	ProgressionHooks::GetInternetTime = [](std::function<void(std::optional<Engine::DateTime>)> completed) {
		if (GameController* controller = GameController::Instance())
			controller->GetInternetTime(std::move(completed));
		else
			completed(std::nullopt);
	};
	ProgressionHooks::JoinLoginSuccess = [](std::function<void()> handler) {
		Pelkan::FacebookAccount::Instance().OnLoginSuccess.Add(Engine::Delegate<>(std::move(handler)));
	};
	// Takes its place in the popup queue through Enqueue, where the other reward hooks call Show.
	// The popup receives its arguments by position: the entity, the rank and a flag, so their
	// order must match what it reads.
	ProgressionHooks::ShowGroupPrize = [](const std::vector<std::pair<std::string, int>>& bundle, int rank,
	                                      const std::string& subTitle, const std::string& remark) {
		auto entity = std::make_shared<MultiRewardEntity>();
		entity->Title = "GroupLeaderboard";
		entity->SubTitle = subTitle;
		entity->Remark = remark;
		for (const auto& entry : bundle)
			entity->Rewards[entry.first] = entry.second;
		if (auto* popups = Pelkan::PopupManager::Instance())
			popups->Enqueue("GroupLeaderboardRewardPopup", Engine::MakeArgs(entity, rank, true));
	};
	// Builds a full reward row and shrinks it as a whole to half size, so icon and count keep
	// their proportions. The row belongs to the parent it was built under; the caller receives a
	// pointer to use, not to delete.
	ProgressionHooks::BuildRewardItem = [](GameObject* parent) -> IRewardItemUI* {
		RewardItemUI* row = RewardItemUI::Build(parent);
		Engine::RectTransform::Of(row->gameObject())->SetLocalScale({0.5f, 0.5f, 1});
		// The quest rows are light: their counts take the rows' ink.
		for (const auto& entry : row->texts)
			entry.second->SetColor(Color::FromRgb(0x3B2A1A));
		return row;
	};
	// The cloud is set before the subscription to its ready event. Both are in place before
	// ServiceLoader is added, so the tournament manager does not miss an initialisation started
	// from there. Add appends a handler, unlike the plain assignments around it, so this function
	// is meant to run once.
	IGroupLeaderboardCloud::SetCurrent(&FireBaseManager::Instance());
	FireBaseManager::Instance().InitialCompletedAcion.Add(
	    Engine::Delegate<>(std::function<void()>([] { GroupLeaderboardManager::Instance().OnCloudReady(); })));
	ILeaderBoardCloud::SetCurrent(&FireBaseManager::Instance());
	ProgressionHooks::LoginFaceBook = [](bool isAutoLogin, std::function<void(const std::string&)> success,
	                                     std::function<void(bool, const std::string&)> failure) {
		SocialAccount::LoginFaceBook(isAutoLogin, std::move(success), std::move(failure));
	};
	ProgressionHooks::UpdateUserInfo = [](const std::string& key, const nlohmann::ordered_json& members) {
		return FireBaseManager::Instance().UpdateUserInfo(key, members);
	};
	ProgressionHooks::GetFriendsInGame = [] { SocialAccount::GetFriendsInGame(); };
	// The extension is fixed here; callers give an id and an address and do not choose the file
	// type.
	ProgressionHooks::CheckHeadImageExists = [](const std::string& id, const std::string& url) {
		SocialAccount::CheckHeadImageExists(id, url, ".jpg");
	};
	// Passes on just the ids, in the order received, because the leaderboard looks players up by
	// id. An empty friends list is still handed over as an empty list, which differs from the
	// failure reported by the hook below.
	SocialAccount::LoadFriendsData = [](const std::vector<Pelkan::AccountInfoEntity>& friends) {
		std::vector<std::string> ids;
		for (const auto& person : friends)
			ids.push_back(person.Id);
		LeaderBoardManager::Instance().LoadFriendsData(ids);
	};
	SocialAccount::LoadFriendsFailed = [] { LeaderBoardManager::Instance().LoadFriendsFailed(); };
}

void GameScene::InstallCoreHooks() {
	Pelkan::SaveStoreHook::Register = [](Pelkan::ISaveable* saveable) {
		Pelkan::SaveManager::Instance().Register(saveable);
	};
	Pelkan::SaveStoreHook::LoadSave = [](std::string_view saveId) {
		return Pelkan::SaveManager::Instance().LoadSave(saveId);
	};
	// Packs the arguments into a task of the repeating kind and hands it to the task manager. The
	// name is what Remove later uses to find it, so callers need a name of their own. Without a
	// task manager the request is dropped.
	Pelkan::TimedTaskHook::AddRepeating = [](const std::string& name, Engine::DateTime begin, Engine::DateTime end,
	                                         std::function<void(const std::any&)> action, std::any parameter,
	                                         std::function<void()> completed) {
		using namespace Pelkan::TimeTask;
		TaskManager* manager = TaskManager::Instance();
		if (!manager)
			return;
		auto task = std::make_shared<TaskEntity>();
		task->TaskType = TaskType::MultiTimes;
		task->Name = name;
		task->BeginTime = begin;
		task->EndTime = end;
		task->Action = std::move(action);
		task->Parameter = std::move(parameter);
		task->TaskCompleted = std::move(completed);
		manager->Add(task);
	};
	// False when there is no task manager; otherwise the manager's own answer.
	Pelkan::TimedTaskHook::Remove = [](std::string_view name) {
		Pelkan::TimeTask::TaskManager* manager = Pelkan::TimeTask::TaskManager::Instance();
		return manager && manager->Remove(name);
	};
	if (UIController* ui = UIController::Instance()) {
		// Installed once but evaluated on each call, so it follows the game as screens and levels
		// change.
		ui->PtclControl.LevelInPlay = [] {
			using Level = Pelkan::ParticleControl::PlayingLevel;
			GameController* controller = GameController::Instance();
			Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Instance();
			// The tests run left to right and stop at the first failure, so GamePlay is not
			// touched without a controller. A level still active behind another screen counts as
			// none, because the current screen must be "Game".
			if (!controller || !controller->GamePlay || !controller->GamePlay->CurrentActiveLevel() || !screens ||
			    screens->CurrentScreenId() != "Game")
				return Level::None;
			// Every mode other than the daily challenge counts as normal, so a newly added source
			// is treated as normal too unless it is told apart here.
			return controller->GamePlay->Mode() == PlayMode::DailyChallenge ? Level::DailyChallenge : Level::Normal;
		};
	}
	if (Pelkan::LoadingMaskLayer* mask = Pelkan::LoadingMaskLayer::Instance()) {
		// Reads the context afresh on each call, so the mask gets the present measurements and not
		// those from start-up.
		mask->screenFacts = [] {
			const auto& context = Pelkan::Model::GameContext::Instance();
			return Pelkan::LoadingMaskLayer::ScreenFacts{context.IsNotchScreen(), context.ScreenHeight(),
			                                             context.GameAreaHeight()};
		};
	}
}

void GameScene::InstallDataHooks() {
	BoardData::InstallSaveHooks();
	// Leaves the judgement to the chapter parser, which also receives the caller's reason string
	// to fill. The data layer can thus check a text without knowing the format.
	DataHooks::IsChapterText = [](std::string_view text, std::string& reason) {
		return ChapterFile::IsChapter(text, reason);
	};
	// Asks the normal source directly and not the source in play, so during a daily or quotes game
	// the answer still concerns normal levels. Empty when that source has no active level.
	DataHooks::CurrentNormalLevelNumber = []() -> std::optional<int> {
		std::shared_ptr<ActiveLevel> level = CrushGameNormalHandler::Instance().CurrentActiveLevel();
		return level ? std::optional<int>(level->CurrentLevelNumber()) : std::nullopt;
	};
	DataHooks::CurrentScreenId = [] {
		Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Instance();
		return screens ? screens->CurrentScreenId() : std::string();
	};
	DataHooks::RemoveAdsOfAdLayer = [] { Pelkan::Ads::MobileAdsHelper::Instance().RemoveAds(); };
	DataHooks::ShowSingleRewardPopup = [](const std::string& title, const std::string& key, int count) {
		auto reward = std::make_shared<RewardEntity>();
		reward->Title = title;
		reward->RewardType = key;
		reward->RewardQuantity = count;
		if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance())
			popups->Show("SingleRewardPopup", Engine::MakeArgs(reward));
	};
	// Edits the shared product list in place. Two kinds of entry go: products that can be bought
	// once and already were, and the separate remove-ads product when ads are already off through
	// some other purchase. Consumables stay on sale however often they were bought.
	DataHooks::RemoveUnpurchasableProductOfCatalogue = [] {
		auto& products = ConfigHelper::Instance().ProductList;
		const UserInfo& user = UserInfo::Instance();
		// Counts down so that an erase shifts just entries already visited. With three products
		// the index runs 2, 1, 0; erasing at 1 moves the old entry 2 into its place, and the loop
		// goes on to 0. The test compares before it decrements, so the unsigned index ends the
		// loop correctly and an empty list is skipped.
		for (size_t i = products.size(); i-- > 0;) {
			const auto& product = products[i];
			// Empty slots are passed over and stay in the list.
			if (!product)
				continue;
			if (user.PurchasedGoods().count(product->Id) && !product->IsConsumable) {
				if (product->RemoveAds)
					Pelkan::Log::Info(CommHelper::_LogTag, "已购买去除广告");
				// Logged before the erase, because product refers to the slot in the vector;
				// afterwards the slot would hold the next entry, or none. The branch below keeps
				// the same order.
				Pelkan::Log::Info(CommHelper::_LogTag, "商品" + product->Id + "已购买过,从列表移除");
				products.erase(products.begin() + static_cast<std::ptrdiff_t>(i));
			} else if (product->Id == ResPath::RemoveAdsProductId && user.RemoveAds()) {
				Pelkan::Log::Info(CommHelper::_LogTag,
				                  "已购买商品中包含去除广告,因此不再单独展示去除广告商品,商品" + product->Id + "(" +
				                      product->ProductId + ")从列表移除");
				products.erase(products.begin() + static_cast<std::ptrdiff_t>(i));
			}
		}
	};
	ConfigHelper::Instance().DefaultCatalogue = [] { return ProductEntity::DefaultCatalogue(); };
	GameViewHooks::EnableShowGiftPackage = [] { return GiftPackageManager::Instance().EnableShowGiftPackage(); };
	GameViewHooks::ShowGiftPackage = [](bool isClick, bool autoTrigger) {
		return GiftPackageManager::Instance().ShowGiftPackage(isClick, autoTrigger);
	};
	GameViewHooks::PiggyBankCheckPopup = [](const ActiveLevel* level) {
		return PiggyBankManager::Instance().CheckPopup(level);
	};
	// Initial is called just while HasStart is unset, so this hook can be called from several
	// places without starting the packages again.
	ProgressionHooks::StartGiftPackages = [] {
		if (!GiftPackageManager::Instance().HasStart)
			GiftPackageManager::Instance().Initial();
	};
	// Drops the result of the update, while the progression hook of the same name returns it to
	// its caller.
	StoreHooks::UpdateUserInfo = [](const std::string& key, const nlohmann::ordered_json& members) {
		FireBaseManager::Instance().UpdateUserInfo(key, members);
	};
	// Adds all the days in one step to the quests that count logins, instead of raising the
	// trigger once per day.
	StoreHooks::AddLoginQuestDays = [](int days) {
		QuestsManager::Instance().AddProgress(Pelkan::TriggerId::Login(), days, nullptr);
	};
	DataHooks::PauseAds = [](bool paused) { Pelkan::Ads::MobileAdsHelper::Instance().Pasuse(paused); };
	DataHooks::RenewCoinToUI = [](bool animated) {
		if (GameController* controller = GameController::Instance())
			controller->RenewCoinToUI(animated);
	};
	DataHooks::RestorePurchases = [](std::function<void(const Pelkan::ResultEntity&)> callback) {
		Pelkan::IAP::IAPManager::Instance().RestorePurchases(std::move(callback));
	};
	// The settings popup's restore: what was restored comes back first, then the popup drops its mask.
	DataHooks::SubscribeRestoreFinished = [](std::function<void(const Pelkan::ResultEntity&)> handler) {
		Pelkan::IAP::IAPManager::Instance().IAPEvent.OnRestoreFinished.Add(
		    Engine::Delegate<const Pelkan::ResultEntity&>(std::function<void(const Pelkan::ResultEntity&)>(
		        [handler](const Pelkan::ResultEntity& result) {
			        CommHelper::AfterRestoreFinished(result);
			        handler(result);
		        })));
	};
	DataHooks::Logout = [] { Pelkan::FacebookAccount::Instance().Logout(); };
	// A login the player asked for, hence the false for automatic login. The callers' callbacks
	// take no arguments, so what the account layer reports is dropped here. Both callbacks are
	// called without a test and must not be empty.
	DataHooks::Login = [](std::function<void()> success, std::function<void()> failure) {
		// The login toasts its own failures.
		SocialAccount::LoginFaceBook(
		    false, [success](const std::string&) { success(); }, [failure](bool, const std::string&) { failure(); });
	};
	Pelkan::Tools::CloudServices::SocialUpload = [](const std::shared_ptr<Pelkan::EventEntity>& entity) {
		Pelkan::FacebookAccount::Instance().UploadLog(entity);
	};
}

// Fills the static hook table of the game controller, which is shared by the class and not tied to
// one instance. It has to be complete before ServiceLoader is added, since the start-up routine
// runs from there.
void GameScene::InstallControllerHooks() {
	GameControllerHooks& hooks = GameController::Hooks;
	hooks.CurrentScreenId = [] {
		Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Instance();
		return screens ? screens->CurrentScreenId() : std::string();
	};
	// Without a popup manager nothing can be open, so the answer is false.
	hooks.HasActivePopup = [] {
		Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
		return popups && popups->HasActivePopup();
	};
	hooks.QuitApp = [] { QuitTipPopup::QuitApp(); };
	hooks.SetCoinsText = [](int coins, bool playAnimation) {
		if (UIController* ui = UIController::Instance())
			ui->SetCoinsText(coins, playAnimation);
	};
	hooks.PauseAds = [](bool paused) { Pelkan::Ads::MobileAdsHelper::Instance().Pasuse(paused); };
	// Subscribes the controller's handler to screen changes. The UI controller is looked up at the
	// time of the call, so it must exist by then, or no subscription is made.
	hooks.AddScreenSwitching = [](std::function<void(const std::string&, const std::string&)> handler) {
		if (UIController* ui = UIController::Instance())
			ui->ScreenSwitching.Add(Engine::Delegate<const std::string&, const std::string&>(std::move(handler)));
	};
	// A plain function that hands over a routine made elsewhere, not a routine itself: the UI
	// controller is looked up when the hook is called, and the work is done when the returned
	// routine is run.
	hooks.UIInitial = []() -> Engine::Routine {
		if (UIController* ui = UIController::Instance())
			return ui->Initial();
		return NoInterface();
	};
	hooks.CheckUserData = [](std::shared_ptr<Pelkan::FirebaseEntity> entity) {
		CloudCheck::CheckUserData(std::move(entity));
	};
}

} // namespace Gridwell
