// The walks every generator goes through, on a checked unit: the member
// walks of an interface (list order, the deep walk over the bases with its
// stop rule, the forward list with its two skip rules), the interface's
// short texts, the coclass walks, the scope's search for an implementing
// coclass, the implementer names of a method and the bean hooks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unordered_set>

#include "checked_unit.h"

namespace {

using Walkers = tidltest::CheckedUnit;
using namespace tidl;

const char* kUnit =
    "interface IGXObject { };\n"
    "interface IUnknown { };\n"
    "struct Point { long x; };\n"
    "typedef [no_cpp_gen] struct Hidden { long h; } HiddenType;\n"
    "enum Color { Red };\n"
    "[uuid(11111111-2222-3333-4444-555555555555)] interface ID : IGXObject { HRESULT d(); };\n"
    "interface IB : ID { HRESULT b1(); HRESULT b2(); };\n"
    "interface IC : ID { HRESULT c(); };\n"
    "interface IA : IB, IC {\n"
    "  attribute long size;\n"
    "  HRESULT a([in] Point p, [in] HiddenType* h, [in] Color c);\n"
    "  enum Kind { One };\n"
    "  exception Failed { long code; };\n"
    "};\n"
    "[uuid(11111111-2222-3333-4444-555555555556)] coclass First { interface IUnknown; interface IC; };\n"
    "[uuid(11111111-2222-3333-4444-555555555557)] coclass Second : First { interface IA; };\n";

std::string NameOf(C_YaccToken& element) { return element.GetName() ? element.GetName()->str() : "(none)"; }

TEST_F(Walkers, InterfaceMemberWalksGoInListOrder) {
  std::string printed;
  ASSERT_TRUE(Check(kUnit, &printed)) << printed;
  C_Interface& ia = *Interface("IA");
  std::ostringstream out;
  ia.GenMethods(out, [](C_Method& m, std::ostream& o) { o << NameOf(m) << ' '; });
  ia.GenAttributes(out, [](C_Attribute& a, std::ostream& o) { o << a.m_symbol->GetIdentifier()->str() << ' '; });
  ia.GenEnums(out, [](C_Enum& e, std::ostream& o) { o << NameOf(e) << ' '; });
  ia.GenExceptions(out, [](C_Exception& e, std::ostream& o) { o << NameOf(e) << ' '; });
  ia.GenMethodsInterface(out, Interface("IB"), [](C_Method& m, std::ostream& o, C_Interface* i) {
    o << NameOf(m) << '@' << NameOf(*i) << ' ';
  });
  int counted = 0;
  ia.EnumMethods([&](C_Method&) { ++counted; });
  EXPECT_EQ(out.str(), "a size Kind Failed a@IB ");
  EXPECT_EQ(counted, 1);

  // A member function of the element is called the same way.
  std::ostringstream header;
  Interface("IB")->GenMethods(header, &C_YaccToken::GenDocument);
  EXPECT_EQ(header.str(), "");
}

TEST_F(Walkers, TheDeepWalkVisitsEachBaseOnceBeforeItsHeirs) {
  std::string printed;
  ASSERT_TRUE(Check(kUnit, &printed)) << printed;
  C_Interface& ia = *Interface("IA");
  auto walk = [&](C_Interface* stop) {
    std::ostringstream out;
    std::unordered_set<std::string> seen;
    ia.DeepGenMethodsInterface(out, &ia, seen, [](C_Method& m, std::ostream& o, C_Interface*) { o << NameOf(m) << ' '; },
                               stop);
    return out.str();
  };
  // The diamond's top (ID) once, before both sides; the interface's own last.
  EXPECT_EQ(walk(nullptr), "d b1 b2 c a ");
  // The walk stops at IB: neither it nor what is above it through it.
  EXPECT_EQ(walk(Interface("IB")), "d c a ");
  std::ostringstream plain;
  std::unordered_set<std::string> seen{"IC"};
  ia.DeepGenMethods(plain, seen, [](C_Method& m, std::ostream& o) { o << NameOf(m) << ' '; });
  EXPECT_EQ(plain.str(), "d b1 b2 a ") << "a base already in the table is passed by";
}

TEST_F(Walkers, ForwardsAndShortTexts) {
  std::string printed;
  ASSERT_TRUE(Check(kUnit, &printed)) << printed;
  C_Interface& ia = *Interface("IA");
  auto text = [](auto write) {
    std::ostringstream out;
    write(out);
    return out.str();
  };
  // The C++ forwards leave out the no_cpp_gen typedef; the CORBA ones keep it.
  EXPECT_EQ(text([&](std::ostream& o) { ia.GenForwards(o, [](C_TypeSpec& t, std::ostream& s) { s << NameOf(t) << ' '; }); }),
            "IB IC Point Color ");
  std::string corba = text([&](std::ostream& o) { ia.GenCorbaForwards(o); });
  EXPECT_NE(corba.find("_corba_HiddenType_TYPEDEF"), std::string::npos) << corba;
  EXPECT_EQ(text([&](std::ostream& o) { ia.GenIncludes(o); }), "#include \"IB.h\"\n#include \"IC.h\"\n");
  EXPECT_EQ(text([&](std::ostream& o) { ia.GenCorbaIncludes(o); }),
            "#include \"corba_IB.idl\"\n#include \"corba_IC.idl\"\n");
  EXPECT_EQ(text([&](std::ostream& o) { ia.GenCompositeIncludes(o); }), "");
  EXPECT_EQ(text([&](std::ostream& o) { ia.GenIIDExtern(o); }), "EXTERN_C const IID IID_IA;\n");
  EXPECT_EQ(text([&](std::ostream& o) { Interface("ID")->GenDecorations(o); }),
            "[uuid(11111111-2222-3333-4444-555555555555)]\n");
  EXPECT_THROW(ia.GenDecorations(std::cout), C_YaccToken*) << "an interface without decorations";
}

TEST_F(Walkers, CoclassWalksAndSearches) {
  std::string printed;
  ASSERT_TRUE(Check(kUnit, &printed)) << printed;
  C_Class& first = *Coclass("First");
  C_Class& second = *Coclass("Second");
  std::ostringstream out;
  first.GenInterfaceSpecs(out, [](C_InterfaceSpec& s, std::ostream& o) { o << NameOf(s) << ' '; });
  first.GenNoIUnknownInterfaceSpecs(out, [](C_InterfaceSpec& s, std::ostream& o) { o << NameOf(s) << ' '; });
  second.GenInterfaces(out, [](C_Interface& i, std::ostream& o) { o << NameOf(i) << ' '; });
  EXPECT_EQ(out.str(), "IUnknown IC IC IA ");
  std::ostringstream includes;
  second.GenCorbaIncludes(includes);
  EXPECT_EQ(includes.str(), "#include \"corba_First.idl\"\n#include \"corba_IA.idl\"\n");

  // The entry of IA names its bases' entries and its interface.
  C_InterfaceSpec& entry = *second.m_interfaceSpecs->GetNode(0);
  EXPECT_EQ(entry.GetInterface(), Interface("IA"));
  ASSERT_EQ(entry.GetSupers().Count(), 2);
  EXPECT_EQ(NameOf(*entry.GetSupers().GetNode(0)), "IB");

  // The first coclass in order that is a given interface; none is null.
  GXString ic("IC"), ia("IA"), none("INone");
  EXPECT_EQ(Unit().FindClassThatImplements(&ic), &first);
  EXPECT_EQ(Unit().FindClassThatImplements(&ia), &second);
  EXPECT_EQ(Unit().FindClassThatImplements(&none), nullptr);
  EXPECT_TRUE(second.IsDuplicateHelper(Interface("IC"))) << "through the base";
  EXPECT_TRUE(second.IsDuplicateHelper(Interface("IA"))) << "its own entry";
  EXPECT_FALSE(second.IsDuplicate(Interface("IA"))) << "IsDuplicate asks the bases only";
  EXPECT_FALSE(first.IsDuplicateHelper(Interface("IA")));
}

TEST_F(Walkers, ImplementerNamesAndBeanHooks) {
  std::string printed;
  ASSERT_TRUE(Check("package p.q; interface IGXObject { }; interface IA : IGXObject { HRESULT f(); };\n"
                    "[uuid(11111111-2222-3333-4444-555555555555)] coclass Bean { interface IA; };",
                    &printed))
      << printed;
  C_Method& f = *Method("IA", "f");
  EXPECT_EQ(f.GetImplName()->str(), "IA");
  EXPECT_EQ(f.GetQualifiedImplName()->str(), "p.q.IA");
  C_Method lone;
  EXPECT_EQ(lone.GetImplName(), nullptr);
  lone.m_class = Coclass("Bean");
  EXPECT_EQ(lone.GetImplName()->str(), "Bean");

  C_Interface& ia = *Interface("IA");
  C_Interface& root = *Interface("IGXObject");
  C_Class& bean = *Coclass("Bean");
  ia.SetEJB(&bean);
  ia.SetSiblingEJB(&root);
  bean.SetEJBInterfaces(&ia, &root);
  EXPECT_EQ(ia.m_ejb, &bean);
  EXPECT_EQ(ia.m_siblingEJB, &root);
  EXPECT_EQ(bean.m_ejbHome, &ia);
  EXPECT_EQ(bean.m_ejbRemote, &root);
  EXPECT_EQ(ia.GetEJBName()->str(), "Bean");
}

}  // namespace
