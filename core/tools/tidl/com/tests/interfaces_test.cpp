// The interface and coclass wrappers over a parsed definition: their own
// operations, their type view, the lookups by name, and the scope lists
// that hold them.
#include "parsed_fixture.h"

namespace tidlobjtest {
namespace {

// Returns the first interface of the unit's first module, asking for a new list and a new wrapper
// on each call. A helper that returns a value cannot use ASSERT, so a missing list only records a
// failure and gives back an empty pointer; callers test the result before they use it.
GXPtr<IGXIDLInterface> FirstInterface(Parsed& p) {
  GXPtr<IGXIDLInterfaceList> list;
  EXPECT_EQ(ScopeOf(p.ModuleAt(p.unit.get(), 0).get())->GetInterfaces(list.put()), GX_OK);
  GXPtr<IGXIDLInterface> item;
  if (list) {
    EXPECT_EQ(list->ElementAt(0, item.put()), GX_OK);
  }
  return item;
}

// Serves interfaces and coclasses alike, since the type view is asked of the object by its id.
template <class T>
GXPtr<IGXTypeSpec> TypeOf(T* object) {
  return FaceOf<IGXTypeSpec>(object, IID_IGXTypeSpec);
}

TEST(TidlObjInterfaces, AnInterfaceAsItsTypeAndItsOwnFields) {
  Parsed p;
  GXPtr<IGXIDLInterface> one = FirstInterface(p);
  ASSERT_TRUE(one);
  GXPtr<IGXTypeSpec> type = TypeOf(one.get());
  // The model object behind `one`, reached by the same two zero indices as FirstInterface, so that
  // a change made through a wrapper can be checked without one.
  tidl::C_Interface* model = p.Model()->m_modules.GetNode(0)->m_interfaces.GetNode(0);
  EXPECT_EQ(NameOf(type.get()), "IOne");
  unsigned long tag = 99;
  EXPECT_EQ(type->GetTypeTag(&tag), GX_OK);
  EXPECT_EQ(tag, static_cast<unsigned long>(tidl::TT_Interface));

  // Yes/no questions, with the two scalar forms and the refused inputs.
  struct Yes {
    const char* what;
    // The lambdas capture nothing, so they convert to this plain function pointer; the type view
    // and the answer byte come in as arguments.
    HRESULT (*ask)(IGXTypeSpec*, char*);
    HRESULT code;
    char yes;
  } cases[] = {
      {"IsType(interface)", [](IGXTypeSpec* t, char* y) { return t->IsType(tidl::TT_Interface, y); }, GX_OK, 1},
      {"IsType(class)", [](IGXTypeSpec* t, char* y) { return t->IsType(tidl::TT_Class, y); }, GX_OK, 0},
      {"IsType(past the tags)", [](IGXTypeSpec* t, char* y) { return t->IsType(1000, y); }, GX_OK, 0},
      {"IsSet(object)", [](IGXTypeSpec* t, char* y) { return t->IsSet(tidl::DEC_object, y); }, GX_OK, 1},
      {"IsSet(88)", [](IGXTypeSpec* t, char* y) { return t->IsSet(88, y); }, GX_OK, 0},
      {"IsScalar(0)", [](IGXTypeSpec* t, char* y) { return t->IsScalar(0, y); }, GX_OK, 0},
      {"IsScalar(39)", [](IGXTypeSpec* t, char* y) { return t->IsScalar(39, y); }, GX_OK, 0},
      {"IsScalar2", [](IGXTypeSpec* t, char* y) { return t->IsScalar2(y); }, GX_OK, 0},
      {"IsInParameter", [](IGXTypeSpec* t, char* y) { return t->IsInParameter(y); }, GX_OK, 0},
      {"IsImported", [](IGXTypeSpec* t, char* y) { return t->IsImported(y); }, GX_OK, 0},
      {"IsGUID(null)", [](IGXTypeSpec* t, char*) { return t->IsGUID(nullptr); }, kRefused, 7},
  };
  for (const Yes& c : cases) {
    // 7 is neither yes nor no, so a call that returns GX_OK without writing shows up. The IsGUID
    // row passes null in place of this byte and therefore expects 7 to be left.
    char yes = 7;
    EXPECT_EQ(c.ask(type.get(), &yes), c.code) << c.what;
    EXPECT_EQ(yes, c.yes) << c.what;
  }

  // Decorations through either view reach the same set; SetDecoration
  // adds a flag; a flag past the model's is refused.
  GXPtr<IGXDecorations> d1, d2;
  ASSERT_EQ(one->GetDecorations(d1.put()), GX_OK);
  ASSERT_EQ(type->GetDecorations(d2.put()), GX_OK);
  // Compares the model objects behind the two wrappers, not the wrappers' own addresses.
  EXPECT_EQ(tidlobj::G_GetVoidProxy(d1.get()), tidlobj::G_GetVoidProxy(d2.get()));
  EXPECT_EQ(type->SetDecoration(tidl::DEC_no_gen), GX_OK);
  EXPECT_TRUE(model->IsSet(tidl::DEC_no_gen));
  EXPECT_EQ(type->SetDecoration(88), kRefused);
  EXPECT_EQ(type->SetTypeTag(10), kRefused);

  // Access, supers and their names.
  EXPECT_EQ(one->SetAccess(tidl::ACC_private), GX_OK);
  unsigned long access = 0;
  EXPECT_EQ(one->GetAccess(&access), GX_OK);
  EXPECT_EQ(access, static_cast<unsigned long>(tidl::ACC_private));
  EXPECT_EQ(one->SetAccess(5), kRefused);
  GXPtr<IGXStringList> names;
  ASSERT_EQ(one->GetSuperNames(names.put()), GX_OK);
  ASSERT_TRUE(names);
  char text[32];
  ASSERT_EQ(names->ElementAt(0, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "IGXObject");
  GXPtr<IGXIDLInterfaceList> s1, s2;
  // Both lists are fetched before anything is added. The size is then read through s2 only, while
  // one addition goes through s1 and the other through the interface, so the growth by 2 proves
  // that both are views of one list.
  ASSERT_EQ(one->GetSupers(s1.put()), GX_OK);
  ASSERT_EQ(one->GetSupers(s2.put()), GX_OK);
  unsigned long before = 0, after = 0;
  s2->GetSize(&before);
  EXPECT_EQ(s1->Append(one.get()), GX_OK);  // a referring list takes repeats
  EXPECT_EQ(one->AddSuper(one.get()), GX_OK);
  s2->GetSize(&after);
  EXPECT_EQ(after, before + 2);
  EXPECT_EQ(one->AddSuper(nullptr), kRefused);

  // Rename through the type view: the model and a second wrapper see it.
  EXPECT_EQ(type->SetName(const_cast<char*>("IRenamed")), GX_OK);
  // FirstInterface builds a new wrapper here, so the new name can only have come from the model.
  EXPECT_EQ(NameOf(TypeOf(FirstInterface(p).get()).get()), "IRenamed");
}

TEST(TidlObjInterfaces, LookupsAndCoclasses) {
  Parsed p;
  GXPtr<IGXIDLInterface> found;
  EXPECT_EQ(p.module->LookupInterface(const_cast<char*>("IOne"), found.put()), GX_OK);
  ASSERT_TRUE(found);
  EXPECT_EQ(tidlobj::G_GetVoidProxy(found.get()),
            static_cast<void*>(p.Model()->m_modules.GetNode(0)->m_interfaces.GetNode(0)));
  // The middle rows ask for a name that exists, but as the other kind: the coclass One as an
  // interface and the interface IOne as a coclass. Neither lookup may cross over.
  struct Miss {
    const char* name;
    bool asClass;
  } misses[] = {{"Missing", false}, {"One", false}, {"IOne", true}, {"", true}};
  for (const Miss& m : misses) {
    GXPtr<IGXIDLInterface> i;
    GXPtr<IGXClass> c;
    HRESULT hr = m.asClass ? p.module->LookupClass(const_cast<char*>(m.name), c.put())
                           : p.module->LookupInterface(const_cast<char*>(m.name), i.put());
    // A miss is not an error: the code is GX_OK and the pointer stays empty, so a caller has to
    // test the pointer.
    EXPECT_EQ(hr, GX_OK) << m.name;
    EXPECT_FALSE(i || c) << m.name;
  }
  // One exists, so it is the null out pointer that is refused here, not the name.
  EXPECT_EQ(p.module->LookupClass(const_cast<char*>("One"), nullptr), kRefused);

  GXPtr<IGXClass> one;
  ASSERT_EQ(p.module->LookupClass(const_cast<char*>("One"), one.put()), GX_OK);
  ASSERT_TRUE(one);
  GXPtr<IGXClassList> classes;
  ASSERT_EQ(ScopeOf(p.ModuleAt(p.unit.get(), 0).get())->GetCoClasses(classes.put()), GX_OK);
  unsigned long count = 0;
  EXPECT_EQ(classes->GetSize(&count), GX_OK);
  EXPECT_EQ(count, 1u);
  // The buffer starts as "x" so that the empty super name has to be written over it.
  char text[16] = "x";
  EXPECT_EQ(one->GetSuperName(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(one->SetSuperName(const_cast<char*>("Base")), GX_OK);
  EXPECT_EQ(one->GetSuperName(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "Base");
  // The second interface may be null.
  EXPECT_EQ(one->SetEJBInterfaces(found.get(), nullptr), GX_OK);
  // The text buffer is reused for the one-byte answer, so only its first character means anything
  // afterwards.
  EXPECT_EQ(TypeOf(one.get())->IsType(tidl::TT_Class, text), GX_OK);
  EXPECT_EQ(text[0], 1);

  // A coclass is placed in its module: it is refused by another list.
  GXPtr<IGXClassList> second;
  ASSERT_EQ(ScopeOf(p.ModuleAt(p.unit.get(), 1).get())->GetCoClasses(second.put()), GX_OK);
  EXPECT_EQ(second->Append(one.get()), kRefused);
  EXPECT_EQ(ScopeOf(p.ModuleAt(p.unit.get(), 1).get())->AddClass(one.get()), kRefused);
  char removed = 0;
  // The order matters: the second module refused the coclass while the first still held it, and
  // takes it only once this removal has freed it.
  EXPECT_EQ(classes->Remove(one.get(), &removed), GX_OK);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(ScopeOf(p.ModuleAt(p.unit.get(), 1).get())->AddClass(one.get()), GX_OK);
  GXPtr<IGXClass> again;
  // The lookup still finds the coclass after the move, so it is not tied to the first module.
  EXPECT_EQ(p.module->LookupClass(const_cast<char*>("One"), again.put()), GX_OK);
  EXPECT_TRUE(again);
}

}  // namespace
}  // namespace tidlobjtest
