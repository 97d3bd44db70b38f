// SPDX-License-Identifier: GPL-2.0-or-later
// The validator against an instrument with one known fault at a time: each fault must fail the check made for
// it and the run; the instrument without a fault must pass every check.
#include "host/validator/ValidateCommand.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sstream>

namespace kuvaro::host {
namespace {

// Calls the validator's runValidate directly on the faulty instrument and judges it by its exit
// status and its printed lines. validate prepares the environment and options for one run and
// returns both results. One test runs the instrument without a fault; the parameterized test takes
// a fault, the modules to run and the check that must report it.
struct ValidatorRun {
    int status = 0;
    std::string output;
};

ValidatorRun validate(const char* fault, std::vector<std::string> modules) {
    // Set before the run because the instrument reads the variable when it is created.
    test::ScopedEnvironment environment("KUVARO_FAULT", fault);
    ValidateOptions options;
    options.pluginPath = KUVARO_FAULTY_PLUGIN_PATH;
    options.quick = true;
    // A fixed seed gives every run the same starting point, so a failure can be repeated.
    options.seed = 7;
    options.modules = std::move(modules);
    options.timeScale = 0.1;
    std::ostringstream out, err;
    ValidatorRun run;
    run.status = runValidate(options, out, err);
    // Both streams are joined so that the searches find a line wherever it was written, and a
    // failed expectation prints everything.
    run.output = out.str() + err.str();
    return run;
}

TEST(ValidatorTest, SoundInstrumentPassesEveryCheck) {
    // With no module named, the run must not be narrowed: the lines expected below come from four
    // different modules.
    const ValidatorRun run = validate("", {});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("FAIL"), std::string::npos) << run.output;
    // The checks that need sound ran: the instrument sounds on every slot note.
    EXPECT_NE(run.output.find("PASS  threads.lost-blocks"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("PASS  midi.no-stuck-notes"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("PASS  denormal.silent-cost"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("PASS  lifecycle.editor-rect"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("summary: "), std::string::npos) << run.output;
}

// Restricting the modules to the one that holds the expected check keeps each faulty run short.
struct FaultCase {
    const char* fault;
    std::vector<std::string> modules;
    const char* failingCheck; // the FAIL line must name it
};

class ValidatorFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ValidatorFaultTest, FaultFailsItsCheckAndTheRun) {
    const FaultCase& c = GetParam();
    const ValidatorRun run = validate(c.fault, c.modules);
    // Exactly 1, not just any non-zero status, so that a run ending in some other way does not
    // count as a caught fault.
    EXPECT_EQ(run.status, 1) << run.output;
    // The two spaces are part of the printed format, so the search matches the check's own FAIL
    // line.
    EXPECT_NE(run.output.find(std::string("FAIL  ") + c.failingCheck), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("summary: "), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Faults, ValidatorFaultTest,
                         ::testing::Values(FaultCase{"nan-parameter", {"params"}, "params.hostile"},
                                           FaultCase{"chunk-crash", {"state"}, "state.lengths"},
                                           FaultCase{"hang-rate", {"rates"}, "rates.hostile"},
                                           FaultCase{"lost-blocks", {"threads"}, "threads.lost-blocks"},
                                           FaultCase{"thread-leak", {"loadcycles"}, "loadcycles.leaks"},
                                           FaultCase{"locale", {"locale"}, "locale.unchanged"},
                                           FaultCase{"subnormal", {"denormal"}, "denormal.tail"},
                                           FaultCase{"overrun", {"rates"}, "rates.between"},
                                           FaultCase{"stuck-notes", {"midi"}, "midi.no-stuck-notes"}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             std::string name = info.param.fault;
                             for (char& c : name) {
                                 // GoogleTest allows only letters, digits and underscores in these
                                 // names, so "nan-parameter" becomes "nan_parameter".
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

} // namespace
} // namespace kuvaro::host
