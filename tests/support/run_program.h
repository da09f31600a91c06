// A built program run as a user runs it: its standard output and error apart, its status.
#pragma once

#include <string>
#include <vector>

struct ProgramOutcome {
    int status = -1; // the exit status; 128 + the signal for one ended by a signal
    std::string out, err;
};

struct RunOptions {
    std::string folder;                          // where it runs; "" for here
    const std::vector<std::string>* environment; // nullptr for this process's own
    bool noInput = false;                        // standard input from /dev/null
};

// Runs program (a path) with argv[0] set to name and these arguments; throws when it cannot
// be started.
ProgramOutcome runProgramCapturing(const std::string& program, const std::string& name,
                                   const std::vector<std::string>& args,
                                   const RunOptions& options = {"", nullptr, false});
