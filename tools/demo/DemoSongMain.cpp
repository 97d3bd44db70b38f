// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-demo-song --library DIR --midi SONG.mid --program SONG.fxp: writes the demo song and the program
// that fills the user bank with its loops, after checking that DIR holds the library they name; the program
// may also come at the loops' own tempos with Host tempo on, for the song's tempo to convert them.
#include "record/ProgramExtension.h"
#include "record/ProgramFile.h"
#include "tools/demo/library/DemoLibrary.h"
#include "tools/demo/song/DemoSong.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace kuvaro::demo;

// Written beside the target and renamed into place, so a failed write leaves no half-written file.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The same folder as the target, so the rename stays within one file system.
    const std::string partial = path + ".partial";
    {
        // The inner block closes the stream before the rename, which Windows may refuse for an
        // open file.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Stream errors stick, so this one test also catches a failed open or write; flushing
        // first brings out errors that buffering would hold back until the close.
        if (!out.flush()) {
            out.close();
            std::remove(partial.c_str());
            return false;
        }
    }
    // The error_code form reports failure through the return value instead of throwing. An
    // existing target is replaced only here, so until then it keeps its old content.
    std::error_code code;
    std::filesystem::rename(partial, path, code);
    if (code) {
        std::remove(partial.c_str());
    }
    return !code;
}

// A program file whose chunk is the program and its extension.
std::vector<std::uint8_t> programFileWithExtension(const kuvaro::Program& program,
                                                   const kuvaro::ProgramExtension& extension) {
    // The header has to announce the combined size of both structures, since both go into the one
    // chunk.
    const kuvaro::ProgramFileHeader header = kuvaro::makeProgramFileHeader(
        program.name, static_cast<std::uint32_t>(sizeof program + sizeof extension));
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    // Both structures are written as they lie in memory, program first, so a change to their
    // layout changes the file.
    const auto* programBytes = reinterpret_cast<const std::uint8_t*>(&program);
    const auto* extensionBytes = reinterpret_cast<const std::uint8_t*>(&extension);
    bytes.insert(bytes.end(), programBytes, programBytes + sizeof program);
    bytes.insert(bytes.end(), extensionBytes, extensionBytes + sizeof extension);
    return bytes;
}

// Returns the exit code for a wrong command line, 2, so that main can return the call directly;
// failures of the work itself give 1.
int usage() {
    std::fprintf(stderr,
                 "usage: kuvaro-demo-song --library DIR --midi SONG.mid --program SONG.fxp\n"
                 "                        [--unconverted-program SONG.fxp] [--follow-program SONG.fxp]\n"
                 "Writes the demo song for the library that kuvaro-demo-library wrote into DIR;\n"
                 "--unconverted-program also writes a program that plays every loop at its own tempo;\n"
                 "--follow-program one with the loops at their own tempos and Host tempo on.\n");
    return 2;
}

} // namespace

// Parses the options, builds and checks the song's program, then writes the MIDI file, the program
// and the optional variants in that order. The first failure ends the run with 1, and files
// already written by then stay in place.
int main(int argc, char** argv) {
    std::string libraryFolder, midiPath, programPath, unconvertedPath, followPath;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Every option takes a value, so one in last place is an error. This test also keeps each
        // argv[++i] below within range. A repeated option keeps its last value.
        if (i + 1 >= argc) {
            return usage();
        }
        if (option == "--library") {
            libraryFolder = argv[++i];
        } else if (option == "--midi") {
            midiPath = argv[++i];
        } else if (option == "--program") {
            programPath = argv[++i];
        } else if (option == "--unconverted-program") {
            unconvertedPath = argv[++i];
        } else if (option == "--follow-program") {
            followPath = argv[++i];
        } else {
            return usage();
        }
    }
    if (libraryFolder.empty() || midiPath.empty() || programPath.empty()) {
        return usage();
    }
    try {
        const Library library = demoLibrary();
        kuvaro::Program program;
        std::string error;
        // Both steps come before any writing, so a library that fails the check leaves the output
        // files untouched. The folder is checked only once the program has been filled, and either
        // failure is reported through the same error text.
        if (!songProgram(library, program, error) || !checkSongFolder(program, libraryFolder, error)) {
            std::fprintf(stderr, "kuvaro-demo-song: %s\n", error.c_str());
            return 1;
        }
        if (!writeFile(midiPath, songMidiFile())) {
            std::fprintf(stderr, "kuvaro-demo-song: cannot write %s\n", midiPath.c_str());
            return 1;
        }
        if (!writeFile(programPath, kuvaro::programFileBytes(program))) {
            std::fprintf(stderr, "kuvaro-demo-song: cannot write %s\n", programPath.c_str());
            return 1;
        }
        // An empty path means the option was not given. The variant is built afresh from the same
        // library, leaving the main program as it is.
        if (!unconvertedPath.empty()) {
            kuvaro::Program unconverted;
            if (!songProgram(library, unconverted, error, SongPreparation::ownTempo) ||
                !writeFile(unconvertedPath, kuvaro::programFileBytes(unconverted))) {
                std::fprintf(stderr, "kuvaro-demo-song: cannot write %s\n", unconvertedPath.c_str());
                return 1;
            }
        }
        if (!followPath.empty()) {
            kuvaro::Program follow;
            // The same preparation as the unconverted program; what differs is the extension
            // appended to the chunk, made with true for Host tempo.
            if (!songProgram(library, follow, error, SongPreparation::ownTempo) ||
                !writeFile(followPath,
                           programFileWithExtension(follow, kuvaro::makeProgramExtension(true)))) {
                std::fprintf(stderr, "kuvaro-demo-song: cannot write %s\n", followPath.c_str());
                return 1;
            }
        }
        // The length counts four beats to a bar: 8 bars at 120 BPM would be 8 * 4 * 60 / 120 = 16
        // seconds. Parts are numbered from 0, so the last note is that of the part count less one.
        std::printf("kuvaro-demo-song: %d bars at %.0f BPM (%.1f s), %zu parts on notes %d..%d: %s, %s\n",
                    songBars(), kSongTempo, songBars() * 4 * 60.0 / kSongTempo, songParts().size(),
                    songNote(0), songNote(static_cast<int>(songParts().size()) - 1), midiPath.c_str(),
                    programPath.c_str());
        return 0;
    } catch (const std::exception& failure) {
        // Exceptions from building or writing the song end here as a message and exit code 1.
        std::fprintf(stderr, "kuvaro-demo-song: %s\n", failure.what());
        return 1;
    }
}
