/*
 * Lists the files an extension's build produces, one fixed block of text for each, in the manifest
 * stream held by the current session. Each GenGxm form first fetches that stream and returns at
 * once when there is none, then reads the unit's decorations to learn the extension's language and
 * whether Java wrappers are built. From these it works out file names and paths and passes them to
 * Entry, the one place that writes. The names repeat what the makefile and Java generators use, so
 * a change there has to be made here too.
 */
#include "gen/manifest.h"

#include <ostream>
#include <string>

#include "base/names.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/file_names.h"
#include "gen/frame.h"

namespace tidl {
namespace {

// The pointer is borrowed from the session's file and is good only while that file stays open, so
// callers fetch it anew each time.
std::ostream* Manifest() {
  OutputFile* file = Session::Current().streams.dcGxm.get();
  return file ? &file->stream() : nullptr;
}

// One entry: eight lines and an empty one, each flushed.
void Entry(std::ostream& out, const std::string& file, const std::string& path, bool registry = false) {
  // One path serves as both source and destination, and its last part has to be the file name,
  // which is passed separately: geo.h goes with extensions/include/geo.h.
  const std::string lines[] = {"TreeLevel=0",
                               "Filename=" + file,
                               "IsDir=false",
                               registry ? "FileType=registry" : "FileType=class",
                               "Source=apps",
                               "RelToSrcPath=" + path,
                               "Destination=apps",
                               "RelToDestPath=" + path,
                               ""};
  for (const std::string& line : lines) out << line << '\n' << std::flush;
}

// What the unit's extension decorations say of an element's listing.
struct Extension {
  // Null stands for a unit without decorations and makes each query below false.
  C_Decorations* decorations = nullptr;

  bool Has(int flag) const { return decorations && decorations->IsSet(flag); }
  // The language counts only when its flag is set. As it holds a single value, Cpp and Java are
  // never both true.
  bool Cpp() const { return Has(DEC_extension_language) && decorations->language == LANG_cpp_code; }
  bool Java() const { return Has(DEC_extension_language) && decorations->language == LANG_java_code; }
  // The Java classes are built: a Java extension, or a C++ one with its
  // Java wrappers.
  bool JavaClasses() const { return (Cpp() && !Has(DEC_no_java_wrapper_gen)) || Java(); }
};

// The scope and its unit are required and asserted against `element`; the unit's decorations may
// be null.
Extension ExtensionOf(C_YaccToken& element, C_NameSpace* scope) {
  element.TIDL_ASSERT(scope, 0);
  C_TranslationUnit* unit = UnitOf(*scope);
  element.TIDL_ASSERT(unit, 0);
  return {unit->GetDecorations()};
}

// The package of `scope` (inherited from the scopes around it) as a path;
// empty without one.
std::string PackagePathOf(C_YaccToken& element, C_NameSpace* scope) {
  GXString* package = scope ? scope->GetPackage() : nullptr;
  return package ? PackagePath(element, *package) : std::string();
}

// The accessor's name of a module object: the first entry that is not
// one of the runtime's own interfaces nor kept out of the Java wrappers
// decides that there is one; it is that entry's name, or the module's
// name inside a module. Empty when no entry qualifies.
std::string AccessName(C_Class& type) {
  static const char* const kSkipped[] = {"IGXModule", "IGXObjectEvaluation", "IGXCreateIntrospection",
                                         "IGXJavaObjectEvaluation", "IGXJavaCreateIntrospection"};
  C_InterfaceSpec* chosen = nullptr;
  type.EachSpec([&](C_InterfaceSpec& spec) {
    // EachSpec is not told to stop, so later entries are passed over here. With IGXModule, IFoo
    // and IBar, the first is skipped, IFoo is chosen and IBar is ignored.
    if (chosen) return;
    GXString* name = spec.GetName();
    spec.TIDL_ASSERT(name, 0);
    for (const char* skipped : kSkipped)
      if (name->equals(GXString(skipped), 1)) return;
    if (spec.GetDecorations() && spec.GetDecorations()->IsSet(DEC_no_java_wrapper_gen)) return;
    chosen = &spec;
  });
  if (!chosen) return {};
  C_NameSpace* scope = type.GetNameSpace();
  if (scope && scope->GetScope() == NS_Module) {
    GXString* module = static_cast<C_Module*>(scope)->GetName();
    type.TIDL_ASSERT(module, 0);
    // The project makefile names a module's accessor source after the module, so the chosen
    // entry's own name is not used here.
    return module->str();
  }
  return chosen->GetName()->str();
}

}  // namespace

void GenGxm(C_Interface& type) {
  std::ostream* out = Manifest();
  if (!out) return;
  Extension ext = ExtensionOf(type, type.GetNameSpace());
  type.TIDL_ASSERT(type.GetName(), 0);
  CheckFileName(type, *type.GetName());
  if (ext.JavaClasses()) {
    std::string name = type.GetJavaNameBase()->str() + ".class";
    Entry(*out, name, PackagePathOf(type, type.GetNameSpace()) + "/" + name);
  }
  if (ext.Cpp()) {
    std::string header = type.GetName()->str() + ".h";
    Entry(*out, header, "extensions/include/" + header);
  }
}

void GenGxm(C_Class& type) {
  std::ostream* out = Manifest();
  if (!out) return;
  Extension ext = ExtensionOf(type, type.GetNameSpace());
  if (!ext.JavaClasses()) return;
  type.TIDL_ASSERT(type.GetName(), 0);
  CheckFileName(type, *type.GetName());
  std::string path = PackagePathOf(type, type.GetNameSpace());
  std::string name = type.GetJavaNameBase()->str() + ".class";
  Entry(*out, name, path + "/" + name);
  // Only a Java extension lists the wrapper class; a C++ one that builds Java classes stops at the
  // entry above.
  if (ext.Java()) {
    std::string wrapper = type.GetJavaNameWrapBase()->str() + ".class";
    Entry(*out, wrapper, BeforeLast(path, '/', "_") + "/" + wrapper);
  }
  // The entries from here on are for module objects alone.
  if (!type.IsA(const_cast<GXString*>(&IGXModule_Name))) return;
  std::string access = AccessName(type);
  if (access.empty()) return;
  CheckFileName(type, GXString(access));
  // The accessor is placed in the unit's package, not the class's, because the project makefile
  // compiles it there.
  C_TranslationUnit* unit = UnitOf(*type.GetNameSpace());
  const GXString* unitPackage = UnitPackage(*unit);
  std::string unitPath = unitPackage ? PackagePath(*unit, *unitPackage) : std::string();
  Entry(*out, "access_" + access + ".class", unitPath + "/access_" + access + ".class");
  if (ext.Cpp()) Entry(*out, "access_" + access + ".h", "extensions/include/access_" + access + ".h");
}

void GenGxm(C_Symbol& constant) {
  std::ostream* out = Manifest();
  if (!out) return;
  C_NameSpace* scope = constant.GetNameSpace();
  // The scope has to be tested before ExtensionOf, which asserts it. Constants from a scope marked
  // no_gen or import_file are not listed.
  if (!scope || !scope->GetDecorations()) return;
  if (scope->GetDecorations()->IsSet(DEC_no_gen) || scope->GetDecorations()->IsSet(DEC_import_file)) return;
  if (!ExtensionOf(constant, scope).JavaClasses()) return;
  constant.TIDL_ASSERT(constant.GetIdentifier(), 0);
  CheckFileName(constant, *constant.GetIdentifier());
  std::string name = constant.GetIdentifier()->str() + ".class";
  Entry(*out, name, PackagePathOf(constant, scope) + "/types/" + name);
}

void GenGxm(C_Module& module) {
  std::ostream* out = Manifest();
  if (!out) return;
  Extension ext = ExtensionOf(module, &module);
  if (!ext.Cpp()) return;
  module.TIDL_ASSERT(module.GetName(), 0);
  CheckFileName(module, *module.GetName());
  const std::string& name = module.GetName()->str();
  // An abstract module lists at most its header and returns before the libraries.
  if (IsAbstract(module)) {
    if (!module.IsSet(DEC_no_gen)) Entry(*out, name + ".h", "extensions/include/" + name + ".h");
    return;
  }
  for (const std::string& library : {"lib" + name + ".so", "lib" + name + "wrap.so"}) Entry(*out, library, "bin/" + library);
  if (ext.Has(DEC_no_java_wrapper_gen)) return;
  // These are the two libraries the Java native makefile adds to LIB_TARGETS, so they drop out
  // when no Java wrappers are generated.
  for (const std::string& library : {"libjb" + name + ".so", "libjb" + name + "_g.so"})
    Entry(*out, library, "bin/" + library);
}

void GenGxm(C_TranslationUnit& unit) {
  std::ostream* out = Manifest();
  if (!out) return;
  std::string name = ExtensionBase(unit);
  // Written whatever the extension's language, and the only entry with the registry type; its path
  // has no directory.
  Entry(*out, name + ".gxr", name + ".gxr", true);
  if (!Extension{unit.GetDecorations()}.Cpp()) return;
  Entry(*out, "lib" + name + "_ext.so", "bin/lib" + name + "_ext.so");
  Entry(*out, "libaxs" + name + ".so", "bin/libaxs" + name + ".so");
}

}  // namespace tidl
