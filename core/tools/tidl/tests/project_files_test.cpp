// The project manifest (-gxm) and the README tree (-grm) through the API:
// the manifest's golden files by extension language, the README files a
// unit and its modules write by language, no_java_wrapper_gen and package,
// their texts, notices, and the failures that keep no file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "diag/messages.h"
#include "extension_run.h"
#include "generation_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

fs::path ProjectData() { return SourceDir() / "core/tools/tidl/tests/data/project"; }

// The manifest of the fixture under each unit line, the files below out/
// compared with expected/<case>/. The entries come in the walk's order:
// the unit's elements (constant, interfaces, coclasses), each module's
// elements and the module's own entries, the unit's last.
TEST(Manifest, GoldenFiles) {
  const std::string fixture = ReadFile(ProjectData() / "manifest.idl");
  const struct {
    const char* name;
    const char* unit;
  } cases[] = {
      {"cpp", "global [extension_name(bank), gen_dir(@DIR@/out/), package(com.acme), extension_language(cpp_code)]\n"},
      {"cpp_no_java_wrapper",
       "global [extension_name(bank), gen_dir(@DIR@/out/), package(com.acme), extension_language(cpp_code), "
       "no_java_wrapper_gen]\n"},
      {"java", "global [extension_name(bank), gen_dir(@DIR@/out/), package(com.acme), extension_language(java_code)]\n"},
      {"no_language", "global [extension_name(bank), gen_dir(@DIR@/out/)]\n"},
      {"no_extension_name", "global [gen_dir(@DIR@/out/), extension_language(cpp_code)]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome run = GenerateText(c.unit + fixture, {&S::genGxm, &S::quiet}, {}, {}, true);
    ASSERT_FALSE(run.failed) << run.printed;
    EXPECT_EQ(run.printed, "");
    CheckGolden(run.files, ProjectData() / "manifest" / c.name);
  }
}

// One README: its path below the run's directory and the message whose
// text it holds, with the name it is formatted with.
struct Readme {
  std::string path;
  unsigned long message;
  std::string name;
};

std::string ReadmeText(const Readme& readme) {
  std::string text;
  MsgArgs args = readme.message == TIDL_MSG_README_MODULE_CPP ? MsgArgs{readme.name, readme.name} : MsgArgs{readme.name};
  EXPECT_TRUE(FormatTidlMessage(TidlMsgDB(), readme.message, args, text));
  return text;
}

// Which READMEs a unit with module Bank (and the abstract module Types,
// which has none) writes, by language, no_java_wrapper_gen on the unit or
// on Bank, and package. Where the unit's Java README and Bank's fall on one
// path, the unit writes last and its text stays.
TEST(Readme, TreeByLanguageAndPackage) {
  const std::string bank = "interface IGXObject { };\nmodule Types { interface IShared { }; };\n"
                           "%BANK% module Bank { interface IAccount { };\n"
                           "  [uuid(6B29FC40-CA47-1067-B31D-00DD010662F5)] coclass Account { interface IAccount; }; };\n";
  auto unit = [](const char* decorations, const char* package) {
    return std::string("global [extension_name(shop), gen_dir(@DIR@/out/)") + decorations + "]\n" +
           (*package ? std::string("package ") + package + ";\n" : std::string());
  };
  using M = std::vector<Readme>;
  const Readme top{"out/README", TIDL_MSG_README_TOP, "shop"}, idl{"out/idl/README", TIDL_MSG_README_UNIT_IDL, "shop"},
      cpp{"out/cpp/README", TIDL_MSG_README_UNIT_CPP, "shop"},
      accessor{"out/cpp/accessor/README", TIDL_MSG_README_ACCESSOR, "shop"},
      bankIdl{"out/idl/Bank/README", TIDL_MSG_README_MODULE_IDL, "Bank"},
      bankCpp{"out/cpp/Bank/README", TIDL_MSG_README_MODULE_CPP, "Bank"},
      bankWrap{"out/cpp/_Bank/README", TIDL_MSG_README_MODULE_CPP_WRAP, "Bank"};
  const struct {
    const char* what;
    std::string text;
    M files;
  } cases[] = {
      {"C++, package com.acme.bank: the unit's Java README where the module's was",
       unit(", extension_language(cpp_code)", "com.acme.bank"),
       {top, idl, cpp, accessor, {"out/java/com/acme/bank/README", TIDL_MSG_README_UNIT_JAVA, "shop"}, bankIdl, bankCpp,
        bankWrap}},
      {"Java, package com.acme.bank", unit(", extension_language(java_code)", "com.acme.bank"),
       {top, idl, {"out/java/com/acme/bank/README", TIDL_MSG_README_UNIT_JAVA, "shop"}, bankIdl,
        {"out/java/com/acme/_bank/README", TIDL_MSG_README_JAVA_WRAP, "Bank"}}},
      {"no language", unit("", "com.acme.bank"), {top, idl, bankIdl}},
      {"C++, no_java_wrapper_gen on the unit: the module's Java README only",
       unit(", extension_language(cpp_code), no_java_wrapper_gen", "com.acme.bank"),
       {top, idl, cpp, accessor, bankIdl, bankCpp, bankWrap,
        {"out/java/com/acme/bank/README", TIDL_MSG_README_JAVA_NATIVE, "Bank"}}},
      {"C++, no_java_wrapper_gen on the module: the unit's Java README only",
       unit(", extension_language(cpp_code)", "com.acme.bank") + "%NOJ%",
       {top, idl, cpp, accessor, {"out/java/com/acme/bank/README", TIDL_MSG_README_UNIT_JAVA, "shop"}, bankIdl, bankCpp,
        bankWrap}},
      {"Java, package bank", unit(", extension_language(java_code)", "bank"),
       {top, idl, {"out/java/bank/README", TIDL_MSG_README_UNIT_JAVA, "shop"}, bankIdl,
        {"out/java/_bank/README", TIDL_MSG_README_JAVA_WRAP, "Bank"}}},
      {"Java, no package: java/ itself and java/_/", unit(", extension_language(java_code)", ""),
       {top, idl, {"out/java/README", TIDL_MSG_README_UNIT_JAVA, "shop"}, bankIdl,
        {"out/java/_/README", TIDL_MSG_README_JAVA_WRAP, "Bank"}}},
      {"Java, the module in a package of its own", unit(", extension_language(java_code)", "com.acme") + "%PKG%",
       {top, idl, {"out/java/com/acme/README", TIDL_MSG_README_UNIT_JAVA, "shop"}, bankIdl,
        {"out/java/org/bank/README", TIDL_MSG_README_JAVA, "Bank"},
        {"out/java/org/_bank/README", TIDL_MSG_README_JAVA_WRAP, "Bank"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    std::string decorations;
    for (const auto& [mark, decoration] : {std::pair{"%NOJ%", "[no_java_wrapper_gen]"}, {"%PKG%", "[package(org.bank)]"}}) {
      if (size_t at = text.find(mark); at != std::string::npos) {
        text.erase(at, std::string(mark).size());
        decorations = decoration;
      }
    }
    std::string module = bank;
    module.replace(module.find("%BANK%"), 6, decorations);
    Outcome run = GenerateText(text + module, {&S::genReadme, &S::quiet}, {}, {}, true);
    ASSERT_FALSE(run.failed) << run.printed;
    EXPECT_EQ(run.printed, "");
    std::map<std::string, std::string> expected;
    for (const Readme& readme : c.files) expected[readme.path] = ReadmeText(readme);
    EXPECT_EQ(run.files, expected);
  }
}

// Without gen_dir the tree starts in the current directory, without
// extension_name the extension is "extension"; without -Q each file is
// announced, a shared path once per writer.
TEST(Readme, DefaultsAndNotices) {
  Outcome run = GenerateText("package p; interface IGXObject { }; module Bank { interface I { }; [uuid(6B29FC40-CA47-1067-B31D-00DD010662F6)] "
                             "coclass C { interface I; }; };",
                             {&S::genReadme}, {}, {}, true);
  ASSERT_FALSE(run.failed) << run.printed;
  std::map<std::string, std::string> expected = {
      {"README", ReadmeText({"", TIDL_MSG_README_TOP, "extension"})},
      {"idl/README", ReadmeText({"", TIDL_MSG_README_UNIT_IDL, "extension"})},
      {"idl/Bank/README", ReadmeText({"", TIDL_MSG_README_MODULE_IDL, "Bank"})}};
  EXPECT_EQ(run.files, expected);
  EXPECT_EQ(run.printed, "creating idl/Bank/README\ncreating README\ncreating idl/README\n");
}

// Each failure ends the file with no README kept: a directory that cannot
// be made (a file stands in its way: 0x80390009), a package component
// that is no identifier (0x80390037).
TEST(Readme, FailuresKeepNoFile) {
  const std::string module =
      "interface IGXObject { }; module Bank { interface I { }; [uuid(6B29FC40-CA47-1067-B31D-00DD010662F7)] coclass C "
      "{ interface I; }; };";
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"unwritable", "global [gen_dir(@DIR@/blocked/)]\n" + module, "error: cannot open output file"},
      {"a..b", "global [extension_language(java_code)]\npackage \"a..b\";\n" + module, "cannot name an output file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome run = GenerateText(
        c.text, {&S::genReadme, &S::quiet}, [] { std::ofstream("blocked") << "a file"; }, {}, true);
    EXPECT_TRUE(run.failed);
    EXPECT_NE(run.printed.find(c.message), std::string::npos) << run.printed;
    EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"blocked", "a file"}}));
  }
}

}  // namespace
