// The registration file of -gxr: the worked example in both languages as
// golden files, and a table of the entries' cases (which classes get
// entries, in which order, and each line's forms).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "java_side.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

const std::string& kBase = kServerInterfaces;
const std::string kBoth =
    "[uuid(11111111-2222-3333-4444-555555555555), wrapper_uuid(22222222-2222-3333-4444-555555555555)] ";

Outcome Register(const std::string& text) { return GenerateText(text, {&S::genGxr, &S::quiet}, {}, {}, true); }

// The worked example: Shop, module Orders of package shop.orders, the
// module class OrderEntry with both class ids.
std::string Example(const char* language) {
  return std::string("global [extension_name(Shop), extension_language(") + language + "), gen_dir(/gen/)]\n" + kBase +
         "[package(shop.orders)] module Orders { interface IOrder : IGXObject { };\n" + kBoth +
         "coclass OrderEntry { interface IGXModule; interface IOrder; }; };";
}

TEST(Registration, TheWorkedExampleInBothLanguages) {
  for (const char* language : {"cpp_code", "java_code"}) {
    SCOPED_TRACE(language);
    std::string text = Example(language);
    text.replace(text.find("/gen/"), 5, "@DIR@/gen/");
    Outcome run = Register(text);
    ASSERT_FALSE(run.failed) << run.printed;
    CheckGolden(run.files, SideData() / "expected" / (std::string("registration_") + language));
  }
}

TEST(Registration, EntriesByCase) {
  const std::string cppUnit = "global [extension_name(E), extension_language(cpp_code)]\n" + kBase;
  const std::string javaUnit = "global [extension_name(E), extension_language(java_code)]\n" + kBase;
  const std::string uuid = "[uuid(11111111-2222-3333-4444-555555555555)] ";
  const std::string wrapper = "[wrapper_uuid(22222222-2222-3333-4444-555555555555)] ";
  const std::string B = "{11111111-2222-3333-4444-555555555555}", W = "{22222222-2222-3333-4444-555555555555}";
  struct Case {
    const char* what;
    std::string text;
    const char* file;
    std::string entries;
  };
  const std::vector<Case> cases = {
      {"no module class: no entry", cppUnit + "module M { interface IA : IGXObject { };\n" + kBoth +
                                        "coclass C { interface IA; }; };",
       "E.gxr", ""},
      {"a module class through a derived interface",
       cppUnit + "module M { interface IMine : IGXModule { };\n" + uuid + "coclass C { interface IMine; }; };", "E.gxr",
       "Extension E-M:loadpriority=1\n" + B + ":IID_IMine\ncom/tavoware/bind/BinderBase.class\nM\n"},
      {"only wrapper_uuid: the wrapper entry",
       cppUnit + "module M { interface IA : IGXObject { };\n" + wrapper + "coclass C { interface IGXModule; interface IA; }; };",
       "E.gxr", "Extension E-_M:loadpriority=1\n" + W + ":_IID_IA;\nC.class\nMwrap\n"},
      {"outside any module: YourModule",
       cppUnit + "interface IA : IGXObject { };\n" + uuid + "coclass C { interface IGXModule; interface IA; };", "E.gxr",
       "Extension E-YourModule:loadpriority=1\n" + B + ":IID_IA\ncom/tavoware/bind/BinderBase.class\nYourModule\n"},
      {"only service entries: nothing after the separators",
       javaUnit + "module M {\n" + kBoth + "coclass C { interface IGXModule; interface IGXObjectEvaluation; }; };", "E.gxr",
       "Extension E-_M:loadpriority=1\n" + W + ":_\n_C.class\n\nExtension E-M:loadpriority=1\n" + B + ":\nC.class\n\n"},
      {"no_java_wrapper_gen: the line ends after the interface, the binder's class file",
       cppUnit + "module M { interface IA : IGXObject { };\n"
                 "[wrapper_uuid(22222222-2222-3333-4444-555555555555), no_java_wrapper_gen] "
                 "coclass C { interface IGXModule; interface IA; }; };",
       "E.gxr", "Extension E-_M:loadpriority=1\n" + W + ":_IID_IA\ncom/tavoware/bind/BinderBase.class\nMwrap\n"},
      {"a binder class: the interface's Java name after the semicolon",
       cppUnit + "[package(p)] module M { interface IA : IGXObject { };\n" + wrapper +
           "coclass C : GXBinderBase { interface IGXModule; interface IA; }; };",
       "E.gxr", "Extension E-_M:loadpriority=1\n" + W + ":_IID_IA;p.IA\np/C.class\nMwrap\n"},
      {"no extension_language: lines 3 and 4 empty",
       "global [extension_name(E)]\n" + kBase + "module M { interface IA : IGXObject { };\n" + kBoth +
           "coclass C { interface IGXModule; interface IA; }; };",
       "E.gxr", "Extension E-_M:loadpriority=1\n" + W + "\n\n\nExtension E-M:loadpriority=1\n" + B + "\n\n\n"},
      {"no extension_name: extension.gxr and TETExtensions",
       "global [extension_language(cpp_code)]\n" + kBase + "module M { interface IA : IGXObject { };\n" + uuid +
           "coclass C { interface IGXModule; interface IA; }; };",
       "extension.gxr", "Extension TETExtensions-M:loadpriority=1\n" + B + ":IID_IA\ncom/tavoware/bind/BinderBase.class\nM\n"},
      {"no_gen classes none; two modules in the walk's order",
       cppUnit + "module M { interface IA : IGXObject { };\n[no_gen, uuid(11111111-2222-3333-4444-555555555555)] "
                 "coclass Hidden { interface IGXModule; interface IA; }; };\n"
                 "module N {\n" + uuid + "coclass C { interface IGXModule; interface IA; }; };\n"
                 "module O {\n" + uuid + "coclass D { interface IGXModule; interface IA; }; };",
       "E.gxr",
       "Extension E-N:loadpriority=1\n" + B + ":IID_IA\ncom/tavoware/bind/BinderBase.class\nN\n"
       "Extension E-O:loadpriority=1\n" + B + ":IID_IA\ncom/tavoware/bind/BinderBase.class\nO\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome run = Register(c.text);
    ASSERT_FALSE(run.failed) << run.printed;
    EXPECT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[c.file], c.entries);
  }
}

}  // namespace
