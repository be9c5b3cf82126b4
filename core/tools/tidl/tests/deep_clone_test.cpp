// Deep copies of whole units: the copy of a fixture's unit holds no object
// of the original and every link of the copy (symbol table, scopes, bases,
// typedefs, entries, the types a method uses) names the copy of what the
// original's names; the copy outlives its original and generates the same
// files; a copy that fails part of the way leaves the original as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "diag/messages.h"
#include "driver/driver.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "fed_parser.h"
#include "golden.h"
#include "model/deep_links.h"
#include "parse/oml_parser.h"

namespace {

namespace fs = std::filesystem;
using namespace tidl;

fs::path Data(const std::string& path) { return fs::path(std::getenv("GX_SOURCE_DIR")) / "core/tools/tidl/tests/data" / path; }

using tidltest::ReadFile;

// Every object a unit owns, in the order a walk over the ownership finds
// them, and every link (a pointer to something the holder does not own)
// as the label of the field and the index of its target in that order
// (-1 for a target outside the unit).
class Graph {
 public:
  explicit Graph(C_TranslationUnit& unit) {
    Unit(unit);
    // A typedef's declaration and target are owned or referred to as its
    // own flags say; whatever nothing else owns is the typedef's.
    while (!m_maybe.empty()) {
      std::vector<C_TypeSpec*> maybe;
      maybe.swap(m_maybe);
      for (C_TypeSpec* type : maybe)
        if (!m_index.count(type)) Type(type);
    }
    for (auto& [label, target] : m_rawLinks) {
      auto at = target ? m_index.find(target) : m_index.end();
      links.push_back({label, target ? (at == m_index.end() ? -1 : at->second) : -2});
    }
  }

  std::vector<const void*> owned;
  std::vector<std::pair<std::string, long>> links;
  std::vector<std::pair<std::string, long>> table;  // key, index of its type

  bool Owns(const void* object) const { return m_index.count(object) != 0; }

 private:
  bool Own(const void* object) {
    if (!object) return false;
    if (!m_index.emplace(object, static_cast<long>(owned.size())).second) {
      ADD_FAILURE() << "owned twice: " << object;
      return false;
    }
    owned.push_back(object);
    return true;
  }
  void Link(const char* label, const void* target) { m_rawLinks.push_back({label, target}); }
  void Text(const GXString* text) { Own(text); }
  void Texts(const GXStringList& list) {
    Own(&list);
    for (const GXString* text : list) Text(text);
  }
  template <class T, class Visit>
  void List(const char* label, const C_List<T>& list, Visit visit) {
    for (T* element : list) {
      if (!list.OwnsElements()) {
        Link(label, element);
      } else if (element && Own(element)) {
        visit(element);
      }
    }
  }
  void Decorations(const char* label, C_Decorations* decorations, bool owns) {
    if (owns) {
      Own(decorations);
    } else {
      Link(label, decorations);
    }
  }

  void Unit(C_TranslationUnit& unit) {
    Own(&unit);
    Scope(unit);
    List("module", unit.m_modules, [&](C_Module* module) {
      Scope(*module);
      Text(module->m_name.get());
      Link("outer scope", module->m_outerScope);
    });
    for (const C_SymbolTable::Entry& entry : unit.m_symbolTable) m_tableTypes.push_back({entry.key, entry.type});
  }

  void Scope(C_NameSpace& scope) {
    Text(scope.m_package.get());
    List("class", scope.m_classes, [&](C_Class* c) { Type(c); });
    List("interface", scope.m_interfaces, [&](C_Interface* i) { Type(i); });
    List("union", scope.m_unions, [&](C_Union* u) { Type(u); });
    List("enum", scope.m_enums, [&](C_Enum* e) { Type(e); });
    List("struct", scope.m_structs, [&](C_Struct* s) { Type(s); });
    List("sequence", scope.m_sequences, [&](C_Sequence* s) { Type(s); });
    List("type decl", scope.m_typeDecls, [&](C_TypeDecl* d) { Type(d); });
    List("typedef", scope.m_typeDefs, [&](C_TypeDef* t) { Type(t); });
    List("variable", scope.m_variables, [&](C_Symbol* s) { Symbol(*s); });
    Texts(scope.m_imports);
    List("imported unit", scope.m_importedUnits, [&](C_NameSpace* n) { Scope(*n); });
    List("forward", scope.m_forwards, [&](C_TypeSpec*) {});
    Own(scope.m_decorations.get());
    Texts(scope.m_topLevelImports);
  }

  // Visits a type once it is owned (Own was called by the list, or is
  // called here for a type owned through a plain pointer).
  void Type(C_TypeSpec* type) {
    if (!m_index.count(type)) Own(type);
    if (!dynamic_cast<C_ScalarTypeDecl*>(type)) Text(type->GetName());  // a scalar's is the table's
    Decorations("decorations", type->GetDecorations(), type->OwnsDecorations());
    Link("scope", type->GetNameSpace());
    Link("typedef", type->GetTypeDef());
    Text(type->GetUnresolvedJavaName());
    Text(type->GetUnresolvedJavaNameBase());
    Text(type->GetUnresolvedCorbaName());
    Text(type->GetImportFileName());
    if (auto* i = dynamic_cast<C_Interface*>(type)) return Interface(*i);
    if (auto* c = dynamic_cast<C_Class*>(type)) return Coclass(*c);
    if (auto* s = dynamic_cast<C_Struct*>(type)) {
      List("member", s->m_members, [&](C_Symbol* m) { Symbol(*m); });
      List("inner union", s->m_unions, [&](C_Union* u) { Type(u); });
      return;
    }
    if (auto* u = dynamic_cast<C_Union*>(type)) return List("member", u->m_members, [&](C_Symbol* m) { Symbol(*m); });
    if (auto* e = dynamic_cast<C_Enum*>(type)) return List("member", e->m_members, [&](C_Symbol* m) { Symbol(*m); });
    if (auto* x = dynamic_cast<C_Exception*>(type)) return List("member", x->m_members, [&](C_Symbol* m) { Symbol(*m); });
    if (auto* q = dynamic_cast<C_Sequence*>(type)) return Link("element", q->GetElementType());
    if (auto* t = dynamic_cast<C_TypeDef*>(type)) {
      Link("declaration", t->GetDeclaration());
      Link("target", t->GetTargetType());
      for (C_TypeSpec* part : {t->GetDeclaration(), t->GetTargetType()})
        if (part) m_maybe.push_back(part);
      return;
    }
    if (auto* d = dynamic_cast<C_TypeDecl*>(type)) Link("real type", d->UnresolvedGetRealType());
  }

  void Symbol(C_Symbol& symbol) {
    if (C_TypeDecl* decl = symbol.GetTypeDeclOrNull()) {
      Own(decl);
      Type(decl);
    }
    Text(symbol.GetIdentifier());
    Text(symbol.GetValue());
    if (auto* p = dynamic_cast<C_Parameter*>(&symbol)) Link("parameter list", p->m_parameterList);
  }

  void Parameters(C_ParameterList* list) {
    if (!Own(list)) return;
    List("parameter", list->m_parameters, [&](C_Parameter* p) { Symbol(*p); });
    Link("method", list->m_method);
  }

  void Method(C_Method& method) {
    Link("return type", method.m_returnType);
    Parameters(method.m_parameters.get());
    if (C_TypeDecl* mapped = method.m_mappedReturnType.get()) Type(mapped);
    Parameters(method.m_mappedParameters.get());
    Text(method.m_javaName.get());
    Text(method.m_name.get());
    Link("interface", method.m_interface);
    Link("coclass", method.m_class);
    if (method.m_raises && Own(method.m_raises.get()))
      List("raises", *method.m_raises, [&](C_TypeDecl* d) { Type(d); });
    Own(method.m_decorations.get());
  }

  void Interface(C_Interface& type) {
    if (type.m_superNames) Texts(*type.m_superNames);
    auto method = [&](C_Method* m) { Method(*m); };
    List("base", type.m_supers, [&](C_Interface* i) { Type(i); });
    List("method", type.m_methods, method);
    List("flat method", type.m_flatMethods, method);
    List("attribute", type.m_attributes, [&](C_Attribute* a) {
      if (a->m_symbol && Own(a->m_symbol.get())) Symbol(*a->m_symbol);
      Link("attribute type", a->m_typeSpec);
    });
    List("enum", type.m_enums, [&](C_Enum* e) { Type(e); });
    List("made enum", type.m_madeEnums, [&](C_Enum* e) { Type(e); });
    List("variable", type.m_variables, [&](C_Symbol* s) { Symbol(*s); });
    List("exception", type.m_exceptions, [&](C_Exception* x) { Type(x); });
    List("typedef", type.m_typeDefs, [&](C_TypeDef* t) { Type(t); });
    List("forward", type.m_forwards, [&](C_TypeSpec* t) { Type(t); });
    List("struct", type.m_structs, [&](C_Struct* s) { Type(s); });
    Link("ejb", type.m_ejb);
    Link("sibling", type.m_siblingEJB);
    Link("primary key", type.m_primaryKeyType);
    Text(type.m_mangledEJBName.get());
  }

  void Coclass(C_Class& type) {
    if (type.m_interfaceSpecs && Own(type.m_interfaceSpecs.get()))
      List("entry", *type.m_interfaceSpecs, [&](C_InterfaceSpec* s) { Entry(*s); });
    Text(type.m_superName.get());
    Link("super", type.m_super);
    Link("base", type.m_base);
    List("method", type.m_methods, [&](C_Method* m) { Method(*m); });
    List("flat method", type.m_flatMethods, [&](C_Method* m) { Method(*m); });
    Link("home", type.m_ejbHome);
    Link("remote", type.m_ejbRemote);
  }

  void Entry(C_InterfaceSpec& spec) {
    Decorations("entry decorations", spec.m_decorations, spec.m_deleteDecorations);
    if (spec.m_deleteName) {
      Text(spec.m_name);
    } else {
      Link("entry name", spec.m_name);
    }
    if (spec.m_methodSpecs && spec.m_deleteMethods && Own(spec.m_methodSpecs))
      List("method entry", *spec.m_methodSpecs, [&](C_MethodSpec* m) { MethodEntry(*m); });
    List("base entry", spec.m_supers, [&](C_InterfaceSpec* s) { Entry(*s); });
    Link("entry coclass", spec.m_class);
    Link("entry interface", spec.m_interface);
  }

  void MethodEntry(C_MethodSpec& spec) {
    if (spec.m_parameterSpecs && spec.m_deleteParameterSpecs && Own(spec.m_parameterSpecs)) {
      C_ParameterSpecs& list = *spec.m_parameterSpecs;
      Link("list's method entry", list.m_methodSpec);
      List("parameter entry", list, [&](C_ParameterSpec* p) {
        Text(p->m_name.get());
        Decorations("parameter entry decorations", p->m_decorations, p->m_deleteDecorations);
        Link("parameter entry list", p->m_parameterSpecList);
        Link("parameter entry method", p->m_methodSpec);
        Text(p->m_classImpl.get());
        Link("parameter", p->m_parameter);
      });
    }
    Decorations("method entry decorations", spec.m_decorations, spec.m_deleteDecorations);
    Text(spec.m_name.get());
    Link("method entry interface", spec.m_interfaceSpec);
    Link("method entry coclass", spec.m_class);
    Link("bound method", spec.m_method);
  }

 public:
  // The table's entries as key and index of the type (call after the walk).
  void Table() {
    for (auto& [key, type] : m_tableTypes) {
      auto at = m_index.find(type);
      table.push_back({key, at == m_index.end() ? -1 : at->second});
    }
  }

 private:
  std::unordered_map<const void*, long> m_index;
  std::vector<std::pair<std::string, const void*>> m_rawLinks;
  std::vector<std::pair<std::string, const void*>> m_tableTypes;
  std::vector<C_TypeSpec*> m_maybe;
};

// Original and copy: same shape, disjoint objects, every link of the copy
// names the copy's own object at the original target's place.
void ExpectIndependentCopy(C_TranslationUnit& original, C_TranslationUnit& copy) {
  Graph from(original), to(copy);
  from.Table();
  to.Table();
  ASSERT_EQ(from.owned.size(), to.owned.size());
  for (const void* object : to.owned) EXPECT_FALSE(from.Owns(object)) << "shared with the original: " << object;
  ASSERT_EQ(from.links.size(), to.links.size());
  for (size_t i = 0; i < to.links.size(); ++i) {
    SCOPED_TRACE(to.links[i].first);
    EXPECT_EQ(to.links[i], from.links[i]);
    EXPECT_NE(to.links[i].second, -1) << "a link leaves the copy";
  }
  EXPECT_EQ(to.table, from.table);
  for (auto& [key, index] : to.table) EXPECT_GE(index, 0) << key;
  EXPECT_GT(to.table.size(), 0u);
}

// One session of the compiler with a parser over a fixture in a directory
// of its own; outputs land in the current directory.
class Compilation {
 public:
  Compilation(const std::vector<std::string>& fixtures, const std::vector<bool GlobalSwitches::*>& switches) {
    char pattern[] = "/tmp/tidlcloneXXXXXX";
    m_dir = mkdtemp(pattern);
    for (const std::string& fixture : fixtures) fs::copy_file(Data(fixture), m_dir / fs::path(fixture).filename());
    m_old = fs::current_path();
    fs::current_path(m_dir);
    initModules();
    Session& session = m_scope.session();
    session.switches = std::make_unique<GlobalSwitches>();
    for (auto member : switches) session.switches.get()->*member = true;
    session.switches->quiet = true;
    session.parser = std::make_unique<OMLParser>();
  }
  ~Compilation() {
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  OMLParser& parser() { return *m_scope.session().parser; }

  void Parse(const std::string& file) {
    ASSERT_TRUE(parser().SetFile(file.c_str()));
    ASSERT_TRUE(parser().SyntaxPhase());
    ASSERT_EQ(parser().NumErrors(), 0);
  }
  // The generation phase into a fresh directory: every file it wrote.
  std::map<std::string, std::string> Generate(const std::string& into) {
    fs::path out = m_dir / into;
    fs::create_directory(out);
    fs::current_path(out);
    parser().GenerationPhase();
    EXPECT_TRUE(m_scope.session().KeepOutputs());
    fs::current_path(m_dir);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(out)) files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
  }

 private:
  SessionScope m_scope;
  fs::path m_dir, m_old;
};

using S = GlobalSwitches;
const std::vector<bool S::*> kModuleFiles = {&S::genInterfaceHeader, &S::genModuleHeader, &S::genModuleSource,
                                             &S::expandImports};

// The copy made after the syntax phase or after the semantic phase (bases,
// entries and method mappings bound) is independent of the original, and
// with the original gone it goes on through the phases and generates what
// the original generated.
TEST(DeepClone, ACopiedUnitIsIndependentAndGeneratesTheSameFiles) {
  for (bool afterSemantics : {false, true}) {
    SCOPED_TRACE(afterSemantics ? "after the semantic phase" : "after the syntax phase");
    Compilation run({"module/base.idl", "module/shapes.idl"}, kModuleFiles);
    run.Parse("shapes.idl");
    if (afterSemantics) run.parser().SemanticPhase();
    DeepLinks links;
    std::unique_ptr<C_TranslationUnit> copy = C_TranslationUnit::CopyOf(*run.parser().GetUnit(), links);
    ExpectIndependentCopy(*run.parser().GetUnit(), *copy);

    if (!afterSemantics) run.parser().SemanticPhase();
    std::map<std::string, std::string> fromOriginal = run.Generate("original");
    EXPECT_EQ(fromOriginal.size(), 4u);  // the module's header and source, two interface headers

    std::unique_ptr<C_TranslationUnit> original = run.parser().ExchangeUnit(std::move(copy));
    original.reset();
    if (!afterSemantics) run.parser().SemanticPhase();
    EXPECT_EQ(run.Generate("copy"), fromOriginal);
  }
}

// Every declaration kind (anonymous types in typedefs, inner unions,
// attributes, exceptions and enums of an interface, raises lists, coclass
// entries with method and parameter entries) survives the copy.
TEST(DeepClone, EveryDeclarationKindIsCopied) {
  Compilation run({"grammar/declarations.idl"}, {});
  run.Parse("declarations.idl");
  DeepLinks links;
  std::unique_ptr<C_TranslationUnit> copy = C_TranslationUnit::CopyOf(*run.parser().GetUnit(), links);
  ExpectIndependentCopy(*run.parser().GetUnit(), *copy);
  // The copy answers through its own table once the original is gone.
  std::unique_ptr<C_TranslationUnit> original = run.parser().ExchangeUnit(std::move(copy));
  original.reset();
  C_TypeSpec* found = nullptr;
  ASSERT_TRUE(run.parser().GetSymbolTable()->Lookup("Outer", &found, nullptr));
  ASSERT_NE(found->GetName(), nullptr);
  EXPECT_EQ(found->GetName()->str(), "Outer");
}

// A copy that fails at any of its steps throws and takes down what it made
// (the asan run reports anything left); the original is untouched and a
// later copy succeeds.
TEST(DeepClone, AFailedCopyLeavesNothingBehind) {
  Compilation run({"module/base.idl", "module/shapes.idl"}, kModuleFiles);
  run.Parse("shapes.idl");
  run.parser().SemanticPhase();
  C_TranslationUnit& unit = *run.parser().GetUnit();
  int64_t steps = 0;
  {
    DeepLinks links;
    C_TranslationUnit::CopyOf(unit, links);
    steps = links.Recorded();
  }
  ASSERT_GT(steps, 100);
  Graph before(unit);
  for (int64_t n = 1; n <= steps; ++n) {
    DeepLinks links;
    links.FailAt(n);
    EXPECT_THROW(C_TranslationUnit::CopyOf(unit, links), std::bad_alloc) << n;
  }
  Graph after(unit);
  EXPECT_EQ(after.owned, before.owned);
  EXPECT_EQ(after.links, before.links);
  DeepLinks links;
  std::unique_ptr<C_TranslationUnit> copy = C_TranslationUnit::CopyOf(unit, links);
  ExpectIndependentCopy(unit, *copy);
}

// The copy of an element alone (no unit copy around it) refers to the
// enclosing copies the context names and shares nothing it does not own.
TEST(DeepClone, AnElementCopiedAloneTakesItsEnclosingCopiesFromTheContext) {
  Compilation run({"grammar/declarations.idl"}, {});
  run.Parse("declarations.idl");
  C_TranslationUnit& unit = *run.parser().GetUnit();
  C_Module* shapes = unit.m_modules.GetNode(0);
  ASSERT_NE(shapes, nullptr);
  C_Interface* shape = shapes->m_interfaces.GetNode(0);
  ASSERT_NE(shape, nullptr);
  C_Method* draw = nullptr;
  for (C_Method* m : shape->m_methods)
    if (m->GetName() && m->GetName()->str() == "Draw") draw = m;
  ASSERT_NE(draw, nullptr);

  C_Interface owner;
  DeepContext context;
  context.interface = &owner;
  std::unique_ptr<C_Method> copy = draw->DeepClone(context);
  EXPECT_EQ(copy->m_interface, &owner);
  EXPECT_EQ(copy->m_returnType, draw->m_returnType);  // the scope's use, not the method's
  ASSERT_NE(copy->m_parameters, nullptr);
  EXPECT_EQ(copy->m_parameters->m_method, copy.get());
  ASSERT_EQ(copy->m_parameters->m_parameters.Count(), 2);
  C_Parameter* y = copy->m_parameters->m_parameters.GetNode(1);
  EXPECT_EQ(y->m_parameterList, copy->m_parameters.get());
  EXPECT_NE(y->GetTypeDecl(), draw->m_parameters->m_parameters.GetNode(1)->GetTypeDecl());
  EXPECT_EQ(y->GetIdentifier()->str(), "y");
  EXPECT_TRUE(copy->IsCloned());

  // A plain scope cannot be copied; a unit copies itself whole.
  C_NameSpace plain(NS_Module);
  DeepContext none;
  EXPECT_THROW(plain.DeepClone(none), C_YaccToken*);
  std::unique_ptr<C_NameSpace> whole = unit.DeepClone(none);
  auto* wholeUnit = dynamic_cast<C_TranslationUnit*>(whole.get());
  ASSERT_NE(wholeUnit, nullptr);
  ExpectIndependentCopy(unit, *wholeUnit);
}

// A bean as the object-model module makes it (home and remote interfaces
// linked to their coclass and to each other, flattened method lists, the
// key type the entity rules record): every bean link of the copy names a
// copy.
TEST(DeepClone, ABeansLinksNameTheCopies) {
  SessionScope scope;
  auto* parser = new tidltest::FedParser;
  scope.session().parser.reset(parser);
  parser->Feed(
      "interface IGXObject { };\n"
      "module shop {\n"
      "  interface EJBHome : IGXObject { HRESULT remove([in] long handle); };\n"
      "  interface EJBObject : IGXObject { HRESULT remove(); };\n"
      "  interface Key : IGXObject { };\n"
      "  interface Cart : EJBObject { HRESULT add([in] long item); };\n"
      "  interface CartHome : EJBHome { Cart* create(); Cart* findByPrimaryKey([in] Key* k); };\n"
      "  interface CartBean : IGXObject { void ejbCreate(); HRESULT add([in] long item); };\n"
      "};\n"
      "[uuid(11111111-2222-3333-4444-555555555555)] coclass CartEJB { interface CartBean; };\n");
  ASSERT_TRUE(parser->SyntaxPhase());
  parser->SemanticPhase();
  struct Bean {
    C_Interface *home, *remote, *ejbHome;
    C_Class* coclass;
  };
  auto bean = [](C_TranslationUnit& unit) {
    auto find = [&unit](const char* name, GXString& kind) {
      C_TypeSpec* found = nullptr;
      unit.m_symbolTable.Lookup(name, &found, &kind);
      return found;
    };
    return Bean{dynamic_cast<C_Interface*>(find("CartHome", C_Interface::m_className)),
                dynamic_cast<C_Interface*>(find("Cart", C_Interface::m_className)),
                dynamic_cast<C_Interface*>(find("EJBHome", C_Interface::m_className)),
                dynamic_cast<C_Class*>(find("CartEJB", C_Class::m_className))};
  };
  Bean made = bean(*parser->GetUnit());
  ASSERT_TRUE(made.home && made.remote && made.ejbHome && made.coclass);
  made.coclass->m_ejbHome = made.home;
  made.coclass->m_ejbRemote = made.remote;
  made.home->m_ejb = made.remote->m_ejb = made.coclass;
  made.home->m_siblingEJB = made.remote;
  made.remote->m_siblingEJB = made.home;
  C_Method* finder = made.home->m_methods.GetNode(1);
  made.home->m_primaryKeyType = finder->m_parameters->m_parameters.GetNode(0)->GetTypeDecl();
  made.home->FlattenMethods(made.ejbHome);
  made.coclass->FlattenMethods();
  ASSERT_EQ(made.home->m_flatMethods.Count(), 3);

  DeepLinks links;
  std::unique_ptr<C_TranslationUnit> copy = C_TranslationUnit::CopyOf(*parser->GetUnit(), links);
  ExpectIndependentCopy(*parser->GetUnit(), *copy);
  Bean copied = bean(*copy);
  EXPECT_NE(copied.home, made.home);
  EXPECT_EQ(copied.home->m_ejb, copied.coclass);
  EXPECT_EQ(copied.remote->m_siblingEJB, copied.home);
  EXPECT_EQ(copied.coclass->m_ejbRemote, copied.remote);
  C_Method* copiedFinder = copied.home->m_methods.GetNode(1);
  EXPECT_EQ(copied.home->m_primaryKeyType, copiedFinder->m_parameters->m_parameters.GetNode(0)->GetTypeDecl());
  for (C_Method* flat : copied.home->m_flatMethods) EXPECT_EQ(flat->m_interface, copied.home);
  EXPECT_EQ(copied.coclass->m_flatMethods.Count(), made.coclass->m_flatMethods.Count());
}

}  // namespace

namespace {

// A chain of base entries as deep as the input's inheritance (a coclass
// listing the last of 30,000 interfaces, each deriving from the one
// before) is copied and destroyed without one call inside another per
// level.
TEST(DeepClone, DeepChainsOfBaseEntries) {
  constexpr int kDepth = 30000;
  SessionScope scope;
  auto* parser = new tidltest::FedParser;
  scope.session().parser.reset(parser);
  std::string text = "interface IGXObject { };\ninterface I0 : IGXObject { };\n";
  for (int i = 1; i < kDepth; ++i) text += "interface I" + std::to_string(i) + " : I" + std::to_string(i - 1) + " { };\n";
  text += "[uuid(11111111-2222-3333-4444-555555555555)] coclass Last { interface I" + std::to_string(kDepth - 1) + "; };\n";
  parser->Feed(text);
  ASSERT_TRUE(parser->SyntaxPhase());
  parser->SemanticPhase();
  auto depth = [](C_TranslationUnit& unit, std::set<const void*>* seen) {
    C_Class* last = nullptr;
    for (C_Class* c : unit.m_classes)
      if (c->GetName() && c->GetName()->str() == "Last") last = c;
    int levels = 0;
    for (C_InterfaceSpec* spec = last ? last->m_interfaceSpecs->GetNode(0) : nullptr; spec;
         spec = spec->m_supers.GetNode(0)) {
      if (seen) seen->insert(spec);
      ++levels;
    }
    return levels;
  };
  std::set<const void*> original;
  ASSERT_EQ(depth(*parser->GetUnit(), &original), kDepth + 1);  // and IGXObject's
  DeepLinks links;
  std::unique_ptr<C_TranslationUnit> copy = C_TranslationUnit::CopyOf(*parser->GetUnit(), links);
  std::set<const void*> copied;
  EXPECT_EQ(depth(*copy, &copied), kDepth + 1);
  for (const void* spec : copied) EXPECT_EQ(original.count(spec), 0u);
}

}  // namespace
