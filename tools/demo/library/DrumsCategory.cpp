// SPDX-License-Identifier: GPL-2.0-or-later
// Drum loops: kits as sound settings, grooves as step lanes ('X' accent, 'x' hit, 'o' ghost, '.' rest; a lane
// shorter than the loop repeats).
#include "tools/demo/library/Categories.h"

#include "tools/demo/dsp/Effects.h"
#include "tools/demo/instruments/DrumVoices.h"
#include "tools/demo/library/Music.h"

#include <algorithm>
#include <string_view>

namespace kuvaro::demo {
namespace {

// Builds the drum loops: each table row pairs a kit with text lanes and becomes a recipe whose
// notes function plays the loop when called. drumSample captures the row and runs playLane once
// per lane; playLane turns lane characters into times and levels, varies them slightly and hands
// each hit to a callback that calls one drum voice. All lanes draw on the one random generator in
// the context, so their order is part of the result. The kit's room value becomes a reverb, kept
// apart from the notes as the recipe's effect.
struct Kit {
    KickSound kick;
    SnareSound snare;
    HatSound closedHat;
    HatSound openHat;
    ClapSound clap;
    TomSound lowTom, highTom;
    double room; // reverb send, 0 dry
};

// clang-format off
const Kit kFunkKit   {{150, 52, 0.030, 0.12, 0.50, 1.6}, {205, 0.06, 0.06, 5000, 0.55}, {0.040, 8500, 0.5}, {0.22, 7500, 0.5},
                      {0.010, 0.12, 1300}, {100, 0.28}, {150, 0.22}, 0.10};
// Kits are filled by position, in the order of Kit's members. Swapping the two hats or the two
// toms in the struct would still compile but exchange their sounds. This kit also plays Hat Loop
// in the percussion table.
const Kit kHouseKit  {{130, 46, 0.045, 0.17, 0.30, 2.0}, {180, 0.08, 0.08, 4200, 0.45}, {0.030, 9000, 0.3}, {0.16, 8000, 0.4},
                      {0.012, 0.16, 1200}, {90, 0.30}, {130, 0.25}, 0.06};
const Kit kHipHopKit {{120, 44, 0.050, 0.19, 0.35, 2.5}, {170, 0.09, 0.09, 3500, 0.50}, {0.050, 6500, 0.6}, {0.25, 6000, 0.5},
                      {0.013, 0.15, 1100}, {85, 0.32}, {120, 0.26}, 0.08};
// Tom Groove uses this kit too, so a change made to its toms or room for the breakbeats is heard
// there as well.
const Kit kBreakKit  {{170, 55, 0.025, 0.11, 0.60, 1.8}, {235, 0.05, 0.055, 5500, 0.50}, {0.035, 8000, 0.4}, {0.20, 7000, 0.4},
                      {0.010, 0.12, 1400}, {110, 0.26}, {165, 0.20}, 0.12};
const Kit kRockKit   {{140, 50, 0.030, 0.14, 0.70, 1.5}, {190, 0.08, 0.085, 4000, 0.40}, {0.045, 7000, 0.6}, {0.30, 6500, 0.6},
                      {0.011, 0.14, 1250}, {82, 0.40}, {125, 0.32}, 0.16};
// clang-format on

struct DrumLoop {
    const char* name;
    double bpm;
    int bars;
    // Must not be null: drumSample reads the room through it at once, and the notes closure
    // follows it again at each render, so the kit has to outlive the recipe.
    const Kit* kit;
    // A row may leave out members from here on, but those it names must follow the order of
    // declaration, as C++ designated initialisers require: swing, stepsPerBeat, rate, channels,
    // then the lanes.
    double swing = 0.0;
    int stepsPerBeat = 4;
    int rate = 44100;
    int channels = 2;
    // An empty lane means that the drum does not play in this loop.
    std::string_view kick = "", snare = "", clap = "", hat = "", openHat = "", rim = "", lowTom = "",
                     highTom = "", shaker = "", ride = "";
};

// A lane's hits over the whole loop, the lane repeated as needed; each hit nudged a little in time and level
// the way a drummer's hits are.
template <typename Play>
void playLane(std::string_view lane, const DrumLoop& loop, SampleContext& context, Play play) {
    // The loop below advances by the lane's length, so a length of zero would never finish.
    // Leaving here also draws no random numbers, so an unused lane does not alter the others.
    if (lane.empty()) {
        return;
    }
    const Groove groove{loop.bpm, loop.stepsPerBeat, loop.swing};
    // With four beats to the bar, one bar has 16 steps at 4 per beat and 32 at the Trap Beat's 8.
    const int steps = loop.bars * kBeatsPerBar * loop.stepsPerBeat;
    const int laneLength = laneSteps(lane);
    const std::vector<Hit> laneHits = hits(lane);
    // Big Beat has 32 steps and a 16-step hat lane, so that lane is laid down at steps 0 and 16.
    for (int start = 0; start < steps; start += laneLength) {
        for (const Hit& hit : laneHits) {
            // Cuts a last repeat that runs past the end: a 12-step lane in a 16-step loop starts
            // again at 12, and there its hits from step 4 on are dropped.
            if (start + hit.step >= steps) {
                continue;
            }
            // Time is drawn before level, and both before the voice can use the generator; another
            // order would change how the loops sound.
            const double jitter = context.random.bipolar() * 0.0015;
            // The variation is a share of the hit's own velocity, so a ghost note moves less than
            // an accent.
            const double level = hit.velocity * (1.0 + 0.06 * context.random.bipolar());
            // A negative jitter on step 0 would place the hit before the start of the buffer, so
            // the time is held at 0.
            play(std::max(groove.stepTime(start + hit.step) + jitter, 0.0), level);
        }
    }
}

SampleRecipe drumSample(const DrumLoop& loop) {
    SampleRecipe recipe;
    recipe.name = loop.name;
    recipe.bpm = loop.bpm;
    recipe.bars = loop.bars;
    recipe.rate = loop.rate;
    recipe.channels = loop.channels;
    recipe.notes = [loop](AudioBuffer& out, SampleContext& context) {
        const Kit& kit = *loop.kit;
        Random& random = context.random;
        // Lanes are played one after another, not in time order. The kick's hits use the generator
        // first, so adding one to its lane shifts the random values that the lanes below receive.
        playLane(loop.kick, loop, context, [&](double t, double v) { kick(out, t, v, kit.kick, random); });
        // The factor on v sets a drum's level against the kick, which takes v unscaled: the snare
        // gets 0.9 of it and the closed hat 0.45.
        playLane(loop.snare, loop, context,
                 [&](double t, double v) { snare(out, t, v * 0.9, 0.05, kit.snare, random); });
        playLane(loop.clap, loop, context,
                 [&](double t, double v) { clap(out, t, v * 0.8, -0.1, kit.clap, random); });
        playLane(loop.hat, loop, context,
                 [&](double t, double v) { hat(out, t, v * 0.45, 0.3, kit.closedHat, random); });
        // Open and closed hats are separate calls of the same voice. Where both lanes have a hit,
        // as on step 2 of House Beat, both are played.
        playLane(loop.openHat, loop, context,
                 [&](double t, double v) { hat(out, t, v * 0.4, 0.35, kit.openHat, random); });
        // Rim, shaker and ride take no settings from the kit, so choosing another kit changes only
        // the reverb around them.
        playLane(loop.rim, loop, context, [&](double t, double v) { rim(out, t, v * 0.5, -0.3, random); });
        playLane(loop.lowTom, loop, context,
                 [&](double t, double v) { tom(out, t, v * 0.8, -0.35, kit.lowTom, random); });
        playLane(loop.highTom, loop, context,
                 [&](double t, double v) { tom(out, t, v * 0.75, 0.3, kit.highTom, random); });
        playLane(loop.shaker, loop, context,
                 [&](double t, double v) { shaker(out, t, v * 0.4, -0.4, random); });
        playLane(loop.ride, loop, context, [&](double t, double v) { ride(out, t, v * 0.35, 0.4, random); });
    };
    // With a room of 0 the effect is left unset. The closure copies just the number, so unlike the
    // notes it does not need the kit later.
    if (loop.kit->room > 0.0) {
        const double room = loop.kit->room;
        recipe.effect = [room](AudioBuffer& buffer) { roomReverb(buffer, 0.15, 0.65, room); };
    }
    return recipe;
}

// clang-format off
const DrumLoop kFunk[] = {
    {.name = "Funk Kit 96bpm", .bpm = 96, .bars = 2, .kit = &kFunkKit, .swing = 0.06,
     .kick    = "X.........X..x..|X.x.......X.....",
     .snare   = "....X..o.o..X..o|....X..o.o..X.oX",
     .hat     = "XoxoXoxoXoxoXoxo|XoxoXoxoXoxoXo..",
     .openHat = "................|..............x."},
    {.name = "Funk Kit B 100bpm", .bpm = 100, .bars = 1, .kit = &kFunkKit, .swing = 0.05,
     .kick    = "X..x......X.x...",
     .snare   = "....X.o....oX.o.",
     .hat     = "x.x.x.x.x.x.x.x.",
     .openHat = "......x.........",
     .rim     = "..............o."},
    {.name = "Ghost Notes 104bpm", .bpm = 104, .bars = 2, .kit = &kFunkKit, .swing = 0.08,
     .kick    = "X.....x...X.....|X.....x.x.X....x",
     .snare   = "oo..X.oo.oo.X.oo|oo..X.oo.o..X.oX",
     .hat     = "x.xxx.xxx.xxx.xx"},
    {.name = "Tight Funk 108bpm", .bpm = 108, .bars = 1, .kit = &kFunkKit,
     .kick    = "X.x...x...X..x..",
     .snare   = "....X.......X...",
     .hat     = "xxxxxxxxxxxxxxxx",
     .shaker  = "..x...x...x...x."},
};

// Three rows put the kick on steps 0, 4, 8 and 12, one to a beat; Garage 2 Step has it on 0, 10
// and 13 instead.
const DrumLoop kHouse[] = {
    {.name = "House Beat 124bpm", .bpm = 124, .bars = 1, .kit = &kHouseKit,
     .kick    = "X...X...X...X...",
     .clap    = "....X.......X...",
     .hat     = "o.o.o.o.o.o.o.oo",
     .openHat = "..x...x...x...x."},
    {.name = "Deep House 120bpm", .bpm = 120, .bars = 1, .kit = &kHouseKit, .swing = 0.1,
     .kick    = "X...X...X...X...",
     .clap    = "....x.......x..o",
     .hat     = ".ox..ox..ox..ox.",
     .rim     = "...o...o......o.",
     .shaker  = "xoxoxoxoxoxoxoxo"},
    {.name = "Tech House 126bpm", .bpm = 126, .bars = 1, .kit = &kHouseKit,
     .kick    = "X...X...X...X...",
     .clap    = "....X.......X...",
     .hat     = "xoxxxoxxxoxxxoxx",
     .openHat = "..x...x...x...x.",
     .rim     = ".o.....o..o....."},
    {.name = "Garage 2 Step 130bpm", .bpm = 130, .bars = 1, .kit = &kHouseKit, .swing = 0.16,
     .kick    = "X.........X..x..",
     .snare   = "....X.......X...",
     .hat     = "x.xxx.xxx.xxx.x.",
     .openHat = "..............x."},
};

// Trap Beat counts 8 steps to the beat, so its lanes are 32 long. The clap on step 16 falls on the
// third beat, and the five hats from step 24 are 60 / 140 / 8 = 0.054 seconds apart before jitter.
const DrumLoop kHipHop[] = {
    {.name = "Boom Bap 90bpm", .bpm = 90, .bars = 2, .kit = &kHipHopKit, .swing = 0.14,
     .kick    = "X.....x.X.......|X.....x...x.....",
     .snare   = "....X.......X...|....X.......X..o",
     .hat     = "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.x.xx"},
    {.name = "Lazy Beat 84bpm", .bpm = 84, .bars = 1, .kit = &kHipHopKit, .swing = 0.2,
     .kick    = "X......xX.......",
     .snare   = "....X.......X...",
     .hat     = "x.o.x.o.x.o.x.ox",
     .rim     = "...........o...."},
    {.name = "Dusty Groove 88bpm", .bpm = 88, .bars = 1, .kit = &kHipHopKit, .swing = 0.12,
     .kick    = "X..x....x.X.....",
     .snare   = "....X.......X...",
     .hat     = "x.x.x.x.x.x.x.x.",
     .shaker  = "..o...o...o...o."},
    {.name = "Trap Beat 140bpm", .bpm = 140, .bars = 1, .kit = &kHipHopKit, .stepsPerBeat = 8,
     .kick    = "X.............X.....X...........",
     .clap    = "................X...............",
     .hat     = "x...x...x.x.x...x...x...xxxxx.x.",
     .openHat = "..........................x....."},
};

const DrumLoop kBreakbeat[] = {
    {.name = "Big Beat 115bpm", .bpm = 115, .bars = 2, .kit = &kBreakKit,
     .kick    = "X.x.......X.....|X.x.......X..x..",
     .snare   = "....X..o.o..X...|....X..o.o..X.X.",
     .hat     = "x.x.x.x.x.x.x.x."},
    {.name = "Breakbeat 130bpm", .bpm = 130, .bars = 1, .kit = &kBreakKit,
     .kick    = "X.X.......XX....",
     .snare   = "....X..o.X..X..o",
     .hat     = "x.x.x.x.x.x.x.x.",
     .openHat = "..............x."},
    {.name = "Nu Break 136bpm", .bpm = 136, .bars = 1, .kit = &kBreakKit,
     .kick    = "X.....X...X.....",
     .snare   = "....X.......X..o",
     .hat     = "xoxoxoxoxoxoxoxo",
     .lowTom  = "...........x...."},
    {.name = "Jungle Break 160bpm", .bpm = 160, .bars = 2, .kit = &kBreakKit,
     .kick    = "X.........X.....|..X.......X.....",
     .snare   = "....X..o.X..X..o|.o..X..o.X..X.oX",
     .hat     = "x.x.x.x.x.x.x.x."},
};

// Halftime Rock has its one snare on step 8, the third beat, and ends with the high tom on step 13
// and the low tom on 14.
const DrumLoop kRock[] = {
    {.name = "Rock Beat 120bpm", .bpm = 120, .bars = 1, .kit = &kRockKit,
     .kick    = "X.....X.X.......",
     .snare   = "....X.......X...",
     .hat     = "x.x.x.x.x.x.x.x."},
    {.name = "Halftime Rock 86bpm", .bpm = 86, .bars = 1, .kit = &kRockKit, .rate = 48000,
     .kick    = "X.....x...X.....",
     .snare   = "........X.......",
     .hat     = "x.x.x.x.x.x.x.x.",
     .lowTom  = "..............x.",
     .highTom = ".............x.."},
    {.name = "Punk Beat 150bpm", .bpm = 150, .bars = 1, .kit = &kRockKit,
     .kick    = "X.x.....X.x.....",
     .snare   = "....X.......X...",
     .hat     = "x.x.x.x.x.x.x.x."},
    {.name = "Ride Groove 132bpm", .bpm = 132, .bars = 1, .kit = &kRockKit, .rate = 48000,
     .kick    = "X.....X.X....x..",
     .snare   = "....X.......X.x.",
     .lowTom  = "..............x.",
     .ride    = "x.x.x.x.x.x.x.x."},
};

const DrumLoop kPercussion[] = {
    {.name = "Hat Loop 120bpm", .bpm = 120, .bars = 1, .kit = &kHouseKit,
     .hat     = "XoxoXoxxXoxoXoxo",
     .openHat = "..x...x...x...x."},
    {.name = "Shaker Loop 100bpm", .bpm = 100, .bars = 1, .kit = &kFunkKit, .swing = 0.08, .channels = 1,
     .shaker  = "XoxoXoxoXoxoXoxo"},
    {.name = "Top Loop 96bpm", .bpm = 96, .bars = 1, .kit = &kFunkKit, .swing = 0.06,
     .hat     = "x.xox.xox.xox.xo",
     .rim     = "...x......x..x..",
     .shaker  = "oxoxoxoxoxoxoxox"},
    {.name = "Tom Groove 110bpm", .bpm = 110, .bars = 1, .kit = &kBreakKit,
     .rim     = "....x.......x...",
     .lowTom  = "x..x..x...x..x..",
     .highTom = "..x...x.x...x..x"},
};
// clang-format on

template <std::size_t N> SubCategoryRecipe subCategory(const char* name, const DrumLoop (&loops)[N]) {
    SubCategoryRecipe sub{name, {}};
    for (const DrumLoop& loop : loops) {
        sub.samples.push_back(drumSample(loop));
    }
    return sub;
}

} // namespace

// Each of the six tables has four rows, the fewest checkLibrary accepts. demoLibrary sorts the
// sub-categories later, so their order here does not matter.
CategoryRecipe drumsCategory() {
    return {"Drums",
            {subCategory("Funk", kFunk), subCategory("House", kHouse), subCategory("Hip Hop", kHipHop),
             subCategory("Breakbeat", kBreakbeat), subCategory("Rock", kRock),
             subCategory("Percussion", kPercussion)}};
}

} // namespace kuvaro::demo
