// The extension project's makefiles through the API and the program:
// golden trees in both dialects by language, the worked examples of the
// module IDL, types, project C++, project Java and Java native makefiles
// as whole files, the line counts of
// the module C++ makefiles, GNU make over every Solaris file with the
// stand-in rules of tests/standin/tet (lists, the marker removal, the
// module IDL makefile running tidl and moving its outputs), and the errors
// that keep no makefile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "elements/coclass.h"
#include "extension_run.h"
#include "gen/makefiles.h"
#include "generation_run.h"
#include "program_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

fs::path ProjectData() { return SourceDir() / "core/tools/tidl/tests/data/project"; }
fs::path StandIn() { return SourceDir() / "core/tools/tidl/tests/standin/tet"; }

// Builds the unit line with its decoration list still open, appends the caller's text and closes
// the bracket. The argument must therefore be empty or begin with a comma: ",
// extension_language(cpp_code)" continues the list after package(shop.ext). The tests find the
// resulting files under out/.
std::string Unit(const char* decorations) {
  return std::string("global [extension_name(shop), gen_dir(@DIR@/out/), package(shop.ext)") + decorations + "]\n";
}

const Switches kBoth = {&S::genNTMakefiles, &S::genSunMakefiles, &S::quiet};

// Runs make in `dir` with the stand-in rules; stdout and stderr together.
ProgramRun Make(const fs::path& dir, const std::string& args) {
  // The caller's args come last on make's command line. An assignment there, such as
  // TIDL=/bin/true, overrides the one in the makefile, which is how the tests swap tools and
  // directories without editing generated files.
  return RunCommand("cd '" + dir.string() + "' && make -s --no-print-directory -f makefile.sun GX_TETROOTDIR='" +
                    StandIn().string() + "' " + args + " 2>&1");
}

// The lists `make show` prints for one makefile, NAME -> words.
std::map<std::string, std::string> Lists(const fs::path& dir) {
  // The status is checked with EXPECT because ASSERT cannot be used in a function that returns a
  // value. After a failed make the map holds whatever was printed, and the callers' comparisons
  // then fail too.
  ProgramRun run = Make(dir, "show");
  EXPECT_EQ(run.status, 0) << dir << "\n" << run.out;
  std::map<std::string, std::string> lists;
  size_t from = 0;
  // Walks the output by line ends, so text after the last newline is not read. Each pass continues
  // one character behind the newline just found.
  for (size_t at; (at = run.out.find('\n', from)) != std::string::npos; from = at + 1) {
    std::string line = run.out.substr(from, at - from);
    size_t eq = line.find('=');
    // Splits at the first equals sign, so a value may contain more of them. A line without one, or
    // with nothing after it, leaves no entry; reading that name later through operator[] gives an
    // empty string, the same as an empty list.
    if (eq != std::string::npos && eq + 1 < line.size()) lists[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return lists;
}

// The tree under each unit line, every file of out/ against
// tree/<case>/ in both dialects.
TEST(Makefiles, GoldenTrees) {
  const std::string fixture = ReadFile(ProjectData() / "makefiles.idl");
  // Each name serves both as the trace text and as the golden directory under tree/. The cases
  // differ only in the unit line put before the common fixture, so a difference between two trees
  // comes from the language or from no_java_wrapper_gen.
  const struct {
    const char* name;
    std::string unit;
  } cases[] = {
      {"cpp", Unit(", extension_language(cpp_code)")},
      {"cpp_no_java_wrapper", Unit(", extension_language(cpp_code), no_java_wrapper_gen")},
      {"java", Unit(", extension_language(java_code)")},
      {"no_language", Unit("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // At -W0: the fixture's modules lie outside the unit's package.
    Outcome run = GenerateText(c.unit + fixture, kBoth, [] { theSwitches()->level = 0; }, {}, true);
    ASSERT_FALSE(run.failed) << run.printed;
    // With quiet set and the warning level at 0, a successful run must print nothing at all.
    EXPECT_EQ(run.printed, "");
    CheckGolden(run.files, ProjectData() / "tree" / c.name);
  }
}

// The module IDL makefile's worked example, line by line (NT), and what
// its variants change: no_java_wrapper_gen on the module, a types module,
// no language.
TEST(Makefiles, ModuleIdlWorkedExample) {
  // %DEC% stands inside the module's decoration list, right after the package, so a replacement
  // must be empty or begin with a comma, just as with Unit.
  const std::string module =
      "interface IGXObject { };\n[package(shop.orders)%DEC%] module Orders { interface IOrders : IGXObject { };\n"
      "  [uuid(6B29FC40-CA47-1067-B31D-00DD01066310)] coclass OrderEntry { interface IOrders; }; };\n";
  // The expected files are put together from pieces: head, then the TIDL_FLAGS and OUTDIRS lines
  // of the case, rules, the moves that apply, and tail. A change in a common piece therefore shows
  // in every case, a change of flags only in its own.
  const std::string head = std::string(kMakefileHeader) +
                           "TIDL_SRCS = Orders.idl\n\nPOST_TARGETS = mvfiles\n\n"
                           "!INCLUDE $(GX_TETROOTDIR)\\makefiles\\defaults_nt.mak\n\n"
                           "TIDL_TRGS  = $(INTERMEDIATE_OUTDIR_NAME)\\Orders.trg\n";
  const std::string rules = "\n!INCLUDE $(GX_TETROOTDIR)\\makefiles\\rules_nt.mak\n\n"
                            "mvfiles : $(INTERMEDIATE_OUTDIR_NAME)\\mvfiles.trg\n\n"
                            "$(INTERMEDIATE_OUTDIR_NAME)\\mvfiles.trg :\n";
  // The recipe lines that distribute the C++ output. Every file is copied before it is removed, so
  // reversing a pair would lose it. Names with a leading underscore go to _Orders, the others to
  // gen.Orders; accessor headers go to the include directory and accessor sources to cpp\accessor.
  const std::string cppMoves =
      "\t@$(CP) access*.h $(INCLUDE_INSTALL_DIR)\n\t@$(CP) access*.cpp ..\\..\\cpp\\accessor\n"
      "\t@$(RM) access*.h\n\t@$(RM) access*.cpp\n\t@$(CP) _Orders.h ..\\..\\cpp\\_Orders\n"
      "\t@$(CP) Orders.h ..\\..\\cpp\\gen.Orders\n\t@$(RM) _Orders.h\n\t@$(RM) Orders.h\n"
      "\t@$(CP) _OrderEntry.h ..\\..\\cpp\\_Orders\n\t@$(CP) _OrderEntry.cpp ..\\..\\cpp\\_Orders\n"
      "\t@$(CP) OrderEntry.h ..\\..\\cpp\\gen.Orders\n\t@$(CP) OrderEntry.cpp ..\\..\\cpp\\gen.Orders\n"
      "\t@$(RM) _OrderEntry.h\n\t@$(RM) _OrderEntry.cpp\n\t@$(RM) OrderEntry.h\n\t@$(RM) OrderEntry.cpp\n";
  // Two packages are at work here: the accessor goes to java\shop\ext, the unit's package, while
  // the class and its native bridge go to java\shop\orders, the module's own package.
  const std::string javaMoves =
      "\t@$(CP) access*.java ..\\..\\java\\shop\\ext\n\t@$(RM) access*.java\n"
      "\t@$(CP) OrderEntry.java ..\\..\\java\\shop\\orders\n\t@$(CP) native_OrderEntry.cpp ..\\..\\java\\shop\\orders\n"
      "\t@$(RM) OrderEntry.java\n\t@$(RM) native_OrderEntry.cpp\n";
  // Two marker files steer the rules. mvfiles.trg has no prerequisites, so its moves run only
  // while it is absent, and the first line here creates it at the end of them. The rule for
  // Orders.trg deletes it after running tidl, so fresh outputs are moved again. Without that
  // deletion a second tidl run would leave its files in the module directory.
  const std::string tail = "\t@$(ECHO) x > $(INTERMEDIATE_OUTDIR_NAME)\\mvfiles.trg\n\n"
                           "$(INTERMEDIATE_OUTDIR_NAME)\\Orders.trg : Orders.idl $(TIDL)\n"
                           "\t$(TIDL) $(TIDL_FLAGS) $(PREPROC_FLAGS) Orders.idl\n"
                           "\t@$(RM) $(INTERMEDIATE_OUTDIR_NAME)\\mvfiles.trg\n\t@$(ECHO) x > $@\n";
  // Ends in a blank and without a line end: a case with Java directories goes on with a backslash
  // and a new line, the one without them ends the line directly.
  const std::string cppDirs = "\t..\\..\\cpp\\gen.Orders ..\\..\\cpp\\_Orders ..\\..\\cpp\\Orders ..\\..\\cpp\\accessor ";
  // decoration replaces %DEC% in the module, while types is appended as a further module after
  // Orders. The module Common makes the makefile of Orders grow by the directory
  // java\shop\ext\types and by the move of Status.java; it changes no flags.
  const struct {
    const char* what;
    std::string unit;
    const char* decoration;
    const char* types;
    std::string expected;
  } cases[] = {
      {"the example", Unit(", extension_language(cpp_code)"), "", "",
       head + "TIDL_FLAGS = $(TIDL_FLAGS) -si -gcs -gcw -gca -tet -gjw -gja\n" +
           "OUTDIRS = $(OUTDIRS) $(INCLUDE_INSTALL_DIR) \\\n" + cppDirs + "\\\n\t..\\..\\java\\shop\\orders\n" +
           rules + cppMoves + javaMoves + tail},
      {"no_java_wrapper_gen on the module", Unit(", extension_language(cpp_code)"), ", no_java_wrapper_gen", "",
       head + "TIDL_FLAGS = $(TIDL_FLAGS) -si -gcs -gcw -gca \n" + "OUTDIRS = $(OUTDIRS) $(INCLUDE_INSTALL_DIR) \\\n" +
           cppDirs + "\n" + rules + cppMoves + tail},
      {"a types module Common with Status", Unit(", extension_language(cpp_code)"), "",
       "module Common { static final long Status = 1; interface IShared { }; };\n",
       head + "TIDL_FLAGS = $(TIDL_FLAGS) -si -gcs -gcw -gca -tet -gjw -gja\n" +
           "OUTDIRS = $(OUTDIRS) $(INCLUDE_INSTALL_DIR) \\\n" + cppDirs + "\\\n\t..\\..\\java\\shop\\orders\\\n" +
           "\t..\\..\\java\\shop\\ext\\types\n" + rules + cppMoves + javaMoves +
           "\t@$(CP) Status.java ..\\..\\java\\shop\\ext\\types\n\t@$(RM) Status.java\n" + tail},
      {"java_code", Unit(", extension_language(java_code)"), "", "",
       head + "TIDL_FLAGS = $(TIDL_FLAGS) -si -gjs -gjd -gja\n" + "OUTDIRS = $(OUTDIRS) $(INCLUDE_INSTALL_DIR) \\\n" +
           "\t..\\..\\java\\shop\\gen.orders ..\\..\\java\\shop\\_orders ..\\..\\java\\shop\\orders\n" + rules +
           "\t@$(CP) access*.java ..\\..\\java\\shop\\ext\n\t@$(RM) access*.java\n"
           "\t@$(CP) OrderEntry.java ..\\..\\java\\shop\\gen.orders\n"
           "\t@$(CP) _OrderEntry.java ..\\..\\java\\shop\\_orders\n"
           "\t@$(RM) OrderEntry.java\n\t@$(RM) _OrderEntry.java\n" + tail},
      {"no language", Unit(""), "", "",
       head + "TIDL_FLAGS = $(TIDL_FLAGS) -si \n" + "OUTDIRS = $(OUTDIRS) $(INCLUDE_INSTALL_DIR) \\\n" + rules + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = module;
    // 5 is the length of %DEC%. The replacement works on a copy, so each case starts from the
    // untouched template.
    text.replace(text.find("%DEC%"), 5, c.decoration);
    Outcome run = GenerateText(c.unit + text + c.types, {&S::genNTMakefiles, &S::quiet}, {}, {}, true);
    ASSERT_FALSE(run.failed) << run.printed;
    // operator[] gives an empty string for a file that was not written, so a missing makefile
    // fails here as a mismatch with the whole expected text.
    EXPECT_EQ(run.files["out/idl/Orders/makefile.nt"], c.expected);
  }
}

// Counts line ends, so a last line without one would not be counted.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The module C++ makefile has 23 + 14n lines (NT) and 24 + 13n (Solaris),
// the wrapper's 17 + 6n and 18 + 2n, for n classes; n = 0 only through
// the writers themselves (the driver writes nothing for a module without
// classes).
TEST(Makefiles, ModuleCppLineCounts) {
  // Zero, one and two classes fix both the constant part and the growth per class. For n = 2 the
  // expected counts are 51 and 50 lines in gen.M and 29 and 22 in _M, NT first.
  for (int n : {0, 1, 2}) {
    SCOPED_TRACE(n);
    std::string classes;
    // The loop index supplies the last digit of the uuid, which keeps the classes apart. This
    // holds for i up to 9; a two-digit index would make the uuid too long.
    for (int i = 0; i < n; ++i)
      classes += "[uuid(6B29FC40-CA47-1067-B31D-00DD0106632" + std::to_string(i) + ")] coclass C" + std::to_string(i) +
                 " { interface I; }; ";
    // No makefile switch is set. The files come from the callback, which calls the two writers on
    // the parsed module and so reaches the case without classes.
    Outcome run = GenerateText(
        Unit(", extension_language(cpp_code)") + "interface IGXObject { }; module M { interface I : IGXObject { }; " +
            classes + "};",
        {&S::quiet}, {}, {}, true, [](OMLParser& parser) {
          // The text declares M as its one module, so node 0 is M.
          C_Module& module = *parser.GetUnit()->m_modules.GetNode(0);
          for (const Dialect* d : {&kNTDialect, &kSunDialect}) {
            GenCppMfile(module, *d);
            GenCppWrapMfile(module, *d);
          }
        });
    ASSERT_FALSE(run.failed) << run.printed;
    EXPECT_EQ(Lines(run.files["out/cpp/gen.M/makefile.nt"]), 23 + 14 * n);
    EXPECT_EQ(Lines(run.files["out/cpp/gen.M/makefile.sun"]), 24 + 13 * n);
    EXPECT_EQ(Lines(run.files["out/cpp/_M/makefile.nt"]), 17 + 6 * n);
    EXPECT_EQ(Lines(run.files["out/cpp/_M/makefile.sun"]), 18 + 2 * n);
  }
}

// GNU make reads every Solaris file of the C++ and Java trees, and the
// lists expand to the words they should.
TEST(Makefiles, GnuMakeReadsEverySolarisFile) {
  const std::string fixture = ReadFile(ProjectData() / "makefiles.idl");
  for (const char* language : {"cpp_code", "java_code"}) {
    SCOPED_TRACE(language);
    // Keyed first by the makefile's directory relative to out, then by the list's name. The top
    // makefile has the key ".", which is what fs::relative gives for a directory against itself.
    std::map<std::string, std::map<std::string, std::string>> lists;
    // make runs inside the callback, on the files in the output directory, because each makefile
    // has to be read from its own place in the tree. run.files holds only the texts.
    Outcome run = GenerateText(Unit((std::string(", extension_language(") + language + ")").c_str()) + fixture,
                               {&S::genSunMakefiles, &S::quiet}, {},
                               [&](const fs::path& dir) {
                                 for (const auto& entry : fs::recursive_directory_iterator(dir / "out"))
                                   if (entry.path().filename() == "makefile.sun")
                                     lists[fs::relative(entry.path().parent_path(), dir / "out").string()] =
                                         Lists(entry.path().parent_path());
                               },
                               true);
    ASSERT_FALSE(run.failed) << run.printed;
    // The first letter tells the two languages apart: c for cpp_code, j for java_code. The C++
    // project also has a java directory, which holds its wrappers, and java comes before cpp in
    // the list.
    EXPECT_EQ(lists["."]["SUB_DIRS"], std::string("idl/dir ") + (*language == 'c' ? "java/dir cpp/dir" : "java/dir"));
    // Orders, Audit and Tavo get a directory of their own. Common and Bare do not appear here; in
    // the C++ tree they turn up as sources of the library that the idl makefile builds.
    EXPECT_EQ(lists["idl"]["SUB_DIRS"], "Orders/dir Audit/dir Tavo/dir");
    EXPECT_EQ(lists["idl/Orders"]["TIDL_TRGS"], "obj/Orders.trg");
    if (*language == 'c') {
      // top, idl, cpp, accessor; idl, cpp/gen. and cpp/_ of three modules; java, java/shop, the
      // package and its types; the Java native makefiles of the two modules with Java wrappers
      EXPECT_EQ(lists.size(), 19u);
      // Every source has its object at the same position in LIB_OBJS, with the directory obj/ in
      // front and .o in place of .cpp.
      EXPECT_EQ(lists["idl"]["LIB_SRCS"], "Common.cpp Bare.cpp");
      EXPECT_EQ(lists["idl"]["LIB_OBJS"], "obj/Common.o obj/Bare.o");
      EXPECT_EQ(lists["idl"]["TIDL_FLAGS"], "-si -gih -gmh -gms -gji");
      // Audit has no Java wrappers: -tet, -gjw and -gja are missing from its flags, and the next
      // list names no java directory. Orders below shows the other form, with its package
      // directory and the types directory added at the end.
      EXPECT_EQ(lists["idl/Audit"]["TIDL_FLAGS"], "-si -gcs -gcw -gca");
      EXPECT_EQ(lists["idl/Audit"]["OUTDIRS"],
                "include ../../cpp/gen.Audit ../../cpp/_Audit ../../cpp/Audit ../../cpp/accessor");
      EXPECT_EQ(lists["idl/Orders"]["OUTDIRS"], "include ../../cpp/gen.Orders ../../cpp/_Orders ../../cpp/Orders "
                                                "../../cpp/accessor ../../java/shop/orders ../../java/shop/ext/types");
      // The module's own header comes first, then the source and header of each class in turn.
      // SERVICE_OBJS lists objects for the classes alone, as the module header is not compiled.
      EXPECT_EQ(lists["cpp/gen.Orders"]["PRE_TARGETS"], "Orders.h OrderEntry.cpp OrderEntry.h Second.cpp Second.h");
      EXPECT_EQ(lists["cpp/gen.Orders"]["SERVICE_OBJS"], "obj/OrderEntry.o obj/Second.o");
      // The library is named after extension_name, not after the package: the Java native example
      // in WorkedExamples has the package a.b and still links shop_ext. The likeness to shop.ext
      // here is a coincidence of the fixture.
      EXPECT_EQ(lists["cpp/gen.Orders"]["LIBS_TAVO"], "-ltetidl -ltetutil -lshop_ext");
      EXPECT_EQ(lists["cpp/_Orders"]["SERVICE_SRCS"], "_OrderEntry.cpp _Second.cpp");
      EXPECT_EQ(lists["cpp/_Orders"]["LIB_TARGETS"], "lib/libOrderswrap.so");
    } else {
      EXPECT_EQ(lists.size(), 15u);  // top, idl, three idl/M, four of the Java tree, six module Java ones
      // The prefixes gen. and _ go on the last component of the module's package, here shop, and
      // not on the module name Tavo. The types directory stays under the unit's package, shop/ext,
      // wherever the module itself lies.
      EXPECT_EQ(lists["idl/Tavo"]["OUTDIRS"], "include ../../java/com/tavoware/gen.shop ../../java/com/tavoware/_shop "
                                              "../../java/com/tavoware/shop ../../java/shop/ext/types");
    }
  }
}

// The module IDL makefile's rules run: the marker removal under sh (with
// and without a marker), then the whole makefile on the module file of
// -gkd, with the built tidl: each output lands in ../../cpp, the accessor
// and the include directory, and nothing is left behind.
TEST(Makefiles, ModuleIdlMakefileRunsTidlAndMovesItsOutputs) {
  const std::string fixture = ReadFile(ProjectData() / "makefiles.idl");
  // genTIDL is needed besides the makefile switch, since it writes Audit.idl, the input of the
  // makefile that runs in the callback.
  Outcome run = GenerateText(
      Unit(", extension_language(cpp_code)") + fixture, {&S::genSunMakefiles, &S::genTIDL, &S::quiet}, {},
      [](const fs::path& dir) {
        fs::path audit = dir / "out/idl/Audit";
        // The marker rule is asked for by itself, so obj is created here by hand; an ofstream
        // creates no directories.
        fs::create_directories(audit / "obj");
        // Plays the marker left by an earlier move. The stream is a temporary that closes at the
        // end of the statement, so the file is complete before make starts.
        std::ofstream(audit / "obj/mvfiles.trg") << "x";
        // /bin/true takes the place of tidl and does nothing, so this call tests the bookkeeping
        // alone: the move marker must be gone and Audit.trg must be there.
        ProgramRun marker = Make(audit, "obj/Audit.trg TIDL=/bin/true");
        EXPECT_EQ(marker.status, 0) << marker.out;
        EXPECT_FALSE(fs::exists(audit / "obj/mvfiles.trg"));
        EXPECT_TRUE(fs::exists(audit / "obj/Audit.trg"));
        // While Audit.trg exists make may take it as up to date and run nothing, so it is removed
        // before the second call. That call finds no move marker, and the removal step must
        // succeed all the same.
        fs::remove(audit / "obj/Audit.trg");
        marker = Make(audit, "obj/Audit.trg TIDL=/bin/true");
        EXPECT_EQ(marker.status, 0) << marker.out;
        // Removed once more so that the real build below has to run tidl instead of accepting the
        // target made with /bin/true.
        fs::remove(audit / "obj/Audit.trg");

        // TIDL_PROGRAM is a macro that must expand to a string literal, as it is joined to the
        // literals around it. -I.. adds the directory above Audit to the search path, and
        // INCLUDE_INSTALL_DIR is pointed into the run's directory to keep the header there.
        ProgramRun build = Make(audit, "TIDL='" TIDL_PROGRAM "' PREPROC_FLAGS=-I.. INCLUDE_INSTALL_DIR='" +
                                           (dir / "include").string() + "'");
        EXPECT_EQ(build.status, 0) << build.out;
        // One path for each kind of move: the underscore files to _Audit, the plain ones to
        // gen.Audit and the accessor source to accessor. The accessor header has a separate check
        // because it goes to the include directory.
        for (const char* moved : {"cpp/_Audit/_Audit.h", "cpp/_Audit/_Checker.h", "cpp/_Audit/_Checker.cpp",
                                  "cpp/gen.Audit/Audit.h", "cpp/gen.Audit/Checker.h", "cpp/gen.Audit/Checker.cpp",
                                  "cpp/accessor/access_Audit.cpp"})
          EXPECT_TRUE(fs::exists(dir / "out" / moved)) << moved;
        EXPECT_TRUE(fs::exists(dir / "include/access_Audit.h"));
        // The names are sorted because directory_iterator returns them in no fixed order.
        // Comparing the whole list, and not just looking for known names, also finds a generated
        // file that no rule moved.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(audit)) left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Audit.idl", "makefile.sun", "obj"}));
      },
      true);
  ASSERT_FALSE(run.failed) << run.printed;
}

// Each error gives status 1 and keeps no makefile.
TEST(Makefiles, ErrorsKeepNoMakefile) {
  // The whole start of the module declaration is the placeholder, so a case can change the name,
  // as in module "a/b", or put decorations before it.
  const std::string module = "interface IGXObject { };\n%MODULE% { interface I : IGXObject { };\n"
                             "  [uuid(6B29FC40-CA47-1067-B31D-00DD01066330)] coclass C { interface I; }; };\n";
  // message is only a part of the expected output, since an error for a file name or an unwritable
  // path has further text around it. When a decoration is missing the message names -gnm, though
  // both makefile switches are set.
  const struct {
    const char* what;
    std::string unit;
    const char* module;
    const char* message;
  } cases[] = {
      {"no gen_dir", "global [extension_name(shop), extension_language(cpp_code)]\n", "module M",
       "error: option -gnm needs the decoration gen_dir on the unit"},
      {"no extension_name", "global [gen_dir(@DIR@/out/), extension_language(cpp_code)]\n", "module M",
       "error: option -gnm needs the decoration extension_name on the unit"},
      {"no package", "global [extension_name(shop), gen_dir(@DIR@/out/), extension_language(java_code)]\n", "module M",
       "error: option -gnm needs the decoration package on module M"},
      {"a module name with /", Unit(", extension_language(cpp_code)"), "module \"a/b\"", "cannot name an output file"},
      {"a module name with ;", Unit(", extension_language(cpp_code)"), "module \"a;b\"", "cannot name an output file"},
      {"a package component with ;", Unit(", extension_language(java_code)"), "[package(\"x;y\")] module M",
       "cannot name an output file"},
      {"G cannot be written", "global [extension_name(shop), gen_dir(@DIR@/blocked/)]\n", "module M",
       "error: cannot open output file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = module;
    // 8 is the length of %MODULE%.
    text.replace(text.find("%MODULE%"), 8, c.module);
    // The setup callback puts a plain file named blocked into the run's directory. In the last
    // case gen_dir points to blocked/ as if it were a directory, so nothing can be opened below
    // it. The other cases do not use the file but have it all the same.
    Outcome run = GenerateText(
        c.unit + text, {&S::genNTMakefiles, &S::genSunMakefiles, &S::quiet},
        [] { std::ofstream("blocked") << "a file"; }, {}, true);
    EXPECT_TRUE(run.failed);
    EXPECT_NE(run.printed.find(c.message), std::string::npos) << run.printed;
    // Comparing the complete map shows that no makefile of either dialect stayed behind and that
    // the file in the way kept its text.
    EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"blocked", "a file"}}));
  }
}

}  // namespace

namespace {

// A Java extension whose module lies where the project Java makefile
// names it (shop.ext.orders under shop.ext).
const char kPlacedModule[] =
    "interface IGXObject { };\n[package(shop.ext.orders)] module orders { interface IOrder : IGXObject { };\n"
    "  [uuid(6B29FC40-CA47-1067-B31D-00DD01066340)] coclass OrderEntry { interface IOrder; }; };\n";

// The program writes both dialects into every directory of the tree.
TEST(Makefiles, ProgramWritesBothDialectsEverywhere) {
  NameableDir dir;
  {
    // The directory's path is written into gen_dir without quotes, so it has to be readable to the
    // parser as it stands. The stream is a temporary, so shop.idl is closed before the program
    // starts.
    std::ofstream(dir.path / "shop.idl") << "global [extension_name(shop), gen_dir(" << dir.path.string()
                                         << "/out/), package(shop.ext), extension_language(java_code)]\n"
                                         << kPlacedModule;
  }
  ProgramRun run = RunTidl("-Q -gnm -gsm shop.idl", dir.path);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
  // Counts the regular files in each directory below out. A directory without files gets no entry
  // and so lowers the number of keys, while a stray file would raise a count above the two
  // makefiles expected.
  std::map<std::string, int> dialects;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path / "out"))
    if (entry.is_regular_file()) ++dialects[fs::relative(entry.path().parent_path(), dir.path).string()];
  EXPECT_EQ(dialects.size(), 8u);  // out, idl, idl/orders, java, java/shop, the package, gen.orders, _orders
  for (const auto& [directory, files] : dialects) EXPECT_EQ(files, 2) << directory;
}

// A module outside the unit's package: nothing at -W0, a warning and the
// files at -W3, an error and no file at -W4.
TEST(Makefiles, ModuleOutsideThePackageByWarningLevel) {
  // The expected package is the unit's package with the module's name added, shop.ext.orders; this
  // module says shop.orders.
  const std::string text = Unit(", extension_language(java_code)") +
                           "interface IGXObject { };\n[package(shop.orders)] module orders { interface I : IGXObject { };\n"
                           "  [uuid(6B29FC40-CA47-1067-B31D-00DD01066341)] coclass C { interface I; }; };\n";
  const char* warning = "warning: module orders: its package shop.orders is not shop.ext.orders";
  for (uint32_t level : {0u, 3u, 4u}) {
    SCOPED_TRACE(level);
    // The level is captured by value and set in the setup callback, the same place where
    // GoldenTrees sets it to 0.
    Outcome run = GenerateText(text, {&S::genSunMakefiles, &S::quiet}, [level] { theSwitches()->level = level; }, {}, true);
    EXPECT_EQ(run.failed, level == 4);
    // Comparing two booleans tests both directions: the warning must appear at level 3 and must
    // not appear at 0 or 4. The line above and the last one in the loop work the same way for
    // failure and for files.
    EXPECT_EQ(run.printed.find(warning) != std::string::npos, level == 3) << run.printed;
    if (level == 4) {
      EXPECT_NE(run.printed.find("error: module orders"), std::string::npos) << run.printed;
    }
    EXPECT_EQ(run.files.empty(), level == 4);
  }
}

// The copy rules run: the project Java makefile copies the module's
// makefile from gen.<M>, the module Java makefile the user classes from
// the generated directory; a copy that exists (edited) is kept.
TEST(Makefiles, CopyRulesKeepTheUsersFiles) {
  Outcome run = GenerateText(
      Unit(", extension_language(java_code)") + kPlacedModule, {&S::genSunMakefiles, &S::quiet}, {},
      [](const fs::path& dir) {
        fs::path package = dir / "out/java/shop/ext";
        // The rule only copies the file, so its target directory has to exist before make runs.
        fs::create_directories(package / "orders");
        ProgramRun copy = Make(package, "orders/makefile.sun");
        ASSERT_EQ(copy.status, 0) << copy.out;
        EXPECT_EQ(ReadFile(package / "orders/makefile.sun"), ReadFile(package / "gen.orders/makefile.sun"));
        // The run wrote makefiles only, so the test supplies the generated class itself. Its text
        // is a plain word, which is enough because it is copied and never compiled.
        std::ofstream(package / "gen.orders/OrderEntry.java") << "generated";
        copy = Make(package / "orders", "OrderEntry.java");
        ASSERT_EQ(copy.status, 0) << copy.out;
        EXPECT_EQ(ReadFile(package / "orders/OrderEntry.java"), "generated");
        // Opening without a mode replaces the old text, so the copy now differs from the one in
        // gen.orders, which still says "generated".
        std::ofstream(package / "orders/OrderEntry.java") << "edited";
        // Appended, not rewritten, because the next call still runs this makefile; make takes the
        // added line as a comment.
        std::ofstream(package / "orders/makefile.sun", std::ios::app) << "# edited\n";
        // Success alone would not show that the copies were kept, so both files are read again
        // below. The project makefile's rule names no prerequisite, which means that it runs only
        // while its target is missing.
        EXPECT_EQ(Make(package / "orders", "OrderEntry.java").status, 0);
        EXPECT_EQ(Make(package, "orders/makefile.sun").status, 0);
        EXPECT_EQ(ReadFile(package / "orders/OrderEntry.java"), "edited");
        EXPECT_NE(ReadFile(package / "orders/makefile.sun").find("# edited"), std::string::npos);
      },
      true);
  ASSERT_FALSE(run.failed) << run.printed;
}

}  // namespace

namespace {

// A file's text with "(tab)" for each tab, the first line end dropped (the
// text starts on the line after the literal's opening).
std::string Tabbed(std::string text) {
  // Lets a raw literal begin on the line after its opening. Just one line end is dropped, so a
  // second one would stay as a blank line of the expected text.
  if (!text.empty() && text[0] == '\n') text.erase(0, 1);
  // Each pass searches from the start and ends because a tab never forms a new "(tab)". Spelling
  // the tabs out keeps them visible in the expected texts, where make needs them at the start of
  // recipe lines.
  for (size_t at; (at = text.find("(tab)")) != std::string::npos;) text.replace(at, 5, "\t");
  return text;
}

// The Java native makefile's NT rule block of one class N.
std::string NativeRules(const std::string& n) {
  // The delimiter mk is needed because the text contains a closing parenthesis followed by a
  // quote, as in "$(CLASSPATH)", which would end a plain raw string. The block closes with a blank
  // line, so the blocks of several classes can be joined directly.
  std::string block = R"mk(
$(JAVA_INSTALL_DIR)\$(JAVA_PACKAGEDIR)\@N@.class : @N@.java
(tab)$(JAVAC) $(JAVAC_FLAGS) @N@.java

$(INTERMEDIATE_OUTDIR_NAME)\@N@.h : @N@.java
(tab)$(JAVAH) -o $*.h -classpath "$(CLASSPATH)" "$(JAVA_PACKAGE).@N@"

$(INTERMEDIATE_OUTDIR_NAME)\@N@.c : @N@.java
(tab)$(JAVAH) -stubs -o $@ -classpath "$(CLASSPATH)" "$(JAVA_PACKAGE).@N@"

$(INTERMEDIATE_OUTDIR_NAME)\native_@N@.obj : native_@N@.cpp
(tab)@$(ECHO) $(CPP) $(CFLAGS) -Fo"$@" native_@N@.cpp > $(INTERMEDIATE_OUTDIR_NAME)\compile.bat
(tab)@.\$(INTERMEDIATE_OUTDIR_NAME)\compile.bat

$(INTERMEDIATE_OUTDIR_NAME)\@N@.obj : $(INTERMEDIATE_OUTDIR_NAME)\@N@.c
(tab)@$(ECHO) $(CPP) $(CFLAGS) -TC -Fo"$@" $(INTERMEDIATE_OUTDIR_NAME)\@N@.c > $(INTERMEDIATE_OUTDIR_NAME)\compile.bat
(tab)@.\$(INTERMEDIATE_OUTDIR_NAME)\compile.bat

)mk";
  // The loop ends only if n does not itself contain @N@. The callers pass plain class names such
  // as Cart.
  for (size_t at; (at = block.find("@N@")) != std::string::npos;) block.replace(at, 3, n);
  return Tabbed(block);
}

// A directory makefile of the Java tree naming the level `x`.
std::string DirectoryMakefile(const std::string& x, bool nt) {
  // The dialects differ in more than slashes: NT keeps two lists, x.dir and x.clean, and adds an
  // OUTDIRS line, while Solaris has the single list x/dir. The makefile header is not included, so
  // the caller puts it in front.
  if (nt)
    return "SUB_DIRS_ALL = " + x + ".dir\nSUB_DIRS_CLEAN = " + x +
           ".clean\n\n!INCLUDE $(GX_TETROOTDIR)\\makefiles\\defaults_nt.mak\n\n"
           "OUTDIRS\t= $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)\n\n!INCLUDE $(GX_TETROOTDIR)\\makefiles\\rules_nt.mak\n";
  return "SUB_DIRS = " + x +
         "/dir\n\ninclude $(GX_TETROOTDIR)/makefiles/defaults_sun.mak\n\ninclude $(GX_TETROOTDIR)/makefiles/rules_sun.mak\n";
}

// The six lists of the Java native makefile of a module c with the
// classes Cart and Item, and the DLL_TARGET line among them: on Solaris
// with '/' in paths and ".o" objects.
std::string NativeLists(bool nt) {
  // The NT form is the base, and the Solaris form is derived from it below. In DLL_SRCS and
  // DLL_OBJS each class has its native bridge before its stub, and the objects keep the order of
  // the sources.
  std::string lists = Tabbed(R"mk(
JAVA_SRCS = \
(tab)Cart.java \
(tab)Item.java

JAVA_CLASSES = \
(tab)$(JAVA_INSTALL_DIR)\$(JAVA_PACKAGEDIR)\Cart.class \
(tab)$(JAVA_INSTALL_DIR)\$(JAVA_PACKAGEDIR)\Item.class

JAVA_NATIVE_HDRS = \
(tab)$(INTERMEDIATE_OUTDIR_NAME)\Cart.h \
(tab)$(INTERMEDIATE_OUTDIR_NAME)\Item.h

JAVA_NATIVE_SRCS = \
(tab)$(INTERMEDIATE_OUTDIR_NAME)\Cart.c \
(tab)$(INTERMEDIATE_OUTDIR_NAME)\Item.c

DLL_TARGET = jbc

DLL_SRCS = \
(tab)native_Cart.cpp \
(tab)$(INTERMEDIATE_OUTDIR_NAME)\Cart.c \
(tab)native_Item.cpp \
(tab)$(INTERMEDIATE_OUTDIR_NAME)\Item.c

DLL_OBJS = \
(tab)$(INTERMEDIATE_OUTDIR_NAME)\native_Cart.obj \
(tab)$(INTERMEDIATE_OUTDIR_NAME)\Cart.obj \
(tab)$(INTERMEDIATE_OUTDIR_NAME)\native_Item.obj \
(tab)$(INTERMEDIATE_OUTDIR_NAME)\Item.obj

)mk");
  if (!nt) {
    // Object names are shortened first: .obj becomes .o, which leaves no .obj behind to be found
    // again.
    for (size_t at; (at = lists.find(".obj")) != std::string::npos;) lists.replace(at, 4, ".o");
    for (size_t at = 0; (at = lists.find('\\', at)) != std::string::npos; ++at)
      if (lists[at + 1] != '\n') lists[at] = '/';
  }
  return lists;
}

// The worked examples of the project's makefiles, each file whole in both
// dialects: the types makefile (Common: Status and Money), the project C++
// makefile (Orders and Billing), the Java tree of a package of three
// components (three directory makefiles, a climb of three levels) and the
// Java native makefile of a module in a.b.c with two classes.
TEST(Makefiles, WorkedExamples) {
  const std::string header = kMakefileHeader;
  // The bases for the cases with classes. IGXModule is used by the example with three package
  // components, whose coclass implements it.
  const std::string classes = "interface IGXObject { };\ninterface IGXModule : IGXObject { };\n";
  // files maps a path in the run to its whole text and names only the makefiles that the case is
  // about. In the Java examples OTHER_CLASSPATH climbs one level for each package component: from
  // out/java/a/b/c three steps lead back to out/java.
  const struct {
    const char* what;
    std::string text;
    std::map<std::string, std::string> files;
  } cases[] = {
      {"the types makefile",
       Unit(", extension_language(java_code)") + "module Common { static final long Status = 1; static final long Money = 2; };\n",
       {{"out/java/shop/ext/types/makefile.nt", header + Tabbed(R"mk(
!INCLUDE $(GX_TETROOTDIR)\makefiles\defaults_nt.mak

JAVA_PACKAGE = shop.ext.types

JAVA_SRCS = \
(tab)Status.java \
(tab)Money.java

JAVA_CLASSES = \
(tab)$(JAVA_INSTALL_DIR)\$(JAVA_PACKAGEDIR)\Status.class \
(tab)$(JAVA_INSTALL_DIR)\$(JAVA_PACKAGEDIR)\Money.class

INTERMEDIATE_OUTDIR_NAME = $(INTERMEDIATE_OUTDIR_NAME)\$(JDK_TYPE)

OUTDIRS = $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)

!INCLUDE $(GX_TETROOTDIR)\makefiles\rules_nt.mak

$(JAVA_INSTALL_DIR)\$(JAVA_PACKAGEDIR)\Status.class : Status.java
(tab)$(JAVAC) $(JAVAC_FLAGS) Status.java

$(JAVA_INSTALL_DIR)\$(JAVA_PACKAGEDIR)\Money.class : Money.java
(tab)$(JAVAC) $(JAVAC_FLAGS) Money.java

)mk")},
        {"out/java/shop/ext/types/makefile.sun", header + Tabbed(R"mk(
include $(GX_TETROOTDIR)/makefiles/defaults_sun.mak

JAVA_PACKAGE = shop.ext.types
JAVA_PACKAGEDIR = shop/ext/types
JAVA_SRCS = \
(tab)Status.java \
(tab)Money.java

JAVA_CLASSES = \
(tab)$(JAVA_INSTALL_DIR)/$(JAVA_PACKAGEDIR)/Status.class \
(tab)$(JAVA_INSTALL_DIR)/$(JAVA_PACKAGEDIR)/Money.class

INTERMEDIATE_OUTDIR_NAME = $(TARGET_OUTDIR_NAME)/$(JDK_TYPE)

include $(GX_TETROOTDIR)/makefiles/rules_sun.mak

)mk")}}},
      {"the project C++ makefile",
       Unit(", extension_language(cpp_code)") + classes +
           "[package(shop.ext.Orders)] module Orders { interface IOrder : IGXObject { };\n"
           "  [uuid(6B29FC40-CA47-1067-B31D-00DD01066350)] coclass Order { interface IOrder; }; };\n"
           "[package(shop.ext.Billing)] module Billing { interface IBill : IGXObject { };\n"
           "  [uuid(6B29FC40-CA47-1067-B31D-00DD01066351)] coclass Bill { interface IBill; }; };\n",
       {{"out/cpp/makefile.nt", header + Tabbed(R"mk(
SUB_DIRS_ALL = accessor.dir \
(tab)_Orders.dir Orders.dir \
(tab)_Billing.dir Billing.dir \


SUB_DIRS_CLEAN = accessor.clean \
(tab)_Orders.clean Orders.clean \
(tab)_Billing.clean Billing.clean \

PRE_TARGETS = \
(tab)Orders\makefile.nt \
(tab)Billing\makefile.nt \

!INCLUDE $(GX_TETROOTDIR)\makefiles\defaults_nt.mak

OUTDIRS(tab)= $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)

!INCLUDE $(GX_TETROOTDIR)\makefiles\rules_nt.mak

Orders\makefile.nt:
(tab)@$(CP) gen.Orders\makefile.nt Orders\makefile.nt

Billing\makefile.nt:
(tab)@$(CP) gen.Billing\makefile.nt Billing\makefile.nt

)mk")},
        {"out/cpp/makefile.sun", header + Tabbed(R"mk(
SUB_DIRS = accessor/dir \
(tab)_Orders/dir Orders/dir \
(tab)_Billing/dir Billing/dir

PRE_TARGETS = \
(tab)Orders/makefile.sun \
(tab)Billing/makefile.sun

include $(GX_TETROOTDIR)/makefiles/defaults_sun.mak

include $(GX_TETROOTDIR)/makefiles/rules_sun.mak

Orders/makefile.sun:
(tab)@$(CP) gen.Orders/makefile.sun Orders/makefile.sun

Billing/makefile.sun:
(tab)@$(CP) gen.Billing/makefile.sun Billing/makefile.sun

)mk")}}},
      {"the project C++ makefile without a subdirectory module",
       Unit(", extension_language(cpp_code)") + "module Common { interface IShared { }; };\n",
       {{"out/cpp/makefile.nt", header + Tabbed(R"mk(
SUB_DIRS_ALL = accessor.dir \


SUB_DIRS_CLEAN = accessor.clean \

PRE_TARGETS = \

!INCLUDE $(GX_TETROOTDIR)\makefiles\defaults_nt.mak

OUTDIRS(tab)= $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)

!INCLUDE $(GX_TETROOTDIR)\makefiles\rules_nt.mak

)mk")},
        {"out/cpp/makefile.sun", header + Tabbed(R"mk(
SUB_DIRS = accessor/dir \


PRE_TARGETS = \


include $(GX_TETROOTDIR)/makefiles/defaults_sun.mak

include $(GX_TETROOTDIR)/makefiles/rules_sun.mak

)mk")}}},
      {"a package of three components",
       "global [extension_name(shop), gen_dir(@DIR@/out/), package(a.b.c), extension_language(java_code)]\n" + classes +
           "[package(a.b.c.orders)] module orders { interface IOrder : IGXObject { };\n"
           "  [uuid(6B29FC40-CA47-1067-B31D-00DD01066352), wrapper_uuid(6B29FC40-CA47-1067-B31D-00DD01066353)]\n"
           "  coclass OrderModule { interface IGXModule; interface IOrder; }; };\n",
       {{"out/java/makefile.nt", header + DirectoryMakefile("a", true)},
        {"out/java/a/makefile.nt", header + DirectoryMakefile("b", true)},
        {"out/java/a/b/makefile.nt", header + DirectoryMakefile("c", true)},
        {"out/java/makefile.sun", header + DirectoryMakefile("a", false)},
        {"out/java/a/makefile.sun", header + DirectoryMakefile("b", false)},
        {"out/java/a/b/makefile.sun", header + DirectoryMakefile("c", false)},
        {"out/java/a/b/c/makefile.nt", header + Tabbed(R"mk(
SUB_DIRS_ALL = \
(tab)_orders.dir orders.dir \


SUB_DIRS_CLEAN = \
(tab)_orders.clean orders.clean \

PRE_TARGETS = \
(tab)orders\makefile.nt \

!INCLUDE $(GX_TETROOTDIR)\makefiles\defaults_nt.mak

JAVA_PACKAGE = a.b.c

JAVA_SRCS = \
(tab)access_orders.java \

JAVA_CLASSES = \
(tab)$(JAVA_INSTALL_DIR)\$(JAVA_PACKAGEDIR)\access_orders.class \

INTERMEDIATE_OUTDIR_NAME = $(INTERMEDIATE_OUTDIR_NAME)\$(JDK_TYPE)

OTHER_CLASSPATH = ..\..\..
OUTDIRS = $(OUTDIRS) $(INTERMEDIATE_OUTDIR_NAME)

!INCLUDE $(GX_TETROOTDIR)\makefiles\rules_nt.mak

$(JAVA_INSTALL_DIR)\$(JAVA_PACKAGEDIR)\access_orders.class : access_orders.java
(tab)$(JAVAC) $(JAVAC_FLAGS) access_orders.java

orders\makefile.nt:
(tab)@$(CP) gen.orders\makefile.nt orders\makefile.nt

)mk")},
        {"out/java/a/b/c/makefile.sun", header + Tabbed(R"mk(
SUB_DIRS = \
(tab)_orders/dir orders/dir

PRE_TARGETS = \
(tab)orders/makefile.sun

include $(GX_TETROOTDIR)/makefiles/defaults_sun.mak

JAVA_PACKAGE = a.b.c
JAVA_PACKAGEDIR = a/b/c
JAVA_SRCS = \
(tab)access_orders.java \


JAVA_CLASSES = \
(tab)$(JAVA_INSTALL_DIR)/$(JAVA_PACKAGEDIR)/access_orders.class \


INTERMEDIATE_OUTDIR_NAME = $(TARGET_OUTDIR_NAME)/$(JDK_TYPE)

OTHER_CLASSPATH = ../../..

include $(GX_TETROOTDIR)/makefiles/rules_sun.mak

orders/makefile.sun:
(tab)@$(CP) gen.orders/makefile.sun orders/makefile.sun

)mk")}}},
      {"the Java native makefile of a.b.c",
       "global [extension_name(shop), gen_dir(@DIR@/out/), package(a.b), extension_language(cpp_code)]\n" + classes +
           "[package(a.b.c)] module c { interface ICart : IGXObject { };\n"
           "  [uuid(6B29FC40-CA47-1067-B31D-00DD01066354)] coclass Cart { interface ICart; };\n"
           "  [uuid(6B29FC40-CA47-1067-B31D-00DD01066355)] coclass Item { interface ICart; }; };\n",
       {{"out/java/a/b/c/makefile.nt", header + Tabbed(R"mk(
MID_TARGETS = copyheaders
POST_TARGETS = removeheaders

!INCLUDE $(GX_TETROOTDIR)\makefiles\defaults_nt.mak

JAVA_PACKAGE = a.b.c
)mk") + NativeLists(true) + Tabbed(R"mk(LIBS_OTHER(tab)= $(LIBS_OTHER) javai.lib
INTERMEDIATE_OUTDIR_NAME = $(INTERMEDIATE_OUTDIR_NAME)\$(JDK_TYPE)
LIBS_OTHER = $(LIBS_OTHER) jxhelper.o shop_ext.lib
BIN_INSTALL_DIR = $(JAVA_INSTALL_DIR)\bin
OTHER_CLASSPATH = ..\..\..

!INCLUDE $(GX_TETROOTDIR)\makefiles\rules_nt.mak

copyheaders:
(tab)@$(CP) $(INTERMEDIATE_OUTDIR_NAME)\*.h .

removeheaders :
(tab)@$(RM) /Q /F *.h

)mk") + NativeRules("Cart") + NativeRules("Item")},
        {"out/java/a/b/c/makefile.sun", header + Tabbed(R"mk(
MID_TARGETS = copyheaders
POST_TARGETS = removeheaders

include $(GX_TETROOTDIR)/makefiles/defaults_sun.mak

JAVA_PACKAGE = a.b.c
JAVA_PACKAGEDIR = a/b/c
)mk") + NativeLists(false) + Tabbed(R"mk(INTERMEDIATE_OUTDIR_NAME = $(TARGET_OUTDIR_NAME)/$(JDK_TYPE)
LIBS_OTHER += $(GX_TETROOTDIR)/lib/jxhelper.o -lshop_ext
BIN_INSTALL_DIR = $(JAVA_INSTALL_DIR)/bin
OTHER_CLASSPATH = ../../..
LIB_TARGETS += $(LIB_INSTALL_DIR)/lib$(DLL_TARGET).so
LIB_TARGETS += $(LIB_INSTALL_DIR)/lib$(DLL_TARGET)_g.so

include $(GX_TETROOTDIR)/makefiles/rules_sun.mak

copyheaders:
(tab)@$(CP) $(INTERMEDIATE_OUTDIR_NAME)/*.h .
(tab)@$(CP) $(GX_TETROOTDIR)/include/*.h .

removeheaders :
(tab)@$(RM) -f *.h

)mk")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One run with both dialects serves all paths of a case, so the NT and Solaris texts come from
    // the same parsed input.
    Outcome run = GenerateText(c.text, kBoth, {}, {}, true);
    ASSERT_FALSE(run.failed) << run.printed;
    EXPECT_EQ(run.printed, "");
    // Files that the run wrote but the case does not list are ignored here; GoldenTrees compares
    // complete trees. A listed file that is missing reads as an empty string and fails with its
    // path shown.
    for (const auto& [path, expected] : c.files) EXPECT_EQ(run.files[path], expected) << path;
  }
}

}  // namespace
