// The Java tree of the project: under java/, a directory makefile at each
// level of the unit's package but the last, the project Java makefile in
// the package directory (the module directories, the accessors and the
// types modules' interfaces, the copies of the modules' makefiles) with
// its types makefile; each module's Java native makefile (C++), Java and
// Java wrapper makefiles (Java). The Java files are named by their Java
// base names, as their writers name them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/makefiles.h"

namespace tidl {
namespace {

// Puts the fixed first directory before the package levels: "java" and {com, acme} give {java,
// com, acme}. The package list itself is unchanged, so a caller can still count its levels alone
// for the climb.
std::vector<std::string> Levels(const std::string& first, const std::vector<std::string>& more) {
  std::vector<std::string> levels{first};
  levels.insert(levels.end(), more.begin(), more.end());
  return levels;
}

// The unit's package as directory levels below java/.
std::vector<std::string> UnitLevels(const MakefileProject& project) {
  // The Sun dialect is asked for whichever makefile is being written, because the loop splits at
  // '/' alone. com/acme/app gives {com, acme, app}; the last piece has no slash after it and ends
  // the loop. An empty path gives one empty level, so the result is never empty.
  std::string path = project.UnitPackagePath(kSunDialect);
  std::vector<std::string> levels;
  for (size_t from = 0;;) {
    size_t slash = path.find('/', from);
    levels.push_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
    if (slash == std::string::npos) return levels;
    from = slash + 1;
  }
}

// A list whose entries are separated: " \\" and a line end between two,
// a line end after the last, at the raised indentation; then an empty
// line.
void SeparatedList(MakefileText& out, const std::string& head, const std::vector<std::string>& entries) {
  // The separator goes before each entry but the first, so the last entry's plain line end closes
  // the macro. With no entries, the backslash that callers put in the head runs into the empty
  // line, which ends the macro without a value. Raise and Lower change the shared indentation and
  // must stay paired.
  out << head << '\n';
  indent().Raise();
  for (size_t i = 0; i < entries.size(); ++i) out << (i ? " \\\n" : "") << indent().Text() << entries[i];
  out << '\n';
  indent().Lower();
  out << '\n';
}

// A class list of a module's Java makefiles, added to `text`: one item a
// class at the raised indentation (`item` adds its chunks), " \\" unless
// the class has the list's last index, then an empty line.
template <class Item>
void IndexedList(MakefileText& text, std::string_view head, const ModuleMakefile& inputs, Item item) {
  // The continuation is chosen by the class's stored index, not by its position in inputs.classes.
  // With a count of 3, indexes 0 and 1 get a backslash and index 2 a plain line end. If index 2 is
  // not among the classes, the last line written still continues, and only the empty line at the
  // end closes the list.
  text << head << "\n";
  indent().Raise();
  const std::string& tabs = indent().Text();
  for (const IndexedClass& c : inputs.classes) {
    text << tabs;
    item(text, *c.type);
    text << (c.index == inputs.count - 1 ? "\n" : " \\\n");
  }
  indent().Lower();
  text << '\n';
}

const std::string& JavaBase(C_Class& type) { return type.GetJavaNameBase()->str(); }

// Joins with '/' in every case, so it serves only the makefiles that are not nt: {com, acme} gives
// com/acme.
std::string Joined(const std::vector<std::string>& levels) {
  std::string path;
  for (const std::string& level : levels) path += (path.empty() ? "" : "/") + level;
  return path;
}

}  // namespace

// GenJavaMfile calls this once its own makefile is closed, if the project has types; for the
// package com.acme the directory is java/com/acme/types. The sources and classes are filled in
// step, so one index gives a class and the file it is compiled from.
void GenTypesMfile(C_TranslationUnit& unit, const Dialect& d) {
  const MakefileProject& project = ProjectOf(unit, d);
  std::vector<std::string> levels = Levels("java", UnitLevels(project));
  levels.push_back("types");
  std::unique_ptr<OutputFile> file = OpenMakefile(unit, project, levels, d);
  MakefileText out(*file);
  const std::string sep(1, d.separator);
  const std::string dotted = UnitPackage(unit)->str();
  const std::string classDir = "$(JAVA_INSTALL_DIR)" + sep + "$(JAVA_PACKAGEDIR)" + sep;
  std::vector<std::string> sources, classes;
  for (C_Symbol* variable : project.typesVariables) {
    sources.push_back(variable->GetIdentifier()->str() + ".java");
    classes.push_back(classDir + variable->GetIdentifier()->str() + ".class");
  }
  out << d.defaults << "\n\nJAVA_PACKAGE = " << dotted << ".types\n";
  if (d.nt) {
    out << '\n';
  } else {
    out << "JAVA_PACKAGEDIR = " << project.UnitPackagePath(kSunDialect) << "/types\n";
  }
  SeparatedList(out, "JAVA_SRCS = \\", sources);
  SeparatedList(out, "JAVA_CLASSES = \\", classes);
  if (d.nt) {
    // The macro is extended from its own earlier value, which needs a make that expands a value at
    // its definition, as NMAKE does. OUTDIRS has to follow it to take in the name with
    // $(JDK_TYPE).
    out << "INTERMEDIATE_OUTDIR_NAME = $(INTERMEDIATE_OUTDIR_NAME)\\$(JDK_TYPE)\n\n"
        << "OUTDIRS = $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)\n\n"
        << d.rules << "\n\n";
    for (size_t i = 0; i < sources.size(); ++i)
      out << classes[i] << " : " << sources[i] << "\n\t$(JAVAC) $(JAVAC_FLAGS) " << sources[i] << "\n\n";
  } else {
    out << "INTERMEDIATE_OUTDIR_NAME = $(TARGET_OUTDIR_NAME)/$(JDK_TYPE)\n\n" << d.rules << "\n\n";
  }
  // Ownership of the file passes on here while `out` still refers to it, so nothing may be written
  // through `out` afterwards.
  CloseGenerated(unit, std::move(file));
}

// Walks down from java/ writing the directory makefiles, then writes the project makefile in the
// package directory, and the types makefile last. The module and interface names are gathered
// once, and each dialect's branch turns them into its own entries.
void GenJavaMfile(C_TranslationUnit& unit, const Dialect& d) {
  const MakefileProject& project = ProjectOf(unit, d);
  std::vector<std::string> package = UnitLevels(project);
  const std::string dotted = UnitPackage(unit)->str();
  bool java = project.language == LANG_java_code;
  // A directory makefile at java/ and at every level but the last, each
  // naming the next level.
  std::vector<std::string> levels{"java"};
  // For com.acme.app the loop writes java/ naming com, java/com naming acme and java/com/acme
  // naming app. A level is pushed only after its parent's makefile is closed, so `levels` ends as
  // the package directory, where the project makefile is opened.
  for (const std::string& next : package) {
    std::unique_ptr<OutputFile> file = OpenMakefile(unit, project, levels, d);
    MakefileText out(*file);
    if (d.nt) {
      out << "SUB_DIRS_ALL = " << next << ".dir\nSUB_DIRS_CLEAN = " << next << ".clean\n\n"
          << d.defaults << "\n\nOUTDIRS\t= $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)\n\n" << d.rules << '\n';
    } else {
      out << "SUB_DIRS = " << next << "/dir\n\n" << d.defaults << "\n\n" << d.rules << '\n';
    }
    CloseGenerated(unit, std::move(file));
    levels.push_back(next);
  }
  std::unique_ptr<OutputFile> file = OpenMakefile(unit, project, levels, d);
  MakefileText out(*file);
  const std::string sep(1, d.separator);
  const std::string classDir = "$(JAVA_INSTALL_DIR)" + sep + "$(JAVA_PACKAGEDIR)" + sep;
  std::vector<std::string> modules;
  for (C_Module* module : project.subdirectoryModules) modules.push_back(module->GetName()->str());
  std::vector<std::string> interfaces;
  for (C_Interface* type : project.typesInterfaces) interfaces.push_back(type->GetName()->str());
  // Counts the package levels without the leading java: 3 for com.acme.app, where levels.size() is
  // 4.
  std::string climb = ClimbOf(package.size(), d);
  if (d.nt) {
    // Every entry line ends with " \\", the last one too.
    auto list = [&](const std::string& head, const std::vector<std::string>& entries) {
      out << head << '\n';
      // Since the last entry continues too, an empty line has to follow each use of this list, or
      // the next macro would be read as more entries.
      for (const std::string& entry : entries) out << '\t' << entry << " \\\n";
    };
    std::vector<std::string> all, clean, pre, sources, classes;
    if (project.HasTypes()) {
      all.push_back("types.dir");
      clean.push_back("types.clean");
    }
    for (const std::string& m : modules) {
      // A Java project has two directories for a module, the underscored wrapper one named first:
      // geo gives "_geo.dir geo.dir".
      all.push_back(java ? "_" + m + ".dir " + m + ".dir" : m + ".dir");
      clean.push_back(java ? "_" + m + ".clean " + m + ".clean" : m + ".clean");
      // This name has to equal the target of the module's copy rule at the end, which is built
      // from d.file.
      pre.push_back(m + "\\makefile.nt");
    }
    for (C_Module* module : project.accessorModules) {
      sources.push_back("access_" + module->GetName()->str() + ".java");
      classes.push_back(classDir + "access_" + module->GetName()->str() + ".class");
    }
    for (const std::string& i : interfaces) {
      sources.push_back(i + ".java");
      classes.push_back(classDir + i + ".class");
    }
    list("SUB_DIRS_ALL = \\", all);
    out << "\n\n";
    list("SUB_DIRS_CLEAN = \\", clean);
    out << '\n';
    list("PRE_TARGETS = \\", pre);
    out << '\n' << d.defaults << "\n\nJAVA_PACKAGE = " << dotted << "\n\n";
    list("JAVA_SRCS = \\", sources);
    out << '\n';
    list("JAVA_CLASSES = \\", classes);
    out << "\nINTERMEDIATE_OUTDIR_NAME = $(INTERMEDIATE_OUTDIR_NAME)\\$(JDK_TYPE)\n\n"
        << "OTHER_CLASSPATH = " << climb << "\nOUTDIRS = $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)\n\n"
        << d.rules << "\n\n";
    for (size_t i = 0; i < sources.size(); ++i)
      out << classes[i] << " : " << sources[i] << "\n\t$(JAVAC) $(JAVAC_FLAGS) " << sources[i] << "\n\n";
  } else {
    // Entries separated; the accessor entries always continue.
    auto list = [&](const std::string& head, const std::vector<std::string>& continued,
                    const std::vector<std::string>& separated) {
      out << head << '\n';
      // These entries can be followed by separated ones or by none: with types/dir and no modules,
      // the closing line end leaves an empty line, which ends the list.
      for (const std::string& entry : continued) out << '\t' << entry << " \\\n";
      for (size_t i = 0; i < separated.size(); ++i) out << (i ? " \\\n" : "") << '\t' << separated[i];
      out << '\n';
    };
    std::vector<std::string> types, dirs, pre, accessSources, accessClasses, sources, classes;
    if (project.HasTypes()) types.push_back("types/dir");
    for (const std::string& m : modules) {
      dirs.push_back(java ? "_" + m + "/dir " + m + "/dir" : m + "/dir");
      pre.push_back(m + "/makefile.sun");
    }
    for (C_Module* module : project.accessorModules) {
      accessSources.push_back("access_" + module->GetName()->str() + ".java");
      accessClasses.push_back(classDir + "access_" + module->GetName()->str() + ".class");
    }
    for (const std::string& i : interfaces) {
      sources.push_back(i + ".java");
      classes.push_back(classDir + i + ".class");
    }
    list("SUB_DIRS = \\", types, dirs);
    if (java) {
      out << '\n';
      list("PRE_TARGETS = \\", {}, pre);
    }
    out << '\n' << d.defaults << "\n\nJAVA_PACKAGE = " << dotted << "\nJAVA_PACKAGEDIR = "
        << project.UnitPackagePath(kSunDialect) << '\n';
    list("JAVA_SRCS = \\", accessSources, sources);
    out << '\n';
    list("JAVA_CLASSES = \\", accessClasses, classes);
    out << "\nINTERMEDIATE_OUTDIR_NAME = $(TARGET_OUTDIR_NAME)/$(JDK_TYPE)\n\n"
        << "OTHER_CLASSPATH = " << climb << "\n\n" << d.rules << "\n\n";
  }
  // The rules have no prerequisites, so make copies only when the module directory has no makefile
  // yet; one already there keeps its edits. For geo the copy goes from gen.geo to geo.
  for (const std::string& m : modules)
    out << m << sep << d.file << ":\n\t@$(CP) gen." << m << sep << d.file << ' ' << m << sep << d.file << "\n\n";
  CloseGenerated(unit, std::move(file));
  if (project.HasTypes()) GenTypesMfile(unit, d);
}

// Two sets of names are in use: the Java sources, classes and native bodies carry the Java base
// name, while the headers and stubs that javah makes in the intermediate directory carry the
// type's own name. The nt rules at the end pair the two again.
void GenJavaNativeMfile(C_Module& module, const Dialect& d) {
  ModuleMakefile inputs(module, d);
  ModuleJavaDirectories dirs = JavaDirectoriesOf(module, d);
  std::unique_ptr<OutputFile> file = OpenMakefile(module, inputs.project, Levels("java", dirs.package), d);
  MakefileText out(*file);
  const std::string sep(1, d.separator);
  const std::string outdir = "$(INTERMEDIATE_OUTDIR_NAME)" + sep;
  const std::string classDir = "$(JAVA_INSTALL_DIR)" + sep + "$(JAVA_PACKAGEDIR)" + sep;
  auto name = [](C_Class& type) -> const std::string& { return type.GetName()->str(); };
  out << "MID_TARGETS = copyheaders\nPOST_TARGETS = removeheaders\n\n" << d.defaults << "\n\n"
      << "JAVA_PACKAGE = " << dirs.dotted << '\n';
  if (!d.nt) out << "JAVA_PACKAGEDIR = " << Joined(dirs.package) << '\n';
  IndexedList(out, "JAVA_SRCS = \\", inputs, [&](MakefileText& t, C_Class& c) { t << JavaBase(c) << ".java"; });
  IndexedList(out, "JAVA_CLASSES = \\", inputs,
              [&](MakefileText& t, C_Class& c) { t << classDir << JavaBase(c) << ".class"; });
  IndexedList(out, "JAVA_NATIVE_HDRS = \\", inputs, [&](MakefileText& t, C_Class& c) { t << outdir << name(c) << ".h"; });
  IndexedList(out, "JAVA_NATIVE_SRCS = \\", inputs, [&](MakefileText& t, C_Class& c) { t << outdir << name(c) << ".c"; });
  out << "DLL_TARGET = jb" << inputs.name << "\n\n";
  // Two entries a class: the native body always continued, the stub by
  // the index rule.
  IndexedList(out, "DLL_SRCS = \\", inputs, [&](MakefileText& t, C_Class& c) {
    // One class fills two lines, so this chunk writes the first line's backslash and the second
    // line's tab itself, and IndexedList ends only the second. A last class with the Java base Geo
    // and the name CGeo gives native_Geo.cpp with a backslash, then CGeo.c without one.
    t << "native_" << JavaBase(c) << ".cpp \\\n\t" << outdir << name(c) << ".c";
  });
  IndexedList(out, "DLL_OBJS = \\", inputs, [&](MakefileText& t, C_Class& c) {
    t << outdir << "native_" << JavaBase(c) << d.object << " \\\n\t" << outdir << name(c) << d.object;
  });
  std::string climb = ClimbOf(dirs.package.size(), d);
  if (d.nt) {
    out << "LIBS_OTHER\t= $(LIBS_OTHER) javai.lib\n"
        << "INTERMEDIATE_OUTDIR_NAME = $(INTERMEDIATE_OUTDIR_NAME)\\$(JDK_TYPE)\n"
        << "LIBS_OTHER = $(LIBS_OTHER) jxhelper.o " << inputs.project.name << "_ext.lib\n"
        << "BIN_INSTALL_DIR = $(JAVA_INSTALL_DIR)\\bin\n"
        << "OTHER_CLASSPATH = " << climb << "\n\n";
  } else {
    // For the module geo DLL_TARGET is jbgeo, so the targets are libjbgeo.so and libjbgeo_g.so.
    // The manifest lists the same two names, and they have to change together.
    out << "INTERMEDIATE_OUTDIR_NAME = $(TARGET_OUTDIR_NAME)/$(JDK_TYPE)\n"
        << "LIBS_OTHER += $(GX_TETROOTDIR)/lib/jxhelper.o -l" << inputs.project.name << "_ext\n"
        << "BIN_INSTALL_DIR = $(JAVA_INSTALL_DIR)/bin\n"
        << "OTHER_CLASSPATH = " << climb << '\n'
        << "LIB_TARGETS += $(LIB_INSTALL_DIR)/lib$(DLL_TARGET).so\n"
        << "LIB_TARGETS += $(LIB_INSTALL_DIR)/lib$(DLL_TARGET)_g.so\n\n";
  }
  // MID_TARGETS and POST_TARGETS above name these two targets. The removal goes by the pattern
  // *.h, which covers the headers copied from GX_TETROOTDIR as well as the generated ones, so a
  // header meant to last does not belong in this directory.
  out << d.rules << "\n\ncopyheaders:\n\t@$(CP) " << outdir << "*.h .\n";
  if (!d.nt) out << "\t@$(CP) $(GX_TETROOTDIR)/include/*.h .\n";
  out << "\nremoveheaders :\n" << (d.nt ? "\t@$(RM) /Q /F *.h\n\n" : "\t@$(RM) -f *.h\n\n");
  if (d.nt) {
    // Both compile rules write their command to the same compile.bat and then run it, so they
    // depend on running one at a time. The stub needs -TC to be compiled as C. The .obj names are
    // fixed text here and have to agree with d.object in DLL_OBJS.
    for (const IndexedClass& c : inputs.classes) {
      const std::string& n = name(*c.type);
      const std::string& b = JavaBase(*c.type);
      out << classDir << b << ".class : " << b << ".java\n\t$(JAVAC) $(JAVAC_FLAGS) " << b << ".java\n\n"
          << outdir << n << ".h : " << b << ".java\n\t$(JAVAH) -o $*.h -classpath \"$(CLASSPATH)\" \"$(JAVA_PACKAGE)."
          << b << "\"\n\n"
          << outdir << n << ".c : " << b << ".java\n\t$(JAVAH) -stubs -o $@ -classpath \"$(CLASSPATH)\" \"$(JAVA_PACKAGE)."
          << b << "\"\n\n"
          << outdir << "native_" << b << ".obj : native_" << b << ".cpp\n"
          << "\t@$(ECHO) $(CPP) $(CFLAGS) -Fo\"$@\" native_" << b << ".cpp > " << outdir << "compile.bat\n"
          << "\t@.\\" << outdir << "compile.bat\n\n"
          << outdir << n << ".obj : " << outdir << n << ".c\n"
          << "\t@$(ECHO) $(CPP) $(CFLAGS) -TC -Fo\"$@\" " << outdir << n << ".c > " << outdir << "compile.bat\n"
          << "\t@.\\" << outdir << "compile.bat\n\n";
    }
  }
  CloseGenerated(module, std::move(file));
}

// The file is written to dirs.generated, and the project makefile's rule copies it to the
// developer's directory. JAVA_PACKAGEDIR therefore comes from dirs.package, not from the directory
// the file is opened in.
void GenJavaMfile(C_Module& module, const Dialect& d) {
  ModuleMakefile inputs(module, d);
  ModuleJavaDirectories dirs = JavaDirectoriesOf(module, d);
  std::unique_ptr<OutputFile> file =
      OpenMakefile(module, inputs.project, Levels("java", dirs.generated), d, kUserMakefileHeader);
  MakefileText out(*file);
  const std::string sep(1, d.separator);
  const std::string classDir = "$(JAVA_INSTALL_DIR)" + sep + "$(JAVA_PACKAGEDIR)" + sep;
  const std::string stubs = ".." + sep + "gen." + inputs.name + sep;
  IndexedList(out, "PRE_TARGETS = \\", inputs, [&](MakefileText& t, C_Class& c) { t << JavaBase(c) << ".java"; });
  out << d.defaults << "\n\nJAVA_PACKAGE = " << dirs.dotted << '\n';
  if (d.nt) {
    out << '\n';
  } else {
    out << "JAVA_PACKAGEDIR = " << Joined(dirs.package) << '\n';
  }
  IndexedList(out, "JAVA_SRCS = \\", inputs, [&](MakefileText& t, C_Class& c) { t << JavaBase(c) << ".java"; });
  IndexedList(out, "JAVA_CLASSES = \\", inputs,
              [&](MakefileText& t, C_Class& c) { t << classDir << JavaBase(c) << ".class"; });
  std::string climb = ClimbOf(dirs.package.size(), d);
  if (d.nt) {
    out << "INTERMEDIATE_OUTDIR_NAME = $(INTERMEDIATE_OUTDIR_NAME)\\$(JDK_TYPE)\n\nOTHER_CLASSPATH = " << climb
        << "\nOUTDIRS = $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)\n\n";
  } else {
    out << "INTERMEDIATE_OUTDIR_NAME = $(TARGET_OUTDIR_NAME)/$(JDK_TYPE)\n\nOTHER_CLASSPATH = " << climb << "\n\n";
  }
  out << d.rules << "\n\n";
  // Each class depends on the developer's source and on the generated one, though only the first
  // is compiled. A newly generated source thus causes a recompile without replacing the
  // developer's text.
  for (const IndexedClass& c : inputs.classes) {
    const std::string& b = JavaBase(*c.type);
    out << classDir << b << ".class : " << b << ".java " << stubs << b << ".java\n\t$(JAVAC) $(JAVAC_FLAGS) " << b
        << ".java\n\n";
  }
  // Copies of the user classes the developer's directory lacks.
  for (const IndexedClass& c : inputs.classes) {
    const std::string& b = JavaBase(*c.type);
    // With nothing after the colon, the copy is made only when the file is missing; a prerequisite
    // here would let a newer generated source overwrite the developer's.
    out << b << ".java: \n\t@$(CP) " << stubs << b << ".java " << b << ".java\n\n";
  }
  CloseGenerated(module, std::move(file));
}

// The wrappers are compiled where they are generated, so unlike GenJavaMfile this writes no copy
// rules and no second prerequisite. Each file is an underscore and the Java base name.
void GenJavaWrapMfile(C_Module& module, const Dialect& d) {
  ModuleMakefile inputs(module, d);
  ModuleJavaDirectories dirs = JavaDirectoriesOf(module, d);
  std::unique_ptr<OutputFile> file = OpenMakefile(module, inputs.project, Levels("java", dirs.wrapper), d);
  MakefileText out(*file);
  const std::string sep(1, d.separator);
  const std::string classDir = "$(JAVA_INSTALL_DIR)" + sep + "$(JAVA_PACKAGEDIR)" + sep;
  // GenGxm makes the same call on the path, with '/' for '.', so the package built here and the
  // place listed in the manifest agree.
  const std::string wrapper = BeforeLast(dirs.dotted, '.', "_");
  out << d.defaults << "\n\nJAVA_PACKAGE = " << wrapper << '\n';
  if (d.nt) {
    out << '\n';
  } else {
    out << "JAVA_PACKAGEDIR = " << Joined(dirs.wrapper) << '\n';
  }
  IndexedList(out, "JAVA_SRCS = \\", inputs, [&](MakefileText& t, C_Class& c) { t << "_" << JavaBase(c) << ".java"; });
  IndexedList(out, "JAVA_CLASSES = \\", inputs,
              [&](MakefileText& t, C_Class& c) { t << classDir << "_" << JavaBase(c) << ".class"; });
  // Counted from dirs.package, so the wrapper directory is taken to lie as deep as the module's
  // own.
  std::string climb = ClimbOf(dirs.package.size(), d);
  if (d.nt) {
    out << "INTERMEDIATE_OUTDIR_NAME = $(INTERMEDIATE_OUTDIR_NAME)\\$(JDK_TYPE)\n\nOTHER_CLASSPATH = " << climb
        << "\nOUTDIRS = $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)\n\n" << d.rules << "\n\n";
    for (const IndexedClass& c : inputs.classes) {
      const std::string& b = JavaBase(*c.type);
      out << classDir << '_' << b << ".class : _" << b << ".java\n\t$(JAVAC) $(JAVAC_FLAGS) _" << b << ".java\n\n";
    }
  } else {
    out << "INTERMEDIATE_OUTDIR_NAME = $(TARGET_OUTDIR_NAME)/$(JDK_TYPE)\n\nOTHER_CLASSPATH = " << climb << '\n'
        << d.rules << "\n\n";
  }
  CloseGenerated(module, std::move(file));
}

}  // namespace tidl
