// A module's C++ makefiles: the one the developer completes (written into
// the stub directory cpp/gen.<M>/, copied once into cpp/<M>/ by the
// project's C++ makefile), which builds lib<M> from one source per class
// and copies the stubs it lacks; and the wrapper's (cpp/_<M>/), which
// builds the generated base classes into lib<M>wrap.
#include <memory>
#include <string>

#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/makefiles.h"

namespace tidl {
namespace {

// A class list of the C++ makefiles: the head line, one item a class at
// the raised indentation, " \\" after each but the item of the list's last
// index, then an empty line. `first` items come before the classes'.
template <class Item>
void ClassList(MakefileText& out, const std::string& head, const std::vector<IndexedClass>& classes, int count,
               const std::vector<std::string>& first, Item item) {
  out << head << '\n';
  indent().Raise();
  const std::string& tabs = indent().Text();
  for (const std::string& line : first) out << tabs << line << '\n';
  for (const IndexedClass& c : classes) item(tabs, c, c.index == count - 1 ? "" : " \\");
  indent().Lower();
  out << '\n';
}

// The library lines both makefiles share.
void LibraryLines(MakefileText& out, const Dialect& d, const std::string& extension) {
  out << d.defaults << "\n\n";
  if (!d.nt) out << "LIB_TARGETS += $(LIB_INSTALL_DIR)/lib$(SERVICE_TARGET).so\n";
  out << d.Add("LIBS_TAVO", d.nt ? "tetidl.lib tetutil.lib " + extension + "_ext.lib"
                                   : "-ltetidl -ltetutil -l" + extension + "_ext")
      << '\n'
      << d.Add("INCLUDE_PATH", "-I$(TAVO_EXT_INCLUDE) -I$(INCLUDE_INSTALL_DIR)") << "\n\n"
      << d.rules << "\n\n";
}

// The NT compile rule's batch-file lines after its head.
void BatchCompile(MakefileText& out, const std::string& source) {
  out << "\t@$(ECHO) $(CPP) $(CFLAGS) -Fo\"$@\" " << source << " > $(INTERMEDIATE_OUTDIR_NAME)\\compile.bat\n"
      << "\t@.\\$(INTERMEDIATE_OUTDIR_NAME)\\compile.bat\n";
}

}  // namespace

void GenCppMfile(C_Module& module, const Dialect& d) {
  ModuleMakefile inputs(module, d);
  const MakefileProject& project = inputs.project;
  const std::string& m = inputs.name;
  const int count = inputs.count;
  const std::vector<IndexedClass>& classes = inputs.classes;
  std::unique_ptr<OutputFile> file = OpenMakefile(module, project, {"cpp", "gen." + m}, d, kUserMakefileHeader);
  MakefileText out(*file);
  const std::string sep(1, d.separator);
  const std::string stubs = ".." + sep + "gen." + m + sep;
  out << "SERVICE_TARGET = " << m << "\n\n";
  // The module header's and every class source's items continue the list;
  // only a class header follows the index rule.
  ClassList(out, "PRE_TARGETS = \\", classes, count, {m + ".h \\"}, [&](const std::string& tabs, const IndexedClass& c, const char* more) {
    const std::string& n = c.type->GetName()->str();
    out << tabs << n << ".cpp \\\n" << tabs << n << ".h" << more << '\n';
  });
  ClassList(out, "SERVICE_SRCS = \\", classes, count, {}, [&](const std::string& tabs, const IndexedClass& c, const char* more) {
    out << tabs << c.type->GetName()->str() << ".cpp" << more << '\n';
  });
  ClassList(out, "SERVICE_OBJS = \\", classes, count, {}, [&](const std::string& tabs, const IndexedClass& c, const char* more) {
    out << tabs << "$(INTERMEDIATE_OUTDIR_NAME)" << sep << c.type->GetName()->str() << d.object << more << '\n';
  });
  LibraryLines(out, d, project.name);
  for (const IndexedClass& c : classes) {
    const std::string& n = c.type->GetName()->str();
    out << "$(INTERMEDIATE_OUTDIR_NAME)" << sep << n << d.object << ": " << n << ".cpp " << stubs << n << ".cpp\n";
    if (d.nt) {
      BatchCompile(out, n + ".cpp");
    } else {
      out << "\t$(CPP) $(CFLAGS) -o \"$@\" " << n << ".cpp\n";
    }
    out << '\n';
  }
  // Copies of the stubs the developer's directory lacks: no prerequisites,
  // so an edited copy is never replaced.
  auto copy = [&](const std::string& name) { out << name << ": \n\t@$(CP) " << stubs << name << ' ' << name << "\n\n"; };
  copy(m + ".h");
  for (const IndexedClass& c : classes) {
    copy(c.type->GetName()->str() + ".cpp");
    copy(c.type->GetName()->str() + ".h");
  }
  CloseGenerated(module, std::move(file));
}

void GenCppWrapMfile(C_Module& module, const Dialect& d) {
  ModuleMakefile inputs(module, d);
  const MakefileProject& project = inputs.project;
  const std::string& m = inputs.name;
  const int count = inputs.count;
  const std::vector<IndexedClass>& classes = inputs.classes;
  std::unique_ptr<OutputFile> file = OpenMakefile(module, project, {"cpp", "_" + m}, d);
  MakefileText out(*file);
  const std::string sep(1, d.separator);
  out << "SERVICE_TARGET = " << m << "wrap\n\n";
  ClassList(out, "SERVICE_SRCS = \\", classes, count, {}, [&](const std::string& tabs, const IndexedClass& c, const char* more) {
    out << tabs << '_' << c.type->GetName()->str() << ".cpp" << more << '\n';
  });
  ClassList(out, "SERVICE_OBJS = \\", classes, count, {}, [&](const std::string& tabs, const IndexedClass& c, const char* more) {
    out << tabs << "$(INTERMEDIATE_OUTDIR_NAME)" << sep << '_' << c.type->GetName()->str() << d.object << more << '\n';
  });
  LibraryLines(out, d, project.name);
  if (d.nt) {
    for (const IndexedClass& c : classes) {
      const std::string source = "_" + c.type->GetName()->str() + ".cpp";
      out << "$(INTERMEDIATE_OUTDIR_NAME)\\_" << c.type->GetName()->str() << ".obj: " << source << '\n';
      BatchCompile(out, source);
      out << '\n';
    }
  }
  CloseGenerated(module, std::move(file));
}

void GenCppMfile(C_TranslationUnit& unit, const Dialect& d) {
  const MakefileProject& project = ProjectOf(unit, d);
  std::unique_ptr<OutputFile> file = OpenMakefile(unit, project, {"cpp"}, d);
  MakefileText out(*file);
  const std::string sep(1, d.separator);
  std::vector<std::string> names;
  for (C_Module* module : project.subdirectoryModules) names.push_back(module->GetName()->str());
  if (d.nt) {
    out << "SUB_DIRS_ALL = accessor.dir \\\n";
    for (const std::string& m : names) out << "\t_" << m << ".dir " << m << ".dir \\\n";
    out << "\n\nSUB_DIRS_CLEAN = accessor.clean \\\n";
    for (const std::string& m : names) out << "\t_" << m << ".clean " << m << ".clean \\\n";
    out << "\nPRE_TARGETS = \\\n";
    for (const std::string& m : names) out << '\t' << m << "\\makefile.nt \\\n";
    out << '\n' << d.defaults << "\n\nOUTDIRS\t= $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)\n\n" << d.rules << "\n\n";
  } else {
    // An item continues when another follows; two line ends close a list.
    auto list = [&](const char* head, auto item) {
      out << head << '\n';
      for (size_t i = 0; i < names.size(); ++i) out << (i ? " \\\n" : "") << '\t' << item(names[i]);
      out << "\n\n";
    };
    list("SUB_DIRS = accessor/dir \\", [](const std::string& m) { return "_" + m + "/dir " + m + "/dir"; });
    list("PRE_TARGETS = \\", [](const std::string& m) { return m + "/makefile.sun"; });
    out << d.defaults << "\n\n" << d.rules << "\n\n";
  }
  // Each module's makefile copied from its stub directory while the
  // developer's directory has none.
  for (const std::string& m : names)
    out << m << sep << d.file << ":\n\t@$(CP) gen." << m << sep << d.file << ' ' << m << sep << d.file << "\n\n";
  CloseGenerated(unit, std::move(file));
}

void GenAccessorMfile(C_TranslationUnit& unit, const Dialect& d) {
  const MakefileProject& project = ProjectOf(unit, d);
  std::unique_ptr<OutputFile> file = OpenMakefile(unit, project, {"cpp", "accessor"}, d);
  MakefileText out(*file);
  const std::string sep(1, d.separator);
  const std::string& e = project.name;
  // NT: an entry a line, each continued; Solaris: every entry on one line.
  auto list = [&](const char* head, auto entry) {
    out << head << '\n';
    for (C_Module* module : project.accessorModules) {
      out << '\t' << entry(module->GetName()->str());
      if (d.nt) out << " \\\n";
    }
    if (!d.nt) out << '\n';
    out << '\n';
  };
  out << "LIB_TARGET = axs" << e << "\n\n";
  list("LIB_SRCS = \\", [](const std::string& m) { return "access_" + m + ".cpp"; });
  list("LIB_OBJS = \\",
       [&](const std::string& m) { return "$(INTERMEDIATE_OUTDIR_NAME)" + sep + "access_" + m + d.object; });
  out << d.defaults << "\n\n";
  if (!d.nt) out << "LIB_TARGETS += $(LIB_INSTALL_DIR)/lib$(LIB_TARGET).so\n";
  out << d.Add("LIBS_TAVO", d.nt ? "tetidl.lib " + e + "_ext.lib" : "-ltetidl -l" + e + "_ext") << '\n'
      << d.Add("INCLUDE_PATH", "-I$(INCLUDE_INSTALL_DIR)") << "\n\n"
      << d.rules << "\n\n";
  if (d.nt) {
    for (C_Module* module : project.accessorModules) {
      const std::string source = "access_" + module->GetName()->str() + ".cpp";
      out << "$(INTERMEDIATE_OUTDIR_NAME)\\access_" << module->GetName()->str() << ".obj: " << source << '\n';
      BatchCompile(out, source);
      out << '\n';
    }
  }
  CloseGenerated(unit, std::move(file));
}

}  // namespace tidl
