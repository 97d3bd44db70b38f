// SPDX-License-Identifier: GPL-2.0-or-later
// Threads: any thread.
#pragma once

namespace kuvaro {

// How many processors this process may run on: those of its affinity (which a host, a container or the user
// may narrow), at least 1.
int usableProcessorCount();

} // namespace kuvaro
