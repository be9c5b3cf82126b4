// The IDL makefiles: each module's (idl/<M>/), which runs tidl on <M>.idl
// and moves what it writes into the cpp and java branches, and the
// project's (idl/), which runs tidl on <E>_ext.idl, names the module
// directories and, for C++, builds the types modules into <E>_ext.
#include <memory>
#include <string>
#include <string_view>

#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/makefiles.h"

namespace tidl {
namespace {

// The move marker's removal: one command on NT, a shell test over three
// lines on Solaris.
void RemoveMarker(MakefileText& out, const Dialect& d) {
  // The mvfiles.trg rule has no prerequisites, so make runs it only while the marker file is
  // missing. Removing the marker after a tidl run is what gets the newly written files moved.
  if (d.nt) {
    out << "\t@$(RM) $(INTERMEDIATE_OUTDIR_NAME)\\mvfiles.trg\n";
  } else {
    out << "\t@if [ -f $(INTERMEDIATE_OUTDIR_NAME)/mvfiles.trg ]; \\\n"
        << "\tthen $(RM) $(INTERMEDIATE_OUTDIR_NAME)/mvfiles.trg; \\\n"
        << "\tfi\n";
  }
}

// The compiler rule of `source` (without ".idl") and the marker rule's
// head: what both IDL makefiles end with.
void CompilerRule(MakefileText& out, const Dialect& d, const std::string& source) {
  std::string sep(1, d.separator);
  // For source "M" the Solaris head is "$(INTERMEDIATE_OUTDIR_NAME)/M.trg : M.idl $(TIDL)", so a
  // newer IDL file or a newer compiler runs tidl again.
  out << "$(INTERMEDIATE_OUTDIR_NAME)" << sep << source << ".trg : " << source << ".idl $(TIDL)\n"
      << "\t$(TIDL) $(TIDL_FLAGS) $(PREPROC_FLAGS) " << source << ".idl\n";
  RemoveMarker(out, d);
  // Written last: if tidl fails, make stops before this line and the target stays out of date.
  out << "\t@$(ECHO) x > $@\n";
}

// A command line of the move rule from its chunks, at the raised
// indentation, added to the makefile's text.
struct Commands {
  MakefileText& text;
  // Both writers raise the indentation before they make a Commands object, so that its lines start
  // with the tabs a recipe needs.
  const std::string& tabs = indent().Text();
  void operator()(std::initializer_list<std::string_view> chunks) const {
    text << tabs;
    for (std::string_view chunk : chunks) text << chunk;
    text << '\n';
  }
};

}  // namespace

void GenIdlMfile(C_Module& module, const Dialect& d) {
  ModuleMakefile inputs(module, d);
  const MakefileProject& project = inputs.project;
  const std::string& m = inputs.name;
  const std::vector<IndexedClass>& classes = inputs.classes;
  bool cpp = project.language == LANG_cpp_code;
  bool java = project.language == LANG_java_code;
  bool noJavaWrapper = module.GetDecorations() && module.GetDecorations()->IsSet(DEC_no_java_wrapper_gen);
  bool javaParts = java || (cpp && !noJavaWrapper);
  bool types = (cpp || java) && project.HasTypes();
  const std::string what = "module " + m;
  // The paths the lines need, each computed (and its package required)
  // only where a line names it.
  std::string mp, gp, wp, up;
  if (javaParts) {
    // These package paths are worked out before the file is opened, so a module or unit without a
    // package throws before this makefile is started.
    mp = RequiredPackagePath(module, module.GetPackage(), d, what);
    up = project.UnitPackagePath(d);
  }
  if (java) {
    gp = BeforeLast(mp, d.separator, "gen.");
    wp = BeforeLast(mp, d.separator, "_");
  }
  std::unique_ptr<OutputFile> file = OpenMakefile(module, project, {"idl", m}, d);
  MakefileText out(*file);
  const std::string sep(1, d.separator);
  // The makefile lies in idl/M/, two levels below the generation directory, and its commands use
  // paths relative to that place.
  const std::string up2 = d.Path("../../");
  std::string flags;
  if (cpp) flags = noJavaWrapper ? "-gcs -gcw -gca " : "-gcs -gcw -gca -tet -gjw -gja";
  if (java) flags = "-gjs -gjd -gja";
  out << "TIDL_SRCS = " << m << ".idl\n\nPOST_TARGETS = mvfiles\n\n" << d.defaults << "\n\n";
  if (!d.nt) out << "TIDL_TARGET = $(INTERMEDIATE_OUTDIR_NAME)/tidl.trg\n";
  // The OUTDIRS line ends in a backslash, so the directory lines below continue it. Each of those
  // ends in a backslash only if another follows, and the line end written before the rules closes
  // the list.
  out << "TIDL_TRGS  = $(INTERMEDIATE_OUTDIR_NAME)" << sep << m << ".trg\n"
      << d.Add("TIDL_FLAGS", "-si " + flags) << '\n'
      << d.Add("OUTDIRS", "$(INCLUDE_INSTALL_DIR) \\") << '\n';
  const std::string cppDir = up2 + "cpp" + sep, javaDir = up2 + "java" + sep;
  if (cpp) {
    out << '\t' << cppDir << "gen." << m << ' ' << cppDir << '_' << m << ' ' << cppDir << m << ' ' << cppDir
        << "accessor " << (noJavaWrapper ? "" : "\\") << '\n';
    if (!noJavaWrapper) {
      out << '\t' << javaDir << mp << (types ? "\\" : "") << '\n';
      if (types) out << '\t' << javaDir << up << sep << "types\n";
    }
  } else if (java) {
    out << '\t' << javaDir << gp << ' ' << javaDir << wp << ' ' << javaDir << mp << (types ? "\\" : "") << '\n';
    if (types) out << '\t' << javaDir << up << sep << "types\n";
  }
  out << '\n' << d.rules << "\n\n"
      << "mvfiles : $(INTERMEDIATE_OUTDIR_NAME)" << sep << "mvfiles.trg\n\n"
      << "$(INTERMEDIATE_OUTDIR_NAME)" << sep << "mvfiles.trg :\n";
  indent().Raise();
  Commands command{out};
  if (cpp) {
    // Files are moved by copying first and removing after, so a failed copy stops make while the
    // original is still there.
    command({"@$(CP) access*.h $(INCLUDE_INSTALL_DIR)"});
    command({"@$(CP) access*.cpp ", cppDir, "accessor"});
    command({"@$(RM) access*.h"});
    command({"@$(RM) access*.cpp"});
    // Underscore files go to the wrapper's directory and the plain stubs to gen.M. Nothing is
    // copied into cpp/M, the developer's own directory, so edited files there are left alone.
    command({"@$(CP) _", m, ".h ", cppDir, "_", m});
    command({"@$(CP) ", m, ".h ", cppDir, "gen.", m});
    command({"@$(RM) _", m, ".h"});
    command({"@$(RM) ", m, ".h"});
    for (const IndexedClass& c : classes) {
      const std::string& n = c.type->GetName()->str();
      command({"@$(CP) _", n, ".h ", cppDir, "_", m});
      command({"@$(CP) _", n, ".cpp ", cppDir, "_", m});
      command({"@$(CP) ", n, ".h ", cppDir, "gen.", m});
      command({"@$(CP) ", n, ".cpp ", cppDir, "gen.", m});
      command({"@$(RM) _", n, ".h"});
      command({"@$(RM) _", n, ".cpp"});
      command({"@$(RM) ", n, ".h"});
      command({"@$(RM) ", n, ".cpp"});
    }
    if (!noJavaWrapper) {
      // Accessor classes go to the unit's package, not the module's.
      command({"@$(CP) access*.java ", javaDir, up});
      command({"@$(RM) access*.java"});
      // The Java files under the names their writers give them (the Java
      // base name), into the class's own package.
      for (const IndexedClass& c : classes) {
        const std::string& b = c.type->GetJavaNameBase()->str();
        // A coclass may have a package other than the module's, so the path is computed for each
        // one; a missing package throws.
        std::string np = RequiredPackagePath(*c.type, c.type->GetPackage(), d, "coclass " + c.type->GetName()->str());
        command({"@$(CP) ", b, ".java ", javaDir, np});
        command({"@$(CP) native_", b, ".cpp ", javaDir, np});
        command({"@$(RM) ", b, ".java"});
        command({"@$(RM) native_", b, ".cpp"});
      }
    }
  } else if (java) {
    command({"@$(CP) access*.java ", javaDir, up});
    command({"@$(RM) access*.java"});
    for (const IndexedClass& c : classes) {
      const std::string& b = c.type->GetJavaNameBase()->str();
      command({"@$(CP) ", b, ".java ", javaDir, gp});
      command({"@$(CP) _", b, ".java ", javaDir, wp});
      command({"@$(RM) ", b, ".java"});
      command({"@$(RM) _", b, ".java"});
    }
  }
  if (javaParts) {
    // The types variables belong to the project, so every module makefile with Java parts gets the
    // same moves. The first such module builds the text and the others reuse it, with one slot per
    // dialect: d.nt picks 1 for NT and 0 for Solaris.
    std::string& moves = project.typesMoves[d.nt];
    // A separate flag is needed because a project without types variables has an empty text that
    // is nonetheless finished.
    if (!project.typesMovesMade[d.nt]) {
      MakefileText text(moves);
      Commands into{text};
      for (C_Symbol* variable : project.typesVariables) {
        const std::string& v = variable->GetIdentifier()->str();
        into({"@$(CP) ", v, ".java ", javaDir, up, sep, "types"});
        into({"@$(RM) ", v, ".java"});
      }
      project.typesMovesMade[d.nt] = true;
    }
    out << moves;
  }
  // The marker comes last, so a copy that fails leaves it missing and the next make runs the moves
  // again.
  command({"@$(ECHO) x > $(INTERMEDIATE_OUTDIR_NAME)", sep, "mvfiles.trg"});
  out << '\n';
  indent().Lower();
  CompilerRule(out, d, m);
  CloseGenerated(module, std::move(file));
}

namespace {

// A list of the project IDL makefile: NT ends every entry in its chunks
// (" \\" among them); Solaris puts " \\" between two entries and ends the
// last with a line end.
void List(MakefileText& out, const Dialect& d, const std::string& head, const std::vector<std::string>& entries) {
  out << head << '\n';
  indent().Raise();
  const std::string& tabs = indent().Text();
  if (d.nt) {
    for (const std::string& entry : entries) out << tabs << entry << '\n';
  } else {
    // Entries A/dir and B/dir become "A/dir \" and "B/dir": the break is written before each entry
    // but the first, so the last one has none. With no entries only the line end follows the head.
    bool first = true;
    for (const std::string& entry : entries) {
      if (!first) out << " \\\n";
      first = false;
      out << tabs << entry;
    }
    out << '\n';
  }
  indent().Lower();
}

// The names are read without null checks, because Compute puts only non-null modules with checked
// names into the project's lists.
template <class Fn>
std::vector<std::string> Entries(const std::vector<C_Module*>& modules, Fn entry) {
  std::vector<std::string> entries;
  for (C_Module* module : modules) entries.push_back(entry(module->GetName()->str()));
  return entries;
}

}  // namespace

void GenIdlMfile(C_TranslationUnit& unit, const Dialect& d) {
  const MakefileProject& project = ProjectOf(unit, d);
  bool cpp = project.language == LANG_cpp_code;
  bool java = project.language == LANG_java_code;
  bool javaSources = java || (cpp && !project.noJavaWrapper);
  // The package is asked for only when Java files will be moved, so a C++ project without wrappers
  // can do without one.
  std::string p = javaSources ? project.UnitPackagePath(d) : std::string();
  std::unique_ptr<OutputFile> file = OpenMakefile(unit, project, {"idl"}, d);
  MakefileText out(*file);
  const std::string& e = project.name;
  const std::string sep(1, d.separator);
  const std::string outdir = "$(INTERMEDIATE_OUTDIR_NAME)" + sep;
  if (d.nt) {
    List(out, d, "SUB_DIRS_ALL = \\", Entries(project.subdirectoryModules, [](const std::string& m) { return m + ".dir \\"; }));
    // The last NT entry still ends in a backslash; these empty lines close the list before the
    // next head.
    out << "\n\n";
    List(out, d, "SUB_DIRS_CLEAN = \\",
         Entries(project.subdirectoryModules, [](const std::string& m) { return m + ".clean \\"; }));
  } else {
    List(out, d, "SUB_DIRS = \\", Entries(project.subdirectoryModules, [](const std::string& m) { return m + "/dir"; }));
  }
  out << '\n';
  // The types modules' sources are named as -gms writes them (M.cpp) in
  // both dialects.
  const char* more = d.nt ? " \\" : "";
  // Only a C++ project builds the types modules into a library. A module T gives T.cpp in the
  // sources and, on NT, "$(INTERMEDIATE_OUTDIR_NAME)\T.obj" in the objects.
  if (cpp) {
    out << "LIB_TARGET = " << e << "_ext\n\n";
    List(out, d, "LIB_SRCS = \\", Entries(project.typesModules, [&](const std::string& m) { return m + ".cpp" + more; }));
    out << '\n';
    List(out, d, "LIB_OBJS = \\",
         Entries(project.typesModules, [&](const std::string& m) { return outdir + m + d.object + more; }));
    out << '\n';
  }
  out << "TIDL_SRCS = " << e << "_ext\n\nPOST_TARGETS = mvfiles\n\n" << d.defaults << "\n\n";
  if (!d.nt) {
    if (cpp) out << "LIB_TARGETS += $(LIB_INSTALL_DIR)/lib$(LIB_TARGET).so\n";
    out << "TIDL_TARGET = $(INTERMEDIATE_OUTDIR_NAME)/tidl.trg\n";
  }
  std::string flags;
  // A C++ project gets -gji only with Java wrappers, which matches javaSources and the *.java move
  // below.
  if (cpp) flags = project.noJavaWrapper ? "-gih -gmh -gms" : "-gih -gmh -gms -gji";
  if (java) flags = "-gji";
  out << "TIDL_TRGS = " << outdir << e << "_ext.trg\n\n"
      << d.Add("TIDL_FLAGS", "-si " + flags) << "\n\n"
      << d.Add("OUTDIRS", "$(INCLUDE_INSTALL_DIR)") << '\n'
      << d.rules << "\n\n"
      << "mvfiles : " << outdir << "mvfiles.trg\n\n"
      << outdir << "mvfiles.trg :\n";
  indent().Raise();
  Commands command{out};
  if (cpp) {
    // This takes every header in idl/, whoever put it there, while the module makefiles move
    // headers by name or by access*. Keep other headers out of this directory.
    command({"@$(CP) *.h $(INCLUDE_INSTALL_DIR)"});
    command({"@$(RM) *.h"});
  }
  if (javaSources) {
    command({"@$(CP) *.java ", d.Path("../java/"), p});
    command({"@$(RM) *.java"});
  }
  command({"@$(ECHO) x > ", outdir, "mvfiles.trg"});
  indent().Lower();
  out << '\n';
  CompilerRule(out, d, e + "_ext");
  out << '\n';
  if (cpp && d.nt) {
    // NT gets one compile rule per types module here, Solaris none. The command is echoed into
    // compile.bat and then run; the rules share that one file, so the two lines must stay together
    // and in this order.
    for (C_Module* module : project.typesModules) {
      const std::string& m = module->GetName()->str();
      out << outdir << m << ".obj : " << m << ".cpp\n"
          << "\t@$(ECHO) $(CPP) $(CFLAGS) -Fo\"$@\" " << m << ".cpp > " << outdir << "compile.bat\n"
          << "\t@.\\" << outdir << "compile.bat\n\n";
    }
  }
  CloseGenerated(unit, std::move(file));
}

}  // namespace tidl
