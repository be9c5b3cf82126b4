#include "gen/frame.h"

#include <filesystem>
#include <memory>
#include <string>

#include "base/names.h"
#include "driver/session.h"
#include "gen/coclass_generation.h"
#include "gen/definition_source.h"
#include "gen/file_names.h"
#include "gen/generation.h"
#include "gen/makefiles.h"
#include "gen/manifest.h"
#include "gen/readme.h"
#include "parse/oml_parser.h"

namespace tidl {
namespace {

using Slot = std::unique_ptr<OutputFile> OutputStreams::*;

OutputStreams& Streams() { return Session::Current().streams; }
std::ostream& Out(Slot slot) { return (Streams().*slot)->stream(); }
bool IsOpen(Slot slot) { return (Streams().*slot) != nullptr; }

// The common steps of an open: the file in its slot (its directory made
// first when one is given), the failure reported on `element`, the notice.
std::ostream& Open(Slot slot, C_YaccToken& element, const std::string& name, const std::string& directory = {}) {
  if (!directory.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
  }
  Streams().*slot = OpenGenerated(element, name);
  return Out(slot);
}

// Writes `trailer`, closes the file (it is renamed into place when the
// input file succeeds) and empties the slot; nothing when it is closed.
void Close(Slot slot, C_YaccToken& element, const char* trailer = "") {
  std::unique_ptr<OutputFile> file = std::move(Streams().*slot);
  if (!file) return;
  file->stream() << trailer;
  CloseGenerated(element, std::move(file));
}

C_Decorations* Decorations(C_NameSpace& scope) { return scope.GetDecorations(); }
bool Has(C_NameSpace& scope, int flag) { return Decorations(scope) && Decorations(scope)->IsSet(flag); }

// The unit lines of the interface-language and project files.
void UnitLines(C_TranslationUnit& unit, std::ostream& out, bool withComment) {
  if (withComment) GenQuoteLines(unit, out, "global ", "");
  if (unit.GetDecorations()) {
    out << "global ";
    unit.GetDecorations()->Generate(out, DB_OwnLine);
    out << '\n';
  }
  if (unit.m_package) out << "package " << *unit.m_package << ";\n\n";
}

std::string InputBase() {
  GXString base = theParser()->GetCurrentFileNameBase();
  return base.str();
}

void OpenUnitFiles(C_TranslationUnit& unit) {
  GlobalSwitches& sw = *theSwitches();
  std::string base = InputBase();
  if (sw.genMIDL) Open(&OutputStreams::dcMIDL, unit, "ms." + base + ".idl") << kGeneratedHeader;
  if (sw.genSkeleton) Open(&OutputStreams::dcSkeleton, unit, "skel." + base + ".cpp") << kGeneratedHeader;
  std::string dir = GenDir(unit);
  const GXString* ext = ExtensionName(unit);
  if (sw.genTIDL) {
    std::string d = dir.empty() ? "" : dir + "idl/";
    std::string name = d + (ext ? ext->str() + "_ext.idl" : "ginterfaces.idl");
    std::ostream& out = Open(&OutputStreams::dcTIDL, unit, name, d);
    out << kGeneratedHeader;
    UnitLines(unit, out, true);
  }
  std::string b = ExtensionBase(unit);
  if (sw.genGxr) Open(&OutputStreams::dcGxr, unit, dir + b + ".gxr", dir);
  if (sw.genGxm)
    Open(&OutputStreams::dcGxm, unit, dir + b + ".gxm", dir)
        << "ProjMgrDescription=\n\nProjMgrGroup=all\nTreeNode=com.tavoware.files.TWMgrNode\n";
  if ((sw.genJavaWrapper || sw.genJavaDLMStub) && unit.m_package && unit.m_package->equals(TAVO_Package, 1))
    Open(&OutputStreams::dcJavaConst, unit, "GXConstants.java")
        << kGeneratedHeader << "package com.tavoware.types;\n\nfinal public class GXConstants\n{\n";
}

void ListTIDLModules(C_TranslationUnit& unit, std::ostream& out) {
  bool first = true;
  for (C_Module* module : unit.m_modules) {
    unit.TIDL_ASSERT(module, 0);
    if (first) out << '\n';
    first = false;
    if (IsAbstract(*module) && !module->m_noGenerate) out << "#include \"" << *module->GetName() << ".idl\"\n";
  }
}

// The module's name, checked: it names files.
const std::string& ModuleName(C_Module& module) {
  module.TIDL_ASSERT(module.GetName(), 0);
  CheckFileName(module, *module.GetName());
  return module.GetName()->str();
}

void ModuleLines(C_Module& module, std::ostream& out) {
  GenQuoteLines(module, out);
  if (module.GetDecorations()) module.GetDecorations()->Generate(out, DB_OwnLine);
  out << "module " << *module.GetName() << "\n{\n\n";
  GenImports(module, out);
  indent().Raise();
}

void OpenModuleTIDL(C_Module& module) {
  const std::string& name = ModuleName(module);
  C_TranslationUnit* unit = UnitOf(module);
  module.TIDL_ASSERT(unit, 0);
  std::string d;
  std::string dir = GenDir(*unit);
  if (!dir.empty()) {
    d = dir + "idl/";
    if (!IsAbstract(module)) d += name + "/";
  }
  std::ostream& out = Open(&OutputStreams::dcTIDL, module, d + name + ".idl", d);
  out << kGeneratedHeader;
  if (!IsAbstract(module)) {
    // The unit's file as the unit writes it, so that the module file reads.
    const GXString* ext = ExtensionName(*unit);
    out << "#include \"" << (ext ? ext->str() + "_ext.idl" : std::string("ginterfaces.idl")) << "\"\n\n";
  }
  ModuleLines(module, out);
}

void CloseModuleTIDL(C_Module& module) {
  if (!IsOpen(&OutputStreams::dcTIDL)) return;
  Out(&OutputStreams::dcTIDL) << "}\n";
  indent().Lower();
  Close(&OutputStreams::dcTIDL, module);
}

}  // namespace

std::string GenDir(C_TranslationUnit& unit) {
  if (!Has(unit, DEC_gen_dir) || !unit.GetDecorations()->generationDir) return {};
  return Unquoted(unit.GetDecorations()->generationDir->str());
}

const GXString* ExtensionName(C_TranslationUnit& unit) {
  if (!Has(unit, DEC_extension_name) || !unit.GetDecorations()->nameAttr) return nullptr;
  const GXString* name = unit.GetDecorations()->nameAttr.get();
  CheckFileName(unit, *name);
  return name;
}

std::string ExtensionBase(C_TranslationUnit& unit) {
  const GXString* name = ExtensionName(unit);
  return name ? name->str() : "extension";
}

const GXString* UnitPackage(C_TranslationUnit& unit) {
  if (Has(unit, DEC_package) && unit.GetDecorations()->package) return unit.GetDecorations()->package.get();
  return unit.GetPackage();
}

C_TranslationUnit* UnitOf(C_NameSpace& scope) {
  C_NameSpace* at = &scope;
  while (at && at->GetScope() == NS_Module) at = static_cast<C_Module*>(at)->m_outerScope;
  return static_cast<C_TranslationUnit*>(at);
}

void GenBlockComment(std::ostream& out, std::string text) {
  for (size_t at = 0; (at = text.find("*/", at)) != std::string::npos; at += 3) text.replace(at, 2, "*\\/");
  out << "/*\n" << text << "*/\n";
}

std::string Unquoted(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '"') plain += c;
  return plain;
}

bool IsAbstract(C_Module& module) { return module.IsSet(DEC_abstract_module) || module.m_classes.empty(); }

void GenImports(C_NameSpace& scope, std::ostream& out) {
  GXStringList& list = scope.m_topLevelImports.empty() ? scope.m_imports : scope.m_topLevelImports;
  if (!list.empty()) {
    out << "//\tImported files\n";
    // Quoted, as an import names a file (the list of a unit that began in
    // an imported file holds the names without their quotes).
    for (GXString* name : list) {
      if (name->startsWith("\""))
        out << "import " << *name << "\n";
      else
        out << "import \"" << *name << "\"\n";
    }
  }
  out << '\n';
}

void GenIncludes(C_NameSpace& scope, std::ostream& out) {
  if (!scope.m_imports.empty()) out << "// Headers for imported files\n";
  for (GXString* name : scope.m_imports) {
    size_t at = name->str().find(".idl");
    if (at != std::string::npos) out << "#include \"" << name->str().substr(0, at) << ".idl\"\n";
  }
  out << '\n';
}

// The scope's forward list in C++. An enum's C++ forward is its definition,
// which the scope's own file writes in its place (before the types that
// use it): it is left out here.
void CppForwards::operator()(C_TypeSpec& type, std::ostream& out) {
  if (auto* typeDef = dynamic_cast<C_TypeDef*>(&type)) {
    typeDef->GenCppForward(out, m_declared);
  } else {
    type.GenCppForward(out);
  }
}

void GenCppForwards(C_NameSpace& scope, std::ostream& out) {
  CppForwards forwards;
  for (C_TypeSpec* type : scope.m_forwards) {
    scope.TIDL_ASSERT(type, 0);
    if (type->GetTypeTag() == TT_Enum) continue;
    if (!type->IsSet(DEC_java_gen_only) && !type->IsSet(DEC_no_gen) && !type->IsSet(DEC_no_cpp_gen))
      forwards(*type, out);
  }
  out << '\n';
}

void GenerateNameSpace(C_NameSpace& scope) {
  GlobalSwitches& sw = *theSwitches();
  if (sw.genModuleHeader && IsOpen(&OutputStreams::dcModuleHeader)) scope.GenDocument(Out(&OutputStreams::dcModuleHeader));
  if (sw.genMIDL) {
    scope.TIDL_ASSERT(IsOpen(&OutputStreams::dcMIDL), 0);
    scope.GenDocument(Out(&OutputStreams::dcMIDL));
  }
  if (sw.genSkeleton) {
    scope.TIDL_ASSERT(IsOpen(&OutputStreams::dcSkeleton), 0);
    scope.GenDocument(Out(&OutputStreams::dcSkeleton));
  }
  auto notNoGen = [](C_TypeSpec& type) { return !type.IsSet(DEC_no_gen); };
  for (C_TypeDef* type : scope.m_typeDefs) {
    scope.TIDL_ASSERT(type, 0);
    if (type->IsScalar() && !type->IsImported()) type->Generate();
  }
  for (C_Symbol* constant : scope.m_variables) {
    scope.TIDL_ASSERT(constant, 0);
    constant->Generate();
  }
  for (C_Enum* type : scope.m_enums) {
    scope.TIDL_ASSERT(type, 0);
    if (notNoGen(*type)) type->Generate();
  }
  for (C_Union* type : scope.m_unions) {
    scope.TIDL_ASSERT(type, 0);
    if (notNoGen(*type)) type->Generate();
  }
  for (C_Struct* type : scope.m_structs) {
    scope.TIDL_ASSERT(type, 0);
    if (notNoGen(*type)) type->Generate();
  }
  for (C_TypeDef* type : scope.m_typeDefs) {
    scope.TIDL_ASSERT(type, 0);
    if (!type->IsScalar() && !type->IsImported()) type->Generate();
  }
  GenInterfaces(scope);
  GenClasses(scope);
}

void GenerateTranslationUnit(C_TranslationUnit& unit) {
  GlobalSwitches& sw = *theSwitches();
  if (sw.genGxp) {
    // The project file takes the place of the unit's files: the MIDL and
    // skeleton files have none there.
    for (auto [generator, option] : {std::pair{&GlobalSwitches::genMIDL, "-gmd"}, {&GlobalSwitches::genSkeleton, "-gss"}})
      if (sw.*generator) unit.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_PROJECT_MODE_CONFLICT, TIDL_SEV_ERROR, 0, {option});
    std::string name = "tidlext.gxp";
    if (Has(unit, DEC_project_file) && unit.GetDecorations()->projectFile)
      name = Unquoted(unit.GetDecorations()->projectFile->str());
    // The project file holds the definitions it lists whether or not -gkd
    // is given with it: the elements write them while the switch is on.
    struct DefinitionsOn {
      GlobalSwitches& sw;
      bool was = sw.genTIDL;
      ~DefinitionsOn() { sw.genTIDL = was; }
    } on{sw};
    sw.genTIDL = true;
    std::ostream& out = Open(&OutputStreams::dcTIDL, unit, name);
    out << kGeneratedHeader;
    UnitLines(unit, out, false);
    GenerateNameSpace(unit);
    if (sw.genTIDL && IsOpen(&OutputStreams::dcTIDL)) GenImports(unit, Out(&OutputStreams::dcTIDL));
    for (C_Module* module : unit.m_modules) {
      unit.TIDL_ASSERT(module, 0);
      GenerateModule(*module);
    }
    Close(&OutputStreams::dcTIDL, unit);
    return;
  }
  ForgetMakefileProject();
  OpenUnitFiles(unit);
  GenerateNameSpace(unit);
  if (sw.genTIDL && IsOpen(&OutputStreams::dcTIDL)) {
    GenImports(unit, Out(&OutputStreams::dcTIDL));
    if (!unit.m_modules.empty()) ListTIDLModules(unit, Out(&OutputStreams::dcTIDL));
  }
  Close(&OutputStreams::dcTIDL, unit);
  for (C_Module* module : unit.m_modules) {
    unit.TIDL_ASSERT(module, 0);
    GenerateModule(*module);
  }
  if (sw.genGxm) GenGxm(unit);
  Close(&OutputStreams::dcGxm, unit);
  Close(&OutputStreams::dcGxr, unit);
  Close(&OutputStreams::dcMIDL, unit);
  Close(&OutputStreams::dcTIDL, unit);
  Close(&OutputStreams::dcSkeleton, unit);
  Close(&OutputStreams::dcJavaConst, unit, "}\n");
  GenerateTETMakefiles(unit);
  GenerateTETReadme(unit);
}

void GenerateModule(C_Module& module) {
  GlobalSwitches& sw = *theSwitches();
  if (sw.genGxp && !module.m_noGenerate && !module.IsSet(DEC_import_file)) {
    module.TIDL_ASSERT(IsOpen(&OutputStreams::dcTIDL), 0);
    module.TIDL_ASSERT(module.GetName(), 0);
    ModuleLines(module, Out(&OutputStreams::dcTIDL));
    GenerateNameSpace(module);
    Out(&OutputStreams::dcTIDL) << "}\n";
    indent().Lower();
    return;
  }
  if (module.m_noGenerate) return;
  if (module.IsSet(DEC_import_file)) return;
  if (module.IsSet(DEC_no_gen) && !sw.genTIDL) return;
  bool coclasses = !module.m_classes.empty();
  if (sw.genModuleSource) {
    const std::string& name = ModuleName(module);
    std::ostream& out = Open(&OutputStreams::dcModuleSource, module, name + ".cpp");
    out << kGeneratedHeader << "#include \"gxplat.h\"\n\n//\tForwards\n";
    GenCppForwards(module, out);
    out << "//\tDefinitions\n";
  }
  if (sw.genModuleHeader) {
    const std::string& name = ModuleName(module);
    Open(&OutputStreams::dcModuleHeader, module, name + ".h")
        << "#ifndef _" << name << "_h\n#define _" << name << "_h\n\n" << kGeneratedHeader;
  }
  if (coclasses && sw.genCppDLMBase) {
    const std::string& name = ModuleName(module);
    std::ostream& out = Open(&OutputStreams::dcCppHdrDLMBase, module, "_" + name + ".h");
    out << "#ifndef ___" << name << "_h\n#define ___" << name << "_h\n\n" << kGeneratedHeader
        << "#include <stdio.h>\n#include <gxplat.h>\n#include <utilbase.h>\n#include <gxdlm.h>\n"
           "#include <IGXObjectPoolManager.h>\n\n";
    for (C_TypeSpec* type : module.m_forwards) {
      module.TIDL_ASSERT(type, 0);
      out << "class _" << *type->GetName() << ";\n";
    }
    out << '\n';
  }
  if (coclasses && sw.genCppDLMStub) {
    const std::string& name = ModuleName(module);
    std::ostream& out = Open(&OutputStreams::dcCppHdrDLMStub, module, name + ".h");
    out << "#ifndef _" << name << "_h\n#define _" << name << "_h\n\n" << kGeneratedHeader;
    module.GenDocument(out);
    out << '\n';
    GenCppForwards(module, out);
  }
  if (sw.genTIDL) OpenModuleTIDL(module);
  GenerateNameSpace(module);
  Close(&OutputStreams::dcModuleSource, module);
  Close(&OutputStreams::dcModuleHeader, module, "#endif\n");
  if (coclasses) {
    Close(&OutputStreams::dcCppHdrDLMBase, module, "\n#endif\n");
    Close(&OutputStreams::dcCppHdrDLMStub, module, "\n#endif\n");
  }
  CloseModuleTIDL(module);
  GenerateTETMakefiles(module);
  if (sw.genGxm) GenGxm(module);
  GenerateTETReadme(module);
}

IndentRestore::IndentRestore() : level(indent().Level()) {}
IndentRestore::~IndentRestore() {
  while (indent().Level() > level) indent().Lower();
  while (indent().Level() < level) indent().Raise();
}

}  // namespace tidl
