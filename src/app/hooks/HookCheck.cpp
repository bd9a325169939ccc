/*
 * Gathers the names of unfilled cross-layer slots into one list and reports them in a single error
 * line. EmptySlots joins the lists that the hook structures make of themselves with direct checks
 * on game view callbacks and service interfaces. Report turns that list into a log entry and a yes
 * or no answer. The checks look at the state of the moment, so they must run after the scene's
 * composition and after the UI controller exists, whose constructor publishes the particle
 * registry.
 */
#include "app/hooks/HookCheck.h"

#include "app/GameController.h"
#include "app/UIController.h"
#include "core/effects/ParticleControl.h"
#include "core/framework/Log.h"
#include "core/hooks/CoreHooks.h"
#include "core/pages/LoadingMaskLayer.h"
#include "data/hooks/DataHooks.h"
#include "online/cloud/CloudServices.h"
#include "online/cloud/ICloudServices.h"
#include "online/cloud/ISystemMessageInbox.h"
#include "online/http/IHttpHelper.h"
#include "platform/base/Format.h"
#include "modes/hooks/ModesHooks.h"
#include "play/view/GameViewHooks.h"
#include "progression/hooks/ProgressionHooks.h"
#include "progression/social/IRate.h"

namespace Gridwell {

namespace {

// Keeps the order of both lists, so the report follows the order of the calls in EmptySlots.
void Append(std::vector<std::string>& all, const std::vector<std::string>& more) {
	all.insert(all.end(), more.begin(), more.end());
}

} // namespace

std::vector<std::string> HookCheck::EmptySlots() {
	std::vector<std::string> empty = Pelkan::CoreHooks::EmptySlots();
	// Captures the list by reference, so these names and the appended lists land in one sequence.
	auto check = [&empty](bool isSet, const char* name) {
		if (!isSet)
			empty.push_back(name);
	};
	Pelkan::ParticleControl* particles = Pelkan::ParticleControl::Current();
	check(particles != nullptr, "ParticleControl::Current");
	// A missing registry yields two names, its own and that of its callback; the null test keeps
	// the callback from being read through a null pointer. The mask layer below follows the same
	// pattern.
	check(particles && particles->LevelInPlay, "ParticleControl::LevelInPlay");
	Pelkan::LoadingMaskLayer* mask =
	    Pelkan::LoadingMaskLayer::Exists() ? Pelkan::LoadingMaskLayer::Instance() : nullptr;
	check(mask != nullptr, "LoadingMaskLayer");
	check(mask && mask->screenFacts, "LoadingMaskLayer::screenFacts");

	Append(empty, DataHooks::EmptySlots());
	// A callable such as std::function converts to bool only explicitly, hence the casts. A new
	// slot in GameViewHooks needs its own line here, as this group is checked one by one.
	check(static_cast<bool>(GameViewHooks::Games), "GameViewHooks::Games");
	check(static_cast<bool>(GameViewHooks::CurrentActiveLevel), "GameViewHooks::CurrentActiveLevel");
	check(static_cast<bool>(GameViewHooks::DailyPuzzleDate), "GameViewHooks::DailyPuzzleDate");
	check(static_cast<bool>(GameViewHooks::SetGamePlay), "GameViewHooks::SetGamePlay");
	check(static_cast<bool>(GameViewHooks::SetCoinsText), "GameViewHooks::SetCoinsText");
	check(static_cast<bool>(GameViewHooks::DisableTopButton), "GameViewHooks::DisableTopButton");
	check(static_cast<bool>(GameViewHooks::GiveCoins), "GameViewHooks::GiveCoins");
	check(static_cast<bool>(GameViewHooks::SetFreeToolTimes), "GameViewHooks::SetFreeToolTimes");
	check(static_cast<bool>(GameViewHooks::UpdateGameData), "GameViewHooks::UpdateGameData");
	check(static_cast<bool>(GameViewHooks::RenewThemeContext), "GameViewHooks::RenewThemeContext");
	check(static_cast<bool>(GameViewHooks::BannerHeightInPixels), "GameViewHooks::BannerHeightInPixels");
	check(static_cast<bool>(GameViewHooks::ShowCup), "GameViewHooks::ShowCup");
	check(static_cast<bool>(GameViewHooks::CupIcon), "GameViewHooks::CupIcon");
	check(static_cast<bool>(GameViewHooks::CupScoreIncrease), "GameViewHooks::CupScoreIncrease");
	check(static_cast<bool>(GameViewHooks::CupRenew), "GameViewHooks::CupRenew");
	// Services are reached through a current instance, so a null pointer is what counts as empty
	// here.
	check(Pelkan::ICloudServices::Current() != nullptr, "ICloudServices::Current");
	check(ISystemMessageInbox::Current() != nullptr, "ISystemMessageInbox::Current");
	check(Pelkan::IHttpHelper::Current() != nullptr, "IHttpHelper::Current");
	check(IRate::Current() != nullptr, "IRate::Current");

	Append(empty, ModesHooks::EmptySlots());
	Append(empty, ProgressionHooks::EmptySlots());
	check(static_cast<bool>(Pelkan::Tools::CloudServices::SocialUpload), "CloudServices::SocialUpload");

	Append(empty, GameController::Hooks.EmptySlots());
	return empty;
}

bool HookCheck::Report() {
	const std::vector<std::string> empty = EmptySlots();
	// Returns before any logging when nothing is missing.
	if (empty.empty())
		return true;
	Pelkan::Log::Error(_LogTag, "The composition left these slots empty, so their features do nothing: " +
	                                Engine::Format::Join(empty, ", "));
	// Reporting does not stop the start-up; the caller decides what a false result means.
	return false;
}

} // namespace Gridwell
