// Building a definition through IGXParser's builder steps: the steps'
// edges, a definition built from nothing generating as its text does, a
// method added inside a parsed interface, and Reset with elements the
// parser still holds.
#include "model_test_support.h"
#include "parsed_fixture.h"

namespace tidlobjtest {
namespace {

// BuildTool makes this same definition by calls, so a change to a name, uuid, type or direction
// here has to be made there too. The resuming test also relies on the layout: ITool is the first
// interface of the first module and has one method.
constexpr const char* kTool = R"(interface IGXObject { };
module Kit {
  [object, uuid(22222222-2222-3333-4444-555555555555)]
  interface ITool : IGXObject {
    HRESULT Use([in] long a, [out] long* b);
  };
};
)";

TEST(TidlObjBuilder, StepEdges) {
  Initialised module;
  tidlobj::GXParser* p = module.parser.get();
  char empty[] = "";
  GXPtr<IGXMod> mod;
  EXPECT_EQ(p->PushUnit(), GX_OK);
  EXPECT_EQ(p->PushUnit(), GX_OK);
  tidl::C_TranslationUnit* unit = p->State()->session.parser->GetUnit();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(p->PushUnit(), GX_OK);
  EXPECT_EQ(p->State()->session.parser->GetUnit(), unit) << "a second PushUnit keeps the unit";
  EXPECT_EQ(p->ResetNameSpace(), GX_OK);

  // GoogleTest allows one stderr capture at a time, so each capture is ended by GetCapturedStderr
  // before the next begins; the returned text is dropped.
  testing::internal::CaptureStderr();
  EXPECT_EQ(p->PushModule(empty, mod.put()), kRefused);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(mod);
  EXPECT_EQ(ErrorOf(static_cast<IGXParser*>(p)).code, 0u);
  char kit[] = "Kit";
  ASSERT_EQ(p->PushModule(kit, mod.put()), GX_OK);
  // One push is followed by two pops. The first pop leaves Kit for the unit, and the second has
  // nothing further out to go to, so it gives the unit again instead of failing.
  ASSERT_EQ(p->PushNameSpace(ScopeOf(mod.get()).get()), GX_OK);
  GXPtr<IGXNameSpace> first, second;
  EXPECT_EQ(p->PopNameSpace(first.put()), GX_OK);
  EXPECT_EQ(p->PopNameSpace(second.put()), GX_OK);
  EXPECT_EQ(tidlobj::G_GetVoidProxy(first.get()), tidlobj::G_GetVoidProxy(second.get())) << "no stack";
  // The cast matters: the proxy is an untyped address, and a base class part may sit at another
  // address than the whole unit, so the C_NameSpace part is what is compared.
  EXPECT_EQ(tidlobj::G_GetVoidProxy(first.get()), static_cast<tidl::C_NameSpace*>(unit));

  // The current name: SetTheCurrentName takes "", PushName refuses it.
  EXPECT_EQ(p->SetTheCurrentName(empty), GX_OK);
  ASSERT_TRUE(p->State()->session.parser->Builder().name);
  EXPECT_EQ(p->State()->session.parser->Builder().name->str(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(p->PushName(empty), kRefused);
  testing::internal::GetCapturedStderr();

  // An unknown spelling is no error: "char*" gives GX_OK with row -1, so a caller has to test the
  // index and not the result code. The index starts at 99 so that a call that wrote nothing would
  // be noticed.
  struct Index {
    const char* name;
    long row;
  } rows[] = {{"const octet", 38}, {"char", 0}, {"char*", -1}, {"long", tidl::Scalar_long}};
  for (const Index& r : rows) {
    long index = 99;
    char name[16];
    std::snprintf(name, sizeof name, "%s", r.name);
    EXPECT_EQ(p->GetScalarIndex(name, &index), GX_OK);
    EXPECT_EQ(index, r.row) << r.name;
  }

  // Blanks and tabs inside the text are dropped, while braces make it refused. A null `kept` marks
  // a refused row, whose buffer is not compared.
  struct Guid {
    const char* text;
    HRESULT code;
    const char* kept;
  } guids[] = {
      {"{22222222-2222-3333-4444-555555555555}", kRefused, nullptr},
      {"22222222-2222-3333-4444-555555555555", GX_OK, "22222222-2222-3333-4444-555555555555"},
      {" 22222222-2222 -3333-\t4444-555555555555\t", GX_OK, "22222222-2222-3333-4444-555555555555"},
  };
  for (const Guid& g : guids) {
    char text[64], buffer[64] = "unwritten";
    std::snprintf(text, sizeof text, "%s", g.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p->PopGUID(text, buffer, sizeof buffer), g.code) << g.text;
    testing::internal::GetCapturedStderr();
    if (g.kept) {
      EXPECT_STREQ(buffer, g.kept);
    }
  }
  char guid[] = "22222222-2222-3333-4444-555555555555";
  char small[4] = "abc";
  EXPECT_EQ(p->PopGUID(guid, nullptr, 8), kRefused) << "a null buffer";
  EXPECT_EQ(p->PopGUID(guid, small, 0), GX_OK);
  EXPECT_STREQ(small, "abc") << "size 0 writes nothing";
  char part[] = "com", dot = '.', two[] = "kit";
  char name[32];
  EXPECT_EQ(p->PopPackage2(part, name, sizeof name), GX_OK);
  EXPECT_EQ(p->PopPackage(reinterpret_cast<unsigned char*>(&dot), two, name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "com.kit");
  EXPECT_EQ(p->PopPackage2(part, nullptr, 4), kRefused);

  GXPtr<IGXTypeDecl> decl;
  // Valid rows are 0 to 38, so 39 is the first one refused, and 38, the row GetScalarIndex gave
  // for "const octet", is the last one taken.
  EXPECT_EQ(p->NewScalarTypeDecl(39, 0, decl.put()), kRefused) << "past the 39 rows";
  EXPECT_EQ(p->NewScalarTypeDecl(38, 0, decl.put()), GX_OK);
  unsigned long tag = 0;
  EXPECT_EQ(decl->GetTypeTag(&tag), GX_OK);
  EXPECT_EQ(tag, static_cast<unsigned long>(tidl::TT_Scalar));
  // A declaration the parser holds is no return type: it is placed first.
  char use[] = "Use";
  EXPECT_EQ(p->PushMethod(decl.get(), use), kRefused);
}

// Generates `kTool` built step by step, as the grammar's steps build it.
std::map<std::string, std::string> BuildTool(Reader& r) {
  tidlobj::GXParser* p = r.module.parser.get();
  char name[64];
  // The steps take a mutable char*, so literals are copied into one shared buffer. Each call
  // overwrites the previous text: use it once per step and do not keep the pointer. Text beyond 63
  // characters would be cut; the uuid needs 36.
  auto text = [&](const char* t) {
    std::snprintf(name, sizeof name, "%s", t);
    return name;
  };
  EXPECT_EQ(p->PushUnit(), GX_OK);
  EXPECT_EQ(p->ResetNameSpace(), GX_OK);
  // IGXObject is opened and closed before Kit is pushed, which places it at the unit's level as in
  // kTool and has it declared before ITool names it as a super.
  EXPECT_EQ(p->PushInterface(text("IGXObject"), nullptr), GX_OK);
  GXPtr<IGXIDLInterface> base;
  EXPECT_EQ(p->PopInterface(base.put()), GX_OK);
  GXPtr<IGXMod> kit;
  EXPECT_EQ(p->PushModule(text("Kit"), kit.put()), GX_OK);
  EXPECT_EQ(p->PushNameSpace(ScopeOf(kit.get()).get()), GX_OK);
  GXPtr<IGXDecorations> d;
  // The decorations are pushed before the interface they belong to and popped after PushInterface
  // has run, so they are the current ones while ITool is made.
  EXPECT_EQ(p->PushDecorations(d.put()), GX_OK);
  EXPECT_EQ(d->SetFlag(tidl::DEC_object, 1), GX_OK);
  // SetUUID stores the text without setting a flag, so DEC_uuid is set by a call of its own.
  EXPECT_EQ(d->SetUUID(text("22222222-2222-3333-4444-555555555555")), GX_OK);
  EXPECT_EQ(d->SetFlag(tidl::DEC_uuid, 1), GX_OK);
  GXPtr<IGXStringList> supers;
  EXPECT_EQ(p->PushStringList(supers.put()), GX_OK);
  EXPECT_EQ(p->PopStringList(text("IGXObject"), supers.put()), GX_OK);
  EXPECT_EQ(p->PushInterface(text("ITool"), supers.get()), GX_OK);
  GXPtr<IGXDecorations> done;
  EXPECT_EQ(p->PopDecorations(done.put()), GX_OK);
  GXPtr<IGXTypeDecl> hresult, placed;
  EXPECT_EQ(p->NewScalarTypeDecl(tidl::Scalar_HRESULT, 0, hresult.put()), GX_OK);
  // A return type takes two steps: NewScalarTypeDecl makes a declaration the parser holds, and
  // PopTypeDecl places it. PushMethod gets the placed one, as it refuses the other.
  EXPECT_EQ(p->PopTypeDecl(hresult.get(), 0, placed.put()), GX_OK);
  EXPECT_EQ(p->PushMethod(placed.get(), text("Use")), GX_OK);
  EXPECT_EQ(p->PushParamList(), GX_OK);
  // The star of `long* b` travels as the symbol's indirection, not in the type: both parameters
  // use the plain `long` row, and only b passes IND_Pointer to PopSymbol.
  struct Param {
    const char* name;
    int direction;
    unsigned long indirection;
  } params[] = {{"a", tidl::DEC_in, 0}, {"b", tidl::DEC_out, tidl::IND_Pointer}};
  for (const Param& param : params) {
    GXPtr<IGXDecorations> pd;
    // Each parameter gets decorations of its own, pushed before its type and symbol are made and
    // popped after PopParameter has run.
    EXPECT_EQ(p->PushDecorations(pd.put()), GX_OK);
    EXPECT_EQ(pd->SetFlag(param.direction, 1), GX_OK);
    GXPtr<IGXTypeDecl> type;
    long row = -1;
    EXPECT_EQ(p->GetScalarIndex(text("long"), &row), GX_OK);
    EXPECT_EQ(p->NewScalarTypeDecl(row, 0, type.put()), GX_OK);
    GXPtr<IGXSymbol> symbol;
    EXPECT_EQ(p->PopSymbol(type.get(), text(param.name), param.indirection, symbol.put()), GX_OK);
    GXPtr<IGXParameter> parameter;
    EXPECT_EQ(p->PopParameter(symbol.get(), parameter.put()), GX_OK);
    EXPECT_EQ(p->PopDecorations(done.put()), GX_OK);
  }
  GXPtr<IGXParameterList> list;
  EXPECT_EQ(p->PopParamList(list.put()), GX_OK);
  GXPtr<IGXMethod> method;
  EXPECT_EQ(p->PopMethod(list.get(), nullptr, method.put()), GX_OK);
  GXPtr<IGXIDLInterface> tool;
  EXPECT_EQ(p->PopInterface(tool.put()), GX_OK);
  GXPtr<IGXIDLInterface> found;
  EXPECT_EQ(p->LookupInterface(text("ITool"), found.put()), GX_OK);
  // Lookup returns a second wrapper, so the wrapper addresses differ; the equal proxies show that
  // both stand for one model object.
  EXPECT_TRUE(found && found.get() != tool.get());
  EXPECT_EQ(tidlobj::G_GetVoidProxy(found.get()), tidlobj::G_GetVoidProxy(tool.get()));
  return r.Generate();
}

TEST(TidlObjBuilder, ADefinitionBuiltStepByStepGeneratesAsItsText) {
  TempDir dir;
  fsm::path file = dir.path / "tool.idl";
  std::ofstream(file) << kTool;
  std::map<std::string, std::string> expected = Reader(file).Generate();
  ASSERT_FALSE(expected.empty());
  TempDir empty;
  fsm::path none = empty.path / "built.idl";
  std::ofstream(none) << "\n";
  Reader r(none);  // an empty file: SetFile names the unit's input
  std::map<std::string, std::string> built = BuildTool(r);
  // The whole maps are compared first, which also catches surplus files. The loop then names the
  // file that differs; it has to come second, as built[name] inserts an empty entry for a missing
  // name.
  EXPECT_TRUE(built == expected) << r.lastError;
  for (const auto& [name, bytes] : expected)
    EXPECT_EQ(built[name], bytes) << name;
}

// Inside a parsed interface: the method added by the steps is written by
// -gih as if it had been in the file.
TEST(TidlObjBuilder, ResumingInsideAParsedInterface) {
  TempDir dir;
  fsm::path file = dir.path / "tool.idl";
  std::ofstream(file) << kTool;
  Reader r(file);
  ASSERT_TRUE(r.parsed);
  tidlobj::GXParser* p = r.module.parser.get();
  GXPtr<IGXIDLInterface> tool = At<IGXIDLInterface>(InterfacesOf(r.unit.get(), 0).get(), 0);
  GXPtr<IGXModList> modules;
  ASSERT_EQ(r.unit->GetModules(modules.put()), GX_OK);
  ASSERT_EQ(p->SetTheCurrentNameSpace(ScopeOf(At<IGXMod>(modules.get(), 0).get()).get()), GX_OK);
  // PushMethod has no argument for the interface, so the parser's current interface decides where
  // the method goes; the name space around it is set first.
  ASSERT_EQ(p->SetTheCurrentInterface(tool.get()), GX_OK);
  char name[] = "Added";
  GXPtr<IGXTypeDecl> type, placed;
  ASSERT_EQ(p->NewScalarTypeDecl(tidl::Scalar_HRESULT, 0, type.put()), GX_OK);
  ASSERT_EQ(p->PopTypeDecl(type.get(), 0, placed.put()), GX_OK);
  ASSERT_EQ(p->PushMethod(placed.get(), name), GX_OK);
  // Opening and closing the list with nothing between gives a method without parameters, which the
  // header shows as "Added(void)".
  ASSERT_EQ(p->PushParamList(), GX_OK);
  GXPtr<IGXParameterList> list;
  ASSERT_EQ(p->PopParamList(list.put()), GX_OK);
  GXPtr<IGXMethod> method;
  ASSERT_EQ(p->PopMethod(list.get(), nullptr, method.put()), GX_OK);
  EXPECT_EQ(SizeOf(MethodsOf(tool.get()).get()), 2u);
  // A list the parser no longer holds is no one's to give again.
  EXPECT_EQ(p->PopMethod(list.get(), nullptr, method.put()), kRefused);
  std::map<std::string, std::string> files = r.Generate();
  ASSERT_TRUE(files.count("ITool.h")) << r.lastError;
  EXPECT_NE(files["ITool.h"].find("Added(void)"), std::string::npos) << files["ITool.h"];
}

// Reset drops what the parser still holds: every wrapper of it answers
// GXE_NOTAVAILABLE; what was placed stays.
TEST(TidlObjBuilder, ResetEndsTheWrappersOfHeldElements) {
  Initialised module;
  tidlobj::GXParser* p = module.parser.get();
  ASSERT_EQ(p->PushUnit(), GX_OK);
  ASSERT_EQ(p->ResetNameSpace(), GX_OK);
  GXPtr<IGXDecorations> d;
  GXPtr<IGXStringList> names;
  GXPtr<IGXTypeDecl> decl;
  GXPtr<IGXTypeDeclList> raises;
  char text[] = "IBase";
  ASSERT_EQ(p->PushDecorations(d.put()), GX_OK);
  ASSERT_EQ(p->PushStringList(names.put()), GX_OK);
  ASSERT_EQ(p->PopStringList(text, names.put()), GX_OK);
  ASSERT_EQ(p->NewTypeDecl(text, 0, decl.put()), GX_OK);
  ASSERT_EQ(p->PopExceptionList(raises.put()), GX_OK);
  ASSERT_EQ(raises->Append(decl.get()), GX_OK) << "a list of references takes any";
  ASSERT_EQ(p->Reset(), GX_OK);
  char buffer[16];
  unsigned long n = 0;
  char yes = 0;
  EXPECT_EQ(d->GetUUID(buffer, sizeof buffer), kRefused);
  EXPECT_EQ(names->GetSize(&n), kRefused);
  EXPECT_EQ(decl->GetIndirection(&n), kRefused);
  EXPECT_EQ(raises->GetSize(&n), kRefused);
  // Asking the wrapper for another interface still works after Reset; the call made through it is
  // what is refused.
  EXPECT_EQ(FaceOf<IGXTypeSpec>(decl.get(), IID_IGXTypeSpec)->IsImported(&yes), kRefused);
}

}  // namespace
}  // namespace tidlobjtest
