// SPDX-License-Identifier: GPL-2.0-or-later
// MIDI intake: floods, every status byte, truncated and odd events, note storms, all controllers, and frame
// offsets outside the block. After each, a plain note must still sound.
#include "host/validator/PluginRig.h"
#include "host/validator/ValidatorModules.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kuvaro::host {
namespace {

// A note after the abuse: catches a queue left full, blocked or pointing nowhere.
bool stillSounds(PluginRig& rig, const ValidatorContext& context) {
    // Controller 123 releases held notes and 121 resets the controllers, on the first channel
    // only. Two blocks are rendered so that both are taken in before the test note.
    rig.midi(0xB0, 123, 0);
    rig.midi(0xB0, 121, 0);
    rig.renderBlocks(2, 512);
    // The list must not be empty, or front() is undefined; check() asks hasSound() before it calls
    // this.
    rig.noteOn(context.soundingNotes.front(), 100);
    const RunStats run = rig.renderBlocks(16, 512);
    rig.noteOff(context.soundingNotes.front());
    rig.midi(0xB0, 120, 0);
    rig.render(512);
    // One block with sound among the 16 is enough, so a slow attack does not count as a failure.
    return run.silentBlocks < run.blocks;
}

// Runs one scenario on a fresh instance and reports it.
template <typename Scenario>
void check(ValidatorContext& context, const std::string& name, const std::string& what, Scenario&& scenario) {
    CheckReporter& report = *context.report;
    report.begin(name);
    PluginRig rig;
    std::string why;
    if (!startRig(rig, context.options.pluginPath, why)) {
        report.fail(name, why);
        return;
    }
    std::mt19937_64 random = context.random(name.c_str());
    // Only blocks that the scenario adds to its RunStats are judged below, so a scenario has to
    // add each block it renders.
    const RunStats run = scenario(rig, random);
    if (!run.sane(why)) {
        report.fail(name, why);
        return;
    }
    // Comes after sane(), so that bad output is reported as such and not as a missing note. A
    // plug-in without a known sounding note skips this step, and the pass text then leaves it out.
    if (context.hasSound() && !stillSounds(rig, context)) {
        report.fail(name, "afterwards a plain note-on no longer sounds");
        return;
    }
    report.pass(name,
                what + ", " + describeRun(run) + (context.hasSound() ? "; a note still sounds after" : ""));
}

// `byteSize` is only what the event claims; `count` is what is really copied. The two are separate
// so that an event can lie about its size while the memory behind it stays valid.
VstEvent rawEvent(std::int32_t type, std::int32_t byteSize, std::int32_t delta, const unsigned char* bytes,
                  std::size_t count) {
    VstEvent event{};
    event.type = type;
    event.byteSize = byteSize;
    event.deltaFrames = delta;
    // In a VST 2 MIDI event the message bytes follow two 32-bit fields, hence 8 bytes into `data`.
    // That leaves 8 of its 16 bytes, which is the cap. Bytes not copied stay zero from the
    // initialiser.
    std::memcpy(event.data + 8, bytes, std::min<std::size_t>(count, 8));
    return event;
}

} // namespace

void runMidiChecks(ValidatorContext& context) {
    const std::vector<int> notes = context.notesToPlay();
    check(context, "midi.flood", "3000 events in one block, then 1500 per block for 5 blocks",
          [&](PluginRig& rig, std::mt19937_64& random) {
              RunStats run;
              // 3000 + 5 * 1500 makes 10500 events in all, the largest burst coming first, on a
              // fresh instance.
              for (int block = 0; block < 6; ++block) {
                  const int count = block == 0 ? 3000 : 1500;
                  for (int i = 0; i < count; ++i) {
                      // A third are controllers; the remaining two thirds split evenly into
                      // note-ons and note-offs. The frame offsets below are random too, so the
                      // events do not arrive in time order.
                      const int status = (random() % 3 == 0) ? 0xB0 : (random() % 2 ? 0x90 : 0x80);
                      rig.midi(status | static_cast<int>(random() % 16), static_cast<int>(random() % 128),
                               static_cast<int>(random() % 128), static_cast<std::int32_t>(random() % 512));
                  }
                  run.add(rig.render(512));
              }
              return run;
          });
    check(context, "midi.status-bytes",
          "every status byte 0x00..0xFF with random data, program changes included",
          [&](PluginRig& rig, std::mt19937_64& random) {
              RunStats run;
              for (int round = 0; round < 4; ++round) {
                  for (int status = 0; status < 256; ++status) {
                      // Data bytes with the top bit set too: a host may pass anything along.
                      rig.midi(status, static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                               static_cast<std::int32_t>(random() % 512));
                  }
                  // Struck after the sweep, so that the blocks rendered next have notes to play
                  // even if the sweep released or silenced everything.
                  for (int note : notes) {
                      rig.noteOn(note, 100);
                  }
                  run.add(rig.renderBlocks(4, 512));
              }
              return run;
          });
    check(context, "midi.odd-events",
          "truncated sizes, unknown types, a lone status byte, counts 0, -1 and INT_MIN",
          [&](PluginRig& rig, std::mt19937_64& random) {
              RunStats run;
              for (int round = 0; round < 8; ++round) {
                  // The payload is a proper note-on, so that in the two loops below only the size
                  // or the type is out of the ordinary.
                  const unsigned char noteOn[3] = {0x90, static_cast<unsigned char>(notes[0]), 100};
                  // The other events here claim 24 bytes. These claim less, a negative size, or a
                  // gigabyte (1 << 30).
                  for (std::int32_t size : {0, 4, 8, 12, -1, 1 << 30}) {
                      rig.event(rawEvent(kVstMidiType, size, 0, noteOn, 3));
                  }
                  // Types 1 (MIDI) and 6 (SysEx) are left out on purpose: the first is covered
                  // above, and a SysEx event needs a pointer to its bytes, which this payload does
                  // not supply.
                  for (std::int32_t type : {0, 2, 3, 4, 5, 7, -1, std::numeric_limits<std::int32_t>::max()}) {
                      rig.event(rawEvent(type, 24, static_cast<std::int32_t>(random() % 512), noteOn, 3));
                  }
                  // rawEvent() leaves the two data bytes zero, so this reads as a note-on for note
                  // 0 with velocity 0, which MIDI treats as a note-off.
                  const unsigned char statusOnly[1] = {0x90};
                  rig.event(rawEvent(kVstMidiType, 24, 0, statusOnly, 1));
                  // The first byte is below 0x80, so it is data without a status byte, as running
                  // status looks on a MIDI cable.
                  const unsigned char runningStatus[3] = {0x40, 0x7F, 0x00};
                  rig.event(rawEvent(kVstMidiType, 24, 0, runningStatus, 3));
                  run.add(rig.render(512));
              }
              // A real note-on is queued each time, while the count claimed for the list is zero
              // or negative.
              for (std::int32_t count : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
                  rig.noteOn(notes[0], 100);
                  rig.claimEventCount(count);
                  run.add(rig.render(512));
              }
              return run;
          });
    check(context, "midi.note-storm",
          "note-on and note-off on all 128 notes of all 16 channels in every block",
          [&](PluginRig& rig, std::mt19937_64& random) {
              RunStats run;
              for (int block = 0; block < 20; ++block) {
                  // 16 channels of 128 notes make 2048 events in each block, 40960 over the 20
                  // blocks.
                  for (int channel = 0; channel < 16; ++channel) {
                      for (int note = 0; note < 128; ++note) {
                          const bool on = (random() % 2) == 0;
                          // Note-on velocities run from 1 to 127, because velocity 0 would turn
                          // the event into a note-off.
                          rig.midi((on ? 0x90 : 0x80) | channel, note,
                                   on ? 1 + static_cast<int>(random() % 127) : 64,
                                   static_cast<std::int32_t>(random() % 512));
                      }
                  }
                  run.add(rig.render(512));
              }
              return run;
          });
    // This check is about silence, which proves nothing for a plug-in that makes no sound, so it
    // needs a known sounding note. It does not go through check(), since its verdict rests on the
    // silent blocks at the end.
    if (context.hasSound()) {
        CheckReporter& report = *context.report;
        report.begin("midi.no-stuck-notes");
        PluginRig rig;
        std::string why;
        startRig(rig, context.options.pluginPath, why);
        std::mt19937_64 random = context.random("midi.no-stuck-notes");
        // Overlapping notes with as many note-offs as note-ons per note, in another order: voices stolen
        // along the way included, everything must be released in the end.
        std::vector<int> pending;
        for (int block = 0; block < 20; ++block) {
            for (int i = 0; i < 64; ++i) {
                const int note = notes[random() % notes.size()];
                rig.noteOn(note, 1 + static_cast<int>(random() % 127),
                           static_cast<std::int32_t>(random() % 512));
                pending.push_back(note);
            }
            rig.render(512);
        }
        std::shuffle(pending.begin(), pending.end(), random);
        // The 1280 note-offs go out in five batches of 256, with offsets 0 to 255 and 256 to 511
        // in turn. The last one, i = 1279, completes a batch, so none is left waiting after the
        // loop.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            rig.noteOff(pending[i], static_cast<std::int32_t>(i % 512));
            if (i % 256 == 255) {
                rig.render(512);
            }
        }
        // 172 blocks of 512 frames are 88064 frames, about 2 s at 44100 Hz, for releases and tails
        // to die away. Each of the ten blocks after that must be silent.
        rig.renderBlocks(172, 512);
        const RunStats tail = rig.renderBlocks(10, 512);
        report.verdict("midi.no-stuck-notes", tail.silentBlocks == tail.blocks,
                       tail.silentBlocks == tail.blocks
                           ? "1280 overlapping note-ons, as many note-offs: silent 2 s later"
                           : "1280 overlapping note-ons, as many note-offs: still sounding 2 s later");
    }
    check(context, "midi.controllers", "controllers 0..127 with every value 0..127, notes held",
          [&](PluginRig& rig, std::mt19937_64& random) {
              RunStats run;
              int sent = 0;
              for (int controller = 0; controller < 128; ++controller) {
                  for (int value = 0; value < 128; ++value) {
                      rig.midi(0xB0 | static_cast<int>(random() % 16), controller, value,
                               static_cast<std::int32_t>(random() % 512));
                      // 128 * 128 = 16384 events give exactly 32 blocks, so the last event is
                      // rendered too. Notes are struck again each time because the sweep includes
                      // controllers 120 to 127, which can silence them.
                      if (++sent % 512 == 0) {
                          for (int note : notes) {
                              rig.noteOn(note, 100);
                          }
                          run.add(rig.render(512));
                      }
                  }
              }
              // Pitch bend is a 14-bit value, low byte first: this is the top, 16383, and the next
              // line the bottom, 0. The bend stays there until stillSounds() resets the
              // controllers on the same channel.
              rig.midi(0xE0, 0x7F, 0x7F);
              rig.midi(0xE0, 0, 0);
              run.add(rig.render(512));
              return run;
          });
    check(context, "midi.delta-frames",
          "frame offsets -1, -1000, INT_MIN, at and beyond the block's end, INT_MAX",
          [&](PluginRig& rig, std::mt19937_64&) {
              RunStats run;
              // Valid offsets in a block of 512 are 0 to 511, so 512 is the first one past the
              // end.
              constexpr std::int32_t kOffsets[] = {
                  -1,  -1000,   std::numeric_limits<std::int32_t>::min(), 512,
                  513, 1000000, std::numeric_limits<std::int32_t>::max()};
              for (std::int32_t offset : kOffsets) {
                  rig.noteOn(notes[0], 100, offset);
                  rig.midi(0xB0, 7, 100, offset);
                  rig.midi(0xB0, 16, 64, offset);
                  rig.noteOff(notes[0], offset);
                  // Three blocks are 1536 frames: events at 512 or 513 that a plug-in keeps for
                  // later come due here, while 1000000 does not.
                  run.add(rig.renderBlocks(3, 512));
              }
              return run;
          });
}

} // namespace kuvaro::host
