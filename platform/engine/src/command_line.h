// The engine host's command line, as the administration server writes it:
//   txs|tjs|tcs|gxengine -cset <instance> -eng <engine number>
// Both options may be left out (instance "CCS0", engine 0), which is how a
// developer starts a lone engine by hand.
#pragma once

#include <string>
#include <vector>

namespace gx::engine {

struct EngineCommandLine {
  std::string instance = "CCS0";
  unsigned long engineNumber = 0;
};

// Engine numbers are decimal and fit 16 bits: callers of the identity
// functions use only the low 16 bits, so a larger number would name another
// engine.
inline constexpr unsigned long kMaxEngineNumber = 0xFFFF;

// Reads the arguments after the program name. On failure returns false with
// the reason in *error and leaves *out unchanged.
bool ParseEngineCommandLine(const std::vector<std::string>& args, EngineCommandLine* out,
                            std::string* error);

// The one-line usage text printed with a command-line error.
std::string EngineUsage(const std::string& program);

}  // namespace gx::engine
