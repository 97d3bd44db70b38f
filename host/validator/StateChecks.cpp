// SPDX-License-Identifier: GPL-2.0-or-later
// The state chunk: a round trip that keeps every byte and the sound, chunks of every length and of hostile
// content, a chunk restored while notes sound, and the program name.
#include "host/validator/ApartRun.h"
#include "host/validator/PluginRig.h"
#include "host/validator/ValidatorModules.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace kuvaro::host {
namespace {

// Where a chunk of this instrument keeps what; the checks that aim at fields use it, the others do not care.
constexpr std::size_t kValuesOffset = 32;
// The values fill bytes 32 to 2911, which is 720 floats of 4 bytes. The 48 selections of 24 bytes
// follow and end at byte 4064.
constexpr std::size_t kSelectionsOffset = 2912;
constexpr std::size_t kSelectionSize = 24;
constexpr int kSlots = 48;

using Bytes = std::vector<unsigned char>;

// The same MIDI on both: notes of the slots, controllers that move markers and the filter, then releases.
void playSequence(PluginRig& rig, const ValidatorContext& context, std::uint64_t seed,
                  std::vector<float>& audio) {
    // The generator is local and seeded by the caller, so two calls with the same seed and the
    // same note list send identical events. A draw that depended on the instance would break the
    // comparison of the two sides.
    std::mt19937_64 random(seed);
    // The list must not be empty, because its size is the divisor when a note is drawn.
    const std::vector<int> notes = context.notesToPlay();
    for (int block = 0; block < 40; ++block) {
        // Over the 40 blocks this plays ten notes (blocks 0, 4 ... 36); controllers follow in
        // seven blocks (3, 9 ... 39) and releases in five (7, 15 ... 39). A release draws its own
        // note, which need not be one that is held.
        if (block % 4 == 0) {
            rig.noteOn(notes[random() % notes.size()], 1 + static_cast<int>(random() % 127),
                       static_cast<std::int32_t>(random() % 512));
        }
        if (block % 6 == 3) {
            rig.midi(0xB0, static_cast<int>(16 + random() % 48), static_cast<int>(random() % 128),
                     static_cast<std::int32_t>(random() % 512));
            rig.midi(0xB0, 74, static_cast<int>(random() % 128));
        }
        if (block % 8 == 7) {
            rig.noteOff(notes[random() % notes.size()]);
        }
        rig.render(512);
        // Samples are appended block by block and, within a block, output after output. The order
        // matters only in that both sides use the same one.
        for (int output = 0; output < rig.outputCount(); ++output) {
            audio.insert(audio.end(), rig.output(output), rig.output(output) + 512);
        }
    }
}

// Bits are compared, not values: 0.0 and -0.0 differ, while two NaNs with the same bits match. The
// size test comes first so that memcmp cannot read past the shorter vector.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// One side of the round trip, run apart (runApart): the plug-in's library is loaded afresh for it, so state
// that the library shares between all its instances (the filters' noise generator, for one) starts the same
// for both sides. prepare() sets the instance up and gives the chunk to compare; then the MIDI sequence
// plays. The chunk and the audio come back through the body's descriptor.
struct Side {
    // Stays false unless the child ended well and its whole message arrived; chunk and audio mean
    // something only when it is true.
    bool ok = false;
    Bytes chunk;
    std::vector<float> audio;
};

// write may take fewer bytes than asked, so the loop goes on from where it stopped. A size of 0
// succeeds without a write, which lets an empty chunk through; an error or a write of nothing ends
// in false.
bool sendAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

constexpr int kSideSeconds = 120;

// The child sends two 64-bit sizes, then the chunk, then the raw floats. A chunk of 4064 bytes
// with 1000 floats makes 16 + 4064 + 4000 = 8080 bytes. The body runs in the child process, so
// whatever prepare changes in captured variables is lost to the caller; results must go through
// the descriptor.
template <typename Prepare>
Side runSide(const ValidatorContext& context, std::uint64_t seed, Prepare&& prepare) {
    Side side;
    const ApartResult result = runApart(
        [&](int fd) {
            PluginRig rig;
            if (!rig.create(context.options.pluginPath)) {
                return 1;
            }
            // The chunk is fixed before the sequence plays, so the MIDI cannot alter the bytes
            // that are compared.
            const Bytes chunk = prepare(rig);
            std::vector<float> audio;
            playSequence(rig, context, seed, audio);
            // The first size counts bytes, the second counts floats; the length check on the
            // receiving end multiplies only the second.
            const std::uint64_t sizes[2] = {chunk.size(), audio.size()};
            const bool sent = sendAll(fd, sizes, sizeof sizes) && sendAll(fd, chunk.data(), chunk.size()) &&
                              sendAll(fd, audio.data(), audio.size() * sizeof(float));
            return sent ? 0 : 1;
        },
        kSideSeconds);
    const std::string& received = result.output;
    std::uint64_t sizes[2];
    // The length test must precede the copy of the two sizes, as a child that failed early may
    // have sent less than 16 bytes.
    if (!result.finished || result.crashed || result.exitCode != 0 || received.size() < sizeof sizes) {
        return side;
    }
    std::memcpy(sizes, received.data(), sizeof sizes);
    // Only an exact length is accepted. Past this point both sizes are known to fit the received
    // data, which the copies below rely on.
    if (received.size() != sizeof sizes + sizes[0] + sizes[1] * sizeof(float)) {
        return side;
    }
    const auto chunkBegin = received.begin() + static_cast<std::ptrdiff_t>(sizeof sizes);
    side.chunk.assign(chunkBegin, chunkBegin + static_cast<std::ptrdiff_t>(sizes[0]));
    side.audio.resize(sizes[1]);
    // Copied as bytes because the floats start wherever the chunk ends, which need not be an
    // address aligned for float.
    std::memcpy(side.audio.data(), received.data() + sizeof sizes + sizes[0], sizes[1] * sizeof(float));
    side.ok = true;
    return side;
}

void checkRoundTrip(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("state.round-trip");
    std::mt19937_64 random = context.random("state.round-trip");
    // Both seeds are drawn before either child starts. The MIDI seed goes to both sides, but the
    // value seed goes to the original alone: the restored side can get the parameter values only
    // from the chunk.
    const std::uint64_t valueSeed = random();
    const std::uint64_t midiSeed = random();
    // The original: resumed, every parameter set through setParameter, the program named; its chunk is taken
    // before it plays (the MIDI moves markers, which changes the state).
    const Side original = runSide(context, midiSeed, [&](PluginRig& rig) {
        rig.start();
        std::mt19937_64 values(valueSeed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (std::int32_t i = 0; i < rig.parameterCount(); ++i) {
            rig.setParameter(i, unit(values));
        }
        char name[] = "Round trip:1";
        rig.plugin().dispatch(effSetProgramName, 0, 0, name);
        const Bytes chunk = rig.chunk();
        rig.resume(); // silent voices, as the restored side starts
        return chunk;
    });
    if (!original.ok || original.chunk.empty()) {
        report.fail("state.round-trip", "the original instance gave no chunk");
        return;
    }
    // The copy: restored the way hosts load a project, before the first resume.
    const Side restored = runSide(context, midiSeed, [&](PluginRig& rig) {
        rig.plugin().open();
        rig.setSampleRate(44100.0f);
        rig.setBlockSize(512);
        // The chunk goes in before resume and is read back after it, so the comparison covers
        // setChunk, resume and getChunk together.
        rig.setChunk(original.chunk.data(), static_cast<std::int32_t>(original.chunk.size()));
        rig.resume();
        return rig.chunk();
    });
    if (!restored.ok) {
        report.fail("state.round-trip", "the restored instance failed");
        return;
    }
    // The state is compared before the sound, since a differing state would make a difference in
    // sound say little.
    if (restored.chunk != original.chunk) {
        std::size_t at = 0;
        // Stops at the first differing byte or at the end of the shorter chunk. If 4064 bytes come
        // back as 4000 that all match, the position reported is 4000.
        while (at < std::min(original.chunk.size(), restored.chunk.size()) &&
               original.chunk[at] == restored.chunk[at]) {
            ++at;
        }
        report.fail("state.round-trip", "the restored chunk differs from the saved one (" +
                                            std::to_string(restored.chunk.size()) + " against " +
                                            std::to_string(original.chunk.size()) +
                                            " bytes, first difference at byte " + std::to_string(at) + ")");
        return;
    }
    if (!sameBits(original.audio, restored.audio)) {
        report.fail("state.round-trip", "the same MIDI sounds different after the round trip");
        return;
    }
    report.pass("state.round-trip", std::to_string(original.chunk.size()) +
                                        " bytes restored byte for byte, identical audio for the same MIDI" +
                                        (context.hasSound() ? "" : " (silence only: no note sounds)"));
}

// Reads the state, hands the plug-in its own chunk memory, and reads the state again. A plug-in
// that cleared or refilled that buffer before it had parsed the input would lose its state here.
void checkSelfRestore(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("state.same-pointer");
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail("state.same-pointer", why);
        return;
    }
    // Some hosts hand back the very pointer that getChunk gave them.
    void* data = nullptr;
    // The memory behind data belongs to the plug-in; here it is only passed back, not copied or
    // freed.
    const VstIntPtr size = rig.plugin().dispatch(effGetChunk, 0, 0, &data);
    const Bytes before = rig.chunk();
    rig.setChunk(data, static_cast<std::int32_t>(size));
    report.verdict("state.same-pointer", rig.chunk() == before,
                   rig.chunk() == before ? "setChunk with getChunk's own pointer keeps the state"
                                         : "setChunk with getChunk's own pointer changed the state");
}

// A chunk, then notes: the instance must stay sane and keep a full-size chunk.
bool survives(PluginRig& rig, const ValidatorContext& context, const Bytes& chunk, std::size_t size,
              std::size_t fullSize, std::string& why) {
    // size may be less than the chunk holds, in which case the plug-in gets only the first bytes
    // of it.
    const VstIntPtr answer = rig.setChunk(chunk.data(), static_cast<std::int32_t>(size));
    for (int note : context.notesToPlay()) {
        rig.noteOn(note, 100);
    }
    RunStats run = rig.renderBlocks(2, 256);
    // Controller 123 is MIDI's all notes off. The caller uses the same rig for the next chunk, so
    // the notes are ended here instead of piling up.
    rig.midi(0xB0, 123, 0);
    run.add(rig.render(64));
    // This test comes first because sane clears why; the later ones set their own text.
    if (!run.sane(why)) {
        return false;
    }
    // The answer must be the size handed in, even for random bytes and for a size of 0. A plug-in
    // that turns a chunk down with another answer fails the check.
    if (answer != static_cast<VstIntPtr>(size)) {
        why = "setChunk answered " + std::to_string(answer);
        return false;
    }
    if (rig.chunk().size() != fullSize) {
        why = "getChunk now gives " + std::to_string(rig.chunk().size()) + " bytes";
        return false;
    }
    return true;
}

// One instance takes all the chunks in turn, so a failure at one length may stem from a state that
// an earlier chunk left behind.
void checkLengths(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("state.lengths");
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail("state.lengths", why);
        return;
    }
    const Bytes original = rig.chunk();
    std::mt19937_64 random = context.random("state.lengths");
    // Filled once: the chunk of each length is a prefix of the same noise, so neighbouring lengths
    // differ only in where they end.
    Bytes noise(5000);
    for (auto& byte : noise) {
        byte = static_cast<unsigned char>(random());
    }
    const std::size_t step = context.quick() ? 13 : 1;
    int tried = 0;
    for (std::size_t size = 0; size <= 5000; ++size) {
        // Lengths near a boundary are tried even in a quick run: 0 to 39, two either side of the
        // real length, 2910 to 2914, and 5000. Other lengths must be multiples of step, which is 1
        // in a full run and so skips none. Adding 2 on the left avoids a subtraction that would
        // wrap around for small unsigned sizes.
        const bool edge = size < 40 || (size + 2 >= original.size() && size <= original.size() + 2) ||
                          (size + 2 >= kSelectionsOffset && size <= kSelectionsOffset + 2) || size == 5000;
        if (!edge && size % step != 0) {
            continue;
        }
        ++tried;
        if (!survives(rig, context, noise, size, original.size(), why)) {
            report.fail("state.lengths", "a chunk of " + std::to_string(size) + " random bytes: " + why);
            return;
        }
    }
    report.pass("state.lengths", std::to_string(tried) + " chunks of random bytes, 0..5000 bytes long");
}

// Hostile chunks of the right length: every field at the values that break arithmetic or indexing.
std::vector<std::pair<std::string, Bytes>> hostileChunks(const Bytes& original) {
    std::vector<std::pair<std::string, Bytes>> chunks;
    chunks.emplace_back("all bytes 0xFF", Bytes(original.size(), 0xFF));
    chunks.emplace_back("all bytes 0", Bytes(original.size(), 0));
    // The edits below write at fixed offsets up to byte 4064. A shorter chunk gets only the two
    // uniform fills; one that is long enough yields 36 chunks (2 fills, 4 value sets, 7 index
    // rows, 8 tempos, 15 integer settings).
    if (original.size() < kSelectionsOffset + kSlots * kSelectionSize) {
        return chunks;
    }
    // Starts from a copy of the original, so the first 32 bytes and the selections stay valid and
    // only the values are hostile.
    const auto withValues = [&](const char* name, float value) {
        Bytes chunk = original;
        for (std::size_t at = kValuesOffset; at + 4 <= kSelectionsOffset; at += 4) {
            std::memcpy(&chunk[at], &value, 4);
        }
        chunks.emplace_back(name, chunk);
    };
    withValues("every value NaN", std::numeric_limits<float>::quiet_NaN());
    withValues("every value +Inf", std::numeric_limits<float>::infinity());
    withValues("every value -1e30", -1e30f);
    // Below the smallest normal float, about 1.18e-38, so this one is subnormal.
    withValues("every value 1e-40", 1e-40f);

    // edit gets the first byte of a slot's selection and must stay within its 24 bytes; beyond
    // them it would change the next slot or, for the last one, could leave the chunk.
    const auto withSelections = [&](const std::string& name, auto&& edit) {
        Bytes chunk = original;
        for (int slot = 0; slot < kSlots; ++slot) {
            edit(&chunk[kSelectionsOffset + static_cast<std::size_t>(slot) * kSelectionSize], slot);
        }
        chunks.emplace_back(name, chunk);
    };
    // Written over the first three bytes of each selection as signed bytes. Three rows raise a
    // single index to 25, 64 or 24, and the row 24/63/23 sits one below each of those numbers.
    const signed char kIndices[][3] = {{127, 127, 127}, {25, 0, 0},   {0, 64, 0},  {0, 0, 24},
                                       {-2, -2, -2},    {24, 63, 23}, {-128, 0, 0}};
    for (const auto& index : kIndices) {
        withSelections("selections " + std::to_string(index[0]) + "/" + std::to_string(index[1]) + "/" +
                           std::to_string(index[2]),
                       [&](unsigned char* selection, int) { std::memcpy(selection, index, 3); });
    }
    // The selections of the original with hostile preparation settings: tempo, transpose, fine tune, mode.
    const float kTempos[] = {0.0f,
                             -120.0f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             1e30f,
                             1e-30f,
                             1.0f,
                             10000.0f};
    for (float tempo : kTempos) {
        // formatValue keeps the names apart: std::to_string would print 1e-30 as 0.000000, the
        // same as the tempo 0.
        withSelections("the selections at tempo " + formatValue(tempo),
                       [&](unsigned char* selection, int) { std::memcpy(selection + 4, &tempo, 4); });
    }
    const std::int32_t kIntegers[] = {std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max(), -1000, 1000, 127};
    // Each value makes three chunks, one per field, and the other fields keep the original's
    // contents, so a failure names the field behind it.
    for (std::int32_t value : kIntegers) {
        withSelections("the selections transposed by " + std::to_string(value),
                       [&](unsigned char* selection, int) { std::memcpy(selection + 8, &value, 4); });
        withSelections("the selections fine-tuned by " + std::to_string(value),
                       [&](unsigned char* selection, int) { std::memcpy(selection + 12, &value, 4); });
        withSelections("the selections in stretch mode " + std::to_string(value),
                       [&](unsigned char* selection, int) {
                           std::memcpy(selection + 16, &value, 4);
                           // The mode chunks also set byte 20, so a failure under this name can
                           // come from either field.
                           selection[20] = 0xFF;
                       });
    }
    return chunks;
}

void checkHostileChunks(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("state.hostile");
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail("state.hostile", why);
        return;
    }
    const Bytes original = rig.chunk();
    const auto chunks = hostileChunks(original);
    for (const auto& [name, chunk] : chunks) {
        if (!survives(rig, context, chunk, chunk.size(), original.size(), why)) {
            report.fail("state.hostile", name + ": " + why);
            return;
        }
    }
    // Sizes the dispatcher passes through as they are.
    for (std::int32_t size : {-1, std::numeric_limits<std::int32_t>::min()}) {
        // The answers are not judged. What counts is that the plug-in lives through a negative
        // size and takes the original chunk afterwards.
        rig.setChunk(original.data(), size);
    }
    rig.setChunk(original.data(), static_cast<std::int32_t>(original.size()));
    // A byte for byte match shows that no hostile value is left in the saved state; the notes that
    // follow test what the chunk cannot show, the sound.
    if (rig.chunk() != original) {
        report.fail("state.hostile", "the original chunk does not come back after the hostile ones");
        return;
    }
    for (int note : context.notesToPlay()) {
        rig.noteOn(note, 100);
    }
    const RunStats after = rig.renderBlocks(16, 512);
    // Fails only if all 16 blocks are silent, so a slow start or a short sample does not count
    // against the plug-in. Without a sounding note the test would prove nothing and is passed
    // over.
    if (context.hasSound() && after.silentBlocks == after.blocks) {
        report.fail("state.hostile", "with the original chunk restored, the notes no longer sound");
        return;
    }
    report.pass("state.hostile",
                std::to_string(chunks.size()) +
                    " hostile chunks (0xFF, NaN and Inf values, "
                    "out-of-range indices, hostile tempo, pitch and mode) and sizes -1 and INT_MIN; "
                    "the original state comes back" +
                    (context.hasSound() ? " and sounds" : ""));
}

void checkRestoreWhileSounding(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("state.restore-while-sounding");
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail("state.restore-while-sounding", why);
        return;
    }
    const Bytes original = rig.chunk();
    RunStats run;
    // Each round plays the notes, restores in the middle and renders again, which makes 60 blocks
    // in all. The notes are not released, so voices are still held when the chunk arrives, and the
    // six blocks after it show what became of them.
    for (int round = 0; round < 5; ++round) {
        for (int note : context.notesToPlay()) {
            rig.noteOn(note, 100);
        }
        run.add(rig.renderBlocks(6, 512));
        rig.setChunk(original.data(), static_cast<std::int32_t>(original.size()));
        run.add(rig.renderBlocks(6, 512));
    }
    // The inner call to sane fills why before the conditional reads it, so the text is right in
    // whichever order the arguments are evaluated.
    report.verdict("state.restore-while-sounding", run.sane(why),
                   run.sane(why)
                       ? "the chunk restored 5 times between blocks with notes held, " + describeRun(run)
                       : why);
}

void checkProgramName(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("state.program-name");
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail("state.program-name", why);
        return;
    }
    std::string longName(300, 'x');
    rig.plugin().dispatch(effSetProgramName, 0, 0, longName.data());
    // The published limit is 24 bytes with the NUL; hosts size their buffers by it.
    unsigned char buffer[256];
    std::size_t worst = 0;
    for (std::int32_t opcode : {effGetProgramName, effGetProgramNameIndexed}) {
        // The fill byte marks what stays untouched, and the scan from the end finds the last byte
        // that changed. A name of 23 characters and its NUL gives 24. Neither 'x' nor NUL equals
        // 0x7f, so the end of the name cannot be taken for fill.
        std::memset(buffer, 0x7f, sizeof buffer);
        rig.plugin().dispatch(opcode, 0, 0, buffer);
        std::size_t written = sizeof buffer;
        while (written > 0 && buffer[written - 1] == 0x7f) {
            --written;
        }
        // Both opcodes are held to the limit, so the longer of the two writes decides.
        worst = std::max(worst, written);
    }
    report.verdict("state.program-name", worst <= static_cast<std::size_t>(kVstMaxProgNameLen),
                   "a 300-character program name set; reading it back wrote " + std::to_string(worst) +
                       " bytes (limit " + std::to_string(kVstMaxProgNameLen) + ")");
}

} // namespace

// Each check builds instances of its own and on failure returns only from itself, so the later
// ones still run and do not depend on this order.
void runStateChecks(ValidatorContext& context) {
    checkRoundTrip(context);
    checkSelfRestore(context);
    checkLengths(context);
    checkHostileChunks(context);
    checkRestoreWhileSounding(context);
    checkProgramName(context);
}

} // namespace kuvaro::host
