// The Java extension's class files of -gjd (the base class _<N>.java) and
// -gjs (the user class <N>.java): golden files of each kind of class and
// package, javac over every class with the Java interfaces of the same
// run, a table of method forms, a kept user class, and the errors that
// leave no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "javac_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

fs::path Data() { return SourceDir() / "core/tools/tidl/tests/data/java_ext"; }

// The service interfaces as small as the classes need them. IUnknown and
// IObject are the runtime's own Java interfaces (stand-ins), so IGXObject
// extends IObject in Java.
const std::string kBase =
    "[no_java_interface_gen] interface IUnknown { };\n"
    "[no_java_interface_gen] interface IObject { };\n"
    "interface IGXObject : IUnknown, IObject { };\n"
    "interface IGXModule : IGXObject { };\n"
    "interface IGXObjectEvaluation : IGXObject { };\n"
    "interface IGXJavaObjectEvaluation : IGXObject { };\n"
    "interface IGXJavaCreateIntrospection : IGXObject {\n"
    "  IGXObject* CreateIntrospectObject([in] LPSTR methodname, [in] IGXObject* ParamObj); };\n"
    "interface IGXJavaPoolObject : IGXObject { void setPoolObjectDirty(); HRESULT isDirty([out] boolean* dirty); };\n";
const std::string kGlobal = "global [extension_name(Shop), extension_language(java_code)]\n";

// The golden name is also the directory below expected that holds the files of that kind; the text
// is a complete definition.
struct Kind {
  const char* golden;
  std::string text;
};
// Several tests take Kinds()[2], the Book class in package a.b.c, by position, so a new kind
// belongs at the end. The list is built on the first call, after the strings at namespace scope it
// is put together from.
const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"shop", kGlobal + kBase + ReadFile(Data() / "shop.idl")},
      // Outside any module and package, no module class: the module field
      // is the runtime's IModule.
      {"no_package", kGlobal + kBase +
                         "interface IThing : IGXObject { HRESULT Touch([in] long by); };\n"
                         "[uuid(5A200001-0000-0000-0000-000000000000)] coclass Thing { interface IThing; };\n"},
      // A package of three parts: the base package a.b._c.
      {"nested", kGlobal + kBase +
                     "[package(a.b.c)] module Ledger { interface ILedger : IGXObject { HRESULT Post([in] long n); };\n"
                     "[uuid(5A200002-0000-0000-0000-000000000000)] coclass Book { interface ILedger; }; };\n"},
      // In the system's package GXOrders is written as Orders.
      {"system", kGlobal + kBase +
                     "[package(com.tavoware.kit)] module Kit { interface IKit : IGXObject { void Go(); };\n"
                     "[uuid(5A200003-0000-0000-0000-000000000000)] coclass GXOrders { interface IKit; }; };\n"},
  };
  return kinds;
}

// Asks for the user class and the base class together, without notices, so that what is printed
// can be compared whole with an expected error. Tests of the notices call GenerateText themselves
// and leave out quiet.
Outcome Classes(const std::string& text, Switches more = {}) {
  Switches switches = {&S::genJavaDLMStub, &S::genJavaDLMBase, &S::quiet};
  switches.insert(switches.end(), more.begin(), more.end());
  return GenerateText(text, switches, {}, {}, true);
}

const std::vector<fs::path> kStandIns = {SourceDir() / "core/tools/tidl/tests/standin/java",
                                         SourceDir() / "core/tools/tidl/tests/standin/java_ext"};

TEST(JavaExtension, GoldenFilesByKind) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.golden);
    Outcome run = Classes(kind.text);
    ASSERT_FALSE(run.failed) << run.printed;
    CheckGolden(run.files, Data() / "expected" / kind.golden);
  }
}

// javac takes every user and base class with the Java interfaces of its
// definition: each class implements its interfaces, once per method.
TEST(JavaExtension, JavacCompilesEveryClass) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.golden);
    // The classes name the interfaces of their definition, so those are generated in the same run
    // for javac to find.
    Outcome run = Classes(kind.text, {&S::genJavaInterface});
    ASSERT_FALSE(run.failed) << run.printed;
    ExpectJavacCompiles(run.files, kStandIns);
  }
}

// The option alone writes its file alone; the user class comes first.
TEST(JavaExtension, EachOptionItsFileAndTheNotices) {
  const std::string& text = Kinds()[2].text;
  Outcome base = GenerateText(text, {&S::genJavaDLMBase, &S::quiet}, {}, {}, true);
  ASSERT_FALSE(base.failed) << base.printed;
  // One file in all, so the base option has not written Book.java as well.
  EXPECT_EQ(base.files.size(), 1u);
  EXPECT_TRUE(base.files.count("_Book.java"));
  Outcome loud = GenerateText(text, {&S::genJavaDLMStub, &S::genJavaDLMBase}, {}, {}, true);
  EXPECT_EQ(loud.printed, "creating Book.java\ncreating _Book.java\n");
}

// A user class the developer has edited stays byte for byte, with the
// notice; the base class is written again.
TEST(JavaExtension, AnEditedUserClassIsKept) {
  // The text mixes a CRLF and a bare LF, so rewriting the file with uniform line ends would show
  // as a difference.
  const std::string edited = "// mine\r\npublic class Book { int n; }\n";
  Outcome run = GenerateText(
      Kinds()[2].text, {&S::genJavaDLMStub, &S::genJavaDLMBase},
      [&] {
        // Binary mode keeps a platform that translates line ends from changing the text before the
        // run starts. The name is relative, so this relies on being called with the output
        // directory as the current one.
        std::ofstream out("Book.java", std::ios::binary);
        out << edited;
      },
      {}, true);
  ASSERT_FALSE(run.failed) << run.printed;
  EXPECT_EQ(run.files["Book.java"], edited);
  EXPECT_TRUE(run.files.count("_Book.java"));
  EXPECT_NE(run.printed.find("Book.java"), std::string::npos) << run.printed;
  EXPECT_NE(run.printed.find("creating _Book.java"), std::string::npos) << run.printed;
}

// One interface method and its entry in a class of the shop module (whose
// module class is ShopModule), and the lines its base and user classes
// must hold.
TEST(JavaExtension, MethodForms) {
  // The strings in base and user may stand anywhere in _Worker.java and Worker.java. Those in
  // notInBase are looked for only among the bodies of IWork, and cases that forbid nothing leave
  // the field out.
  struct Case {
    const char* what;
    std::string method;  // declared in IWork
    std::string entry;   // IWork's entry of the class Worker
    std::vector<std::string> base;
    std::vector<std::string> user;
    std::vector<std::string> notInBase = {};
  };
  // The bracket is left open: each entry closes it at once or first adds more attributes, such as
  // keep_pooled_object.
  const std::string pooled = "[java_class(shop.Order), object_pool_name(P)";
  // Locals are numbered by position in the IDL, hidden parameters included: in Join, h is number
  // 0, so a and b are _in1 and _in2 and _in0 must not appear. Scalars are passed on under their
  // own names, without proxies. In GetOrder the id is boxed into a one-element paramStack, the
  // user class gets GetOrderIntrospection instead, which returns the introspection interface, and
  // the result is wrapped in _shop._Order. Without object_pool_name only the wrapping is left, and
  // a java_class without a dot gets neither.
  const std::vector<Case> cases = {
      {"no parameters", "HRESULT Ping();", "",
       {"\tpublic int Ping()\n\t{\n", "\t\t\t\t_out=_interface.Ping();\n", "\t\treturn ret;\n"},
       {"\t\tSystem.out.println(\"No implementation for Worker::Ping\");\n\t\treturn 0;\n\t}\n"}},
      {"void: no result kept, the call a statement", "void Stop();", "",
       {"\t\t\t\t_interface.Stop();\n"},
       {"\t\tSystem.out.println(\"No implementation for Worker::Stop\");\n\t}\n"},
       {" ret=", "_out", "assign out parameter", "return ret;"}},
      {"two object parameters and a hidden first one",
       "HRESULT Join([in, hide] long h, [in] IOrder* a, [in] IOrder* b);", "",
       {"\t\t\tshop.IOrder _in1=null;\n", "\t\t\tshop.IOrder _in2=null;\n", "_out=_interface.Join(_in1, _in2);\n",
        "\t\t\tif(_proxy2!=null) {\n\t\t\t\t_proxy2.returnProxy();\n"},
       {"\tpublic int Join(\n\t\tshop.IOrder a,\n\t\tshop.IOrder b)\n"},
       {"_in0"}},
      {"scalars", "HRESULT Mix([in] short s, [in] boolean f, [in] LPSTR t);", "",
       {"_out=_interface.Mix(s, f, t);\n"}, {"\tpublic int Mix(\n\t\tshort s,\n\t\tboolean f,\n\t\tjava.lang.String t)\n"},
       {"_proxy"}},
      {"the worked example: a pooled order by id", "HRESULT GetOrder([in] long id, [out] IOrder** order);",
       "GetOrder(" + pooled + "] order);",
       {"\t\t\t\tObject[] paramStack= new Object[1];\n\t\t\t\tparamStack[0] = new Integer(id);\n\n",
        "\t\tshop.IOrderIntro _out = null;\n",
        "createIntrospectObject(\"GetOrder\", new com.tavoware.ObjectHolder(paramStack));\n",
        "\t\t\t\tret=new _shop._Order(m_Module, m_Module.m_ServiceId, _out, _pool, \"\", false, null, null);\n",
        "_poolMgr.createObjectPool(\"P\", null, (com.tavoware.IJavaObjectEvaluation)this);\n"},
       {"\tpublic shop.IOrderIntro GetOrderIntrospection(\n\t\tint id)\n"}},
      {"an entry without object_pool_name: delegated, then wrapped", "HRESULT Plain([out] IOrder** o);",
       "Plain([java_class(shop.Order)] o);",
       {"_out=_interface.Plain();\n", "\t\t\t\tret=new _shop._Order(m_Module, m_Module.m_ServiceId, _out, null, null);\n"},
       {},
       {"paramStack", "assign out parameter"}},
      {"a java_class without a dot: neither pooled nor wrapped", "HRESULT Flat([out] IOrder** o);",
       "Flat([java_class(Order), object_pool_name(P)] o);", {"// assign out parameter\n"}, {}, {"_pool", "wrap out"}},
      {"pooled_no_reuse and keep_pooled_object", "HRESULT Keep([out] IOrder** o);",
       "[pooled_no_reuse, keep_pooled_object] Keep(" + pooled + ", keep_pooled_object, pooled_object_name(k)] o);",
       {"\t\t\t// Set Pool Object NoReuse\n\t\t\tif (!error) {\n"
        "\t\t\t\t((com.tavoware.IJavaPoolObject)_interface).setPoolObjectDirty();\n",
        ", _out, _pool, \"k\", true, null, null);\n", "\t\t\tsetNoReturn();\n\t\t\treturnProxy();\n"},
       {}},
      {"uses_pooled_object with pooled_inparam, object_pool_config",
       "HRESULT Lend([in] IOrder* from, [out] IOrder** o);",
       "[uses_pooled_object(db), pooled_inparam(from)] Lend(" + pooled +
           ", object_pool_config(\"n=2\"), uses_pooled_object(db), pooled_inparam(from)] o);",
       {"\t\t\t\t\t_resource = _proxy0.getResource(\"db\");\n", "\"P\", \"n=2\", (com.tavoware.IJavaObjectEvaluation)",
        ", false, \"db\", _resource);\n", "\t\t\t\tsetResource(\"db\", _proxy0.getResource(\"db\"));\n"},
       {"\t\treturn LendIntrospection(\n\t\t(shop.IOrder)(((Object[])(((com.tavoware.ObjectHolder)ParamObj).m_Obj))[0])\n"
        "\t\t\t);\n"}},
      {"four semicolons: not written", "HRESULT Gone();;;;", "", {}, {}, {"Gone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The surrounding classes are there for the cases: Order has the pooled_introspection entry a
    // pooled method requires, ShopModule has the wrapper_uuid asked of a module object, and
    // Worker's second entry puts a section after IWork's that marks where it ends. An empty entry
    // leaves IWork's braces empty, so the method gets the default form.
    const std::string text = kGlobal + kBase +
                             "[package(shop)] module Shop {\n"
                             "interface IOrder : IGXObject { }; interface IOrderIntro : IGXObject { };\n"
                             "interface IWork : IGXObject { " + c.method + " };\n"
                             "[uuid(5A300001-0000-0000-0000-000000000000), wrapper_uuid(12345678-0000-0000-0000-000000000000)]\n"
                             "coclass ShopModule { interface IGXModule; };\n"
                             "[uuid(5A300002-0000-0000-0000-000000000000)]\n"
                             "coclass Order { interface IOrder; [pooled_introspection] interface IOrderIntro; };\n"
                             "[uuid(5A300003-0000-0000-0000-000000000000)]\n"
                             "coclass Worker { interface IWork { " + c.entry + " }; interface IGXJavaCreateIntrospection; };\n"
                             "};\n";
    Outcome run = Classes(text);
    ASSERT_FALSE(run.failed) << run.printed;
    // A file that was not written reads as an empty string here, because operator[] inserts one,
    // and the lines expected of it are then reported missing.
    const std::string& base = run.files["_Worker.java"];
    const std::string& user = run.files["Worker.java"];
    for (const std::string& line : c.base) EXPECT_NE(base.find(line), std::string::npos) << line << "\n" << base;
    for (const std::string& line : c.user) EXPECT_NE(user.find(line), std::string::npos) << line << "\n" << user;
    // What must not be there is looked for in IWork's section alone.
    const size_t from = base.find("// Method bodies for interface: IWork");
    const std::string section = base.substr(from, base.find("// Method bodies for interface: IGX") - from);
    for (const std::string& line : c.notInBase) EXPECT_EQ(section.find(line), std::string::npos) << line << "\n" << section;
  }
}

TEST(JavaExtension, ErrorsLeaveNoFile) {
  // Wraps the classes of a case in a module whose Lend method has one object parameter in and one
  // out, which is what the pooling attributes refer to.
  auto unit = [](const std::string& module) {
    return kGlobal + kBase + "[package(shop)] module Shop {\n"
                             "interface IOrder : IGXObject { }; interface IOrderIntro : IGXObject { };\n"
                             "interface IWork : IGXObject { HRESULT Lend([in] IOrder* from, [out] IOrder** o); };\n" +
           module + "};\n";
  };
  // A correct pooled class, so the cases that use it fail only for the attribute under test. The
  // case about the missing introspection entry declares an Order of its own instead.
  const std::string order = "[uuid(5A300002-0000-0000-0000-000000000000)] coclass Order { interface IOrder; "
                            "[pooled_introspection] interface IOrderIntro; };\n";
  // Only the head of the class; each case adds the body with the entry it gets wrong.
  const std::string worker = "[uuid(5A300003-0000-0000-0000-000000000000)] coclass Worker ";
  struct Case {
    const char* what;
    std::string text;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"a service class without wrapper_uuid",
       unit("[uuid(5A300001-0000-0000-0000-000000000000)] coclass ShopModule { interface IGXModule; interface IWork; };\n"),
       "error: coclass ShopModule is the extension's module object, so it needs wrapper_uuid\n"},
      {"pooled_inparam naming no parameter",
       unit(order + worker + "{ interface IWork { Lend([java_class(shop.Order), uses_pooled_object(db), "
                             "pooled_inparam(nobody)] o); }; };\n"),
       "error: method Lend of IWork: uses_pooled_object takes its resource from the in object named by "
       "pooled_inparam, but nobody names no in object parameter\n"},
      {"a method's uses_pooled_object without pooled_inparam",
       unit(order + worker + "{ interface IWork { [uses_pooled_object(db)] Lend; }; };\n"),
       "error: method Lend of IWork: uses_pooled_object takes its resource from the in object named by "
       "pooled_inparam, but it has no pooled_inparam\n"},
      {"a pooled method whose class has no introspection entry",
       unit("[uuid(5A300002-0000-0000-0000-000000000000)] coclass Order { interface IOrder; };\n" + worker +
            "{ interface IWork { Lend([java_class(shop.Order), object_pool_name(P)] o); }; };\n"),
       "error: coclass Worker, method Lend: class Order has no interface entry marked pooled_introspection\n"},
      {"a package part that is no identifier",
       kGlobal + kBase + "[package(shop.\"a;b\")] module Shop { interface IWork : IGXObject { };\n" + worker +
           "{ interface IWork; }; };\n",
       "error: \"a;b\" cannot name an output file: it must be a plain identifier\n"},
      {"two classes at one path",
       kGlobal + kBase + "[package(com.tavoware.kit)] module Kit { interface IWork : IGXObject { };\n"
                         "[uuid(5A300004-0000-0000-0000-000000000000)] coclass GXWork { interface IWork; };\n"
                         "[uuid(5A300005-0000-0000-0000-000000000000)] coclass Work { interface IWork; }; };\n",
       "Work.java would be written a second time; dir/t.idl (12) wrote it first\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The printed text is compared whole, so a second message or a stray notice fails the case
    // too.
    ExpectFailedLeavingNothing(Classes(c.text), c.printed);
  }
}

// The user class beside the Java wrapper in one run of the program: both
// are <N>.java, so -gjs with -gjw (in either order) is 0x80390046 with
// status 1 and no file, an edited user class left as it was; the base
// class beside the wrapper has a path of its own and both are written.
TEST(JavaExtension, UserClassBesideTheJavaWrapper) {
  const std::string edited = "// mine\npublic class Book { }\n";
  // The files are listed in byte order, capitals before the underscore and that before small
  // letters, to match the sorted listing below. The definition t.idl is part of each list because
  // it lies in the same directory.
  const struct {
    const char* options;
    bool userClassThere;
    int status;
    std::vector<std::string> files;
  } cases[] = {
      {"-gjs -gjw", false, 1, {"t.idl"}},
      {"-gjw -gjs", false, 1, {"t.idl"}},
      {"-gjs -gjw", true, 1, {"Book.java", "t.idl"}},
      {"-gjd -gjw", false, 0, {"Book.java", "_Book.java", "native_Book.cpp", "t.idl"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.options) + (c.userClassThere ? ", an edited Book.java there" : ""));
    // Each case gets a new directory, so the listing shows just what was put there and what this
    // run left.
    NameableDir dir;
    // The stream is a temporary and is closed at the end of the statement, so the text is on disk
    // before the program starts.
    std::ofstream(dir.path / "t.idl") << Kinds()[2].text;
    if (c.userClassThere) std::ofstream(dir.path / "Book.java") << edited;
    ProgramRun run = RunTidl(std::string("-Q ") + c.options + " t.idl", dir.path);
    EXPECT_EQ(run.status, c.status) << run.out;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path)) files.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before the comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files);
    if (c.status == 1) {
      EXPECT_NE(run.out.find("error: Book.java would be written a second time; t.idl (12) wrote it first"),
                std::string::npos)
          << run.out;
    } else {
      EXPECT_EQ(run.out, "");
      // Without -gjs the Book.java here is the wrapper, recognised by its native methods, while
      // the base class goes to _Book.java.
      EXPECT_NE(ReadFile(dir.path / "Book.java").find("native"), std::string::npos);
      EXPECT_NE(ReadFile(dir.path / "_Book.java").find("class _Book"), std::string::npos);
    }
    if (c.userClassThere) {
      // The listing above shows only that the file is still there; this shows that its contents
      // were not touched by the failed run.
      EXPECT_EQ(ReadFile(dir.path / "Book.java"), edited);
    }
  }
}

}  // namespace
