// What the tests of the extension's Java side (-gji, -gja, -gxr) share:
// their data directory and the server's interfaces a module class
// implements.
#pragma once

#include <string>

#include "extension_run.h"

namespace tidltest {

inline fs::path SideData() { return SourceDir() / "core/tools/tidl/tests/data/java_side"; }

inline const std::string kServerInterfaces =
    "interface IUnknown { }; interface IGXObject : IUnknown { }; interface IGXModule : IGXObject { };\n"
    "interface IGXObjectEvaluation : IGXObject { };\n";

}  // namespace tidltest
