/*
 * Synthesises the game's music and sound effects instead of loading recordings. Each recipe
 * returns a clip with a name, a length in seconds and a function that mixes tones and noise into
 * the sample buffer; times inside it count from the clip's start. Noise seeds are fixed numbers,
 * which keeps a sound the same from run to run. GameClips::make calls the recipes in the order of
 * the struct's fields, and GameClips::get keeps one shared set.
 */
#include "scenes/GameClips.h"

#include <cstdint>
#include <vector>

#include "platform/audio/ClipSynth.h"

namespace game {

namespace {

using namespace ew::synth;
using ew::ClipPtr;

// The recipes; named apart from the fields of GameClips.
namespace recipe {

using ew::synth::addNoise;

// A noise burst with a seed of its own: every sound's noise differs, and stays the same on every
// run.
void addNoise(std::vector<float>& buf, NoiseBurst burst, std::uint32_t seed) {
    // The burst came by value, so the caller's own is left alone. Calls without a seed reach the
    // synth's version through the using line above, which this overload would otherwise hide.
    burst.seed = seed;
    ew::synth::addNoise(buf, burst);
}

// ---- music ----

ClipPtr levelMusic() {
    // Four bars of four beats at 0.5 s make a clip of 8 s. Being constexpr, both values can be
    // used in the lambda without a capture.
    constexpr float beat = 0.5f;  // 120 beats per minute
    constexpr int bars = 4;
    return lazyClip(
        "LevelMusic", bars * 4 * beat,
        [](std::vector<float>& buf) {
            // Am, F, C, G: roots and chord tones as MIDI notes.
            const int roots[bars] = {45, 41, 48, 43};
            // The C chord is written G, C, E, which keeps all four chords between notes 53 and 64,
            // so the harmony moves without jumps.
            const int chords[bars][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
            // Melody, one entry per eighth note (0 = rest), over the four bars.
            const int melody[bars * 8] = {69, 0, 72, 0, 76, 0, 74, 72,  //
                                          72, 0, 69, 0, 65, 0, 69, 0,   //
                                          67, 0, 72, 0, 76, 0, 79, 76,  //
                                          74, 0, 71, 0, 67, 0, 0,  0};

            for (int bar = 0; bar < bars; ++bar) {
                const float t0 = static_cast<float>(bar) * 4 * beat;
                // Bass: root on beats 1 and 3, the octave on the "and" of 4.
                for (float at : {0.0f, 2.0f}) {
                    // Each note lasts 1.6 beats, or 0.8 s. The first ends before the second begins
                    // on beat 3, while the second runs 0.05 s into the octave that follows.
                    addTone(buf, {t0 + at * beat, beat * 1.6f, midiHz(roots[bar]), 0, 0.45f,
                                  Wave::Triangle, 0.01f, 0.9f, 0.05f});
                }
                // In the last bar this starts at 6 + 1.75 = 7.75 s and lasts 0.2 s, so it still
                // fits in the 8 s clip.
                addTone(buf, {t0 + 3.5f * beat, beat * 0.4f, midiHz(roots[bar] + 12), 0, 0.3f,
                              Wave::Triangle, 0.01f, 0.5f, 0.04f});
                // Arpeggio in eighths, plucked.
                for (int e = 0; e < 8; ++e) {
                    // Cycles through the three chord tones and lifts the last two eighths by an
                    // octave. The first bar plays 57, 60, 64, 57, 60, 64, 69, 72.
                    const int note = chords[bar][e % 3] + (e >= 6 ? 12 : 0);
                    addTone(buf, {t0 + static_cast<float>(e) * beat / 2, beat * 0.4f, midiHz(note),
                                  0, 0.12f, Wave::Square, 0.003f, 0.18f, 0.03f, 0, 0, 2200});
                }
                // Melody.
                for (int e = 0; e < 8; ++e) {
                    const int note = melody[bar * 8 + e];
                    if (note == 0)
                        continue;
                    // A rest after a note lengthens it from 0.225 to 0.45 s. The check stops at
                    // the bar's end, so a bar's last note is never held, and the final entry does
                    // not read past the array.
                    const bool held = e + 1 < 8 && melody[bar * 8 + e + 1] == 0;
                    addTone(buf,
                            {t0 + static_cast<float>(e) * beat / 2, beat * (held ? 0.9f : 0.45f),
                             midiHz(note), 0, 0.22f, Wave::Sine, 0.01f, 0.8f, 0.06f, 5.0f, 0.004f});
                }
                // Drums: kick on 1 and 3, snare on 2 and 4, hats on the eighths.
                for (int b = 0; b < 4; ++b) {
                    const float tb = t0 + static_cast<float>(b) * beat;
                    if (b % 2 == 0) {
                        addTone(buf, {tb, 0.12f, 120, 45, 0.6f, Wave::Sine, 0.001f, 0.08f, 0.03f});
                    } else {
                        // The seed is worked out from bar and beat, so no two snares share their
                        // noise: the first bar uses 101 and 103. The hats count up from 500 in the
                        // same way, clear of the snares.
                        addNoise(buf, {tb, 0.15f, 0.25f, 0.001f, 0.05f, 5000, 2500, 400},
                                 static_cast<std::uint32_t>(100 + bar * 4 + b));  // snare
                    }
                    for (int h = 0; h < 2; ++h) {
                        addNoise(buf,
                                 {tb + static_cast<float>(h) * beat / 2, 0.04f, 0.06f, 0.0005f,
                                  0.012f, 12000, 0, 6000},
                                 static_cast<std::uint32_t>(500 + bar * 8 + b * 2 + h));  // hat
                    }
                }
            }
        },
        0.7f);
}

ClipPtr levelComplete() {
    return lazyClip("LevelComplete", 2.2f, [](std::vector<float>& buf) {
        const int run[] = {60, 64, 67, 72, 76};
        for (int i = 0; i < 5; ++i) {
            // The five notes start 0.12 s apart and last 0.14 s, so they overlap slightly. The
            // last ends at 0.48 + 0.14 = 0.62 s, just as the closing chord begins.
            addTone(buf, {0.12f * static_cast<float>(i), 0.14f, midiHz(run[i]), 0, 0.3f,
                          Wave::Square, 0.003f, 0.25f, 0.04f, 0, 0, 3000});
        }
        for (int note : {72, 76, 79, 84}) {
            addTone(buf, {0.62f, 1.2f, midiHz(note), 0, 0.25f, Wave::Triangle, 0.01f, 0.7f, 0.3f,
                          5.5f, 0.005f});
        }
        addTone(buf, {0.62f, 1.2f, midiHz(48), 0, 0.35f, Wave::Triangle, 0.01f, 0.8f, 0.3f});
    });
}

ClipPtr levelFail() {
    return lazyClip("LevelFail", 2.4f, [](std::vector<float>& buf) {
        const int fall[] = {69, 67, 64, 63};
        for (int i = 0; i < 4; ++i) {
            const bool last = i == 3;
            // Only the last note is long, and it sinks to 0.94 of its pitch, about a semitone.
            addTone(buf, {0.3f * static_cast<float>(i), last ? 1.1f : 0.26f, midiHz(fall[i]),
                          last ? midiHz(fall[i]) * 0.94f : 0, 0.3f, Wave::Triangle, 0.01f,
                          last ? 0.9f : 0.4f, 0.2f, 4.0f, 0.008f});
        }
        // These two join at 0.9 s, together with the last falling note. A, C and E flat form a
        // diminished chord, which leaves the ending unresolved.
        addTone(buf, {0.9f, 1.2f, midiHz(45), 0, 0.35f, Wave::Sine, 0.02f, 0.9f, 0.25f});
        addTone(buf, {0.9f, 1.2f, midiHz(48), 0, 0.2f, Wave::Sine, 0.02f, 0.9f, 0.25f});
    });
}

// ---- creatures ----

ClipPtr dragonHurt() {
    return lazyClip("DragonHurt", 0.5f, [](std::vector<float>& buf) {
        addTone(buf, {0, 0.35f, 230, 140, 0.5f, Wave::Saw, 0.01f, 0.2f, 0.08f, 18.0f, 0.04f, 1400});
        // Close to an octave below the voice above, but not exactly; the small mismatch makes the
        // cry rough.
        addTone(buf, {0, 0.35f, 116, 72, 0.4f, Wave::Saw, 0.01f, 0.25f, 0.08f, 18.0f, 0.04f, 900});
        addNoise(buf, {0, 0.3f, 0.25f, 0.005f, 0.1f, 2500, 800});
    });
}

ClipPtr dragonDeath() {
    return lazyClip("DragonDeath", 1.8f, [](std::vector<float>& buf) {
        // The second voice lies 1.2 percent above the first, 177.1 against 175 Hz at the start, so
        // the two beat slowly against each other. The third doubles them an octave lower.
        for (float detune : {1.0f, 1.012f, 0.5f}) {
            addTone(buf, {0, 1.5f, 175 * detune, 62 * detune, 0.35f, Wave::Saw, 0.08f, 0.9f, 0.25f,
                          7.0f, 0.03f, 1200});
        }
        addNoise(buf, {0, 1.6f, 0.3f, 0.1f, 0.8f, 2200, 350}, 7);  // breath
    });
}

ClipPtr archerDeath() {
    return lazyClip("ArcherDeath", 0.55f, [](std::vector<float>& buf) {
        // Two formant-like partials over a falling voice.
        addTone(buf, {0, 0.4f, 320, 190, 0.35f, Wave::Saw, 0.01f, 0.25f, 0.1f, 6.0f, 0.02f, 1800});
        addTone(buf, {0, 0.4f, 700, 520, 0.12f, Wave::Sine, 0.01f, 0.2f, 0.1f});
        addTone(buf, {0, 0.4f, 1150, 900, 0.06f, Wave::Sine, 0.01f, 0.2f, 0.1f});
        // Sets in at 0.3 s, while the voice is still fading, so cry and fall run together.
        addNoise(buf, {0.3f, 0.2f, 0.25f, 0.002f, 0.05f, 500}, 11);  // thud
    });
}

ClipPtr dragonSteps() {
    return lazyClip("DragonSteps", 0.35f, [](std::vector<float>& buf) {
        addTone(buf, {0, 0.2f, 75, 42, 0.7f, Wave::Sine, 0.002f, 0.09f, 0.05f});
        addNoise(buf, {0, 0.12f, 0.25f, 0.001f, 0.03f, 900, 300}, 13);  // grit
    });
}

// ---- fire ----

ClipPtr fireBreathLoop() {
    constexpr float length = 2.0f;
    return lazyClip(
        "FireBreathLoop", length,
        [](std::vector<float>& buf) {
            constexpr float overlap = 0.1f;
            const std::size_t n = buf.size();
            const std::size_t x = samplesFor(overlap);
            // The extra 0.1 s past the loop's end is raw material for the cross-fade below; n
            // keeps the real loop length.
            buf.resize(n + x, 0.0f);
            addNoise(buf, {0, length + overlap, 0.6f, 0, 0, 900}, 21);            // roar
            addNoise(buf, {0, length + overlap, 0.2f, 0, 0, 5000, 0, 1500}, 22);  // hiss
            // Flicker that repeats exactly once per loop, plus sparse crackles.
            Noise crackle(23);
            const SineTable& table = sine();
            for (std::size_t i = 0; i < buf.size(); ++i) {
                const float t = static_cast<float>(i % n) / static_cast<float>(n);
                // Three whole swings fit into the loop, so the flicker has the same phase at its
                // end as at its start. Taking i modulo n gives the run-over the same phases as the
                // opening it is blended with.
                const float cycles = t * 3.0f;
                const float flicker =
                    0.8f + 0.2f * table.at(cycles - static_cast<float>(static_cast<int>(cycles)));
                buf[i] *= flicker;
                // Each sample has a small chance of starting a crackle, which fades out over 60
                // samples or stops at the buffer's end. The draws come from one seeded sequence,
                // so an added or removed draw changes every crackle after it.
                if (crackle.unit() < 0.0008f) {
                    const float amp = 0.3f + 0.3f * crackle.unit();
                    for (std::size_t k = 0; k < 60 && i + k < buf.size(); ++k) {
                        buf[i + k] += amp * crackle.next() * (1.0f - static_cast<float>(k) / 60.0f);
                    }
                }
            }
            // Cross-fade the run-over into the start, so the end flows into the beginning.
            for (std::size_t i = 0; i < x; ++i) {
                const float w = static_cast<float>(i) / static_cast<float>(x);
                // At i = 0 the result is purely buf[n], the sample that followed buf[n - 1], so
                // the jump back to the start is seamless. The weight then shifts to the original
                // opening. The buffer may be cut back to n only after this.
                buf[i] = buf[i] * w + buf[n + i] * (1.0f - w);
            }
            buf.resize(n);
        },
        0.6f);
}

ClipPtr dragonFire() {
    return lazyClip("DragonFire", 0.9f, [](std::vector<float>& buf) {
        // The two layers move in opposite directions, this one from 600 up to 3500 and the body
        // from 400 down to 200.
        addNoise(buf, {0, 0.85f, 0.7f, 0.06f, 0.35f, 600, 3500, 150}, 31);  // whoosh
        addNoise(buf, {0, 0.8f, 0.5f, 0.03f, 0.3f, 400, 200}, 32);          // body
    });
}

// ---- weapons and destruction ----

ClipPtr cannonShot() {
    return lazyClip("CannonShot", 0.7f, [](std::vector<float>& buf) {
        // The falling tone gives the shot its weight, and the much shorter crack marks its start.
        // The smoke layer follows 0.01 s later and ends at 0.61 s, inside the clip.
        addTone(buf, {0, 0.35f, 110, 38, 0.8f, Wave::Sine, 0.001f, 0.15f, 0.1f});
        addNoise(buf, {0, 0.08f, 0.6f, 0.0005f, 0.02f, 9000, 3000}, 41);    // crack
        addNoise(buf, {0.01f, 0.6f, 0.35f, 0.005f, 0.18f, 1200, 200}, 42);  // smoke
    });
}

ClipPtr explosion() {
    return lazyClip("Explosion", 1.4f, [](std::vector<float>& buf) {
        addTone(buf, {0, 0.5f, 70, 28, 0.8f, Wave::Sine, 0.002f, 0.3f, 0.2f});
        addNoise(buf, {0, 1.35f, 0.8f, 0.002f, 0.35f, 6000, 250}, 51);  // blast
    });
}

ClipPtr buildingDestruction() {
    return lazyClip("BuildingDestruction", 1.6f, [](std::vector<float>& buf) {
        addNoise(buf, {0, 1.55f, 0.8f, 0.01f, 0.6f, 300, 120}, 61);  // rumble
        addTone(buf, {0, 0.4f, 60, 35, 0.6f, Wave::Sine, 0.003f, 0.3f, 0.1f});
        // Debris: short bright knocks at seeded times.
        Noise when(62);
        for (int i = 0; i < 14; ++i) {
            // Each knock takes three draws, for start, level and brightness. Values in braces are
            // evaluated from left to right, so the draws keep their order and the pattern repeats.
            // The latest start is about 1.3 s, which leaves room for the 0.06 s knock.
            addNoise(buf,
                     {0.1f + 1.2f * when.unit(), 0.06f, 0.2f + 0.2f * when.unit(), 0.0005f, 0.015f,
                      2500 + 2500 * when.unit(), 0, 400},
                     static_cast<std::uint32_t>(63 + i));  // knock
        }
    });
}

ClipPtr rampDestruction() {
    return lazyClip("RampDestruction", 1.2f, [](std::vector<float>& buf) {
        // Metal: inharmonic partials ringing down, struck twice.
        const float partials[] = {1.0f, 2.76f, 5.40f, 8.93f};
        for (float at : {0.0f, 0.22f}) {
            // The second strike is lower than the first, so it sounds like another hit and not an
            // echo.
            const float base = at == 0 ? 310.0f : 265.0f;
            for (int p = 0; p < 4; ++p) {
                // Higher partials are quieter and die away sooner, as in struck metal: the levels
                // run 0.25, 0.125, 0.083, 0.0625, and the decay drops from 0.35 to 0.17.
                addTone(buf, {at, 0.8f, base * partials[p], 0, 0.25f / static_cast<float>(p + 1),
                              Wave::Sine, 0.0005f, 0.35f - 0.06f * static_cast<float>(p), 0.1f});
            }
            // The comparison adds 0 or 1, so the strikes use seeds 71 and 72 and the scrape below
            // takes 73.
            addNoise(buf, {at, 0.05f, 0.4f, 0.0005f, 0.01f, 7000},
                     static_cast<std::uint32_t>(71 + (at > 0)));  // hit
        }
        addNoise(buf, {0.35f, 0.8f, 0.2f, 0.05f, 0.3f, 3500, 1500, 900}, 73);  // scrape
    });
}

ClipPtr arrowWhoosh() {
    return lazyClip(
        "ArrowWhoosh", 0.45f,
        [](std::vector<float>& buf) {
            addNoise(buf, {0, 0.42f, 0.7f, 0.15f, 0.1f, 1500, 4500, 700}, 81);  // air
            // A faint falling tone under the air noise, at 0.05 against 0.7, so it only colours
            // the sound.
            addTone(buf, {0, 0.3f, 900, 600, 0.05f, Wave::Sine, 0.12f, 0.1f, 0.08f});
        },
        0.6f);
}

ClipPtr coinPickup() {
    return lazyClip(
        "CoinPickup", 0.35f,
        [](std::vector<float>& buf) {
            // B followed by the E above it, a rising fourth. The second note starts exactly where
            // the first ends, at 0.07 s.
            addTone(buf,
                    {0, 0.07f, midiHz(83), 0, 0.3f, Wave::Square, 0.001f, 0.1f, 0.01f, 0, 0, 5000});
            addTone(buf, {0.07f, 0.2f, midiHz(88), 0, 0.3f, Wave::Square, 0.001f, 0.09f, 0.05f, 0,
                          0, 5000});
        },
        0.6f);
}

}  // namespace recipe
}  // namespace

GameClips GameClips::make() {
    // The entries are matched to the fields by position alone. All recipes return the same type,
    // so two swapped entries would still compile and simply play the wrong sounds.
    return {recipe::levelMusic(),          recipe::levelComplete(),   recipe::levelFail(),
            recipe::dragonHurt(),          recipe::dragonDeath(),     recipe::cannonShot(),
            recipe::buildingDestruction(), recipe::rampDestruction(), recipe::archerDeath(),
            recipe::coinPickup(),          recipe::fireBreathLoop(),  recipe::dragonFire(),
            recipe::dragonSteps(),         recipe::arrowWhoosh(),     recipe::explosion()};
}

const GameClips& GameClips::get() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const GameClips clips = make();
    return clips;
}

}  // namespace game
