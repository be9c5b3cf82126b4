// From Java over the real model: a definition file with the interfaces a
// bean builds on, an import, and a module of interfaces with methods and
// parameters and a coclass, through setFile, syntaxPhase, a bean compiler's
// marks, semanticPhase and generationPhase (the EJB stub generator on),
// then the tree walked; the natives' answers at the edges; an argument of
// the wrong class; a holder class that cannot be made; and Parser.create.
#include <gtest/gtest.h>

#include <unistd.h>

#include "gx/ptr.h"
#include "jbtidl.h"
#include "tidl_probe.h"

namespace jbtidltest {
namespace {

// The interfaces a bean builds on, as a bean compiler's class path gives them.
constexpr const char* kEjbBase =
    "interface IGXObject { };\n"
    "[package(java.lang)] module lang { interface Throwable : IGXObject { }; };\n"
    "[package(java.io)] module io { interface Serializable : IGXObject { }; };\n"
    "[package(java.rmi)] module rmi { interface Remote : IGXObject { };\n"
    "  interface RemoteException { }; };\n"
    "[package(javax.ejb)] module ejb {\n"
    "  interface CreateException { }; interface FinderException { };\n"
    "  interface EJBHome : Remote { HRESULT remove([in] long handle) raises(RemoteException); };\n"
    "  interface EJBObject : Remote { HRESULT remove() raises(RemoteException); };\n"
    "  interface SessionBean : IGXObject { void ejbRemove(); void ejbActivate(); };\n"
    "  interface EntityBean : IGXObject { void ejbLoad(); }; };\n";

// The shop: the bean base above, an import (recorded: the model's
// switches do not expand imports), and a module of interfaces and a coclass.
constexpr const char* kShop =
    "import \"types.idl\";\n"
    "[package(shop)] module shop {\n"
    "  [object, uuid(33333333-2222-3333-4444-555555555555), helpstring(\"Stock levels\")]\n"
    "  interface IStock : IGXObject { HRESULT Count([in] long item, [out] long* count); };\n"
    "  interface Cart : EJBObject { HRESULT add([in] long item) raises(RemoteException);\n"
    "    HRESULT put([in] long item, [in] LPSTR note) raises(RemoteException); };\n"
    "  interface CartHome : EJBHome { Cart* create() raises(CreateException, RemoteException); };\n"
    "  interface CartBean : SessionBean { void ejbCreate(); HRESULT add([in] long item);\n"
    "    HRESULT put([in] long item, [in] LPSTR note); };\n"
    "  [uuid(11111111-2222-3333-4444-555555555555)] coclass CartEJB { interface CartBean; };\n"
    "};\n";

class FromJava : public BridgeTest {
 protected:
  // The file goes through the phases once, generating into a directory of
  // its own; every test reads the model it left.
  static void SetUpTestSuite() {
    in = new TempDir;
    out = new TempDir;
    in->Write("types.idl", "typedef long Count;\n");
    const std::string shop = in->Write("shop.idl", std::string(kEjbBase) + kShop);
    const fs::path before = fs::current_path();
    fs::current_path(out->path);
    transcript = new std::string(Probe(EE(), "phases", shop.c_str()));
    fs::current_path(before);
  }
  static void TearDownTestSuite() {
    delete in;
    delete out;
    delete transcript;
  }

  static inline TempDir* in = nullptr;
  static inline TempDir* out = nullptr;
  static inline std::string* transcript = nullptr;
};

// The holder names the stubs generated, in order, and the other seven are
// empty; the tree is the file's, with what the semantic phase adds.
TEST_F(FromJava, ADefinitionFileThroughThePhasesAndItsTreeWalked) {
  EXPECT_EQ(*transcript,
            "setFile=true\n"
            "syntaxPhase=true\n"
            "semanticPhase=0\n"
            "generated=[ejb_stub_Cart.java][ejb_stub_CartHome.java][][][][][][][]\n"
            "import=\"types.idl\"\n"
            "module=lang package=java.lang\n"
            "module=io package=java.io\n"
            "module=rmi package=java.rmi\n"
            "module=ejb package=javax.ejb\n"
            "module=shop package=shop\n"
            "interface=IStock object=true uuid=33333333-2222-3333-4444-555555555555 help=Stock levels\n"
            "  method=Count(in long item, out long count) returns HRESULT\n"
            "interface=Cart object=false uuid= help=\n"
            "  method=add(in long item) returns HRESULT\n"
            "  method=put(in long item, in LPSTR note) returns HRESULT\n"
            "interface=CartHome object=false uuid= help=\n"
            "  method=create() returns Cart\n"
            "interface=CartBean no decorations\n"
            "  method=ejbCreate() returns void\n"
            "  method=add(in long item) returns HRESULT\n"
            "  method=put(in long item, in LPSTR note) returns HRESULT\n"
            "coclass=CartEJB uuid=11111111-2222-3333-4444-555555555555 bean=true\n"
            "  entry=CartBean -> CartBean\n"
            "module=types package=com.tavoware.types\n"
            "module=types package=com.tavoware.types\n");
  for (const char* name : {"ejb_stub_Cart.java", "ejb_stub_CartHome.java"})
    EXPECT_TRUE(fs::exists(out->path / name)) << name << " named, not written";
}

// Positions outside a list, two objects of one element, an element not
// held; the operations the model does not provide; texts longer than their
// buffers (2095 of a document, 511 of any other); the three names with an
// underscore; the model's code for a null argument, which its error natives
// tell; an error facility, which the model leaves unwritten, as "".
TEST_F(FromJava, AnswersAtTheEdges) {
  EXPECT_EQ(Probe(m_ee, "edges"),
            "elementAt(-1)=null\n"
            "elementAt(size)=null\n"
            "two objects=true\n"
            "read through the other=one element\n"
            "remove not held=false\n"
            "size kept=1\n"
            "unit getName=null\n"
            "unit setName=8024000d\n"
            "getFile=null\n"
            "getSwitch=false\n"
            "getPreprocessorSwitches=0\n"
            "getScalarIndex(nosuch)=-1\n"
            "getScalarIndex(long)=11\n"
            "getScalarIndex, no pointer=0\n"
            "facility=[]\n"
            "parser facility=[]\n"
            "document=0 2095\n"
            "help=0 511\n"
            "setHelpString(null)=0 []\n"
            "setIID_Is=0 riid\n"
            "setSize_Is=0 n\n"
            "setLength_Is=0 len\n"
            "append(null)=8024000d\n"
            "its error=-2145124339 8024000d\n"
            "lookupInterface(null)=null\n"
            "lookupInterface(nosuch)=null\n");
}

HObject* NewParser(ExecEnv* ee) {
  return GXJvmHandle<HObject>(reinterpret_cast<jobject>(execute_java_static_method(
      ee, FindClass(ee, "com/tavoware/ejbc/Parser", 1), "create", "()Lcom/tavoware/ejbc/Parser;")));
}

IUnknown* Identity(HObject* o) {
  return static_cast<IUnknown*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(o), IID_IUnknown));
}

// Each call makes a new Java object over the process's one parser.
TEST_F(FromJava, CreateGivesNewObjectsOfTheOneParser) {
  HObject* first = NewParser(m_ee);
  HObject* second = NewParser(m_ee);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(Env()->IsSameObject(first, second));
  GXPtr<IUnknown> a = GXPtr<IUnknown>::Adopt(Identity(first)), b = GXPtr<IUnknown>::Adopt(Identity(second));
  EXPECT_TRUE(a && a.get() == b.get());
  for (HObject* o : {first, second}) execute_java_dynamic_method(m_ee, o, "COMClear", "()I");
}

// When the holder cannot be made (its class is missing, or lacks a field),
// generationPhase gives null and stores nothing; the call itself answered 0.
template <gx::jb::shape::Name Class, gx::jb::shape::Name Last>
jobject GenerationInto(HObject* parser) {
  using Holder = gx::jb::tidl::TextHolder<Class, 256, "file1", "file2", "file3", "file4", "file5", "file6", "file7",
                                          "file8", Last>;
  return Native<&IGXParser::GenerationPhase, IGXParser, Holder, NoCheck, Buf, Size, Buf, Size, Buf, Size, Buf, Size,
                Buf, Size, Buf, Size, Buf, Size, Buf, Size, Buf, Size>::Run(GXJvmHandle<Hcom_tavoware_types_COM>(parser));
}

TEST_F(FromJava, AHolderThatCannotBeMadeGivesNull) {
  HObject* parser = NewParser(m_ee);
  ASSERT_NE(parser, nullptr);
  const fs::path before = fs::current_path();
  fs::current_path(out->path);
  EXPECT_EQ((GenerationInto<"com/tavoware/types/NoSuchHolder", "file9">(parser)), nullptr);
  EXPECT_FALSE(Env()->ExceptionCheck());
  EXPECT_EQ((GenerationInto<"com/tavoware/types/generationPhaseIParser", "file10">(parser)), nullptr);
  EXPECT_FALSE(Env()->ExceptionCheck());
  jobject made = GenerationInto<"com/tavoware/types/generationPhaseIParser", "file9">(parser);
  fs::current_path(before);
  ASSERT_NE(made, nullptr) << "the same call with the holder that exists";
  jfieldID last = Env()->GetFieldID(Env()->GetObjectClass(made), "file9", "Ljava/lang/String;");
  EXPECT_EQ(Text(GXJvmHandle<Hjava_lang_String>(Env()->GetObjectField(made, last))), "");
  execute_java_dynamic_method(m_ee, parser, "COMClear", "()I");
}


// An argument object of a class whose interface its native object does not
// answer reaches the operation as null: the model refuses it, and the
// reference the lookup took is given back.
TEST_F(FromJava, AnArgumentOfTheWrongClassIsPassedAsNull) {
  JNIEnv* env = Env();
  HObject* parser = NewParser(m_ee);
  ASSERT_NE(parser, nullptr);
  auto* methods = GXJvmHandle<HObject>(reinterpret_cast<jobject>(execute_java_static_method(
      m_ee, FindClass(m_ee, "gxtidltest/TidlProbe", 1), "methodsOf",
      "(Lcom/tavoware/ejbc/Parser;Ljava/lang/String;)Lcom/tavoware/ejbc/MethodList;", parser,
      env->NewStringUTF("Cart"))));
  ASSERT_NE(methods, nullptr);
  // A Method object over the parser, which answers no IGXMethod.
  IUnknown* unknown = Identity(parser);
  ASSERT_NE(unknown, nullptr);
  HObject* wrong = GXJavaConstructorCOM("com/tavoware/ejbc/Method", unknown);
  ASSERT_NE(wrong, nullptr);
  auto refs = [&] {
    unknown->AddRef();
    return unknown->Release();
  };
  const unsigned long before = refs();
  const auto code = static_cast<jint>(
      execute_java_dynamic_method(m_ee, methods, "appendnative", "(Lcom/tavoware/ejbc/Method;)I", wrong));
  EXPECT_EQ(code, static_cast<jint>(GXE_NOTAVAILABLE));
  EXPECT_EQ(refs(), before);
  for (HObject* o : {wrong, methods, parser}) execute_java_dynamic_method(m_ee, o, "COMClear", "()I");
  unknown->Release();
}

}  // namespace
}  // namespace jbtidltest
