// What the walk, edit and lifetime tests of the model wrappers share: a
// parser object that reads a file, generates into a directory, and the
// texts read through a wrapper.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "initialised.h"
#include "parsed_fixture.h"
#include "parse/oml_parser.h"

namespace tidlobjtest {

namespace fsm = std::filesystem;

// A definition that passes every phase: two interfaces and a coclass with
// a method entry in one module, an interface in a second.
inline constexpr const char* kPainter = R"(interface IGXObject { };
module Shapes {
  [object, uuid(11111111-2222-3333-4444-555555555555)]
  interface IShape : IGXObject {
    HRESULT Draw([in] long x, [out] long* at, [in] long y);
  };
  [object, uuid(2cb7f1a0-d852-11d0-a64f-006097056c40)]
  interface IPainter : IGXObject {
    HRESULT Paint([in] IShape* shape, [in] long color);
  };
  [uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)]
  coclass Painter {
    interface IShape { Draw(y, x); };
  };
};
module Other {
  [object, uuid(22222222-2222-3333-4444-555555555555)]
  interface IOther : IGXObject { HRESULT Go(); };
};
)";

// The text an operation (buffer, size) writes, "<refused>" when it fails.
template <class T>
std::string TextOf(T* object, HRESULT (T::*get)(char*, unsigned long)) {
  char text[512] = "";
  if ((object->*get)(text, sizeof text) != GX_OK) return "<refused>";
  return text;
}

// A directory of its own, made current while it lives.
struct InDir {
  explicit InDir(const fsm::path& dir) : before(fsm::current_path()) { fsm::current_path(dir); }
  ~InDir() { fsm::current_path(before); }
  fsm::path before;
};

// A parser object (generating -gih -gmh -gms, quiet) that has read `input`
// in a directory of its own, where it generates too, as the program does in
// its directory.
struct Reader {
  explicit Reader(const fsm::path& input) : dir(out.path) {
    tidl::GlobalSwitches& s = module.Model();
    s.genInterfaceHeader = s.genModuleHeader = s.genModuleSource = true;
    s.quiet = true;
    InDir in(dir);
    std::string name = input.string();
    char ok = 0;
    parsed = module->SetFile(name.data(), &ok) == GX_OK && ok && module->SyntaxPhase(&ok) == GX_OK && ok;
    if (parsed) module->GetCurrentUnit(unit.put());
  }
  tidl::C_TranslationUnit* Model() { return module.parser->State()->session.parser->GetUnit(); }
  // The semantic and generation phases; the files written by name, with
  // their bytes; empty when a phase failed.
  std::map<std::string, std::string> Generate() {
    std::map<std::string, std::string> files;
    HRESULT hr = GX_OK;
    {
      InDir in(dir);
      char b[9][64];
      hr = module->SemanticPhase();
      if (hr == GX_OK)
        hr = module->GenerationPhase(b[0], 64, b[1], 64, b[2], 64, b[3], 64, b[4], 64, b[5], 64, b[6], 64, b[7],
                                     64, b[8], 64);
    }
    if (hr != GX_OK) {
      lastError = ErrorOf(static_cast<IGXParser*>(module.parser.get())).message;
      return files;
    }
    return FilesIn(dir);
  }
  TempDir out;
  fsm::path dir;
  Initialised module;
  GXPtr<IGXTranslationUnit> unit;
  bool parsed = false;
  std::string lastError;  // why the last Generate failed
};

// kPainter written to a file of its own.
struct PainterFile {
  PainterFile() { std::ofstream(file) << kPainter; }
  TempDir dir;
  fsm::path file = dir.path / "painter.idl";
};

// Whether `text` ends with `tail`.
inline bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The element at `index` of any element list of the wrappers.
template <class Element, class List>
GXPtr<Element> At(List* list, unsigned long index) {
  GXPtr<Element> item;
  if (list) list->ElementAt(index, item.put());
  return item;
}
template <class List>
unsigned long SizeOf(List* list) {
  unsigned long n = 0;
  if (list) list->GetSize(&n);
  return n;
}

// The interfaces of module `mod` of `unit`, and the methods of one.
inline GXPtr<IGXIDLInterfaceList> InterfacesOf(IGXTranslationUnit* unit, unsigned long mod) {
  GXPtr<IGXModList> modules;
  EXPECT_EQ(unit->GetModules(modules.put()), GX_OK);
  GXPtr<IGXIDLInterfaceList> list;
  EXPECT_EQ(ScopeOf(At<IGXMod>(modules.get(), mod).get())->GetInterfaces(list.put()), GX_OK);
  return list;
}
inline GXPtr<IGXMethodList> MethodsOf(IGXIDLInterface* item) {
  GXPtr<IGXMethodList> list;
  EXPECT_EQ(item->GetMethods(list.put()), GX_OK);
  return list;
}

}  // namespace tidlobjtest
