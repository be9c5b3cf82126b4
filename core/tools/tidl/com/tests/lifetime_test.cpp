// What a client may do to the model's lifetime through the wrappers, and
// what it may not: a copy edited leaves the original alone; a purged copy's
// wrappers answer GXE_NOTAVAILABLE; removed and replaced elements stay usable;
// one decorations set given to a second element is copied, never shared.
// Run under the address sanitizer, these catch a read of freed memory or a
// double free.
#include <functional>

#include "elements/dump.h"
#include "model_test_support.h"
#include "parsed_fixture.h"

namespace tidlobjtest {
namespace {

std::string Dump(Reader& r) {
  tidlobj::ActiveState active(r.module.parser->State());
  return tidl::DumpModel(r.Model());
}


TEST(TidlObjLifetime, ACopyEditedAndPurged) {
  PainterFile f;
  Reader r(f.file);
  ASSERT_TRUE(r.parsed);
  const std::string original = Dump(r);
  GXPtr<IGXTranslationUnit> copy;
  ASSERT_EQ(r.unit->CloneTree(copy.put()), GX_OK);
  GXPtr<IGXIDLInterfaceList> theirs = InterfacesOf(copy.get(), 0);
  GXPtr<IGXIDLInterface> shape = At<IGXIDLInterface>(theirs.get(), 0);
  GXPtr<IGXMethodList> methods = MethodsOf(shape.get());
  GXPtr<IGXMethod> draw = At<IGXMethod>(methods.get(), 0);
  char name[] = "Redrawn";
  EXPECT_EQ(draw->SetName(name), GX_OK);
  EXPECT_EQ(FaceOf<IGXTypeSpec>(shape.get(), IID_IGXTypeSpec)->SetName(name), GX_OK);
  EXPECT_EQ(FaceOf<IGXTypeSpec>(shape.get(), IID_IGXTypeSpec)->SetDecoration(tidl::DEC_no_gen), GX_OK);
  GXPtr<IGXDecorations> d;
  ASSERT_EQ(draw->GetDecorations(d.put()), GX_OK);
  GXPtr<IGXParameterList> parameters;
  ASSERT_EQ(draw->GetParameterList(parameters.put()), GX_OK);
  GXPtr<IGXParamList> params;
  ASSERT_EQ(parameters->GetParamList(params.put()), GX_OK);
  GXPtr<IGXSymbol> x = FaceOf<IGXSymbol>(At<IGXParameter>(params.get(), 0).get(), IID_IGXSymbol);
  EXPECT_EQ(x->SetIdentifier(name), GX_OK);
  EXPECT_EQ(Dump(r), original);

  // The current unit is refused; the copy goes, and every wrapper of it,
  // lists and members too, answers GXE_NOTAVAILABLE from then on.
  EXPECT_EQ(r.unit->PurgeTree(), kRefused);
  ASSERT_EQ(copy->PurgeTree(), GX_OK);
  char text[16];
  unsigned long n = 0;
  GXPtr<IGXTypeDecl> none;
  EXPECT_EQ(draw->GetName(text, sizeof text), kRefused);
  EXPECT_EQ(methods->GetSize(&n), kRefused);
  EXPECT_EQ(theirs->GetSize(&n), kRefused);
  EXPECT_EQ(params->GetSize(&n), kRefused);
  EXPECT_EQ(parameters->GetParamList(params.put()), kRefused);
  EXPECT_EQ(x->GetIdentifier(text, sizeof text), kRefused);
  EXPECT_EQ(shape->GetAccess(&n), kRefused);
  EXPECT_EQ(copy->PurgeTree(), kRefused);
  EXPECT_EQ(Dump(r), original);
  EXPECT_FALSE(r.Generate().empty());
}

// A method removed from its interface stays usable (the state keeps it);
// the interface generates without it. A replaced type declaration and
// parameter list stay usable too.
TEST(TidlObjLifetime, RemovedAndReplacedElementsStayUsable) {
  PainterFile f;
  Reader r(f.file);
  ASSERT_TRUE(r.parsed);
  GXPtr<IGXIDLInterface> shape = At<IGXIDLInterface>(InterfacesOf(r.unit.get(), 0).get(), 0);
  GXPtr<IGXMethodList> methods = MethodsOf(shape.get());
  GXPtr<IGXMethod> draw = At<IGXMethod>(methods.get(), 0);
  GXPtr<IGXParameterList> parameters;
  ASSERT_EQ(draw->GetParameterList(parameters.put()), GX_OK);
  GXPtr<IGXParamList> params;
  ASSERT_EQ(parameters->GetParamList(params.put()), GX_OK);
  GXPtr<IGXSymbol> x = FaceOf<IGXSymbol>(At<IGXParameter>(params.get(), 0).get(), IID_IGXSymbol);
  GXPtr<IGXTypeDecl> xType;
  ASSERT_EQ(x->GetTypeDecl(xType.put()), GX_OK);

  char removed = 0;
  ASSERT_EQ(methods->Remove(draw.get(), &removed), GX_OK);
  ASSERT_EQ(removed, 1);
  EXPECT_EQ(SizeOf(methods.get()), 0u);
  char name[] = "Kept";
  EXPECT_EQ(draw->SetName(name), GX_OK);
  EXPECT_EQ(TextOf(draw.get(), &IGXMethod::GetName), "Kept");
  EXPECT_EQ(SizeOf(params.get()), 3u);
  // The method is free now: another interface takes it, and gives it back.
  GXPtr<IGXIDLInterface> painter = At<IGXIDLInterface>(InterfacesOf(r.unit.get(), 0).get(), 1);
  EXPECT_EQ(MethodsOf(painter.get())->Append(draw.get()), GX_OK);
  EXPECT_EQ(MethodsOf(painter.get())->Append(draw.get()), kRefused) << "placed now";
  ASSERT_EQ(MethodsOf(painter.get())->Remove(draw.get(), &removed), GX_OK);

  // x's type declaration replaced by a copy of the return type's; the old
  // one is still readable.
  GXPtr<IGXTypeDecl> returns;
  ASSERT_EQ(draw->GetReturnType(returns.put()), GX_OK);
  EXPECT_EQ(x->SetTypeDecl(returns.get()), GX_OK);
  GXPtr<IGXTypeDecl> now;
  ASSERT_EQ(x->GetTypeDecl(now.put()), GX_OK);
  EXPECT_NE(tidlobj::G_GetVoidProxy(now.get()), tidlobj::G_GetVoidProxy(returns.get())) << "a copy";
  EXPECT_EQ(TextOf(now.get(), &IGXTypeDecl::GetName), "HRESULT");
  EXPECT_EQ(TextOf(xType.get(), &IGXTypeDecl::GetName), "long");
  // The Painter's method takes Draw's parameter list as a copy; Draw's
  // list, replaced by null, stays readable.
  GXPtr<IGXMethod> paint = At<IGXMethod>(MethodsOf(painter.get()).get(), 0);
  EXPECT_EQ(paint->SetParameterList(parameters.get()), GX_OK);
  EXPECT_EQ(draw->SetParameterList(nullptr), GX_OK);
  EXPECT_EQ(SizeOf(params.get()), 3u);
  GXPtr<IGXParameterList> paintList;
  ASSERT_EQ(paint->GetParameterList(paintList.put()), GX_OK);
  EXPECT_NE(tidlobj::G_GetVoidProxy(paintList.get()), tidlobj::G_GetVoidProxy(parameters.get()));
  // The raised types: a list of its own naming the same declarations.
  GXPtr<IGXTypeDeclList> raises;
  ASSERT_EQ(paint->GetExceptionList(raises.put()), GX_OK);
  EXPECT_EQ(draw->SetExceptionList(raises.get()), GX_OK);
  EXPECT_EQ(paint->SetExceptionList(nullptr), GX_OK);
  unsigned long n = 0;
  EXPECT_EQ(raises ? raises->GetSize(&n) : GX_OK, GX_OK);

  std::map<std::string, std::string> files = r.Generate();
  ASSERT_FALSE(files.empty());
  ASSERT_TRUE(files.count("IShape.h"));
  EXPECT_EQ(files["IShape.h"].find("Draw"), std::string::npos) << "the removed method is gone";
  EXPECT_EQ(TextOf(draw.get(), &IGXMethod::GetName), "Kept");
}

// One decorations set handed to a second element: the second gets its own
// copy, so changing one set leaves the other, and nothing is freed twice.
TEST(TidlObjLifetime, OneDecorationsSetOnTwoElements) {
  PainterFile f;
  Reader r(f.file);
  ASSERT_TRUE(r.parsed);
  GXPtr<IGXIDLInterfaceList> list = InterfacesOf(r.unit.get(), 0);
  GXPtr<IGXIDLInterface> shape = At<IGXIDLInterface>(list.get(), 0), painter = At<IGXIDLInterface>(list.get(), 1);
  GXPtr<IGXMethod> draw = At<IGXMethod>(MethodsOf(shape.get()).get(), 0);
  GXPtr<IGXDecorations> shapeSet;
  ASSERT_EQ(shape->GetDecorations(shapeSet.put()), GX_OK);
  GXPtr<IGXDecorations> painterBefore;
  ASSERT_EQ(painter->GetDecorations(painterBefore.put()), GX_OK);

  struct Taker {
    const char* what;
    std::function<HRESULT(IGXDecorations*)> set;
    std::function<HRESULT(IGXDecorations**)> get;
  } takers[] = {
      {"interface", [&](IGXDecorations* d) { return FaceOf<IGXTypeSpec>(painter.get(), IID_IGXTypeSpec)->SetDecorations(d); },
       [&](IGXDecorations** d) { return painter->GetDecorations(d); }},
      {"method", [&](IGXDecorations* d) { return draw->SetDecorations(d); },
       [&](IGXDecorations** d) { return draw->GetDecorations(d); }},
  };
  for (const Taker& t : takers) {
    ASSERT_EQ(t.set(shapeSet.get()), GX_OK) << t.what;
    GXPtr<IGXDecorations> theirs;
    ASSERT_EQ(t.get(theirs.put()), GX_OK) << t.what;
    EXPECT_NE(tidlobj::G_GetVoidProxy(theirs.get()), tidlobj::G_GetVoidProxy(shapeSet.get())) << t.what;
    EXPECT_EQ(TextOf(theirs.get(), &IGXDecorations::GetUUID), "11111111-2222-3333-4444-555555555555") << t.what;
    char other[] = "99999999-2222-3333-4444-555555555555";
    ASSERT_EQ(theirs->SetUUID(other), GX_OK);
    EXPECT_EQ(TextOf(shapeSet.get(), &IGXDecorations::GetUUID), "11111111-2222-3333-4444-555555555555") << t.what;
  }
  // The set the painter had before stays readable.
  EXPECT_EQ(TextOf(painterBefore.get(), &IGXDecorations::GetUUID), "2cb7f1a0-d852-11d0-a64f-006097056c40");
  EXPECT_FALSE(r.Generate().empty());
}

}  // namespace
}  // namespace tidlobjtest
