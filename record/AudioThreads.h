// SPDX-License-Identifier: GPL-2.0-or-later
// Which threads are a host's audio threads: those that have run a plug-in's block processing. Code that may
// also be called there (a host may call resume on its audio thread) asks before it does I/O. Shared by every
// instance in the process; lock-free, allocation-free.
#pragma once

namespace kuvaro {

// RT, at the start of every processEvents and process: remembers the calling thread. The last 16 such
// threads are known.
void markAudioThread();

// Any thread: the calling thread has run block processing.
bool onAudioThread();

} // namespace kuvaro
