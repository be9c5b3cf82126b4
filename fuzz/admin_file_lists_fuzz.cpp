// The list texts of the administration server's file and registration
// commands: the first byte picks CHECKFILES, DELETEFILES, REGISTER,
// REGISTERGUID (its parser) or REGPROJECT, the rest is the text. The path
// guard is rooted in a directory of its own, which holds no file, and the
// projects go to a configuration file there.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "file_ops.h"
#include "gx/gds.h"
#include "path_guard.h"
#include "registration.h"
#include "tas_settings.h"
#include "tas_state.h"

// No name lookups while fuzzing: only dotted addresses are hosts here.
std::string GXHostStringToABCD(const char* text) {
  unsigned a, b, c, d;
  char rest;
  return text && std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest) == 4 ? text : "";
}

namespace {

std::string g_dir;

void Setup() {
  char pattern[] = "/tmp/admin-lists-fuzz-XXXXXX";
  g_dir = mkdtemp(pattern);
  std::atexit([] { std::filesystem::remove_all(g_dir); });
  std::ofstream(g_dir + "/gx.conf") << "[" << gx::tas::kProjectDefKey << "]\n";
  GXGDSSetConfigFile((g_dir + "/gx.conf").c_str());
  GXGDSOpenKey(gx::tas::kProjectDefKey, gx::tas::g_tas.keyProjectDef.put());
  gx::tas::ServerPathGuard().Configure(g_dir + "/root", g_dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (Setup(), true);
  (void)ready;
  if (size < 1 || size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string out;
  switch (data[0] % 5) {
    case 0:
      gx::tas::CheckFiles(text, &out);
      break;
    case 1:
      gx::tas::DeleteFiles(text, &out);
      break;
    case 2:
      gx::tas::CallGXReg(text, &out);
      break;
    case 3: {
      gx::tas::GuidRegistration parsed;
      gx::tas::ParseGuidRegistration(text, &parsed);
      break;
    }
    default:
      gx::tas::RegProject(text, &out);
      break;
  }
  if (out.size() > 4096 + 16) __builtin_trap();
  return 0;
}
