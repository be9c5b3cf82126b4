/*
 * Decides which makefiles a module or a unit gets for NT and for Solaris, and holds the steps
 * their writers share. Each entry point runs the NT dialect and then the Solaris one; a dialect
 * whose switch is off writes nothing. The unit's settings and module lists are computed and
 * checked once, then cached, and the writers read them through ProjectOf. OpenMakefile makes the
 * directories and starts the text, a writer appends to it, and CloseGenerated takes the file over.
 */
#include "gen/makefiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "parse/oml_parser.h"
#include "gen/file_names.h"
#include "gen/frame.h"

namespace tidl {

// The initialisers are positional: NT flag, option quoted in messages, makefile name, path
// separator, the two include lines, object suffix. A new Dialect field needs its value at the same
// position in both constants.
const Dialect kNTDialect{true,
                         "-gnm",
                         "makefile.nt",
                         '\\',
                         "!INCLUDE $(GX_TETROOTDIR)\\makefiles\\defaults_nt.mak",
                         "!INCLUDE $(GX_TETROOTDIR)\\makefiles\\rules_nt.mak",
                         ".obj"};
const Dialect kSunDialect{false,
                          "-gsm",
                          "makefile.sun",
                          '/',
                          "include $(GX_TETROOTDIR)/makefiles/defaults_sun.mak",
                          "include $(GX_TETROOTDIR)/makefiles/rules_sun.mak",
                          ".o"};

// Add("OUTDIRS", "x") gives "OUTDIRS = $(OUTDIRS) x" for NT and "OUTDIRS += x" for Solaris; both
// keep what the macro already holds.
std::string Dialect::Add(std::string_view name, std::string_view words) const {
  std::string line(name);
  if (nt) return line.append(" = $(").append(name).append(") ").append(words);
  return line.append(" += ").append(words);
}

std::string Dialect::Path(std::string path) const {
  for (char& c : path)
    if (c == '/') c = separator;
  return path;
}

namespace {

// Makes `path` (ending in '/') and the levels above it that are missing;
// a level that cannot be made shows up as the open of the file in it
// failing. Usually only the last level is new: one call.
void MakeDirectories(const std::string& path) {
  // Cuts the closing '/', so "out/idl/" is tried as "out/idl". For "/" or an empty path nothing
  // remains and the next line returns.
  std::string level = path.substr(0, path.size() - 1);
  if (level.empty() || mkdir(level.c_str(), 0777) == 0 || errno == EEXIST) return;
  if (errno != ENOENT) return;
  size_t slash = level.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  // Passes the parent with its '/' still on, since the callee cuts the last character. For
  // "out/idl/" with "out" missing, this call makes "out" and the line after it tries "out/idl"
  // again.
  MakeDirectories(level.substr(0, slash + 1));
  mkdir(level.c_str(), 0777);
}

// 0x80390060: the option needs a decoration the definition lacks.
// `place` names where (the element itself by default).
[[noreturn]] void NeedsDecoration(C_YaccToken& element, const Dialect& dialect, const char* decoration,
                                  const std::string& what, C_YaccToken* place = nullptr) {
  if (!place) place = &element;
  const GXString* file = place->GetFileName();
  element.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_NEEDS_DECORATION, TIDL_SEV_ERROR, 0,
                     {file ? file->str() : std::string(), place->GetLineNo(), dialect.option, decoration, what});
  throw &element;  // not reached: an error throws
}

// The unit's own place may be an imported file's (a unit starts with the
// first element read): what the unit lacks is named at its decorations,
// which the input file writes, or without them at the input file's first
// line.
[[noreturn]] void UnitNeeds(C_TranslationUnit& unit, const Dialect& dialect, const char* decoration) {
  C_Decorations* d = unit.GetDecorations();
  if (d && d->GetFileName() && !d->GetFileName()->empty()) NeedsDecoration(unit, dialect, decoration, "the unit", d);
  const std::string& input = theParser()->GetInputFileName();
  if (input.empty()) NeedsDecoration(unit, dialect, decoration, "the unit");
  unit.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_NEEDS_DECORATION, TIDL_SEV_ERROR, 0,
                  {input, 1, dialect.option, decoration, "the unit"});
  throw &unit;  // not reached: an error throws
}

bool OwnFlag(C_NameSpace& scope, int flag) { return scope.GetDecorations() && scope.GetDecorations()->IsSet(flag); }

// The one project computed, for the unit it belongs to.
std::optional<MakefileProject>& Cached() {
  static std::optional<MakefileProject> project;
  return project;
}

// The dialect only picks the option named in an error, so one result serves both dialects. A throw
// leaves the cache as it was, because ProjectOf assigns only after this returns.
MakefileProject Compute(C_TranslationUnit& unit, const Dialect& dialect) {
  MakefileProject project;
  project.unit = &unit;
  project.decorations = unit.GetDecorations();
  C_Decorations* d = project.decorations;
  // The flag and the value are both needed. UnitNeeds does not return, so GenDir and ExtensionBase
  // below run only when both decorations are present.
  if (!d || !d->IsSet(DEC_gen_dir) || !d->generationDir) UnitNeeds(unit, dialect, "gen_dir");
  if (!d->IsSet(DEC_extension_name) || !d->nameAttr) UnitNeeds(unit, dialect, "extension_name");
  project.genDir = GenDir(unit);
  project.name = ExtensionBase(unit);
  // With LANG_unknown neither the C++ nor the Java branches run, and only the top-level and IDL
  // makefiles are written.
  project.language = d->IsSet(DEC_extension_language) ? d->language : LANG_unknown;
  project.noJavaWrapper = d->IsSet(DEC_no_java_wrapper_gen);
  for (C_Module* module : unit.m_modules) {
    if (!module || module->m_noGenerate || OwnFlag(*module, DEC_no_gen) || OwnFlag(*module, DEC_import_file)) continue;
    // Called for its checks; the name it returns is dropped. Every module in the project's lists
    // has thus passed them before a writer reads GetName().
    MakefileModuleName(*module);
    // A concrete module gets its own subdirectory, while an abstract one goes on to the types
    // lists. No module lands in both.
    if (!IsAbstract(*module)) {
      project.subdirectoryModules.push_back(module);
      // Listed once however many module objects the module holds: one
      // source and object per module.
      for (C_Class* type : module->m_classes)
        if (type && type->IsA(const_cast<GXString*>(&IGXModule_Name))) {
          project.accessorModules.push_back(module);
          break;
        }
      continue;
    }
    project.typesModules.push_back(module);
    for (C_Interface* type : module->m_interfaces) {
      if (!type) continue;
      type->TIDL_ASSERT(type->GetName(), 0);
      CheckFileName(*type, *type->GetName());
      project.typesInterfaces.push_back(type);
    }
    for (C_Symbol* variable : module->m_variables) {
      if (!variable) continue;
      variable->TIDL_ASSERT(variable->GetIdentifier(), 0);
      CheckFileName(*variable, *variable->GetIdentifier());
      project.typesVariables.push_back(variable);
    }
  }
  return project;
}

// Where the project Java makefile names the module directories (beside
// it: the module's package is the unit's package and the module's name)
// and where the module's Java makefiles and its classes' Java files go
// must agree, or the generated project cannot build the module: a
// warning at -W1 to -W3, an error above (before any of its makefiles).
void CheckJavaPlace(C_Module& module, const MakefileProject& project) {
  if (!project.HasJavaTree()) return;
  const GXString* unitPackage = UnitPackage(*project.unit);
  const GXString* package = module.GetPackage();
  const std::string& m = module.GetName()->str();
  const GXString* file = module.GetFileName();
  std::string where = file ? file->str() : std::string();
  std::string reason;
  // For unit package "a.b" and module M, the module's package has to be "a.b.M". If either package
  // is missing, the comparison is skipped.
  if (unitPackage && package && package->str() != unitPackage->str() + "." + m)
    reason = "its package " + package->str() + " is not " + unitPackage->str() + "." + m;
  // Only the first mismatch is kept, so a module gets at most one message, however many of its
  // coclasses are in other packages.
  for (C_Class* type : module.m_classes) {
    const GXString* own = type ? type->GetPackage() : nullptr;
    if (reason.empty() && own && package && own->str() != package->str())
      reason = "coclass " + type->GetName()->str() + " is in package " + own->str() + ", not the module's";
  }
  // The warning level's rule: nothing at 0, the warning at 1 to 3, the
  // error (the file fails) above.
  uint32_t level = theSwitches()->level;
  if (reason.empty() || level == 0) return;
  bool error = level > 3;
  module.LogMessage(nullptr, g_pMsgDB(), error ? TIDL_MSG_JAVA_PLACE_ERROR : TIDL_MSG_JAVA_PLACE_WARNING,
                    error ? TIDL_SEV_ERROR : TIDL_SEV_WARNING, 0, {where, module.GetLineNo(), m, reason});
}

// The unit's and each module's drivers of one dialect.
void ModuleMakefiles(C_Module& module, const Dialect& dialect) {
  if (!(dialect.nt ? theSwitches()->genNTMakefiles : theSwitches()->genSunMakefiles) || IsAbstract(module)) return;
  C_TranslationUnit* unit = UnitOf(module);
  module.TIDL_ASSERT(unit, 0);
  const MakefileProject& project = ProjectOf(*unit, dialect);
  // With both switches on, the NT pass makes this check and the Solaris pass skips it, so a
  // warning appears once. With only Solaris on, that pass makes it.
  if (dialect.nt || !theSwitches()->genNTMakefiles) CheckJavaPlace(module, project);
  GenIdlMfile(module, dialect);
  if (project.language == LANG_cpp_code) {
    GenCppMfile(module, dialect);
    GenCppWrapMfile(module, dialect);
    // This reads the module's own flag; the unit's flag, held in project.noJavaWrapper, governs
    // the project's Java tree.
    if (!OwnFlag(module, DEC_no_java_wrapper_gen)) GenJavaNativeMfile(module, dialect);
  } else if (project.language == LANG_java_code) {
    GenJavaMfile(module, dialect);
    GenJavaWrapMfile(module, dialect);
  }
}

void UnitMakefiles(C_TranslationUnit& unit, const Dialect& dialect) {
  if (!(dialect.nt ? theSwitches()->genNTMakefiles : theSwitches()->genSunMakefiles)) return;
  const MakefileProject& project = ProjectOf(unit, dialect);
  GenTopLevelMfile(unit, dialect);
  GenIdlMfile(unit, dialect);
  if (project.language == LANG_cpp_code) {
    GenCppMfile(unit, dialect);
    GenAccessorMfile(unit, dialect);
  }
  if (project.HasJavaTree()) GenJavaMfile(unit, dialect);
}

// The top-level lists: the subdirectories the language builds.
std::string TopLevelList(const MakefileProject& project, const char* first, const char* java, const char* cpp) {
  // `first` has to end in a space. For a C++ project with wrappers, "SUB_DIRS = idl/dir " becomes
  // "SUB_DIRS = idl/dir java/dir cpp/dir"; noJavaWrapper drops java/dir, and a Java project adds
  // java/dir alone.
  std::string list = first;
  if (project.language == LANG_cpp_code) {
    if (!project.noJavaWrapper) list.append(java).append(" ");
    list.append(cpp);
  } else if (project.language == LANG_java_code) {
    list.append(java);
  }
  return list;
}

}  // namespace

bool MakefileProject::HasJavaTree() const {
  return language == LANG_java_code || (language == LANG_cpp_code && !noJavaWrapper);
}

// Gives one ".." per level and no closing separator: 3 levels give "../../.." for Solaris and
// "..\..\.." for NT. Both 0 and 1 give "..".
std::string ClimbOf(size_t levels, const Dialect& dialect) {
  std::string climb;
  for (size_t n = 1; n < levels; ++n) climb += dialect.Path("../");
  return climb + "..";
}

// Splits the module's package path into directory names and derives two siblings of the last one.
// A path "a/b/M" gives package {a, b, M}, generated {a, b, gen.M} and wrapper {a, b, _M}.
ModuleJavaDirectories JavaDirectoriesOf(C_Module& module, const Dialect& dialect) {
  ModuleJavaDirectories dirs;
  const std::string& m = MakefileModuleName(module);
  // The Solaris dialect is used for either target, because the split below looks for '/'. The call
  // also throws on a missing package, which the GetPackage() use after it relies on.
  std::string path = RequiredPackagePath(module, module.GetPackage(), kSunDialect, "module " + m);
  (void)dialect;
  dirs.dotted = module.GetPackage()->str();
  for (size_t from = 0;;) {
    // The piece after the last '/' is added before the loop ends, so the list has at least one
    // entry and back() below is valid.
    size_t slash = path.find('/', from);
    dirs.package.push_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  dirs.generated = dirs.wrapper = dirs.package;
  dirs.generated.back() = "gen." + dirs.generated.back();
  dirs.wrapper.back() = "_" + dirs.wrapper.back();
  return dirs;
}

std::string MakefileProject::UnitPackagePath(const Dialect& dialect) const {
  return RequiredPackagePath(*unit, UnitPackage(*unit), dialect, "the unit");
}

const MakefileProject& ProjectOf(C_TranslationUnit& unit, const Dialect& dialect) {
  std::optional<MakefileProject>& cached = Cached();
  // The unit is recognised by its address alone: changes to the same unit are not noticed until
  // ForgetMakefileProject() is called.
  if (!cached || cached->unit != &unit) cached = Compute(unit, dialect);
  return *cached;
}

void ForgetMakefileProject() { Cached().reset(); }

std::unique_ptr<OutputFile> OpenMakefile(C_YaccToken& element, const MakefileProject& project,
                                         const std::vector<std::string>& levels, const Dialect& dialect,
                                         const char* header) {
  // Levels are joined with '/' in both dialects, since this path is opened here and not written
  // into a makefile. With genDir "out/" and levels {"cpp", "gen.M"} the NT file is
  // "out/cpp/gen.M/makefile.nt". genDir has to end in '/' or be empty.
  std::string path = project.genDir;
  for (const std::string& level : levels) {
    path += level;
    path += '/';
  }
  // insert() reports true only for a path not seen before, so a directory is made once per cached
  // project. An empty path means the current directory, which needs no making.
  if (!path.empty() && project.madeDirectories.insert(path).second) MakeDirectories(path);
  path += dialect.file;
  std::unique_ptr<OutputFile> file = OpenGenerated(element, path);
  file->text() += header;
  return file;
}

std::string RequiredPackagePath(C_YaccToken& element, const GXString* package, const Dialect& dialect,
                                const std::string& what) {
  if (!package || package->empty()) NeedsDecoration(element, dialect, "package", what);
  return dialect.Path(PackagePath(element, *package));
}

std::vector<IndexedClass> ClassesOf(C_Module& module, int* count) {
  std::vector<IndexedClass> classes;
  int index = 0;
  for (C_Class* type : module.m_classes) {
    if (type) {
      type->TIDL_ASSERT(type->GetName(), 0);
      CheckFileName(*type, *type->GetName());
      classes.push_back({type, index});
    }
    // Null slots are left out of the result yet still counted, so an index is the position in
    // m_classes. {A, null, B} gives A at 0, B at 2 and a count of 3, and a list writer knows B as
    // the last item by index == count - 1.
    ++index;
  }
  if (count) *count = index;
  return classes;
}

const std::string& MakefileModuleName(C_Module& module) {
  module.TIDL_ASSERT(module.GetName(), 0);
  CheckFileName(module, *module.GetName());
  return module.GetName()->str();
}

namespace {
C_TranslationUnit& UnitOfModule(C_Module& module) {
  C_TranslationUnit* unit = UnitOf(module);
  module.TIDL_ASSERT(unit, 0);
  return *unit;
}
}  // namespace

ModuleMakefile::ModuleMakefile(C_Module& module, const Dialect& dialect)
    : project(ProjectOf(UnitOfModule(module), dialect)), name(MakefileModuleName(module)) {
  classes = ClassesOf(module, &count);
}

void GenerateTETMakefiles(C_Module& module) {
  ModuleMakefiles(module, kNTDialect);
  ModuleMakefiles(module, kSunDialect);
}

void GenerateTETMakefiles(C_TranslationUnit& unit) {
  UnitMakefiles(unit, kNTDialect);
  UnitMakefiles(unit, kSunDialect);
}

void GenTopLevelMfile(C_TranslationUnit& unit, const Dialect& d) {
  const MakefileProject& project = ProjectOf(unit, d);
  std::unique_ptr<OutputFile> file = OpenMakefile(unit, project, {}, d);
  MakefileText out(*file);
  const std::string& e = project.name;
  if (d.nt) {
    out << TopLevelList(project, "SUB_DIRS_ALL = idl.dir ", "java.dir", "cpp.dir") << '\n'
        << TopLevelList(project, "SUB_DIRS_CLEAN = idl.clean ", "java.clean", "cpp.clean") << "\n\n"
        << "PRE_TARGETS = copy_gxm_gxr\n\n"
        << d.defaults << "\n\n"
        << "OUTDIRS\t= $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)\n\n"
        << d.rules << "\n\n"
        << "copy_gxm_gxr:\n"
        << "\t@$(CP) " << e << ".gxr $(GX_QDSROOTDIR)\\APPS\\" << e << ".gxr\n"
        << "\t@$(CP) " << e << ".gxm $(GX_QDSROOTDIR)\\APPS\\" << e << ".gxm\n";
  } else {
    // The copy commands start with a tab, which make requires of a recipe line.
    out << TopLevelList(project, "SUB_DIRS = idl/dir ", "java/dir", "cpp/dir") << "\n\n"
        << "PRE_TARGETS = copy_gxm_gxr\n\n"
        << d.defaults << "\n\n"
        << d.rules << "\n\n"
        << "copy_gxm_gxr:\n"
        << "\t@$(CP) " << e << ".gxr $(GX_ROOTDIR)/APPS/" << e << ".gxr\n"
        << "\t@$(CP) " << e << ".gxm $(GX_ROOTDIR)/APPS/" << e << ".gxm\n";
  }
  CloseGenerated(unit, std::move(file));
}

}  // namespace tidl
