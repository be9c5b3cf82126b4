#include "gen/readme.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diag/log_str.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/file_names.h"
#include "gen/frame.h"

namespace tidl {
namespace {

// Where a README goes below gen_dir's top directory (`top`).
enum class Place {
  Top,               // the top directory itself
  Accessor,          // "accessor/"
  Module,            // M "/"
  ModuleWrapper,     // "_" M "/"
  UnitPackage,       // the unit's package, one directory per component
  ModulePackage,     // the module's package
  ModuleWrapPackage  // the module's package with "_" before its last component
};

struct ReadmeWriter {
  const char* top;  // "", "idl/", "cpp/" or "java/"
  Place place;
  unsigned long message;
  bool nameTwice;  // the message takes the name twice
};

// The eleven writers, unit's then module's.
enum Writer { TopLevel, UnitIdl, UnitCpp, UnitAccessor, UnitJava, ModuleIdl, ModuleCpp, ModuleCppWrap, ModuleJavaNative,
              ModuleJava, ModuleJavaWrap };
const ReadmeWriter kWriters[] = {
    {"", Place::Top, TIDL_MSG_README_TOP, false},
    {"idl/", Place::Top, TIDL_MSG_README_UNIT_IDL, false},
    {"cpp/", Place::Top, TIDL_MSG_README_UNIT_CPP, false},
    {"cpp/", Place::Accessor, TIDL_MSG_README_ACCESSOR, false},
    {"java/", Place::UnitPackage, TIDL_MSG_README_UNIT_JAVA, false},
    {"idl/", Place::Module, TIDL_MSG_README_MODULE_IDL, false},
    {"cpp/", Place::Module, TIDL_MSG_README_MODULE_CPP, true},
    {"cpp/", Place::ModuleWrapper, TIDL_MSG_README_MODULE_CPP_WRAP, false},
    {"java/", Place::ModulePackage, TIDL_MSG_README_JAVA_NATIVE, false},
    {"java/", Place::ModulePackage, TIDL_MSG_README_JAVA, false},
    {"java/", Place::ModuleWrapPackage, TIDL_MSG_README_JAVA_WRAP, false},
};

// Claims of README files may be taken again by another README writer.
constexpr char kReadmeClaim[] = "README";

// A package as directories below `top`: each component checked.
std::string PackageDirectories(C_YaccToken& element, const std::string& package) {
  std::string path = PackagePath(element, GXString(package));
  return path.empty() ? path : path + "/";
}

struct Scope {
  C_YaccToken& element;    // the unit or module: where errors are reported
  C_TranslationUnit& unit;
  std::string name;        // E or M
  C_Module* module;        // null for the unit's writers
};

// The package a Java README goes under; a missing package is empty.
std::string PackageOf(const Scope& scope) {
  const GXString* package = scope.module ? scope.module->GetPackage() : UnitPackage(scope.unit);
  return package ? package->str() : std::string();
}

void WriteReadme(const Scope& scope, Writer which) {
  const ReadmeWriter& writer = kWriters[which];
  std::string directory = GenDir(scope.unit) + writer.top;
  switch (writer.place) {
    case Place::Top:
      break;
    case Place::Accessor:
      directory += "accessor/";
      break;
    case Place::Module:
      directory += scope.name + "/";
      break;
    case Place::ModuleWrapper:
      directory += "_" + scope.name + "/";
      break;
    case Place::UnitPackage:
    case Place::ModulePackage:
      directory += PackageDirectories(scope.element, PackageOf(scope));
      break;
    case Place::ModuleWrapPackage:
      directory += PackageDirectories(scope.element, BeforeLast(PackageOf(scope), '.', "_"));
      break;
  }
  if (!directory.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
  }
  std::string path = directory + "README";
  if (const std::string* first = Session::Current().ClaimOutputFile(path, PlaceOf(scope.element), kReadmeClaim))
    ReportSemantic(scope.element, TIDL_MSG_FILE_WRITTEN_TWICE, TIDL_SEV_ERROR, {path, *first});
  std::unique_ptr<OutputFile> file = OpenGenerated(scope.element, path, false);
  C_LogStr text;
  if (writer.nameTwice) {
    GXLogMsgEL(&text, g_pMsgDB(), writer.message, TIDL_SEV_INFO, 0, {scope.name, scope.name});
  } else {
    GXLogMsgEL(&text, g_pMsgDB(), writer.message, TIDL_SEV_INFO, 0, {scope.name});
  }
  file->stream() << text.Text();
  CloseGenerated(scope.element, std::move(file));
}

C_Decorations* DecorationsOf(C_NameSpace& scope) { return scope.GetDecorations(); }
bool Has(C_Decorations* decorations, int flag) { return decorations && decorations->IsSet(flag); }
int LanguageOf(C_Decorations* decorations) {
  return Has(decorations, DEC_extension_language) ? decorations->language : LANG_unknown;
}

}  // namespace

void GenerateTETReadme(C_Module& module) {
  if (!theSwitches()->genReadme || IsAbstract(module)) return;
  C_TranslationUnit* unit = UnitOf(module);
  module.TIDL_ASSERT(unit, 0);
  module.TIDL_ASSERT(module.GetName(), 0);
  CheckFileName(module, *module.GetName());
  Scope scope{module, *unit, module.GetName()->str(), &module};
  WriteReadme(scope, ModuleIdl);
  int language = LanguageOf(DecorationsOf(*unit));
  if (language == LANG_cpp_code) {
    WriteReadme(scope, ModuleCpp);
    WriteReadme(scope, ModuleCppWrap);
    if (!Has(DecorationsOf(module), DEC_no_java_wrapper_gen)) WriteReadme(scope, ModuleJavaNative);
  } else if (language == LANG_java_code) {
    WriteReadme(scope, ModuleJava);
    WriteReadme(scope, ModuleJavaWrap);
  }
}

void GenerateTETReadme(C_TranslationUnit& unit) {
  if (!theSwitches()->genReadme) return;
  Scope scope{unit, unit, ExtensionBase(unit), nullptr};
  WriteReadme(scope, TopLevel);
  WriteReadme(scope, UnitIdl);
  C_Decorations* decorations = DecorationsOf(unit);
  int language = LanguageOf(decorations);
  if (language == LANG_cpp_code) {
    WriteReadme(scope, UnitCpp);
    WriteReadme(scope, UnitAccessor);
    if (!Has(decorations, DEC_no_java_wrapper_gen)) WriteReadme(scope, UnitJava);
  } else if (language == LANG_java_code) {
    WriteReadme(scope, UnitJava);
  }
}

}  // namespace tidl
