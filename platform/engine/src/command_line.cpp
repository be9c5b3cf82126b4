#include "command_line.h"

#include <cstdlib>

#include "gx/text.h"

namespace gx::engine {
namespace {

bool ParseEngineNumber(const std::string& text, unsigned long* out) {
  uint32_t n = 0;
  if (text.size() > 5 || !gx::text::ParseDecimal(text, kMaxEngineNumber, &n)) return false;
  *out = n;
  return true;
}

}  // namespace

bool ParseEngineCommandLine(const std::vector<std::string>& args, EngineCommandLine* out,
                            std::string* error) {
  EngineCommandLine line;
  bool haveInstance = false;
  bool haveEngine = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option != "-cset" && option != "-eng") {
      *error = "unknown argument '" + option + "'";
      return false;
    }
    if (i + 1 >= args.size()) {
      *error = option + " needs a value";
      return false;
    }
    bool& seen = option == "-cset" ? haveInstance : haveEngine;
    if (seen) {
      *error = option + " given twice";
      return false;
    }
    seen = true;
    const std::string& value = args[++i];
    if (option == "-cset") {
      if (value.empty()) {
        *error = "-cset needs an instance name";
        return false;
      }
      line.instance = value;
    } else if (!ParseEngineNumber(value, &line.engineNumber)) {
      *error = "-eng needs a decimal engine number from 0 to " + std::to_string(kMaxEngineNumber) +
               ", not '" + value + "'";
      return false;
    }
  }
  *out = line;
  return true;
}

std::string EngineUsage(const std::string& program) {
  return "usage: " + program + " [-cset <instance>] [-eng <engine number>]";
}

}  // namespace gx::engine
