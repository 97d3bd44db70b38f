// SPDX-License-Identifier: GPL-2.0-or-later
// Marks the host's calls into a plug-in's audio path as realtime. In the host variant that links the
// RealtimeSanitizer runtime (built with KUVARO_REALTIME_CHECKS=1), any allocation, lock, sleep or file call
// made inside the bracket is reported; in every other build the bracket compiles to nothing.
#pragma once

#if defined(KUVARO_REALTIME_CHECKS) && KUVARO_REALTIME_CHECKS
extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();
#endif

namespace kuvaro::host {

#if defined(KUVARO_REALTIME_CHECKS) && KUVARO_REALTIME_CHECKS
inline constexpr bool kRealtimeChecks = true;
inline void enterRealtime() {
    __rtsan_realtime_enter();
}
inline void leaveRealtime() {
    __rtsan_realtime_exit();
}
#else
inline constexpr bool kRealtimeChecks = false;
inline void enterRealtime() {}
inline void leaveRealtime() {}
#endif

// RT: brackets one processEvents, process or processReplacing call.
class RealtimeScope {
public:
    RealtimeScope() { enterRealtime(); }
    ~RealtimeScope() { leaveRealtime(); }
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;
};

} // namespace kuvaro::host
