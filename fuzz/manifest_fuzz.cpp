// The deployment manifest's scanner and parser over any bytes: they end,
// keep every field within its bytes, report a bounded number of lines and
// keep the output within its limit.
#include <cstdint>
#include <string>

#include "manifest_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  using namespace gx::tas::deploy;
  DeployOutput output(16384);
  UserData ud("fuzz", &output);
  JarManifestMap manifest;
  const HRESULT hr = ParseManifestText(std::string(reinterpret_cast<const char*>(data), size), &manifest, &ud);
  if (hr != GX_OK && hr != GXE_DEPLOY_FAILED) __builtin_trap();
  if (output.Size() > 16384 || output.Lines().size() > kMaxDiagnostics + 2) __builtin_trap();
  for (const std::string& line : output.Lines())
    if (line.size() > kLineMax) __builtin_trap();
  if (manifest.Blocks().size() > kMaxBlocks) __builtin_trap();
  for (const auto& [number, block] : manifest.Blocks()) {
    if (block->Elements().size() > kMaxDirectives) __builtin_trap();
    for (const auto& [name, el] : block->Elements())
      if (el.name.size() > kLineMax || el.value.size() > kLineMax) __builtin_trap();
  }
  return 0;
}
