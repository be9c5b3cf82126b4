// A parser object of the object library that has parsed a small
// definition with two modules (an interface and a coclass in the first),
// and what the model wrappers' tests ask of wrappers.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "com/wrapper.h"
#include "elements/name_space.h"
#include "initialised.h"
#include "parse/oml_parser.h"

namespace tidlobjtest {

inline constexpr HRESULT kRefused = GXE_NOTAVAILABLE;

inline constexpr const char* kTwoModules = R"(
[package("unitpkg")]
module First {
  [object, uuid(11111111-2222-3333-4444-555555555555)]
  interface IOne : IGXObject { HRESULT Go([in] long x); };
  [uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)]
  coclass One { interface IOne; };
};
module Second {
  const long Limit = 10;
};
)";

namespace fs = std::filesystem;

struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tidlobj-scopes-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  fs::path path;
};

// The files below `dir` by relative name, with their bytes.
inline std::map<std::string, std::string> FilesIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[fs::relative(entry.path(), dir).string()] = text.str();
  }
  return files;
}

// A parser object that has parsed kTwoModules.
struct Parsed {
  Parsed() {
    std::string path = (dir.path / "two.idl").string();
    std::ofstream(path) << kTwoModules;
    char ok = 0;
    EXPECT_EQ(module->SetFile(path.data(), &ok), GX_OK);
    EXPECT_EQ(module->SyntaxPhase(&ok), GX_OK);
    EXPECT_EQ(module->GetCurrentUnit(unit.put()), GX_OK);
  }
  tidl::C_TranslationUnit* Model() { return module.parser->State()->session.parser->GetUnit(); }
  GXPtr<IGXModList> Modules(IGXTranslationUnit* of) {
    GXPtr<IGXModList> list;
    EXPECT_EQ(of->GetModules(list.put()), GX_OK);
    return list;
  }
  GXPtr<IGXMod> ModuleAt(IGXTranslationUnit* of, unsigned long i) {
    GXPtr<IGXMod> mod;
    EXPECT_EQ(Modules(of)->ElementAt(i, mod.put()), GX_OK);
    return mod;
  }
  TempDir dir;
  Initialised module;
  GXPtr<IGXTranslationUnit> unit;
};

template <class T>
std::string NameOf(T* object) {
  char name[128] = "?";
  if (object->GetName(name, sizeof name) != GX_OK) return "<refused>";
  return name;
}

// The `I` view of `object`.
template <class I, class T>
GXPtr<I> FaceOf(T* object, const GUID& iid) {
  GXPtr<I> face;
  EXPECT_EQ(object->QueryInterface(iid, face.put_void()), GX_OK);
  return face;
}
template <class T>
GXPtr<IGXNameSpace> ScopeOf(T* object) {
  return FaceOf<IGXNameSpace>(object, IID_IGXNameSpace);
}

}  // namespace tidlobjtest
