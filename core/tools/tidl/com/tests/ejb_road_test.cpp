// The Java front end's road through the module loaded by class id, public
// interfaces only: parse a cart bean, mark its coclass a stateful bean
// through its decorations, hand it its interfaces, link them, fill the flat
// method lists (only a client fills them), then the semantic phase, the six
// EJB switches and the generation phase. Its buffers name the files written
// and the files equal the EJB generators' golden files.
#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "model/decorations.h"
#include "model_test_support.h"
#include "parsed_fixture.h"
#include "tests/bean_fixture.h"

namespace tidlobjtest {
namespace {

std::string TypeName(IGXIDLInterface* item) {
  return TextOf(FaceOf<IGXTypeSpec>(item, IID_IGXTypeSpec).get(), &IGXTypeSpec::GetName);
}

// The module object by class id, initialised on a full context.
struct Loaded {
  Loaded() {
    parser = lib.Create<IGXParser>(IID_IGXParser);
    if (!parser) return;
    GXPtr<IGXModule> module = FaceOf<IGXModule>(parser.get(), IID_IGXModule);
    initialised = module->Init(server.context.get()) == GX_OK;
  }
  ~Loaded() {
    if (initialised) FaceOf<IGXModule>(parser.get(), IID_IGXModule)->Uninit(server.context.get());
  }
  Library lib;
  ServerContext server;
  GXPtr<IGXParser> parser;
  bool initialised = false;
};

// What a client does between the phases, as the bean tests' MakeBean does
// it on the model: java.lang.Exception below the exceptions, the bean
// marks, the interfaces handed to the coclass and linked, the flat lists.
class BeanMaker {
 public:
  explicit BeanMaker(IGXParser* parser) : p(parser) {}

  void Make() {
    GXPtr<IGXTranslationUnit> unit;
    Ok(p->GetCurrentUnit(unit.put()), "GetCurrentUnit");
    GXPtr<IGXModList> modules;
    Ok(unit->GetModules(modules.put()), "GetModules");
    for (unsigned long i = 0; i < SizeOf(modules.get()); ++i) {
      GXPtr<IGXMod> mod = At<IGXMod>(modules.get(), i);
      if (NameOf(mod.get()) != "lang") continue;
      GXPtr<IGXDecorations> none;
      Ok(p->PopDecorations(none.put()), "PopDecorations");  // the exception takes none
      Ok(p->SetTheCurrentNameSpace(ScopeOf(mod.get()).get()), "SetTheCurrentNameSpace");
      Ok(p->PushInterface(Text("Exception"), nullptr), "PushInterface");
      GXPtr<IGXIDLInterface> made;
      Ok(p->PopInterface(made.put()), "PopInterface");
    }
    for (const char* name : {"RemoteException", "CreateException", "FinderException"}) {
      GXPtr<IGXStringList> supers;
      Ok(p->PushStringList(supers.put()), "PushStringList");
      Ok(p->PopStringList(Text("Exception"), supers.put()), "PopStringList");
      Ok(Interface(name)->SetSuperNames(supers.get()), "SetSuperNames");
    }
    GXPtr<IGXClass> bean;
    Ok(p->LookupClass(Text("CartEJB"), bean.put()), "LookupClass");
    ASSERT_TRUE(bean);
    GXPtr<IGXDecorations> marks;
    Ok(bean->GetDecorations(marks.put()), "GetDecorations");
    ASSERT_TRUE(marks);
    Ok(marks->SetFlag(tidl::DEC_ejb_bean, 1), "SetFlag ejb_bean");
    Ok(marks->SetFlag(tidl::DEC_ejb_stateful_session, 1), "SetFlag stateful");
    GXPtr<IGXIDLInterface> home = Interface("CartHome"), remote = Interface("Cart");
    Ok(bean->SetEJBInterfaces(home.get(), remote.get()), "SetEJBInterfaces");
    for (IGXIDLInterface* side : {home.get(), remote.get()}) Ok(side->SetEJB(bean.get()), "SetEJB");
    Ok(home->SetSiblingEJB(remote.get()), "SetSiblingEJB");
    Ok(remote->SetSiblingEJB(home.get()), "SetSiblingEJB");

    Flatten(home.get(), Interface("EJBHome").get());
    Flatten(remote.get(), Interface("EJBObject").get());
    for (const char* base : {"EJBHome", "EJBObject", "SessionBean", "EntityBean"})
      Flatten(Interface(base).get(), nullptr);
    // The coclass: the methods of its entries' interfaces, bases first.
    GXPtr<IGXIDLInterfaceSpecList> entries;
    Ok(bean->GetInterfaces(entries.put()), "GetInterfaces");
    std::set<std::string> seen;
    for (unsigned long i = 0; i < SizeOf(entries.get()); ++i) {
      GXPtr<IGXIDLInterface> implemented;
      Ok(At<IGXIDLInterfaceSpec>(entries.get(), i)->GetInterface(implemented.put()), "entry GetInterface");
      Deep(implemented.get(), seen, [&](IGXMethod* m) { Ok(bean->AddFlatMethod(m), "coclass AddFlatMethod"); });
    }
  }

 private:
  GXPtr<IGXIDLInterface> Interface(const char* name) {
    GXPtr<IGXIDLInterface> found;
    Ok(p->LookupInterface(Text(name), found.put()), name);
    return found;
  }

  // The flat list of `item`: the methods of `first` (none of its ancestors
  // again), then every other ancestor's before the interfaces deriving from
  // it, each once, then its own.
  void Flatten(IGXIDLInterface* item, IGXIDLInterface* first) {
    std::set<std::string> seen;
    auto add = [&](IGXMethod* m) { Ok(item->AddFlatMethod(m), "AddFlatMethod"); };
    if (first) {
      Each(first, add);
      Deep(first, seen, [](IGXMethod*) {});
      seen.insert(TypeName(first));
    }
    Deep(item, seen, add);
  }
  // Every base below `item` not seen yet, depth first, each after its own
  // bases; then `item` itself. The fixture's bases go a few levels deep.
  void Deep(IGXIDLInterface* item, std::set<std::string>& seen, const std::function<void(IGXMethod*)>& visit) {
    Ok(item->ResolveSupers(), "ResolveSupers");
    GXPtr<IGXIDLInterfaceList> supers;
    Ok(item->GetSupers(supers.put()), "GetSupers");
    for (unsigned long i = 0; i < SizeOf(supers.get()); ++i) {
      GXPtr<IGXIDLInterface> base = At<IGXIDLInterface>(supers.get(), i);
      if (seen.insert(TypeName(base.get())).second) Deep(base.get(), seen, visit);
    }
    Each(item, visit);
  }
  void Each(IGXIDLInterface* item, const std::function<void(IGXMethod*)>& visit) {
    GXPtr<IGXMethodList> methods = MethodsOf(item);
    for (unsigned long i = 0; i < SizeOf(methods.get()); ++i) visit(At<IGXMethod>(methods.get(), i).get());
  }

  char* Text(const char* text) { return m_texts.emplace_back(text).data(); }
  void Ok(HRESULT hr, const char* step) { EXPECT_EQ(hr, GX_OK) << step << ": " << ErrorOf(p).message; }

  IGXParser* p;
  std::deque<std::string> m_texts;
};

TEST(TidlObjEjbRoad, ACartBeanBuiltByAClientGeneratesTheGoldenFiles) {
  const fsm::path ejb = fsm::path(GX_TIDL_TEST_DATA) / "ejb";
  struct Case {
    const char* what;
    tidltest::Bean bean;
    fsm::path golden;
  } cases[] = {{"session cart", tidltest::SessionCart(), ejb / "stateful"},
               {"QCP cart", tidltest::QcpCart(), ejb / "qcp" / "expected"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded loaded;
    ASSERT_TRUE(loaded.initialised) << "libtidlobj not loaded by class id (" << loaded.lib.path << ")";
    IGXParser* p = loaded.parser.get();
    TempDir in, out;
    std::string file = (in.path / "cart.idl").string();
    std::ofstream(file) << c.bean.Text();
    InDir at(out.path);
    GXPtr<IGXSwitches> switches;
    ASSERT_EQ(p->GetSwitches(switches.put()), GX_OK);
    ASSERT_EQ(switches->SetSwitch(GX_SWITCH_QUIET, 1), GX_OK);
    ASSERT_EQ(switches->SetSwitch(GX_SWITCH_WARNINGS, 0), GX_OK);
    char ok = 0;
    ASSERT_EQ(p->SetFile(file.data(), &ok), GX_OK);
    ASSERT_EQ(p->SyntaxPhase(&ok), GX_OK) << ErrorOf(p).message;
    ASSERT_TRUE(ok);
    BeanMaker(p).Make();
    ASSERT_EQ(p->SemanticPhase(), GX_OK) << ErrorOf(p).message;
    for (unsigned long id = 0; id <= 5; ++id) ASSERT_EQ(switches->SetSwitch(id, 1), GX_OK) << id;
    char b[9][128];
    for (auto& buffer : b) std::snprintf(buffer, sizeof buffer, "unwritten");
    ASSERT_EQ(p->GenerationPhase(b[0], 128, b[1], 128, b[2], 128, b[3], 128, b[4], 128, b[5], 128, b[6], 128, b[7],
                                 128, b[8], 128),
              GX_OK)
        << ErrorOf(p).message;

    // The files in the order written: the remote's stub, skeleton, QCP stub
    // and QCP skeleton, the home's stub, QCP stub and QCP skeleton (a home
    // has no skeleton), the home implementation and factory: the two EJB
    // interfaces fill all nine buffers.
    const std::vector<std::string> order = {
        "ejb_stub_Cart.java",         "ejb_skel_shop_CartEJB.java", "ejb_qcp_stub_Cart.java",
        "ejb_qcp_skel_Cart.java",     "ejb_stub_CartHome.java",     "ejb_qcp_stub_CartHome.java",
        "ejb_qcp_skel_CartHome.java", "ejb_home_shop_CartEJB.java", "ejb_fac_shop_CartEJB.java"};
    std::map<std::string, std::string> written = FilesIn(out.path), golden = FilesIn(c.golden);
    for (size_t slot = 0; slot < order.size(); ++slot) {
      EXPECT_EQ(b[slot], order[slot]) << "buffer " << slot + 1;
      EXPECT_TRUE(written.count(b[slot])) << b[slot] << " named, not written";
    }
    ASSERT_FALSE(golden.empty());
    for (const auto& [name, bytes] : golden) {
      ASSERT_TRUE(written.count(name)) << name << " not written";
      EXPECT_EQ(written[name], bytes) << name;
    }
  }
}

}  // namespace
}  // namespace tidlobjtest
