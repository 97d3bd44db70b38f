// SPDX-License-Identifier: GPL-2.0-or-later
// The one function every fuzz target defines. libFuzzer calls it with its inputs; the replay driver calls it
// with the files of the seed and found corpora, so that every normal test run re-checks them.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
