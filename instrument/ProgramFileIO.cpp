// SPDX-License-Identifier: GPL-2.0-or-later
// Saving and loading the plug-in's program as a program file.
#include "instrument/Instrument.h"
#include "platform/RegularFile.h"
#include "record/PluginIdentity.h"
#include "record/ProgramFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace kuvaro {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

bool Instrument::saveProgramFile(const char* fileName) {
    // The file's bytes are taken under the library's lock, and the guard is held only to stop the voices
    // (they change only under it, and only one thread at a time does guarded work): a slow disk keeps neither
    // the audio nor the other threads waiting.
    ChunkImage image;
    char name[sizeof currentProgram_->name];
    {
        const auto hold = contentLibrary_.exclusive();
        {
            AudioGuardScope scope(guard_);
            soundEngine_.stopAllVoices();
        }
        // A copy of our own: the image getChunk hands out is the host's until its next call.
        const void* chunk = nullptr;
        const std::size_t size = getChunk(&chunk);
        static_assert(sizeof image == sizeof chunkImage_);
        std::memcpy(&image, chunk, size);
        // The file's name field holds the text the host would see, with ':' shown as '-'.
        programName(name, sizeof name);
    }
    const std::string path = programFileName(fileName);
    // The user's choice may name a FIFO or a device, where a write would wait forever: refused as a failure.
    File file(createRegularFile(path.c_str()));
    if (!file) {
        return false;
    }
    const ProgramFileHeader header = makeProgramFileHeader(name, static_cast<std::uint32_t>(sizeof image));
    const bool written = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size() &&
                         std::fwrite(&image, 1, sizeof image, file.get()) == sizeof image;
    return std::fclose(file.release()) == 0 && written;
}

bool Instrument::loadProgramFile(const char* fileName) {
    // A FIFO or a device chosen by the user is refused at once, as a file that is not ours is.
    File file(openRegularFile(fileName));
    if (!file) {
        return false;
    }
    ProgramFileHeader header{};
    const std::size_t headerBytes = std::fread(header.data(), 1, header.size(), file.get());
    if (readBigEndian32(&header[kProgramFilePluginIdOffset]) != static_cast<std::uint32_t>(kUniqueId)) {
        return false;
    }
    // A chunk size that the file cannot hold, or that no program of ours has, changes nothing and allocates
    // nothing. An empty chunk carries no program: it is not reported as loaded (restoring it would only
    // reload every slot's sample).
    const std::uint32_t chunkSize = readBigEndian32(&header[kProgramFileChunkSizeOffset]);
    long fileSize = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        fileSize = std::ftell(file.get());
    }
    if (headerBytes < header.size() || chunkSize == 0 || chunkSize > kMaxProgramFileChunk || fileSize < 0 ||
        static_cast<unsigned long>(fileSize) < kProgramFileHeaderSize + chunkSize ||
        std::fseek(file.get(), static_cast<long>(kProgramFileHeaderSize), SEEK_SET) != 0) {
        return false;
    }
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[chunkSize]);
    if (!chunk || std::fread(chunk.get(), 1, chunkSize, file.get()) != chunkSize) {
        return false;
    }
    const auto hold = contentLibrary_.exclusive();
    {
        AudioGuardScope scope(guard_);
        soundEngine_.stopAllVoices();
    }
    setChunk(chunk.get(), chunkSize);
    return true;
}

} // namespace kuvaro
