/*
 * Synthesises the game's music loops and sound effects and writes them as mono Ogg Vorbis clips.
 * WriteSounds goes through the music ids and then the effect ids, gives each clip a random
 * generator forked by its id, renders the samples and encodes them. An effect comes from a recipe
 * that plays tones and noise into a Synth, while Music composes a loop on a Synth of its own.
 * Synth::Finish comes last in both cases, because it sets the loudness and, for loops, joins the
 * end to the start. The first failure ends the run.
 */
#include "Audio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <vorbis/vorbisenc.h>

namespace Gridwell::Content {

namespace {

// Samples per second of the clips. Synth turns seconds into sample positions with it and the
// encoder gets the same value; if they differed, pitch and length would change on playback.
constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;

// Selects the curve that Synth::Shape computes; a new entry needs its own case there.
enum class Wave { Sine, Triangle, Square, Bell };

// A buffer of mono samples with the few voices the effects are made of.
class Synth {
public:
	// Reserves the clip's nominal length, cut down to whole samples: 0.25 s gives 5512. The
	// generator is kept as a reference, so it has to outlive the Synth.
	explicit Synth(double seconds, Random& random)
	    : samples(static_cast<size_t>(seconds * RATE), 0.0f), random(random) {}

	// A tone gliding from f0 to f1, with a short attack and an exponential decay.
	void Tone(double start, double length, double f0, double f1, double amp, Wave wave = Wave::Sine,
	          double attack = 0.005, double decay = 6.0) {
		double phase = 0;
		size_t first = static_cast<size_t>(start * RATE);
		size_t count = static_cast<size_t>(length * RATE);
		for (size_t i = 0; i < count; ++i) {
			double t = static_cast<double>(i) / RATE;
			double f = f0 + (f1 - f0) * (t / length);
			// The phase is summed up step by step because the frequency changes during a glide.
			// Computing it as frequency times time would make the pitch run ahead of the intended
			// one.
			phase += 2 * PI * f / RATE;
			// Three factors: a linear rise over the attack, a decay relative to the tone's length,
			// and a fade over the last 10 ms that avoids a click. With the default decay of 6 the
			// level near the end is about e^-6, or 0.25 percent, whatever the length.
			double env = std::min(1.0, t / attack) * std::exp(-decay * t / length) * std::min(1.0, (length - t) / 0.01);
			Add(first + i, amp * env * Shape(wave, phase));
		}
	}

	// A noise burst, smoothed by a one-pole filter (0 < smooth < 1: higher is duller).
	void Noise(double start, double length, double amp, double smooth, double decay = 5.0) {
		size_t first = static_cast<size_t>(start * RATE);
		size_t count = static_cast<size_t>(length * RATE);
		double low = 0;
		for (size_t i = 0; i < count; ++i) {
			double t = static_cast<double>(i) / RATE;
			double white = random.Unit() * 2 - 1;
			// Each sample keeps the share smooth of the old value and takes the rest from new
			// noise: at 0.9 it is 90 percent old and 10 percent new, which dampens fast changes.
			low = low * smooth + white * (1 - smooth);
			double env = std::min(1.0, t / 0.003) * std::exp(-decay * t / length) * std::min(1.0, (length - t) / 0.01);
			// Smoothing also makes the noise quieter. The last factor makes up for part of that: 1
			// at smooth 0, 2.8 at 0.9.
			Add(first + i, amp * env * low * (1 + smooth * 2));
		}
	}

	// Notes given in semitones above A4 (0 = 440 Hz).
	static double Note(double semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

	// Call it once, after the last voice, since it changes the samples in place and a second
	// looped call would add the tail again. Scaling brings the loudest sample to 0.85, so the
	// amplitudes in a recipe set the balance between its voices and not the final loudness.
	std::vector<float> Finish(bool loop) {
		if (loop && !tail.empty()) {
			for (size_t i = 0; i < tail.size(); ++i) {
				// What rang past the end is added to the start, so a repeated loop carries its
				// last notes over the seam. The remainder wraps a tail longer than the clip.
				// Without loop the tail is left out.
				samples[i % samples.size()] += tail[i];
			}
		}
		// Starts above zero so that a silent clip does not cause a division by zero.
		float peak = 0.0001f;
		for (float s : samples) {
			peak = std::max(peak, std::fabs(s));
		}
		float gain = 0.85f / peak;
		for (float& s : samples) {
			s *= gain;
		}
		return samples;
	}

private:
	static double Shape(Wave wave, double phase) {
		switch (wave) {
		case Wave::Sine:
			return std::sin(phase);
		case Wave::Triangle:
			// asin(sin(x)) runs in straight lines between -PI/2 and PI/2; the factor scales this
			// to -1 to 1.
			return 2.0 / PI * std::asin(std::sin(phase));
		case Wave::Square:
			// A few odd harmonics only: a soft square that does not buzz.
			return std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5;
		case Wave::Bell:
			// The upper partials are no whole multiples of the base tone, which gives the metallic
			// sound of a bell.
			return std::sin(phase) + 0.5 * std::sin(2.76 * phase) + 0.25 * std::sin(5.4 * phase);
		}
		return 0;
	}

	// Mixes by adding, so voices may overlap freely. Positions past the clip go to the tail, which
	// grows as needed, and so a voice may run longer than the clip without a check by the caller.
	void Add(size_t index, double value) {
		if (index < samples.size()) {
			samples[index] += static_cast<float>(value);
		} else {
			size_t over = index - samples.size();
			if (over >= tail.size()) {
				tail.resize(over + 1, 0.0f);
			}
			tail[over] += static_cast<float>(value);
		}
	}

	// The length stays as the constructor set it; Finish relies on that when it wraps the tail.
	std::vector<float> samples;
	std::vector<float> tail;
	Random& random;
};

using Recipe = std::function<void(Synth&, Random&)>;

// Starts one note every step seconds, given in semitones from A4. Notes overlap when length is
// larger than step, and a step of 0 plays them together as a chord, which several recipes use.
void Arpeggio(Synth& s, double start, const std::vector<double>& notes, double step, double length, double amp,
              Wave wave = Wave::Triangle) {
	for (size_t i = 0; i < notes.size(); ++i) {
		double f = Synth::Note(notes[i]);
		s.Tone(start + step * static_cast<double>(i), length, f, f, amp, wave);
	}
}

// Scatters short bell notes from 1760 Hz (24 semitones above A4) upwards at random times. The last
// one can end at start + span + 0.12: in bonus_burst that is 0.05 + 0.4 + 0.12 = 0.57 s, within
// its 0.6 s.
void Sparkle(Synth& s, Random& r, double start, double span, int count, double amp) {
	for (int i = 0; i < count; ++i) {
		double f = Synth::Note(24 + r.Between(0, 12));
		s.Tone(start + span * r.Unit(), 0.12, f, f, amp, Wave::Bell, 0.002, 7.0);
	}
}

// The pentatonic steps the letter sounds climb, so any run of letters sounds like a tune.
const double SCALE[] = {3, 5, 7, 10, 12, 15, 17, 19, 22, 24};

// Builds the table from clip id to length and recipe. Nothing sounds yet: WriteSounds makes a
// Synth of the given length and then runs the recipe on it. An id put twice keeps the later
// recipe.
std::map<std::string, std::pair<double, Recipe>> Recipes() {
	std::map<std::string, std::pair<double, Recipe>> recipes;
	auto put = [&](const std::string& id, double seconds, Recipe recipe) {
		recipes[id] = {seconds, std::move(recipe)};
	};
	put("btn-click", 0.08, [](Synth& s, Random&) {
		s.Tone(0, 0.05, 1400, 900, 0.6, Wave::Sine, 0.001, 8);
		s.Noise(0, 0.02, 0.2, 0.5);
	});
	put("ui_slide_in", 0.25, [](Synth& s, Random&) {
		s.Noise(0, 0.22, 0.4, 0.85, 3);
		s.Tone(0, 0.2, 300, 700, 0.3, Wave::Sine, 0.03, 3);
	});
	put("ui_slide_out", 0.25, [](Synth& s, Random&) {
		s.Noise(0, 0.22, 0.4, 0.85, 3);
		s.Tone(0, 0.2, 700, 300, 0.3, Wave::Sine, 0.03, 3);
	});
	put("ui_popup", 0.2, [](Synth& s, Random&) { Arpeggio(s, 0, {3, 10}, 0.06, 0.12, 0.5, Wave::Sine); });
	put("collect_coins", 0.35, [](Synth& s, Random&) { Arpeggio(s, 0, {14, 19}, 0.07, 0.25, 0.5, Wave::Square); });
	put("ui_video_rewarded", 0.6, [](Synth& s, Random& r) {
		Arpeggio(s, 0, {3, 7, 10, 15}, 0.08, 0.3, 0.4);
		Sparkle(s, r, 0.3, 0.25, 4, 0.15);
	});
	put("level_begin", 0.7, [](Synth& s, Random&) { Arpeggio(s, 0, {-9, -5, -2, 3}, 0.1, 0.4, 0.4); });
	put("word-correct", 0.35, [](Synth& s, Random&) { Arpeggio(s, 0, {7, 12}, 0.07, 0.25, 0.5, Wave::Triangle); });
	put("word-extra", 0.4, [](Synth& s, Random& r) {
		Arpeggio(s, 0, {15, 19, 22}, 0.05, 0.2, 0.35, Wave::Bell);
		Sparkle(s, r, 0.1, 0.2, 3, 0.1);
	});
	put("word-invalid", 0.3, [](Synth& s, Random&) { s.Tone(0, 0.28, 220, 150, 0.35, Wave::Square, 0.01, 2); });
	put("word-already-found", 0.25, [](Synth& s, Random&) {
		s.Tone(0, 0.1, Synth::Note(0), Synth::Note(0), 0.4, Wave::Triangle);
		s.Tone(0.11, 0.12, Synth::Note(0), Synth::Note(0), 0.4, Wave::Triangle);
	});
	// Two ids share this recipe. Their sparkles still draw from separate generators, as
	// WriteSounds forks one under each id.
	auto whoosh = [](Synth& s, Random& r) {
		s.Noise(0, 0.4, 0.5, 0.9, 2);
		Sparkle(s, r, 0.15, 0.3, 5, 0.12);
	};
	put("auto_shuffle", 0.55, whoosh);
	put("magic_shuffle_letters", 0.55, whoosh);
	put("magic_hint", 0.6, [](Synth& s, Random&) { Arpeggio(s, 0, {12, 19, 24}, 0.09, 0.4, 0.35, Wave::Bell); });
	put("magic_hint_tap", 0.25,
	    [](Synth& s, Random&) { s.Tone(0, 0.22, Synth::Note(19), Synth::Note(19), 0.5, Wave::Bell); });
	put("hint_jiggle", 0.35, [](Synth& s, Random&) {
		// Alternates between notes 12 and 10. Each tone lasts 0.08 s but the next starts after
		// 0.07 s, so they overlap slightly and leave no gap.
		for (int i = 0; i < 4; ++i) {
			s.Tone(0.07 * i, 0.08, Synth::Note(i % 2 ? 10 : 12), Synth::Note(i % 2 ? 10 : 12), 0.3, Wave::Triangle);
		}
	});
	put("game_win", 1.2, [](Synth& s, Random& r) {
		Arpeggio(s, 0, {3, 7, 10}, 0.12, 0.3, 0.35, Wave::Square);
		// Begins at 0.36 s, when the three notes before have started 0.12 s apart, and its step of
		// 0 makes it a closing chord.
		Arpeggio(s, 0.36, {15, 10, 7, 3}, 0.0, 0.8, 0.25, Wave::Triangle);
		Sparkle(s, r, 0.4, 0.6, 6, 0.1);
	});
	put("game_win_progress_bar", 0.8,
	    [](Synth& s, Random&) { s.Tone(0, 0.75, 330, 880, 0.35, Wave::Triangle, 0.05, 1.5); });
	put("game_win_reward", 0.9, [](Synth& s, Random& r) {
		Arpeggio(s, 0, {3, 7, 10, 15, 19}, 0.07, 0.35, 0.3, Wave::Bell);
		Sparkle(s, r, 0.35, 0.4, 6, 0.12);
	});
	put("game_win_next_level", 0.6, [](Synth& s, Random&) {
		s.Noise(0, 0.3, 0.35, 0.9, 2);
		s.Tone(0.25, 0.3, Synth::Note(15), Synth::Note(15), 0.45, Wave::Bell);
	});
	put("shop_purchase_complete", 0.6, [](Synth& s, Random&) {
		Arpeggio(s, 0, {19, 22}, 0.08, 0.2, 0.4, Wave::Square);
		Arpeggio(s, 0.2, {7, 11, 14}, 0.0, 0.35, 0.25, Wave::Triangle);
	});
	put("group_transition", 0.5, [](Synth& s, Random&) {
		s.Noise(0, 0.45, 0.45, 0.92, 2);
		s.Tone(0, 0.4, 200, 500, 0.2, Wave::Sine, 0.1, 2);
	});
	put("score_count", 0.06, [](Synth& s, Random&) { s.Tone(0, 0.05, 2000, 2000, 0.4, Wave::Sine, 0.001, 8); });
	put("leader_board_score", 0.3, [](Synth& s, Random&) { Arpeggio(s, 0, {19, 26}, 0.05, 0.2, 0.4, Wave::Bell); });
	put("well_played", 0.8, [](Synth& s, Random&) { Arpeggio(s, 0, {3, 7, 10, 15}, 0.0, 0.7, 0.25, Wave::Triangle); });
	put("daily_star_show", 0.6, [](Synth& s, Random& r) {
		s.Tone(0, 0.5, 600, 1400, 0.25, Wave::Sine, 0.05, 2);
		Sparkle(s, r, 0.2, 0.35, 5, 0.12);
	});
	put("daily_star_collect", 0.5, [](Synth& s, Random&) {
		Arpeggio(s, 0, {15, 22, 27}, 0.05, 0.35, 0.3, Wave::Bell);
	});
	put("coin_word", 0.35, [](Synth& s, Random&) { Arpeggio(s, 0, {17, 22}, 0.06, 0.25, 0.45, Wave::Square); });
	put("category_change", 0.9, [](Synth& s, Random&) {
		Arpeggio(s, 0, {-2, 3, 7}, 0.0, 0.85, 0.2, Wave::Triangle);
		s.Tone(0.3, 0.5, Synth::Note(15), Synth::Note(15), 0.25, Wave::Bell);
	});
	put("collect_tool", 0.4, [](Synth& s, Random&) {
		s.Tone(0, 0.06, 300, 900, 0.4, Wave::Sine, 0.002, 3);
		s.Tone(0.08, 0.3, Synth::Note(19), Synth::Note(19), 0.35, Wave::Bell);
	});
	put("quest_complete", 1.0, [](Synth& s, Random& r) {
		Arpeggio(s, 0, {-2, 3, 7, 10}, 0.1, 0.3, 0.3, Wave::Square);
		Arpeggio(s, 0.45, {3, 7, 10, 15}, 0.0, 0.5, 0.2, Wave::Triangle);
		Sparkle(s, r, 0.5, 0.4, 5, 0.1);
	});
	put("reward_coins", 0.8, [](Synth& s, Random& r) {
		for (int i = 0; i < 6; ++i) {
			double f = Synth::Note(14 + r.Between(0, 7));
			// The random delay stays within 0.03 s, less than the spacing of 0.1 s, so the coins
			// sound uneven but keep their order. The last one ends by 0.5 + 0.03 + 0.2 = 0.73 s,
			// inside the clip.
			s.Tone(0.1 * i + 0.03 * r.Unit(), 0.2, f, f, 0.3, Wave::Square);
		}
	});
	put("reward_theme", 1.0, [](Synth& s, Random& r) {
		Arpeggio(s, 0, {3, 10, 15, 22, 27}, 0.09, 0.45, 0.25, Wave::Bell);
		Sparkle(s, r, 0.4, 0.5, 6, 0.1);
	});
	put("daily_reward_show", 0.9, [](Synth& s, Random& r) {
		s.Noise(0, 0.15, 0.4, 0.7, 4);
		Arpeggio(s, 0.12, {3, 7, 10, 15}, 0.06, 0.5, 0.3, Wave::Triangle);
		Sparkle(s, r, 0.4, 0.4, 5, 0.1);
	});
	put("bonus_progress", 0.2, [](Synth& s, Random&) { s.Tone(0, 0.15, 700, 1100, 0.4, Wave::Sine, 0.005, 3); });
	put("bonus_full", 0.6, [](Synth& s, Random&) { Arpeggio(s, 0, {7, 12, 15, 19}, 0.06, 0.3, 0.35, Wave::Bell); });
	put("bonus_burst", 0.6, [](Synth& s, Random& r) {
		s.Noise(0, 0.12, 0.6, 0.6, 6);
		Sparkle(s, r, 0.05, 0.4, 7, 0.14);
	});
	put("confetti", 0.9, [](Synth& s, Random& r) {
		s.Noise(0, 0.1, 0.6, 0.5, 6);
		for (int i = 0; i < 14; ++i) {
			// The crackles start between 0.1 and 0.8 s and last 0.03 s, so they end before the
			// clip's 0.9 s.
			s.Noise(0.1 + 0.7 * r.Unit(), 0.03, 0.25, 0.3, 8);
		}
	});
	put("spyglass_positive", 0.6, [](Synth& s, Random& r) {
		s.Tone(0, 0.4, 500, 1000, 0.25, Wave::Triangle, 0.05, 2);
		Arpeggio(s, 0.25, {15, 22}, 0.07, 0.3, 0.3, Wave::Bell);
		Sparkle(s, r, 0.3, 0.2, 3, 0.08);
	});
	for (int i = 0; i < 10; ++i) {
		char id[32];
		std::snprintf(id, sizeof id, "letter_select_%02d", i + 1);
		double up = SCALE[i];
		// The pitch is captured by value, because the recipe runs after this loop and its
		// variables are gone. The first letter gets step 3, about 523 Hz.
		put(id, 0.2, [up](Synth& s, Random&) {
			s.Tone(0, 0.18, Synth::Note(up), Synth::Note(up), 0.5, Wave::Triangle, 0.002, 5);
		});
		std::snprintf(id, sizeof id, "letter_deselect_%02d", i + 1);
		// An octave below the matching select sound, sliding down by one semitone: for the first
		// letter from note -8 to note -9.
		double down = SCALE[i] - 12;
		put(id, 0.15, [down](Synth& s, Random&) {
			s.Tone(0, 0.13, Synth::Note(down + 1), Synth::Note(down), 0.4, Wave::Sine, 0.002, 6);
		});
	}
	for (int i = 0; i < 4; ++i) {
		char id[32];
		std::snprintf(id, sizeof id, "attaboy_%02d", i + 1);
		double root = 3 + 2 * i;
		int notes = 3 + i;
		put(id, 0.9, [root, notes](Synth& s, Random& r) {
			std::vector<double> chord = {root, root + 4, root + 7, root + 12, root + 16, root + 19};
			// Cuts the chord to its first 3 to 6 notes, so it never grows beyond the six listed.
			// The first clip plays 3, 7, 10; the fourth plays all six, starting from 9.
			chord.resize(static_cast<size_t>(notes));
			Arpeggio(s, 0, chord, 0.06, 0.45, 0.3, Wave::Bell);
			Sparkle(s, r, 0.2, 0.4, notes, 0.08);
		});
	}
	for (int i = 0; i < 3; ++i) {
		char id[32];
		std::snprintf(id, sizeof id, "tile_drop_%02d", i + 1);
		double f = 150 + 25 * i;
		put(id, 0.18, [f](Synth& s, Random&) {
			// The pitch falls to 55 percent of its start, for the first clip from 150 to 82.5 Hz,
			// and the short noise adds the knock of the impact.
			s.Tone(0, 0.15, f, f * 0.55, 0.6, Wave::Sine, 0.002, 5);
			s.Noise(0, 0.04, 0.2, 0.8, 6);
		});
	}
	put("word_down", 0.3, [](Synth& s, Random&) {
		s.Tone(0, 0.25, 500, 180, 0.4, Wave::Sine, 0.005, 3);
		s.Noise(0.15, 0.08, 0.2, 0.85, 5);
	});
	return recipes;
}

// A short, loopable tune: chord pad, bass, a pentatonic melody and soft hats, four bars long.
std::vector<float> Music(Random& random, double tempo, double key, bool calm) {
	// One beat in seconds. A tempo of 100 gives 0.6 s, and four bars of four beats make a loop of
	// 9.6 s.
	double beat = 60.0 / tempo;
	int bars = 4;
	double length = beat * 4 * bars;
	// The Synth shares the generator with the composing code below, and its noise takes one value
	// per sample. Changing the order of calls or the length of a hat therefore changes the melody
	// that follows.
	Synth s(length, random);
	const std::vector<std::vector<double>> progressions[] = {
	    {{0, 4, 7}, {7, 11, 14}, {9, 12, 16}, {5, 9, 12}},
	    {{0, 4, 7}, {5, 9, 12}, {9, 12, 16}, {7, 11, 14}},
	    {{9, 12, 16}, {5, 9, 12}, {0, 4, 7}, {7, 11, 14}},
	};
	// Each progression has one chord per bar, so the number of bars and the chords in a row have
	// to match.
	const auto& chords = progressions[random.Below(3)];
	const double pentatonic[] = {0, 2, 4, 7, 9, 12, 14, 16};
	for (int bar = 0; bar < bars; ++bar) {
		double start = bar * 4 * beat;
		for (double n : chords[static_cast<size_t>(bar)]) {
			double f = Synth::Note(key + n - 12);
			// The slow attack and weak decay let the chord swell and hold for the whole bar. It
			// lies an octave below the key and the bass two octaves.
			s.Tone(start, 4 * beat, f, f, 0.12, Wave::Triangle, 0.3, 1.0);
		}
		double bass = Synth::Note(key + chords[static_cast<size_t>(bar)][0] - 24);
		// Calm tunes get a bass note on every second beat, the others on each beat.
		for (int b = 0; b < 4; b += calm ? 2 : 1) {
			s.Tone(start + b * beat, beat * 0.9, bass, bass, 0.3, Wave::Sine, 0.01, 3);
		}
		int steps = calm ? 4 : 8;
		for (int i = 0; i < steps; ++i) {
			// A draw of 0 leaves a rest, which breaks up the even rhythm of the melody.
			if (random.Below(4) == 0) {
				continue;
			}
			double n = pentatonic[random.Below(8)];
			double f = Synth::Note(key + n);
			double step = 4 * beat / steps;
			// A note lasts 1.6 steps and rings into the next. The last one of the loop may run 0.6
			// steps past the end, which Finish(true) folds back to the start.
			s.Tone(start + i * step, step * 1.6, f, f, 0.22, Wave::Bell, 0.005, 4);
		}
		if (!calm) {
			for (int h = 0; h < 8; ++h) {
				// Hats fall on half beats, and the even ones, on the beat, are louder.
				s.Noise(start + h * beat / 2, 0.04, h % 2 ? 0.05 : 0.08, 0.1, 6);
			}
		}
	}
	return s.Finish(true);
}

} // namespace

// The order matters: WriteSounds picks tempo, key and calmness by position in this list, so a new
// id needs an entry in its two arrays as well.
const std::vector<std::string>& MusicIds() {
	static const std::vector<std::string> ids = {"music_page_home",   "music_gameplay_01", "music_gameplay_02",
	                                             "music_gameplay_03", "music_gameplay_04", "music_page_complete"};
	return ids;
}

// Built on the first call and then shared. Each id needs a recipe of the same spelling in
// Recipes(), or WriteSounds stops with an error.
const std::vector<std::string>& EffectIds() {
	static const std::vector<std::string> ids = [] {
		std::vector<std::string> list = {"btn-click",
		                                 "word-invalid",
		                                 "word-correct",
		                                 "word-extra",
		                                 "collect_coins",
		                                 "ui_popup",
		                                 "auto_shuffle",
		                                 "hint_jiggle",
		                                 "reward_coins",
		                                 "reward_theme",
		                                 "magic_hint_tap",
		                                 "magic_hint",
		                                 "magic_shuffle_letters",
		                                 "ui_slide_in",
		                                 "ui_slide_out",
		                                 "ui_video_rewarded",
		                                 "level_begin",
		                                 "word-already-found",
		                                 "game_win",
		                                 "game_win_progress_bar",
		                                 "game_win_reward",
		                                 "game_win_next_level",
		                                 "shop_purchase_complete",
		                                 "group_transition",
		                                 "score_count",
		                                 "well_played",
		                                 "daily_star_show",
		                                 "daily_star_collect",
		                                 "coin_word",
		                                 "category_change",
		                                 "quest_complete",
		                                 "daily_reward_show",
		                                 "bonus_progress",
		                                 "bonus_full",
		                                 "bonus_burst",
		                                 "confetti",
		                                 "spyglass_positive",
		                                 "collect_tool",
		                                 "leader_board_score"};
		char id[32];
		for (int i = 1; i <= 10; ++i) {
			std::snprintf(id, sizeof id, "letter_select_%02d", i);
			list.push_back(id);
		}
		for (int i = 1; i <= 10; ++i) {
			std::snprintf(id, sizeof id, "letter_deselect_%02d", i);
			list.push_back(id);
		}
		for (int i = 1; i <= 4; ++i) {
			std::snprintf(id, sizeof id, "attaboy_%02d", i);
			list.push_back(id);
		}
		for (const char* drop : {"tile_drop_01", "tile_drop_02", "tile_drop_03", "word_down"}) {
			list.push_back(drop);
		}
		return list;
	}();
	return ids;
}

// Encodes mono samples between -1 and 1 into a complete Ogg Vorbis file in memory. Samples pass
// through the Vorbis analysis into packets, and the Ogg stream packs these into pages that append
// collects. The result is empty when the encoder refuses the rate or quality.
std::string EncodeVorbis(const std::vector<float>& samples, int rate, float quality, int serial) {
	std::string bytes;
	vorbis_info info;
	vorbis_info_init(&info);
	if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
		vorbis_info_clear(&info);
		return bytes;
	}
	vorbis_comment comment;
	vorbis_comment_init(&comment);
	vorbis_dsp_state dsp;
	vorbis_block block;
	vorbis_analysis_init(&dsp, &info);
	vorbis_block_init(&dsp, &block);
	ogg_stream_state stream;
	ogg_stream_init(&stream, serial);
	ogg_packet header;
	ogg_packet commentHeader;
	ogg_packet codeHeader;
	// A decoder needs these three headers, in this order, before the first audio packet.
	vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
	ogg_stream_packetin(&stream, &header);
	ogg_stream_packetin(&stream, &commentHeader);
	ogg_stream_packetin(&stream, &codeHeader);
	ogg_page page;
	auto append = [&](const ogg_page& p) {
		bytes.append(reinterpret_cast<const char*>(p.header), static_cast<size_t>(p.header_len));
		bytes.append(reinterpret_cast<const char*>(p.body), static_cast<size_t>(p.body_len));
	};
	// Flushing forces the headers out even if their page is not full, because Vorbis in Ogg
	// requires audio data to begin on a new page.
	while (ogg_stream_flush(&stream, &page) != 0) {
		append(page);
	}
	size_t at = 0;
	bool ended = false;
	while (!ended) {
		size_t chunk = std::min<size_t>(1024, samples.size() - at);
		if (chunk == 0) {
			// Writing 0 samples tells the encoder that the input is over, so it can finish its
			// last blocks and mark the end of the stream. 2500 samples go in as 1024, 1024, 452
			// and then 0.
			vorbis_analysis_wrote(&dsp, 0);
		} else {
			float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
			std::copy(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(at + chunk),
			          buffer[0]);
			vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
			at += chunk;
		}
		// One chunk can yield no block, one or several, since the encoder collects input until a
		// block is full. The inner loops therefore empty each stage before more samples follow.
		while (vorbis_analysis_blockout(&dsp, &block) == 1) {
			vorbis_analysis(&block, nullptr);
			vorbis_bitrate_addblock(&block);
			ogg_packet packet;
			while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
				ogg_stream_packetin(&stream, &packet);
				while (ogg_stream_pageout(&stream, &page) != 0) {
					append(page);
					ended = ended || ogg_page_eos(&page) != 0;
				}
			}
		}
		if (chunk == 0) {
			// Pageout holds back a page that is not yet full, so the rest is flushed at the end.
			// Setting ended then stops the loop in any case.
			while (ogg_stream_flush(&stream, &page) != 0) {
				append(page);
			}
			ended = true;
		}
	}
	// Released in the reverse order of their setup: block and analysis state go before the info
	// that they were built on.
	ogg_stream_clear(&stream);
	vorbis_block_clear(&block);
	vorbis_dsp_clear(&dsp);
	vorbis_comment_clear(&comment);
	vorbis_info_clear(&info);
	return bytes;
}

// Writes one .ogg file per id. On a failure it sets error and returns false at once; clips written
// before stay in the folder, and the report gets its line after the last clip alone.
bool WriteSounds(const std::filesystem::path& folder, Random random, std::vector<std::string>& report,
                 std::string& error) {
	std::filesystem::create_directories(folder);
	size_t total = 0;
	int serial = 1;
	auto write = [&](const std::string& id, const std::vector<float>& samples, float quality) {
		// Each clip gets the next serial number, so the numbers depend on the order of the two id
		// lists.
		std::string bytes = EncodeVorbis(samples, RATE, quality, serial++);
		std::ofstream out(folder / (id + ".ogg"), std::ios::binary | std::ios::trunc);
		out << bytes;
		total += bytes.size();
		if (bytes.empty() || !out) {
			error = "cannot write the clip " + id;
			return false;
		}
		return true;
	};
	const double tempos[] = {92, 112, 118, 104, 124, 100};
	const double keys[] = {3, -2, 0, 5, 2, 7};
	for (size_t i = 0; i < MusicIds().size(); ++i) {
		Random r = random.Fork(MusicIds()[i]);
		// The first and the last tune, for the home and the complete page, are the calm ones.
		bool calm = i == 0 || i == 5;
		if (!write(MusicIds()[i], Music(r, tempos[i], keys[i], calm), 0.1f)) {
			return false;
		}
	}
	auto recipes = Recipes();
	for (const auto& id : EffectIds()) {
		auto it = recipes.find(id);
		if (it == recipes.end()) {
			error = "no recipe for the clip " + id;
			return false;
		}
		Random r = random.Fork(id);
		Synth synth(it->second.first, r);
		// The recipe and the Synth draw from the same r, so random notes and noise samples take
		// turns on one sequence.
		it->second.second(synth, r);
		if (!write(id, synth.Finish(false), 0.3f)) {
			return false;
		}
	}
	report.push_back("sounds: " + std::to_string(MusicIds().size()) + " music loops, " +
	                 std::to_string(EffectIds().size()) + " effects, " + std::to_string(total / 1024) + " KiB");
	return true;
}

} // namespace Gridwell::Content
