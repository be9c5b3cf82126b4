// Programs that deployment runs (handler commands, the archive tool):
// found along PATH, each argument one argv element, never through a shell;
// standard input from /dev/null, an empty signal mask and default signal
// actions; waited for.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gx::tas::deploy {

// Runs argv (argv[0] the program) in `dir` (empty: this process's) with
// this process's standard output and error; 0 and its wait status in
// *status, or the error number when it cannot be started.
int RunProgram(const std::vector<std::string>& argv, const std::string& dir, int* status);

// The same with standard output and error joined into one pipe whose
// lines (at most `lineMax` characters: a longer one is cut into pieces,
// the line end not included) go to `line` as they come.
int RunProgramLines(const std::vector<std::string>& argv, const std::string& dir, size_t lineMax,
                    const std::function<void(std::string_view)>& line, int* status);

}  // namespace gx::tas::deploy
