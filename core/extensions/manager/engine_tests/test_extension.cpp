// An extension service for the engine test: each object made registers
// itself as "IID_TestExtension" at its Init, and every Init of the library
// adds "init <n>" to the file "extension_inits" in the engine's directory.
#include <atomic>
#include <cstdio>
#include <string>

#include "gx/module_base.h"
#include "gx/module_glue.h"

namespace {

// {5A3E0060-1111-2222-3344-5566778899E1}
constexpr GUID kTestExtensionClass = GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xE1);

std::atomic<int> g_inits{0};

inline constexpr GXModuleName kNames[] = {{"IID_TestExtension", &IID_IGXModule}};
inline constexpr GXModuleSurface kSurface{.names = kNames};

class TestExtension final : public GXModuleBase<IGXModule> {
 public:
  TestExtension() : GXModuleBase(kSurface) {}
  HRESULT Init(IGXObject* argument) override {
    const int n = ++g_inits;
    if (FILE* marks = std::fopen("extension_inits", "a")) {
      std::fputs(("init " + std::to_string(n) + "\n").c_str(), marks);
      std::fclose(marks);
    }
    return GXModuleBase::Init(argument);
  }

 private:
  ~TestExtension() override = default;
};

}  // namespace

using GXCFTestExtension = GXInlineFactory<TestExtension>;
GX_MODULE_ENTRY_INLINE(kTestExtensionClass, GXCFTestExtension)
