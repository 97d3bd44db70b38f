// SPDX-License-Identifier: GPL-2.0-or-later
// The validator's modules, one concern each. Every module runs in its own process (ModuleRunner) and reports
// through context.report.
// Threads: CT, each module on its process's main thread.
#pragma once

#include "host/validator/ValidatorContext.h"

namespace kuvaro::host {

void runScanChecks(ValidatorContext& context);  // a host's scan in a child process with a time limit
void runProbeChecks(ValidatorContext& context); // the record, and which notes make sound
void runLifecycleChecks(
    ValidatorContext& context); // create/destroy, resume/suspend, process before resume, editor
void runRateAndBlockChecks(ValidatorContext& context);
void runParameterChecks(ValidatorContext& context);
void runStateChecks(ValidatorContext& context);
void runMidiChecks(ValidatorContext& context);
void runThreadChecks(ValidatorContext& context);
void runLoadCycleChecks(ValidatorContext& context);
void runDenormalChecks(ValidatorContext& context);
void runLocaleChecks(ValidatorContext& context);
void runRealtimeChecks(ValidatorContext& context);

} // namespace kuvaro::host
