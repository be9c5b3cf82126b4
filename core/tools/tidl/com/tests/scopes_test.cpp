// The unit, module and scope wrappers over a parsed definition, with their
// list views: the live model seen and edited through them, the one-owner
// rule of owning lists, copies, and wrappers whose element has ended.
#include <string>
#include <vector>

#include "parsed_fixture.h"

namespace tidlobjtest {
namespace {

TEST(TidlObjScopes, TheUnitAndItsModulesAreTheLiveModel) {
  Parsed p;
  ASSERT_TRUE(p.unit);
  unsigned long count = 0;
  ASSERT_EQ(p.Modules(p.unit.get())->GetSize(&count), GX_OK);
  ASSERT_EQ(count, static_cast<unsigned long>(p.Model()->m_modules.Count()));
  ASSERT_GE(count, 2u);
  for (unsigned long i = 0; i < count; ++i)
    EXPECT_EQ(NameOf(p.ModuleAt(p.unit.get(), i).get()), p.Model()->m_modules.GetNode(static_cast<int>(i))->GetName()->str());

  // Past the end is refused; the unit answers no name of its own.
  GXPtr<IGXMod> none;
  EXPECT_EQ(p.Modules(p.unit.get())->ElementAt(count, none.put()), kRefused);
  EXPECT_FALSE(none);
  EXPECT_EQ(NameOf(p.unit.get()), "<refused>");
  GXPtr<IGXNameSpace> plain;
  ASSERT_EQ(ScopeOf(p.ModuleAt(p.unit.get(), 0).get())->GetTranslationUnit(plain.put()), GX_OK);
  ASSERT_TRUE(plain);
  EXPECT_EQ(NameOf(plain.get()), "");
  void* model = nullptr;
  GXPtr<IGXProxy> proxy;
  ASSERT_EQ(plain->QueryInterface(IID_IGXProxy, proxy.put_void()), GX_OK);
  proxy->GetVoidProxy(&model);
  EXPECT_EQ(model, static_cast<void*>(p.Model()));
}

TEST(TidlObjScopes, ModuleEdits) {
  Parsed p;
  GXPtr<IGXMod> first = p.ModuleAt(p.unit.get(), 0);
  tidl::C_Module* model = p.Model()->m_modules.GetNode(0);
  char text[64];

  // Name: a new text, empty makes it absent.
  EXPECT_EQ(first->SetName(const_cast<char*>("Renamed")), GX_OK);
  EXPECT_EQ(model->GetName()->str(), "Renamed");
  EXPECT_EQ(NameOf(ScopeOf(first.get()).get()), "Renamed");

  // Package: the decoration's when flagged, else its own, else the unit's;
  // a second SetPackage is refused and the first stays.
  ASSERT_EQ(first->GetPackage(text, sizeof text), GX_OK);
  EXPECT_EQ(std::string(text), model->GetPackage()->str());
  EXPECT_NE(std::string(text).find("unitpkg"), std::string::npos);
  GXPtr<IGXMod> second = p.ModuleAt(p.unit.get(), 1);
  EXPECT_EQ(second->SetPackage(const_cast<char*>("own")), GX_OK);
  EXPECT_EQ(second->SetPackage(const_cast<char*>("again")), kRefused);
  ASSERT_EQ(ScopeOf(second.get())->GetPackage(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "own");

  // Abstract: flag 48 in decorations it gets on the way; a module without
  // coclasses answers abstract either way.
  char abstract = 9;
  EXPECT_EQ(second->SetModuleAbstract(1), GX_OK);
  GXPtr<IGXDecorations> decorations;
  ASSERT_EQ(second->GetDecorations(decorations.put()), GX_OK);
  ASSERT_TRUE(decorations);
  char set = 0;
  EXPECT_EQ(decorations->IsSet(48, &set), GX_OK);
  EXPECT_EQ(set, 1);

  // Decorations: the module gets its own copy; the first keeps its set.
  EXPECT_EQ(first->SetDecorations(decorations.get()), GX_OK);
  EXPECT_NE(model->GetDecorations(), p.Model()->m_modules.GetNode(1)->GetDecorations());
  EXPECT_TRUE(model->IsSet(48));
  EXPECT_EQ(first->SetDecorations(nullptr), GX_OK);
  EXPECT_EQ(model->GetDecorations(), nullptr);
  EXPECT_EQ(decorations->IsSet(48, &set), GX_OK);
  EXPECT_EQ(set, 1);
  struct Case {
    IGXMod* mod;
    char flag;
    char abstract;
  } cases[] = {{first.get(), 0, 0}, {first.get(), 1, 1}, {second.get(), 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.mod->SetModuleAbstract(c.flag), GX_OK);
    EXPECT_EQ(c.mod->IsModuleAbstract(&abstract), GX_OK);
    EXPECT_EQ(abstract, c.abstract) << NameOf(c.mod) << " flag " << int(c.flag);
  }
  EXPECT_EQ(first->IsModuleAbstract(nullptr), kRefused);


  // The outer scope is the unit; a module may not enclose itself.
  GXPtr<IGXNameSpace> outer;
  ASSERT_EQ(first->GetOuterScope(outer.put()), GX_OK);
  ASSERT_TRUE(outer);
  EXPECT_EQ(first->SetOuterScope(ScopeOf(first.get()).get()), kRefused);
  EXPECT_EQ(model->m_outerScope, static_cast<tidl::C_NameSpace*>(p.Model()));
}

TEST(TidlObjScopes, OwningListsTakeOnlyFreeElements) {
  Parsed p;
  GXPtr<IGXModList> modules = p.Modules(p.unit.get());
  GXPtr<IGXMod> first = p.ModuleAt(p.unit.get(), 0);
  unsigned long before = 0, count = 0;
  modules->GetSize(&before);

  // Placed already: refused by the list and by the unit.
  EXPECT_EQ(modules->Append(first.get()), kRefused);
  EXPECT_EQ(p.unit->Add(first.get()), kRefused);
  EXPECT_EQ(modules->Append(nullptr), kRefused);

  // Removed: kept alive, its wrapper works, and it can be placed again once.
  char removed = 0;
  ASSERT_EQ(modules->Remove(first.get(), &removed), GX_OK);
  EXPECT_EQ(removed, 1);
  modules->GetSize(&count);
  EXPECT_EQ(count, before - 1);
  EXPECT_EQ(NameOf(first.get()), "First");
  EXPECT_EQ(modules->Remove(first.get(), &removed), GX_OK);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(p.unit->Add(first.get()), GX_OK);
  EXPECT_EQ(modules->Append(first.get()), kRefused);
  modules->GetSize(&count);
  EXPECT_EQ(count, before);
  EXPECT_EQ(NameOf(p.ModuleAt(p.unit.get(), before - 1).get()), "First");

  // A wrong kind of element is refused.
  EXPECT_EQ(ScopeOf(p.unit.get())->AddUnit(p.unit.get()), kRefused);
  EXPECT_EQ(modules->Append(reinterpret_cast<IGXMod*>(p.unit.get())), kRefused);
}

TEST(TidlObjScopes, ClonesArePurgedAndTheirWrappersEnd) {
  Parsed p;
  GXPtr<IGXTranslationUnit> copy;
  ASSERT_EQ(p.unit->CloneTree(copy.put()), GX_OK);
  ASSERT_TRUE(copy);
  GXPtr<IGXMod> copied = p.ModuleAt(copy.get(), 0);
  EXPECT_EQ(copied->SetName(const_cast<char*>("Changed")), GX_OK);
  EXPECT_EQ(NameOf(p.ModuleAt(p.unit.get(), 0).get()), "First");
  GXPtr<IGXModList> copiedModules = p.Modules(copy.get());

  EXPECT_EQ(p.unit->PurgeTree(), kRefused);  // the current unit
  EXPECT_EQ(copy->PurgeTree(), GX_OK);
  EXPECT_EQ(NameOf(copied.get()), "<refused>");
  unsigned long count = 0;
  EXPECT_EQ(copiedModules->GetSize(&count), kRefused);
  EXPECT_EQ(copy->PurgeTree(), kRefused);
  EXPECT_EQ(ErrorOf(copy.get()).code, kRefused);
  EXPECT_EQ(NameOf(p.ModuleAt(p.unit.get(), 0).get()), "First");

  // A copy imported by the unit is placed: it is no longer purged.
  GXPtr<IGXTranslationUnit> second;
  ASSERT_EQ(p.unit->CloneTree(second.put()), GX_OK);
  EXPECT_EQ(ScopeOf(p.unit.get())->AddUnit(second.get()), GX_OK);
  EXPECT_EQ(second->PurgeTree(), kRefused);
  GXPtr<IGXUnitList> units;
  ASSERT_EQ(ScopeOf(p.unit.get())->GetImportedUnits(units.put()), GX_OK);
  GXPtr<IGXTranslationUnit> back;
  ASSERT_EQ(units->ElementAt(0, back.put()), GX_OK);
  EXPECT_TRUE(back);
}

TEST(TidlObjScopes, WrappersOfADroppedUnitAreRefused) {
  Parsed p;
  GXPtr<IGXMod> first = p.ModuleAt(p.unit.get(), 0);
  GXPtr<IGXModList> modules = p.Modules(p.unit.get());
  GXPtr<IGXStringList> imports;
  ASSERT_EQ(ScopeOf(p.unit.get())->GetImports(imports.put()), GX_OK);
  {
    tidlobj::ActiveState active(p.module.parser->State());
    p.module.parser->State()->session.parser->DiscardUnits();
  }
  unsigned long count = 0;
  EXPECT_EQ(NameOf(first.get()), "<refused>");
  EXPECT_EQ(modules->GetSize(&count), kRefused);
  EXPECT_EQ(imports->GetSize(&count), kRefused);
  EXPECT_EQ(p.unit->Add(first.get()), kRefused);
  GXPtr<IGXTranslationUnit> none;
  EXPECT_EQ(p.module->GetCurrentUnit(none.put()), GX_OK);
  EXPECT_FALSE(none);
}

TEST(TidlObjScopes, TheImportList) {
  Parsed p;
  GXPtr<IGXNameSpace> scope = ScopeOf(p.unit.get());
  GXPtr<IGXStringList> imports;
  ASSERT_EQ(scope->GetImports(imports.put()), GX_OK);
  unsigned long before = 0, count = 0;
  imports->GetSize(&before);
  EXPECT_EQ(scope->Add(const_cast<char*>("")), kRefused);
  EXPECT_EQ(scope->Add(nullptr), kRefused);
  EXPECT_EQ(scope->Add(const_cast<char*>("extra.idl")), GX_OK);
  EXPECT_EQ(imports->Append(nullptr), GX_OK);  // an empty entry
  imports->GetSize(&count);
  ASSERT_EQ(count, before + 2);
  char text[4] = "xyz";
  EXPECT_EQ(imports->ElementAt(before, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "ext");
  EXPECT_EQ(imports->ElementAt(count, text, sizeof text), kRefused);
  EXPECT_EQ(ErrorOf(imports.get()).code, 0u);
  EXPECT_NE(ErrorOf(imports.get()).message.find("Internal compiler error"), std::string::npos);
  char removed = 0;
  EXPECT_EQ(imports->Remove(const_cast<char*>("extra.idl"), &removed), GX_OK);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(imports->Remove(nullptr, &removed), GX_OK);
  EXPECT_EQ(removed, 1);
  imports->GetSize(&count);
  EXPECT_EQ(count, before);
}

}  // namespace
}  // namespace tidlobjtest
