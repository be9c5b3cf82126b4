// The member wrappers one behaviour at a time: the element lists' edges,
// the type family's views and answers, the direction tests, and the
// lookups of a coclass's entries (interface, method, parameter).
#include <functional>

#include "com/model.h"
#include "model/scalar_type_decl.h"
#include "model_test_support.h"
#include "parsed_fixture.h"

namespace tidlobjtest {
namespace {

// Walks from the unit to its first module, that module's first coclass and the first of its
// interface entries. The steps use EXPECT because the helper returns a value, so the input must
// really have a module with a coclass in front.
GXPtr<IGXIDLInterfaceSpec> FirstSpec(IGXTranslationUnit* unit) {
  GXPtr<IGXModList> modules;
  EXPECT_EQ(unit->GetModules(modules.put()), GX_OK);
  GXPtr<IGXClassList> classes;
  EXPECT_EQ(ScopeOf(At<IGXMod>(modules.get(), 0).get())->GetCoClasses(classes.put()), GX_OK);
  GXPtr<IGXIDLInterfaceSpecList> specs;
  EXPECT_EQ(At<IGXClass>(classes.get(), 0)->GetInterfaces(specs.put()), GX_OK);
  return At<IGXIDLInterfaceSpec>(specs.get(), 0);
}
GXPtr<IGXMethod> FirstMethod(IGXIDLInterface* item) { return At<IGXMethod>(MethodsOf(item).get(), 0); }
// The identity of an element. Two wrappers of one element have different addresses, so tests
// compare this pointer instead; it carries no type, and a caller that casts it must know which
// model class is behind the wrapper.
void* ModelOf(IUnknown* object) { return tidlobj::G_GetVoidProxy(object); }

// The edges of a list: a referring list (an interface's supers) takes
// repeats; an owning one (a scope's interfaces) takes no placed element;
// positions are read forwards, backwards and past the end.
TEST(TidlObjMembers, ListEdges) {
  PainterFile f;
  Reader r(f.file);
  ASSERT_TRUE(r.parsed);
  GXPtr<IGXIDLInterfaceList> shapes = InterfacesOf(r.unit.get(), 0);
  GXPtr<IGXIDLInterface> shape = At<IGXIDLInterface>(shapes.get(), 0);
  // Taken from the second module, with no supers of its own, so the counts below start at 0.
  GXPtr<IGXIDLInterface> other = At<IGXIDLInterface>(InterfacesOf(r.unit.get(), 1).get(), 0);
  GXPtr<IGXIDLInterfaceList> supers;
  ASSERT_EQ(other->GetSupers(supers.put()), GX_OK);
  EXPECT_EQ(SizeOf(supers.get()), 0u);

  EXPECT_EQ(supers->Append(shape.get()), GX_OK);
  EXPECT_EQ(supers->Append(shape.get()), GX_OK);
  EXPECT_EQ(supers->Append(other.get()), GX_OK);
  EXPECT_EQ(SizeOf(supers.get()), 3u);
  GXPtr<IGXIDLInterface> a = At<IGXIDLInterface>(supers.get(), 0), b = At<IGXIDLInterface>(supers.get(), 1);
  // Positions 0 and 1 hold the same interface. Both wrappers are alive at once and differ, while
  // the model object behind them is one.
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(ModelOf(a.get()), ModelOf(b.get()));
  // Positions 0, 1, 2, then 0 again.
  void* expected[] = {ModelOf(shape.get()), ModelOf(shape.get()), ModelOf(other.get()), ModelOf(shape.get())};
  // The step from 2 back to 0 shows that a read does not depend on the position read before it.
  unsigned long order[] = {0, 1, 2, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ModelOf(At<IGXIDLInterface>(supers.get(), order[i]).get()), expected[i]);
  // A second view sees the first one's changes.
  GXPtr<IGXIDLInterfaceList> again;
  ASSERT_EQ(other->GetSupers(again.put()), GX_OK);
  EXPECT_NE(again.get(), supers.get());
  EXPECT_EQ(SizeOf(again.get()), 3u);

  char removed = 9;
  // Only one of the repeats goes: shape, shape, other becomes shape, other, which moves `other`
  // from position 2 to position 1.
  EXPECT_EQ(supers->Remove(shape.get(), &removed), GX_OK);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(SizeOf(supers.get()), 2u);
  EXPECT_EQ(ModelOf(At<IGXIDLInterface>(supers.get(), 1).get()), ModelOf(other.get()));
  EXPECT_EQ(supers->Remove(other.get(), &removed), GX_OK);
  // The line before took the only `other`, so this call finds nothing. That is still GX_OK; the
  // byte, now 0, tells the two cases apart.
  EXPECT_EQ(supers->Remove(other.get(), &removed), GX_OK);
  EXPECT_EQ(removed, 0);
  // Appending after the last element was removed checks that the end of the list was kept right:
  // `other` must land at position 1, straight after the remaining shape.
  EXPECT_EQ(supers->Append(other.get()), GX_OK);
  EXPECT_EQ(ModelOf(At<IGXIDLInterface>(supers.get(), 1).get()), ModelOf(other.get()));

  struct Refusal {
    const char* what;
    // The lambdas capture by reference and run in the loop below, so they see the lists as they
    // are then, with two elements in `supers`.
    std::function<HRESULT()> call;
  } refusals[] = {
      {"Append(null)", [&] { return supers->Append(nullptr); }},
      {"Remove(null)", [&] { return supers->Remove(nullptr, &removed); }},
      {"Remove without out", [&] { return supers->Remove(shape.get(), nullptr); }},
      {"ElementAt(size)",
       [&] {
         GXPtr<IGXIDLInterface> past;
         // Positions count from 0, so the size itself is the first one past the end. The out
         // pointer must stay empty as well.
         HRESULT hr = supers->ElementAt(SizeOf(supers.get()), past.put());
         EXPECT_FALSE(past);
         return hr;
       }},
      {"an owning list takes no placed element", [&] { return shapes->Append(other.get()); }},
      {"nor one it holds already", [&] { return shapes->Append(shape.get()); }},
  };
  // The size is taken before the refused calls and compared after them, since a refused Append
  // must not leave the element in the owning list.
  unsigned long before = SizeOf(shapes.get());
  for (const Refusal& c : refusals) EXPECT_EQ(c.call(), kRefused) << c.what;
  EXPECT_EQ(SizeOf(shapes.get()), before);

  // Method entries and parameter specs enter through their containers.
  GXPtr<IGXIDLInterfaceSpec> spec = FirstSpec(r.unit.get());
  GXPtr<IGXMethodSpecList> methodSpecs;
  ASSERT_EQ(spec->GetMethods(methodSpecs.put()), GX_OK);
  GXPtr<IGXMethodSpec> draw = At<IGXMethodSpec>(methodSpecs.get(), 0);
  GXPtr<IGXParameterSpecList> specs;
  ASSERT_EQ(draw->GetParameters(specs.put()), GX_OK);
  GXPtr<IGXParamSpecList> pspecs;
  ASSERT_EQ(specs->GetParameterList(pspecs.put()), GX_OK);
  GXPtr<IGXParameterSpec> y = At<IGXParameterSpec>(pspecs.get(), 0);
  // Each refused Append also prints a line. Both calls sit inside one capture, so the expected
  // text depends on their order.
  testing::internal::CaptureStdout();
  EXPECT_EQ(methodSpecs->Append(draw.get()), kRefused);
  EXPECT_EQ(pspecs->Append(y.get()), kRefused);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "FATAL: GXMethodSpecList::Append does not set backpointer\n"
            "FATAL: GXParamSpecList::Append does not set backpointer\n");
  GXPtr<IGXParameterSpecList> second;
  // Add is the container's own way in, but `y` already has a place in this very container, so it
  // is refused too and the count stays 2.
  EXPECT_EQ(specs->Add(y.get(), second.put()), kRefused) << "a placed spec";
  EXPECT_EQ(SizeOf(pspecs.get()), 2u);
}

// The type family: which views each wrapper answers, and the answers of
// a scalar and a named type declaration through both of their views.
TEST(TidlObjMembers, TypeViewsAndAnswers) {
  Parsed p;
  GXPtr<IGXIDLInterface> one = At<IGXIDLInterface>(InterfacesOf(p.unit.get(), 0).get(), 0);
  GXPtr<IGXMethod> go = FirstMethod(one.get());
  GXPtr<IGXTypeDecl> returns;
  ASSERT_EQ(go->GetReturnType(returns.put()), GX_OK);  // HRESULT: a named use
  GXPtr<IGXParameterList> parameters;
  ASSERT_EQ(go->GetParameterList(parameters.put()), GX_OK);
  GXPtr<IGXParamList> list;
  ASSERT_EQ(parameters->GetParamList(list.put()), GX_OK);
  GXPtr<IGXParameter> x = At<IGXParameter>(list.get(), 0);
  GXPtr<IGXTypeDecl> xType;
  ASSERT_EQ(FaceOf<IGXSymbol>(x.get(), IID_IGXSymbol)->GetTypeDecl(xType.put()), GX_OK);  // long
  tidl::C_Interface* model = static_cast<tidl::C_Interface*>(ModelOf(one.get()));
  // These views come from the library's factory functions and not from a query on `one`. The same
  // interface model is thus wrapped three ways, and the table below shows that what a wrapper
  // answers depends on how it was wrapped, not on the model alone.
  GXPtr<IGXTypeSpec> spec = GXPtr<IGXTypeSpec>::Adopt(tidlobj::Get_IGXTypeSpec(model, p.module.parser->SharedState(), nullptr));
  GXPtr<IGXType> type = GXPtr<IGXType>::Adopt(tidlobj::Get_IGXType(model, p.module.parser->SharedState(), nullptr));
  GXPtr<IGXSymbol> symbolOfParameter = GXPtr<IGXSymbol>::Adopt(
      tidlobj::Get_IGXSymbol(static_cast<tidl::C_Symbol*>(ModelOf(x.get())), p.module.parser->SharedState(), nullptr));

  struct Views {
    const char* what;
    IUnknown* object;
    // Rows must fill both arrays completely, because the loops dereference every pointer; a
    // shorter row would leave a null one at its end.
    const GUID* answers[4];
    const GUID* refuses[3];
  } views[] = {
      {"type declaration", returns.get(), {&IID_IGXTypeDecl, &IID_IGXTypeSpec, &IID_IGXError, &IID_IGXProxy},
       {&IID_IGXType, &IID_IGXSymbol, &IID_IGXIDLInterface}},
      {"type spec", spec.get(), {&IID_IGXTypeSpec, &IID_IUnknown, &IID_IGXError, &IID_IGXProxy},
       {&IID_IGXType, &IID_IGXTypeDecl, &IID_IGXIDLInterface}},
      {"defined type", type.get(), {&IID_IGXType, &IID_IGXTypeSpec, &IID_IGXObject, &IID_IGXProxy},
       {&IID_IGXTypeDecl, &IID_IGXIDLInterface, &IID_IGXClass}},
      {"interface", one.get(), {&IID_IGXIDLInterface, &IID_IGXType, &IID_IGXTypeSpec, &IID_IGXError},
       {&IID_IGXTypeDecl, &IID_IGXClass, &IID_IGXSymbol}},
      {"parameter", x.get(), {&IID_IGXParameter, &IID_IGXSymbol, &IID_IGXError, &IID_IGXProxy},
       {&IID_IGXTypeDecl, &IID_IGXParameterSpec, &IID_IGXMethod}},
      {"a parameter as a symbol", symbolOfParameter.get(), {&IID_IGXSymbol, &IID_IUnknown, &IID_IGXError, &IID_IGXProxy},
       {&IID_IGXParameter, &IID_IGXTypeDecl, &IID_IGXMethod}},
      {"method", go.get(), {&IID_IGXMethod, &IID_IUnknown, &IID_IGXError, &IID_IGXProxy},
       {&IID_IGXMethodSpec, &IID_IGXTypeSpec, &IID_IGXSymbol}},
  };
  for (const Views& v : views) {
    ASSERT_TRUE(v.object) << v.what;
    for (const GUID* iid : v.answers) {
      IUnknown* face = nullptr;
      EXPECT_EQ(v.object->QueryInterface(*iid, reinterpret_cast<void**>(&face)), GX_OK) << v.what;
      if (face) {
        // Whichever view is answered, it must lead to the same model object. The query added a
        // reference and `face` is a raw pointer, so it is released by hand.
        EXPECT_EQ(ModelOf(face), ModelOf(v.object)) << v.what;
        face->Release();
      }
    }
    for (const GUID* iid : v.refuses) {
      // Starts as a non-null dummy so the check below can tell that a refused query clears the
      // pointer. It is never dereferenced.
      IUnknown* face = reinterpret_cast<IUnknown*>(1);
      EXPECT_EQ(v.object->QueryInterface(*iid, reinterpret_cast<void**>(&face)), 0x80240015u) << v.what;
      EXPECT_EQ(face, nullptr) << v.what;
    }
  }

  // Both views of a declaration agree; the scalar questions change places.
  tidl::C_TypeDecl* scalarModel = nullptr;
  tidl::C_TypeDecl* namedModel = nullptr;
  {
    // The two declarations are built on the model directly, without a wrapper, so the parser's
    // state is made active for the length of this block.
    tidlobj::ActiveState active(p.module.parser->State());
    auto scalar = std::make_unique<tidl::C_ScalarTypeDecl>(tidl::Scalar_long);
    auto named = std::make_unique<tidl::C_TypeDecl>();
    named->SetName(std::make_unique<tidl::GXString>("Unknown"));
    // The raw pointers are taken before the owners are moved into the state, which leaves those
    // owners null. The state keeps the declarations alive for the wrappers made below.
    scalarModel = scalar.get();
    namedModel = named.get();
    p.module.parser->State()->Keep(std::move(scalar));
    p.module.parser->State()->Keep(std::move(named));
  }
  GXPtr<IGXTypeDecl> scalar =
      GXPtr<IGXTypeDecl>::Adopt(tidlobj::Get_IGXTypeDecl(scalarModel, p.module.parser->SharedState(), nullptr));
  GXPtr<IGXTypeDecl> named =
      GXPtr<IGXTypeDecl>::Adopt(tidlobj::Get_IGXTypeDecl(namedModel, p.module.parser->SharedState(), nullptr));
  struct Answer {
    const char* what;
    IGXTypeDecl* decl;
    unsigned long tag;
    // Expected answers to three questions: is it a scalar at all, is it long, is it short.
    char scalar, scalarLong, scalarShort;
    const char* name;
  } answers[] = {
      {"a named declaration", named.get(), tidl::TT_Unresolved, 0, 0, 0, "Unknown"},
      {"long", scalar.get(), tidl::TT_Scalar, 1, 1, 0, "long"},
  };
  for (const Answer& a : answers) {
    // The second view of the same declaration; every question below is put to both and must get
    // the same answer.
    GXPtr<IGXTypeSpec> asSpec = FaceOf<IGXTypeSpec>(a.decl, IID_IGXTypeSpec);
    unsigned long tag = 99, specTag = 99;
    EXPECT_EQ(a.decl->GetTypeTag(&tag), GX_OK);
    EXPECT_EQ(asSpec->GetTypeTag(&specTag), GX_OK);
    EXPECT_EQ(tag, a.tag) << a.what;
    EXPECT_EQ(specTag, a.tag) << a.what;
    char declAny = 9, specAny = 9, declRow = 9, specRow = 9, declShort = 9, specShort = 9;
    // The two names mean opposite things in the two interfaces. On IGXTypeDecl, IsScalar asks
    // about any scalar and IsScalar2 about a given one; on IGXTypeSpec it is the other way round.
    // The long declaration answers 1 for any, 1 for long and 0 for short, while the named one
    // answers 0 throughout.
    EXPECT_EQ(a.decl->IsScalar(&declAny), GX_OK);
    EXPECT_EQ(asSpec->IsScalar2(&specAny), GX_OK);
    EXPECT_EQ(a.decl->IsScalar2(tidl::Scalar_long, &declRow), GX_OK);
    EXPECT_EQ(asSpec->IsScalar(tidl::Scalar_long, &specRow), GX_OK);
    EXPECT_EQ(a.decl->IsScalar2(tidl::Scalar_short, &declShort), GX_OK);
    EXPECT_EQ(asSpec->IsScalar(tidl::Scalar_short, &specShort), GX_OK);
    EXPECT_EQ(declAny, a.scalar) << a.what;
    EXPECT_EQ(specAny, a.scalar) << a.what;
    EXPECT_EQ(declRow, a.scalarLong) << a.what;
    EXPECT_EQ(specRow, a.scalarLong) << a.what;
    EXPECT_EQ(declShort, a.scalarShort) << a.what;
    EXPECT_EQ(specShort, a.scalarShort) << a.what;
    EXPECT_EQ(TextOf(a.decl, &IGXTypeDecl::GetName), a.name) << a.what;
    EXPECT_EQ(TextOf(asSpec.get(), &IGXTypeSpec::GetName), a.name) << a.what;
    char imported = 9;
    EXPECT_EQ(asSpec->IsImported(&imported), GX_OK);
    EXPECT_EQ(imported, 0);
    EXPECT_EQ(TextOf(asSpec.get(), &IGXTypeSpec::GetImportFileName), "");
    GXPtr<IGXNameSpace> none;
    // Neither declaration was put into a module, so there is no name space to give: GX_OK with an
    // empty pointer, not a refusal.
    EXPECT_EQ(a.decl->GetNameSpace(none.put()), GX_OK);
    EXPECT_FALSE(none) << a.what;
  }
  // The Java name differs from the IDL name checked above: an IDL long is a Java int.
  EXPECT_EQ(TextOf(scalar.get(), &IGXTypeDecl::GetJavaName), "int");
  // A named declaration's name can be cleared; the null form reads "".
  char empty[] = "";
  EXPECT_EQ(named->SetName(empty), GX_OK);
  EXPECT_EQ(TextOf(named.get(), &IGXTypeDecl::GetName), "");
  EXPECT_EQ(named->SetName(nullptr), GX_OK);
  EXPECT_EQ(TextOf(named.get(), &IGXTypeDecl::GetName), "");
  // SetDecoration makes the set when there is none.
  EXPECT_EQ(named->SetDecoration(tidl::DEC_out), GX_OK);
  GXPtr<IGXDecorations> made;
  ASSERT_EQ(named->GetDecorations(made.put()), GX_OK);
  char set = 0;
  ASSERT_TRUE(made);
  EXPECT_EQ(made->IsSet(tidl::DEC_out, &set), GX_OK);
  EXPECT_EQ(set, 1);
  // Indirection: set, read as code and level, decremented.
  EXPECT_EQ(xType->SetIndirection(tidl::IND_PointerPointer), GX_OK);
  // The level counts the pointers, so PointerPointer reads 2 and one decrement leaves 1. Of the
  // code, only the success of reading it is checked.
  unsigned long code = 0, level = 0;
  EXPECT_EQ(xType->GetIndirectionLevel(&level), GX_OK);
  EXPECT_EQ(level, 2u);
  EXPECT_EQ(xType->DecrementIndirectionLevel(), GX_OK);
  EXPECT_EQ(xType->GetIndirection(&code), GX_OK);
  EXPECT_EQ(xType->GetIndirectionLevel(&level), GX_OK);
  EXPECT_EQ(level, 1u);
  // This value needs 33 bits. It must be refused, not cut down to its lower 32 bits.
  EXPECT_EQ(xType->SetIndirection(0x1FFFFFFFFul), kRefused) << "past 32 bits";
  EXPECT_EQ(xType->GetIndirection(nullptr), kRefused);
}

// The direction tests read the element's own flags: a type spec's and a
// symbol's (its type declaration's) answer alike, 1 or 0, never more.
TEST(TidlObjMembers, DirectionTests) {
  Parsed p;
  GXPtr<IGXIDLInterface> one = At<IGXIDLInterface>(InterfacesOf(p.unit.get(), 0).get(), 0);
  GXPtr<IGXMethod> go = FirstMethod(one.get());
  GXPtr<IGXParameterList> parameters;
  ASSERT_EQ(go->GetParameterList(parameters.put()), GX_OK);
  GXPtr<IGXParamList> list;
  ASSERT_EQ(parameters->GetParamList(list.put()), GX_OK);
  GXPtr<IGXSymbol> x = FaceOf<IGXSymbol>(At<IGXParameter>(list.get(), 0).get(), IID_IGXSymbol);
  GXPtr<IGXTypeDecl> type;
  ASSERT_EQ(x->GetTypeDecl(type.put()), GX_OK);
  GXPtr<IGXTypeSpec> spec = FaceOf<IGXTypeSpec>(type.get(), IID_IGXTypeSpec);
  // Three ways to one declaration: `decl` sets the flags on the model, `spec` reads them as the
  // type's own view, and `x` reads them through its type declaration.
  auto* decl = static_cast<tidl::C_TypeDecl*>(ModelOf(type.get()));
  struct Case {
    const char* what;
    // -1 marks an unused slot, which the loop skips.
    int flags[2];
    // The inout flag alone answers yes to all three questions, but in and out set together do not
    // add up to inout: that row expects 1, 1, 0.
    char in, out, inout;
  } cases[] = {
      {"in", {tidl::DEC_in, -1}, 1, 0, 0},
      {"out", {tidl::DEC_out, -1}, 0, 1, 0},
      {"inout", {tidl::DEC_inout, -1}, 1, 1, 1},
      {"in and out", {tidl::DEC_in, tidl::DEC_out}, 1, 1, 0},
      {"none", {-1, -1}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    {
      tidlobj::ActiveState active(p.module.parser->State());
      // Each row starts from a new, empty set. Otherwise the flag of the "in" row would still be
      // there in the "out" row and turn its first answer into 1.
      decl->SetDecorations(std::make_unique<tidl::C_Decorations>());
      for (int f : c.flags)
        if (f >= 0) decl->GetDecorations()->SetFlag(f, 1);
    }
    // Slots 0 to 2 hold the type spec's answers for in, out and inout, slots 3 to 5 the symbol's
    // in the same order. The check below picks them as side * 3 plus the question, so the symbol's
    // out is 1 * 3 + 1 = 4.
    char answers[6];
    EXPECT_EQ(spec->IsInParameter(&answers[0]), GX_OK);
    EXPECT_EQ(spec->IsOutParameter(&answers[1]), GX_OK);
    EXPECT_EQ(spec->IsIn_OutParameter(&answers[2]), GX_OK);
    EXPECT_EQ(x->IsInParameter(&answers[3]), GX_OK);
    EXPECT_EQ(x->IsOutParameter(&answers[4]), GX_OK);
    EXPECT_EQ(x->IsIn_OutParameter(&answers[5]), GX_OK);
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(answers[side * 3 + 0], c.in) << c.what;
      EXPECT_EQ(answers[side * 3 + 1], c.out) << c.what;
      EXPECT_EQ(answers[side * 3 + 2], c.inout) << c.what;
    }
  }
  // Without a type declaration: no answer but 0, and GetTypeDecl is the
  // compiler's error.
  EXPECT_EQ(x->SetTypeDecl(nullptr), GX_OK);
  char yes = 9;
  EXPECT_EQ(x->IsOutParameter(&yes), GX_OK);
  EXPECT_EQ(yes, 0);
  GXPtr<IGXTypeDecl> none;
  // The error is also printed. The capture keeps it out of the test's output, and its text is not
  // compared.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(x->GetTypeDecl(none.put()), kRefused);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(none);
  // The declaration that was replaced stays usable.
  EXPECT_EQ(TextOf(type.get(), &IGXTypeDecl::GetName), "long");
}

// A coclass's entries find what they stand for: the interface by name in
// any module (or the one set), the method the semantic phase resolved, the
// parameter of that method by name; nothing found is 0x8039002D or
// 0x8039002B with the line on standard error.
TEST(TidlObjMembers, EntriesFindWhatTheyStandFor) {
  // shapes.idl: the coclass Painter finds IShape, in a module with a
  // coclass (not abstract).
  Reader shapes(fsm::path(GX_TIDL_TEST_DATA) / "module" / "shapes.idl");
  ASSERT_TRUE(shapes.parsed);
  // Declared outside the block so that the entry outlives the list wrappers it was reached
  // through.
  GXPtr<IGXIDLInterfaceSpec> painterShape;
  {
    GXPtr<IGXModList> modules;
    ASSERT_EQ(shapes.unit->GetModules(modules.put()), GX_OK);
    GXPtr<IGXClassList> classes;
    ASSERT_EQ(ScopeOf(At<IGXMod>(modules.get(), 0).get())->GetCoClasses(classes.put()), GX_OK);
    GXPtr<IGXIDLInterfaceSpecList> specs;
    ASSERT_EQ(At<IGXClass>(classes.get(), 0)->GetInterfaces(specs.put()), GX_OK);
    // The entry for IShape is the second one of this coclass; the check that follows makes sure of
    // it.
    painterShape = At<IGXIDLInterfaceSpec>(specs.get(), 1);
  }
  ASSERT_EQ(TextOf(painterShape.get(), &IGXIDLInterfaceSpec::GetName), "IShape");
  GXPtr<IGXIDLInterface> found;
  ASSERT_EQ(painterShape->GetInterface(found.put()), GX_OK);
  EXPECT_EQ(NameOf(FaceOf<IGXTypeSpec>(found.get(), IID_IGXTypeSpec).get()), "IShape");

  // Letter for letter, then nothing: message 0x8039002D with the name.
  struct Miss {
    const char* name;
  } misses[] = {{"ishape"}, {"INowhere"}};
  // Each row renames the entry and asks again. The successful GetInterface above must not have
  // fixed the result, or the renamed entry would go on answering IShape.
  for (const Miss& m : misses) {
    // SetName takes a writable string, so the literal is copied into a buffer first.
    char name[32];
    std::snprintf(name, sizeof name, "%s", m.name);
    ASSERT_EQ(painterShape->SetName(name), GX_OK);
    GXPtr<IGXIDLInterface> none;
    testing::internal::CaptureStderr();
    EXPECT_EQ(painterShape->GetInterface(none.put()), kRefused) << m.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("No interface found for spec: ") + m.name + "\n");
    EXPECT_FALSE(none);
    // The failure is reported twice: as a line on standard error and as an error held for the
    // entry. Only the end of the held message is compared, so text in front of it does not matter.
    Reported error = ErrorOf(painterShape.get());
    EXPECT_TRUE(EndsWith(error.message, std::string("error: no interface is named ") + m.name + "\n")) << error.message;
  }
  // The interface set (or resolved) is answered whatever the name.
  ASSERT_EQ(painterShape->SetInterface(found.get()), GX_OK);
  GXPtr<IGXIDLInterface> set;
  // The entry is still called INowhere from the last row, so only the interface set just above can
  // be the answer.
  EXPECT_EQ(painterShape->GetInterface(set.put()), GX_OK);
  EXPECT_EQ(ModelOf(set.get()), ModelOf(found.get()));

  // Method entries: null before the semantic phase resolves them, then
  // the method; the parameter specs find their parameters by name.
  PainterFile f;
  Reader r(f.file);
  ASSERT_TRUE(r.parsed);
  GXPtr<IGXIDLInterfaceSpec> spec = FirstSpec(r.unit.get());
  GXPtr<IGXMethodSpecList> methodSpecs;
  ASSERT_EQ(spec->GetMethods(methodSpecs.put()), GX_OK);
  GXPtr<IGXMethodSpec> draw = At<IGXMethodSpec>(methodSpecs.get(), 0);
  GXPtr<IGXMethod> method;
  // An entry not yet resolved is no error: GX_OK with an empty pointer.
  EXPECT_EQ(draw->GetMethod(method.put()), GX_OK);
  EXPECT_FALSE(method);
  // Generating runs the semantic phase, which resolves the entry. The same `draw` wrapper then
  // finds the method, without being fetched again.
  ASSERT_FALSE(r.Generate().empty());
  ASSERT_EQ(draw->GetMethod(method.put()), GX_OK);
  ASSERT_TRUE(method);
  EXPECT_EQ(TextOf(method.get(), &IGXMethod::GetName), "Draw");

  GXPtr<IGXParameterSpecList> specs;
  ASSERT_EQ(draw->GetParameters(specs.put()), GX_OK);
  GXPtr<IGXParamSpecList> pspecs;
  ASSERT_EQ(specs->GetParameterList(pspecs.put()), GX_OK);
  // Finds a spec by the name it has at the moment of the call, so a renamed spec is found under
  // its new name only. Both returns have the same pointer type, which the lambda's deduced return
  // type requires.
  auto specNamed = [&](const char* name) {
    for (unsigned long i = 0; i < SizeOf(pspecs.get()); ++i) {
      GXPtr<IGXParameterSpec> ps = At<IGXParameterSpec>(pspecs.get(), i);
      if (TextOf(ps.get(), &IGXParameterSpec::GetIdentifier) == name) return ps;
    }
    return GXPtr<IGXParameterSpec>();
  };
  struct Lookup {
    const char* spec;
    const char* rename;     // null: as written
    // A row that expects a miss needs a rename as well, since the expected messages are built from
    // it.
    const char* parameter;  // null: none found
  } lookups[] = {{"y", nullptr, "y"}, {"x", nullptr, "x"}, {"x", "Y", nullptr}, {"Y", "z", nullptr}};
  // The rows build on each other and must stay in this order: the third renames x to Y, and the
  // fourth looks for that Y and renames it to z. Y also has to miss the parameter y, so the case
  // of letters counts.
  for (const Lookup& l : lookups) {
    GXPtr<IGXParameterSpec> ps = specNamed(l.spec);
    ASSERT_TRUE(ps) << l.spec;
    if (l.rename) {
      char name[8];
      std::snprintf(name, sizeof name, "%s", l.rename);
      ASSERT_EQ(ps->SetIdentifier(name), GX_OK);
    }
    GXPtr<IGXParameter> parameter;
    // Captured for every row, but compared only where a miss is expected.
    testing::internal::CaptureStderr();
    HRESULT hr = ps->GetParameter(parameter.put());
    std::string err = testing::internal::GetCapturedStderr();
    if (l.parameter) {
      ASSERT_EQ(hr, GX_OK) << l.parameter;
      EXPECT_EQ(TextOf(FaceOf<IGXSymbol>(parameter.get(), IID_IGXSymbol).get(), &IGXSymbol::GetIdentifier),
                l.parameter);
    } else {
      EXPECT_EQ(hr, kRefused) << l.rename;
      EXPECT_FALSE(parameter);
      EXPECT_EQ(err, std::string("No parameter found for spec: ") + l.rename + "\n");
      EXPECT_TRUE(EndsWith(ErrorOf(ps.get()).message,
                           std::string("error: no parameter of the method is named ") + l.rename + "\n"));
    }
  }
  // A spec without a name is the compiler's internal error.
  GXPtr<IGXParameterSpec> ps = specNamed("y");
  ASSERT_TRUE(ps);
  ASSERT_EQ(ps->SetIdentifier(nullptr), GX_OK);
  GXPtr<IGXParameter> parameter;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ps->GetParameter(parameter.put()), kRefused);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Internal compiler error");
  Reported internal = ErrorOf(ps.get());
  // Unlike a plain miss, this error is held with code 0, and its line on standard error ends
  // without a newline.
  EXPECT_EQ(internal.code, 0u);
  EXPECT_NE(internal.message.find("Internal compiler error"), std::string::npos);
}

}  // namespace
}  // namespace tidlobjtest
