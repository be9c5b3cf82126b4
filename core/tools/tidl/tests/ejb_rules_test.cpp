// The bean rules: beans made as the object-model module makes them (a
// coclass marked ejb_bean with its home and remote interfaces, flattened
// method lists and statefulness) over a small definition of the bean
// interfaces, checked by the semantic phase at warning levels 0, 3 and 4.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/names.h"
#include "bean_fixture.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "fed_parser.h"
#include "parse/oml_parser.h"

namespace {

using namespace tidl;
using namespace tidltest;

// Fixture that takes a bean from IDL text to the checked model. A test describes the bean with a
// Bean value, passes its Text() to Run, then either compares the console text and status or looks
// at the model through Interface and Coclass. Those lookups and Run all work on m_parser, so
// whatever parser that pointer names at the moment is the one being tested.
class BeanRules : public testing::Test {
 protected:
  void SetUp() override {
    // The session takes the parser over through reset and destroys it, while m_parser stays a
    // plain pointer for the tests. Deleting m_parser anywhere here would free it twice.
    m_parser = new FedParser;
    m_scope.session().parser.reset(m_parser);
  }

  // Looks the name up in the current parser, so the result belongs to the text fed last. Fetch it
  // after Run and do not carry it over to the next one, since Run discards the units first.
  C_Interface* Interface(const char* name) { return BeanInterface(*m_parser, name); }
  C_Class* Coclass(const char* name) { return BeanCoclass(*m_parser, name); }

  // The bean made as the object-model module makes it (bean_fixture.h).
  void MakeBean(int statefulness, const char* first, const char* second, bool links) {
    // The qualification is needed: inside the class the plain name MakeBean finds this member and
    // hides the free function of the same name, and the call with the parser as first argument
    // would not compile.
    tidltest::MakeBean(*m_parser, statefulness, first, second, links);
  }

  // One input file: parsed, made a bean, checked. The console and the
  // file's status (1 when a phase failed).
  std::pair<std::string, int> Run(const std::string& text, int statefulness, const char* first, const char* second,
                                  bool links = true) {
    // Starts before the parse so that syntax messages are caught as well as those of the rules.
    // Google Test allows one stdout capture at a time, so a test that captures for itself must do
    // so before or after Run, not around it.
    testing::internal::CaptureStdout();
    // Failure is the starting assumption. The status becomes 0 only once SemanticPhase has
    // returned, so a syntax failure, a counted parse error and both kinds of exception below leave
    // it at 1 without further code.
    int status = 1;
    try {
      // Clears out what an earlier Run left, which lets one parser take several texts in turn
      // within the same session. EachGeneralSentenceOncePerRun depends on that.
      m_parser->DiscardUnits();
      m_parser->Feed(text);
      // Two conditions, because the phase's own result and the error count are separate: a parse
      // that returns true but has counted errors must not go on to the bean either.
      if (m_parser->SyntaxPhase() && m_parser->NumErrors() == 0) {
        // Has to stand between the two phases. It looks up coclass and interfaces by name, so the
        // text must be parsed already, and the semantic phase checks the links, flattened lists
        // and options it puts in place.
        MakeBean(statefulness, first, second, links);
        m_parser->SemanticPhase();
        status = 0;
      }
    } catch (C_YaccToken*) {
    } catch (const char* raised) {
      // A broken rule surfaces as a thrown string, and its text is pinned here so that another
      // string raised on the way is not mistaken for one. It is an EXPECT because the ASSERT
      // macros return without a value and do not compile in a function that returns a pair.
      EXPECT_STREQ(raised, "semantic error");
    }
    // Reached after normal completion and after both handlers, so the capture begun above is
    // closed and the next Run can open its own. An element that failed with a C_YaccToken* has
    // printed its message by then, which is why that handler has nothing to do.
    return {testing::internal::GetCapturedStdout(), status};
  }

  // Keeps one session for the whole test. Tests that call Run several times without a scope of
  // their own therefore count as one run of the compiler.
  SessionScope m_scope;
  // Not an owner, just the parser in use. The table test points it at a new parser for each row
  // and level, and Run follows because it reads this member.
  FedParser* m_parser = nullptr;
};

// What one Run is expected to give: the exact console text and the status. Both are needed, since
// a warning prints text and still leaves status 0, while an error prints and gives 1.
struct Outcome {
  std::string printed;
  int status;
};
using ByLevel = std::array<Outcome, 3>;  // at -W0, -W3, -W4

// For rules that do not depend on the warning level: the same outcome is stored for -W0, -W3 and
// -W4. The braces are, from the outside in, the std::array, the plain array inside it, and one
// Outcome for each level.
ByLevel AtEveryLevel(const std::string& printed, int status) {
  return {{{printed, status}, {printed, status}, {printed, status}}};
}

// Each row changes a sound bean just enough to break one rule, or to come close to breaking it,
// and runs at three levels. Output is compared whole, so a row also proves that no other rule
// speaks. When a new row changes the home or remote interface, change the bean's methods to match,
// or a missing-implementation message will join the expected one.
TEST_F(BeanRules, EachRulePrintsItsTextByLevel) {
  // One row of the table. It is an aggregate filled by position, so a new field belongs at the end
  // with a default, as links does, or the existing rows would shift.
  struct Case {
    const char* what;
    Bean bean;
    // The option given to the bean: stateful, stateless, both or none. Both and none are errors
    // for a session bean, whereas the entity rows pass kNone and the sound one is accepted with
    // it.
    int statefulness;
    // The two interfaces in the order they are handed over. The order carries no meaning: the row
    // with the remote interface first expects silence too, because home and remote are told apart
    // by what they extend.
    const char* first;
    const char* second;
    // Advisory rules differ by level: silent at 0, a warning with status 0 at 3, an error with
    // status 1 at 4. A raised error also ends the checking. In the row where a home method
    // overrides one of EJBHome, level 3 prints the warning and then the override error, while
    // level 4 stops at the first sentence and does not reach the override.
    ByLevel expected;
    // Last and defaulted, so that the rows can leave it out. The one row that passes false shows
    // that the rules do not go on without the link to the bean: naming it fails with an ordinary
    // error and status 1.
    bool links = true;  // the interfaces know their bean and each other
  };
  // An unchanged Bean breaks no rule as a stateful or as a stateless session bean, as the rows
  // that expect empty text show. The others are measured against it.
  Bean sound;
  // Builds a fresh Bean, lets the row's lambda change it and returns it by value, so no row sees
  // another's changes. The parameter is auto because each lambda has a type of its own. Entity
  // does the same job for rows that start from an entity bean.
  auto with = [](auto change) {
    Bean b;
    change(b);
    return b;
  };
  const std::vector<Case> cases = {
      {"a sound stateful session bean", sound, kStateful, "CartHome", "Cart", AtEveryLevel("", 0)},
      {"remote interface handed first", sound, kStateful, "Cart", "CartHome", AtEveryLevel("", 0)},
      {"two home interfaces", with([](Bean& b) { b.more = "  interface OtherHome : EJBHome { };\n"; }), kStateful,
       "CartHome", "OtherHome",
       AtEveryLevel("Error: either shop.CartHome or shop.OtherHome must be a remote interface \n"
                    "(extends javax.ejb.EJBObject)\n",
                    1)},
      {"two remote interfaces", with([](Bean& b) { b.more = "  interface OtherCart : EJBObject { };\n"; }), kStateful,
       "OtherCart", "Cart",
       AtEveryLevel("Error: either shop.OtherCart or shop.Cart must be a home interface (extends \n"
                    "javax.ejb.EJBHome)\n",
                    1)},
      {"an interface neither home nor remote", sound, kStateful, "CartHome", "CartBean",
       AtEveryLevel("Error: shop.CartBean must be either a home (extends javax.ejb.EJBHome) or \n"
                    "remote (extends javax.ejb.EJBObject) interface\n",
                    1)},
      {"an interface both home and remote",
       with([](Bean& b) { b.more = "  interface Both : EJBHome, EJBObject { };\n"; }), kStateful, "Both", "Cart",
       AtEveryLevel("Error: shop.Both may not be both a home (extends javax.ejb.EJBHome) and remote \n"
                    "(extends javax.ejb.EJBObject) interface\n",
                    1)},
      {"both statefulness options", sound, kBoth, "CartHome", "Cart",
       AtEveryLevel("Error: options '-sf' and '-sl' are mutually exclusive\n", 1)},
      {"no statefulness option", sound, kNone, "CartHome", "Cart",
       AtEveryLevel("Error: use mutually exclusive options '-sf' or '-sl' to indicate the \n"
                    "statefulness of the session EJB implementation\n",
                    1)},
      {"a session bean that is an entity bean too", with([](Bean& b) {
         // Both bases are reached through one interface in between. The bean names neither
         // directly, so the row passes only if the check follows inherited interfaces.
         b.more = "  interface Both2 : SessionBean, EntityBean { };\n";
         // Replaces the base list instead of adding to it, so that Both2 is the sole way by which
         // CartEJB gets to SessionBean and EntityBean.
         b.beanBase = "Both2";
       }),
       kStateful, "CartHome", "Cart",
       AtEveryLevel("Error: EJB implementation CartEJB implements both javax.ejb.SessionBean and \n"
                    "javax.ejb.EntityBean - invalid semantics\n",
                    1)},
      {"a bean of neither kind", with([](Bean& b) { b.beanBase = "IGXObject"; }), kStateful, "CartHome", "Cart",
       AtEveryLevel("Error: EJB implementation CartEJB must implement either javax.ejb.SessionBean \n"
                    "or javax.ejb.EntityBean\n",
                    1)},
      {"a stateless bean with session synchronisation",
       with([](Bean& b) { b.beanBase = "SessionBean, SessionSynchronization"; }), kStateless, "CartHome", "Cart",
       AtEveryLevel("Error: a stateless session EJB implementation must not implement \n"
                    "javax.ejb.SessionSynchronization\n"
                    "shop.CartEJB implements javax.ejb.SessionSynchronization\n",
                    1)},
      {"no ejbCreate for a create method", with([](Bean& b) { b.bean = "HRESULT add([in] long item);"; }), kStateful,
       "CartHome", "Cart",
       AtEveryLevel("Error: a session EJB implementation must define a matching public ejbCreate \n"
                    "method (same argument types and exception types (javax.ejb.CreateException is \n"
                    "optional)) for all public create methods in the home interface\n"
                    "Error: shop.CartEJB does not define a public method matching 'public ejbCreate(\n"
                    ") throws javax.ejb.CreateException, java.rmi.RemoteException' -  from the home \n"
                    "interface shop.CartHome\n",
                    1)},
      {"an ejbCreate returning a value",
       with([](Bean& b) { b.bean = "long ejbCreate(); HRESULT add([in] long item);"; }), kStateful, "CartHome", "Cart",
       ByLevel{{{"", 0},
                {"Warning: a session EJB implementation's public ejbCreate methods should return \n"
                 "void\n"
                 "Warning: shop.CartEJB defines 'public ejbCreate() throws \n"
                 "javax.ejb.CreateException, java.rmi.RemoteException' - which does not return \n"
                 "void\n",
                 0},
                {"Error: a session EJB implementation's public ejbCreate methods should return \n"
                 "void\n"
                 "Error: shop.CartEJB defines 'public ejbCreate() throws \n"
                 "javax.ejb.CreateException, java.rmi.RemoteException' - which does not return \n"
                 "void\n",
                 1}}}},
      {"a remote method without RemoteException", with([](Bean& b) { b.remote = "HRESULT add([in] long item);"; }),
       kStateful, "CartHome", "Cart",
       AtEveryLevel("Error: all methods defined by the home/remote interface must throw \n"
                    "java.rmi.RemoteException\n"
                    "Error: remote interface shop.Cart defines 'public int add(int)' - which does \n"
                    "not throw java.rmi.RemoteException\n",
                    1)},
      {"a thrown type that is no exception",
       with([](Bean& b) { b.remote = "HRESULT add([in] long item) raises(RemoteException, Thing);"; }), kStateful,
       "CartHome", "Cart",
       AtEveryLevel("Error: all exceptions thrown by methods defined by the home/remote interface \n"
                    "must extend java.lang.Exception\n"
                    "Error: remote interface shop.Cart defines 'public int add(int) throws \n"
                    "java.rmi.RemoteException, shop.Thing' - that throws shop.Thing - which does not\n"
                    "extend java.lang.Exception\n",
                    1)},
      {"no implementation of a remote method", with([](Bean& b) { b.bean = "void ejbCreate();"; }), kStateful,
       "CartHome", "Cart",
       AtEveryLevel("Error: an EJB implementation must define a matching public method signature \n"
                    "(same name, argument types, and exception types (java.rmi.RemoteException is \n"
                    "optional)) for all the public methods in the remote interface\n"
                    "Error: shop.CartEJB does not define a public method matching 'public int add(\n"
                    "int) throws java.rmi.RemoteException' - from the remote interface shop.Cart\n",
                    1)},
      {"a parameter type that may not be marshallable", with([](Bean& b) {
         // Thing is neither a scalar nor one of the marshallable kinds. RemoteException is still
         // raised, because without it the rule on remote methods would fail before or beside the
         // one meant here.
         b.remote = "HRESULT add([in] Thing* item) raises(RemoteException);";
         // The bean's add has to take Thing* as well. With the default long parameter it would no
         // longer match the remote method, and the missing-implementation error would appear at
         // every level.
         b.bean = "void ejbCreate(); HRESULT add([in] Thing* item);";
       }),
       kStateful, "CartHome", "Cart",
       ByLevel{{{"", 0},
                {"Warning: all non-scalar return and parameter types should implement either \n"
                 "java.rmi.Remote, java.io.Serializable or java.io.Externalizable\n"
                 "Warning: remote interface shop.Cart defines 'public int add(shop.Thing) throws \n"
                 "java.rmi.RemoteException' - with a parameter type that may not be marshallable \n"
                 "- shop.Thing\n",
                 0},
                {"Error: all non-scalar return and parameter types should implement either \n"
                 "java.rmi.Remote, java.io.Serializable or java.io.Externalizable\n"
                 "Error: remote interface shop.Cart defines 'public int add(shop.Thing) throws \n"
                 "java.rmi.RemoteException' - with a parameter type that may not be marshallable \n"
                 "- shop.Thing\n",
                 1}}}},
      {"a stateful home without create", with([](Bean& b) { b.home = ""; }), kStateful, "CartHome", "Cart",
       AtEveryLevel("Error: the home interface of a stateful session EJB implementation must define \n"
                    "one or more public create methods\n",
                    1)},
      {"a stateful home with another method",
       with([](Bean& b) { b.home += " HRESULT list() raises(RemoteException);"; }), kStateful, "CartHome", "Cart",
       AtEveryLevel("Error: the home interface of a stateful session EJB implementation should \n"
                    "define no public methods other than create methods\n"
                    "Error: shop.CartHome defines 'public int list() throws java.rmi.RemoteException\n"
                    "' - not a valid create method\n",
                    1)},
      {"a stateless home with create()", sound, kStateless, "CartHome", "Cart", AtEveryLevel("", 0)},
      {"a stateless home with create(void)", with([](Bean& b) {
         // A single parameter of type void counts as no parameter, so this create still meets the
         // stateless rule of exactly one create without arguments. Compare the next row, where one
         // long parameter is enough to be rejected.
         b.home = "Cart* create([in] void none) raises(CreateException, RemoteException);";
         // Spells the void parameter the same way as the home does, so that ejbCreate is the
         // counterpart of create(void) and the row stays silent.
         b.bean = "void ejbCreate([in] void none); HRESULT add([in] long item);";
       }),
       kStateless, "CartHome", "Cart", AtEveryLevel("", 0)},
      {"a stateless home with create(int)", with([](Bean& b) {
         // One real argument breaks the stateless rule although everything else about the method
         // is right: it returns Cart and raises both exceptions. The message shows the IDL long as
         // int.
         b.home = "Cart* create([in] long n) raises(CreateException, RemoteException);";
         // ejbCreate takes the same long, so the bean does match its home and the complaint can
         // come only from the home's own rule.
         b.bean = "void ejbCreate([in] long n); HRESULT add([in] long item);";
       }),
       kStateless, "CartHome", "Cart",
       AtEveryLevel("Error: the home interface of a stateless session EJB implementation must define\n"
                    "exactly one public create method that takes no arguments and returns the remote\n"
                    "interface\n"
                    "Error: shop.CartHome defines 'public shop.Cart create(int) throws \n"
                    "javax.ejb.CreateException, java.rmi.RemoteException' - not a valid create \n"
                    "method\n",
                    1)},
      {"a stateless home with a remove of its own",
       with([](Bean& b) { b.home += " HRESULT remove() raises(RemoteException);"; }), kStateless, "CartHome", "Cart",
       AtEveryLevel("Error: the home interface of a stateless session EJB implementation must define\n"
                    "exaclty one public create method that takes no arguments and returns the remote\n"
                    "interface\n"
                    "Error: shop.CartHome defines 'public int remove() throws \n"
                    "java.rmi.RemoteException' - not a valid create method\n",
                    1)},
      {"a stateless home with two create()s",
       with([](Bean& b) { b.home += " Cart* create() raises(CreateException, RemoteException);"; }), kStateless,
       "CartHome", "Cart",
       AtEveryLevel("Error: the home interface of a stateless session EJB implementation must define\n"
                    "exactly one public create method that takes no arguments and returns the remote\n"
                    "interface\n"
                    "Error: shop.CartHome defines 2 create methods\n",
                    1)},
      {"a create method without CreateException",
       with([](Bean& b) { b.home = "Cart* create() raises(RemoteException);"; }), kStateful, "CartHome", "Cart",
       AtEveryLevel("Error: all create methods defined by the home interface must throw \n"
                    "javax.ejb.CreateException\n"
                    "Error: home interface shop.CartHome defines 'public shop.Cart create() throws \n"
                    "java.rmi.RemoteException' - which does not throw javax.ejb.CreateException\n",
                    1)},
      {"a create method not returning the remote interface",
       with([](Bean& b) { b.home = "Key* create() raises(CreateException, RemoteException);"; }), kStateful, "CartHome",
       "Cart",
       AtEveryLevel("Error: public create methods defined by the home interface for EJB \n"
                    "implementations must return the type of the remote interface\n"
                    "Error: shop.CartHome defines 'public shop.Key create() throws \n"
                    "javax.ejb.CreateException, java.rmi.RemoteException' - which does not return \n"
                    "shop.Cart\n",
                    1)},
      {"an entity home method overriding one of EJBHome",
       Entity([](Bean& b) { b.home += " HRESULT remove([in] long h) raises(RemoteException);"; }), kNone, "CartHome",
       "Cart",
       ByLevel{{{"Error: the home interface must not have public overrides from its mandatory \n"
                 "base interface - javax.ejb.EJBHome\n"
                 "Error: shop.CartHome defines 'public int remove(int) throws \n"
                 "java.rmi.RemoteException' - which would override a method from \n"
                 "javax.ejb.EJBHome\n",
                 1},
                {"Warning: the home interface of an entity EJB implementation should define no \n"
                 "public methods other than create and finder methods\n"
                 "Warning: shop.CartHome defines 'public int remove(int) throws \n"
                 "java.rmi.RemoteException' - which will not be supported\n"
                 "Error: the home interface must not have public overrides from its mandatory \n"
                 "base interface - javax.ejb.EJBHome\n"
                 "Error: shop.CartHome defines 'public int remove(int) throws \n"
                 "java.rmi.RemoteException' - which would override a method from \n"
                 "javax.ejb.EJBHome\n",
                 1},
                {"Error: the home interface of an entity EJB implementation should define no \n"
                 "public methods other than create and finder methods\n"
                 "Error: shop.CartHome defines 'public int remove(int) throws \n"
                 "java.rmi.RemoteException' - which will not be supported\n",
                 1}}}},
      {"an entity home method of EJBHome's name with other parameters",
       Entity([](Bean& b) { b.home += " HRESULT remove([in] Key* k) raises(RemoteException);"; }), kNone, "CartHome",
       "Cart",
       ByLevel{{{"", 0},
                {"Warning: the home interface of an entity EJB implementation should define no \n"
                 "public methods other than create and finder methods\n"
                 "Warning: shop.CartHome defines 'public int remove(shop.Key) throws \n"
                 "java.rmi.RemoteException' - which will not be supported\n",
                 0},
                {"Error: the home interface of an entity EJB implementation should define no \n"
                 "public methods other than create and finder methods\n"
                 "Error: shop.CartHome defines 'public int remove(shop.Key) throws \n"
                 "java.rmi.RemoteException' - which will not be supported\n",
                 1}}}},
      {"a remote method overriding one of EJBObject",
       with([](Bean& b) { b.remote += " HRESULT remove() raises(RemoteException);"; }), kStateful, "CartHome", "Cart",
       AtEveryLevel("Error: the remote interface must not have public overrides from its mandatory \n"
                    "base interface - javax.ejb.EJBObject\n"
                    "Error: shop.Cart defines 'public int remove() throws java.rmi.RemoteException' \n"
                    "- which would override a method from javax.ejb.EJBObject\n",
                    1)},
      {"a remote method named ejbCreate",
       with([](Bean& b) { b.remote += " void ejbCreate() raises(RemoteException);"; }), kStateful, "CartHome", "Cart",
       AtEveryLevel("Error: the remote interface must not define public methods whose names can \n"
                    "potentially collide with the EJB implementation's methods that correspond to \n"
                    "the home interface\n"
                    "Error: shop.Cart defines 'public void ejbCreate() throws \n"
                    "java.rmi.RemoteException' - which poses a potential name collision\n",
                    1)},
      {"a session remote method named ejbFindAll", with([](Bean& b) {
         // The ejbFind prefix is reserved for entity beans, so a session bean's remote interface
         // may use it. The entity row further down adds the same method and expects the collision
         // error.
         b.remote += " void ejbFindAll() raises(RemoteException);";
         // Without this the remote method would have no implementation, and the row would fail for
         // a reason that has nothing to do with its name.
         b.bean += " void ejbFindAll();";
       }),
       kStateful, "CartHome", "Cart", AtEveryLevel("", 0)},
      {"a sound entity bean", Entity(), kNone, "CartHome", "Cart", AtEveryLevel("", 0)},
      {"interfaces the object-model module left without their bean", sound, kStateful, "CartHome", "Cart",
       AtEveryLevel("t.idl (17): error: interface CartHome belongs to no bean coclass\n", 1), false},
      {"an entity remote method named ejbFindAll", Entity([](Bean& b) {
         // The same addition as in the session row above, now on an entity bean. Finders map to
         // ejbFind methods there, so the name could clash with a counterpart of the home
         // interface.
         b.remote += " void ejbFindAll() raises(RemoteException);";
         // The method is implemented, which leaves the name as the one thing to object to.
         b.bean += " void ejbFindAll();";
       }),
       kNone, "CartHome", "Cart",
       AtEveryLevel("Error: the remote interface must not define public methods whose names can \n"
                    "potentially collide with EJB implementation methods that correspond to the home\n"
                    "interface\n"
                    "Error: shop.Cart defines 'public void ejbFindAll() throws \n"
                    "java.rmi.RemoteException' - which poses a potential name collision\n",
                    1)},
      {"an entity remote method overriding one of EntityBean",
       Entity([](Bean& b) { b.remote += " void ejbLoad() raises(RemoteException);"; }), kNone, "CartHome", "Cart",
       AtEveryLevel("Error: the remote interface must not have public overrides from its EJB \n"
                    "implementation's mandatory base interface - javax.ejb.EntityBean\n"
                    "Error: shop.Cart defines 'public void ejbLoad() throws java.rmi.RemoteException\n"
                    "' - which would override a method from javax.ejb.EntityBean\n",
                    1)},
      {"an entity home without findByPrimaryKey",
       Entity([](Bean& b) { b.home = "Cart* create() raises(CreateException, RemoteException);"; }), kNone, "CartHome",
       "Cart",
       AtEveryLevel("Error: the home interface for entity EJB implementations must define a public \n"
                    "findByPrimaryKey method that takes a single argument of the primary key type \n"
                    "and returns the remote interface\n"
                    "Error: shop.CartHome does not define a public findByPrimaryKey method\n",
                    1)},
      {"a findByPrimaryKey of two arguments", Entity([](Bean& b) {
         // Key and return type are right and just the count is wrong, so the message must give 2
         // arguments. The assignment also drops the default home methods, leaving this finder
         // alone in the interface.
         b.home = "Cart* findByPrimaryKey([in] Key* k, [in] long n) raises(FinderException, RemoteException);";
       }),
       kNone, "CartHome", "Cart",
       AtEveryLevel("Error: the home interface for entity EJB implementations must define a public \n"
                    "findByPrimaryKey method that takes a single argument of the primary key type \n"
                    "and returns the remote interface\n"
                    "Error: shop.CartHome defines a public findByPrimaryKey method that takes 2 \n"
                    "arguments\n",
                    1)},
      {"a findByPrimaryKey not returning the remote interface",
       Entity([](Bean& b) { b.home = "Key* findByPrimaryKey([in] Key* k) raises(FinderException, RemoteException);"; }),
       kNone, "CartHome", "Cart",
       AtEveryLevel("Error: the home interface for entity EJB implementations must define a public \n"
                    "findByPrimaryKey method that takes a single argument of the primary key type \n"
                    "and returns the remote interface\n"
                    "Error: shop.CartHome defines a public findByPrimaryKey method that does not \n"
                    "return the remote interface shop.Cart\n",
                    1)},
      {"a finder returning an enumeration", Entity([](Bean& b) {
         // A finder may return an enumeration in place of the remote interface. The added text
         // starts with a space because it is appended to the existing method list.
         b.home += " Enumeration* findAll() raises(FinderException, RemoteException);";
         // The bean's counterpart of a finder is ejb plus the name with its first letter raised:
         // findAll becomes ejbFindAll, as findByPrimaryKey becomes ejbFindByPrimaryKey.
         b.bean += " Enumeration* ejbFindAll();";
       }),
       kNone, "CartHome", "Cart", AtEveryLevel("", 0)},
      {"a finder returning another type", Entity([](Bean& b) {
         // The key is the wrong type on the home side, where clients expect the remote interface
         // or an enumeration. On the bean side it is the right one.
         b.home += " Key* findAll() raises(FinderException, RemoteException);";
         // Returning Key* is correct for an ejbFind method, so this half is sound and the error is
         // about the home's findAll alone.
         b.bean += " Key* ejbFindAll();";
       }),
       kNone, "CartHome", "Cart",
       AtEveryLevel("Error: an entity EJB implementation's public finder methods must return the \n"
                    "remote interface or java.util.Enumeration\n"
                    "Error: shop.CartHome defines 'public shop.Key findAll() throws \n"
                    "javax.ejb.FinderException, java.rmi.RemoteException' - which does not return \n"
                    "the remote interface, shop.Cart, or java.util.Enumeration\n",
                    1)},
      {"a finder without FinderException", Entity([](Bean& b) {
         // The bare name find, with nothing after it, already counts as a finder: the expected
         // sentence is the one on finder methods and not the one on unsupported home methods.
         b.home += " Enumeration* find() raises(RemoteException);";
         // The name rule applied to the shortest case: find becomes ejbFind.
         b.bean += " Enumeration* ejbFind();";
       }),
       kNone, "CartHome", "Cart",
       AtEveryLevel("Error: all finder methods defined by the home interface must throw \n"
                    "javax.ejb.FinderException\n"
                    "Error: home interface shop.CartHome defines 'public java.util.Enumeration find(\n"
                    ") throws java.rmi.RemoteException' - which does not throw \n"
                    "javax.ejb.FinderException\n",
                    1)},
      {"an entity home method other than create and finders",
       Entity([](Bean& b) { b.home += " HRESULT update() raises(RemoteException);"; }), kNone, "CartHome", "Cart",
       ByLevel{{{"", 0},
                {"Warning: the home interface of an entity EJB implementation should define no \n"
                 "public methods other than create and finder methods\n"
                 "Warning: shop.CartHome defines 'public int update() throws \n"
                 "java.rmi.RemoteException' - which will not be supported\n",
                 0},
                {"Error: the home interface of an entity EJB implementation should define no \n"
                 "public methods other than create and finder methods\n"
                 "Error: shop.CartHome defines 'public int update() throws \n"
                 "java.rmi.RemoteException' - which will not be supported\n",
                 1}}}},
      {"no ejbFind for a finder",
       Entity([](Bean& b) { b.bean = "Key* ejbCreate(); void ejbPostCreate(); HRESULT add([in] long item);"; }), kNone,
       "CartHome", "Cart",
       AtEveryLevel("Error: an entity EJB implementation must define a matching public ejbFind \n"
                    "method (same argument and exception types (javax.ejb.FinderException is \n"
                    "optional)) for all public finder methods in the home interface\n"
                    "Error: shop.CartEJB does not define a public method matching 'public \n"
                    "ejbFindByPrimaryKey(shop.Key) throws javax.ejb.FinderException, \n"
                    "java.rmi.RemoteException' - from the home interface shop.CartHome\n",
                    1)},
      {"an ejbFinder returning the remote interface", Entity([](Bean& b) {
         // The reverse mistake: the bean's finder returns the remote interface where it must
         // return the key or an enumeration. The expected text lists exceptions although this
         // method raises none, so the signature printed is derived from the home's
         // findByPrimaryKey and not from the bean's own declaration.
         b.bean =
             "Key* ejbCreate(); void ejbPostCreate(); Cart* ejbFindByPrimaryKey([in] Key* k); HRESULT add([in] long "
             "item);";
       }),
       kNone, "CartHome", "Cart",
       AtEveryLevel("Error: an entity EJB implementation's public ejbFinder methods must return the \n"
                    "primary key type or java.util.Enumeration\n"
                    "Error: shop.CartEJB defines 'public ejbFindByPrimaryKey(shop.Key) throws \n"
                    "javax.ejb.FinderException, java.rmi.RemoteException' - which does not return \n"
                    "shop.Key or java.util.Enumeration\n",
                    1)},
      {"an entity ejbCreate not returning the key", Entity([](Bean& b) {
         // void is what a session bean's ejbCreate should return, but an entity's must return the
         // key. The weight differs too: this is an error at every level, while a session ejbCreate
         // that returns a value is silent at -W0 and a warning at -W3.
         b.bean =
             "void ejbCreate(); void ejbPostCreate(); Key* ejbFindByPrimaryKey([in] Key* k); HRESULT add([in] long "
             "item);";
       }),
       kNone, "CartHome", "Cart",
       AtEveryLevel("Error: an entity EJB implementation's public ejbCreate methods must return the \n"
                    "primary key type\n"
                    "Error: shop.CartEJB defines 'public ejbCreate() throws \n"
                    "javax.ejb.CreateException, java.rmi.RemoteException' - which does not return \n"
                    "shop.Key\n",
                    1)},
      {"no ejbPostCreate", Entity([](Bean& b) {
         // In an entity bean one create method in the home needs two counterparts, ejbCreate and
         // ejbPostCreate. Here the first is present, so the error must name the second.
         b.bean = "Key* ejbCreate(); Key* ejbFindByPrimaryKey([in] Key* k); HRESULT add([in] long item);";
       }),
       kNone, "CartHome", "Cart",
       AtEveryLevel("Error: an entity EJB implementation must define a matching public ejbPostCreate\n"
                    "method (same argument and exception types (javax.ejb.CreateException is \n"
                    "optional)) for all public create methods in the home interface\n"
                    "Error: shop.CartEJB does not define a public method matching 'public \n"
                    "ejbPostCreate() throws javax.ejb.CreateException, java.rmi.RemoteException' - \n"
                    "from the home interface shop.CartHome\n",
                    1)},
      {"an ejbPostCreate returning a value", Entity([](Bean& b) {
         // ejbCreate returns the key as it must, and the wrong return type is on ejbPostCreate.
         // That rule is advisory, so the outcome changes with the level.
         b.bean =
             "Key* ejbCreate(); long ejbPostCreate(); Key* ejbFindByPrimaryKey([in] Key* k); HRESULT add([in] long "
             "item);";
       }),
       kNone, "CartHome", "Cart",
       ByLevel{{{"", 0},
                {"Warning: an entity EJB implementation's public ejbPostCreate methods should \n"
                 "return void\n"
                 "Warning: shop.CartEJB defines 'public ejbPostCreate() throws \n"
                 "javax.ejb.CreateException, java.rmi.RemoteException' - which does not return \n"
                 "void\n",
                 0},
                {"Error: an entity EJB implementation's public ejbPostCreate methods should \n"
                 "return void\n"
                 "Error: shop.CartEJB defines 'public ejbPostCreate() throws \n"
                 "javax.ejb.CreateException, java.rmi.RemoteException' - which does not return \n"
                 "void\n",
                 1}}}},
  };
  // In the same order as the entries of ByLevel: index l selects both the level and the outcome
  // expected at it. With l = 1 the run is at -W3 and is compared with expected[1].
  const uint32_t levels[] = {0, 3, 4};
  for (const Case& c : cases) {
    for (int l = 0; l < 3; ++l) {
      // Names row and level in a failure message. Without it a failed comparison would point to
      // the same two lines below for the whole table.
      SCOPED_TRACE(std::string(c.what) + " at -W" + std::to_string(levels[l]));
      SessionScope run;  // one run of the compiler each: the once-only sentences again
      m_parser = new FedParser;
      // The new parser belongs to the inner session and goes with it at the end of the pass. The
      // fixture's own session and the parser made in SetUp are left alone meanwhile.
      run.session().parser.reset(m_parser);
      theSwitches()->level = levels[l];
      auto [printed, status] = Run(c.bean.Text(), c.statefulness, c.first, c.second, c.links);
      // Compares the complete text, including the line breaks, so a message too many or one
      // wrapped elsewhere fails as well. As an EXPECT it lets the remaining rows run.
      EXPECT_EQ(printed, c.expected[l].printed);
      EXPECT_EQ(status, c.expected[l].status);
    }
  }
}

// The general sentences come once per run, each on its own: a run that
// printed the ejbCreate sentence still prints the entity home's and the
// marshallability sentences the first time they are due.
TEST_F(BeanRules, EachGeneralSentenceOncePerRun) {
  // The warning form of the sentence, as printed at level 3, with the line break where the console
  // text is wrapped. The comparison below is character by character, so the break has to stay in
  // place.
  const std::string ejbCreate =
      "Warning: a session EJB implementation's public ejbCreate methods should return \nvoid\n";
  const std::string entityHome =
      "Warning: the home interface of an entity EJB implementation should define no \npublic methods other than "
      "create and finder methods\n";
  const std::string marshallable =
      "Warning: all non-scalar return and parameter types should implement either \njava.rmi.Remote, "
      "java.io.Serializable or java.io.Externalizable\n";
  // Three beans with one advisory finding apiece, each under a different general sentence. None
  // breaks a hard rule, so every file below is expected to end with status 0.
  Bean returning;
  returning.bean = "long ejbCreate(); HRESULT add([in] long item);";
  Bean update = Entity([](Bean& b) { b.home += " HRESULT update() raises(RemoteException);"; });
  Bean thing;
  thing.remote = "HRESULT add([in] Thing* item) raises(RemoteException);";
  thing.bean = "void ejbCreate(); HRESULT add([in] Thing* item);";
  // One file of the run: the bean, the general sentence its finding belongs to, and whether that
  // sentence is still due. The pointers refer to locals of this test that outlive the list.
  struct File {
    const Bean* bean;
    int statefulness;
    const std::string* sentence;
    bool printed;
  };
  // The three kinds come once each and then again in the same order. Files 1 and 2 must still
  // print their own sentences after file 0 has printed another, which a single shared flag would
  // prevent, and files 3 to 5 must print none of them.
  const std::vector<File> files = {
      {&returning, kStateful, &ejbCreate, true}, {&update, kNone, &entityHome, true},
      {&thing, kStateful, &marshallable, true},  {&returning, kStateful, &ejbCreate, false},
      {&update, kNone, &entityHome, false},      {&thing, kStateful, &marshallable, false},
  };
  // At level 3 the findings are warnings and the check runs to its end. At 0 nothing would be
  // printed, and at 4 the first finding would be an error.
  theSwitches()->level = 3;
  int n = 0;
  // Unlike the table test, this loop opens no session of its own, so all six files run in the
  // fixture's session. That shared session is what makes the second round leave the sentences out.
  for (const File& f : files) {
    SCOPED_TRACE("file " + std::to_string(n++));
    auto [printed, status] = Run(f.bean->Text(), f.statefulness, "CartHome", "Cart");
    EXPECT_EQ(status, 0);
    // True when the output begins with the sentence, and the expected flag says whether it should.
    // A prefix is enough because the finding follows it, and output shorter than the sentence
    // merely compares unequal.
    EXPECT_EQ(printed.compare(0, f.sentence->size(), *f.sentence) == 0, f.printed) << printed;
    // None of the three general sentences contains this word between spaces, so finding it proves
    // that the line naming the method was printed, in the second round too.
    EXPECT_NE(printed.find(" defines "), std::string::npos) << "the finding itself every time";
  }
}

// What the rules leave in the model: the interfaces in home, remote order
// with their marks, the entity mark and primary key, the marshallable
// types marked, the thrown types ordered derived first.
TEST_F(BeanRules, TheModelAfterTheRules) {
  Bean b = Entity([](Bean& e) {
    // Derived from RemoteException, so that the exception list of add has a base and a derived
    // type to put in order.
    e.more = "  interface StockException : RemoteException { };\n";
    // The base is written first on purpose. The order expected at the end is the reverse, so it
    // can only have come from the rules and not from the source text.
    e.remote = "HRESULT add([in] long item) raises(RemoteException, StockException);";
    // The implementation raises StockException but not RemoteException. The rules treat the latter
    // as optional in the bean, so the two methods still match.
    e.bean =
        "Key* ejbCreate(); void ejbPostCreate(); Key* ejbFindByPrimaryKey([in] Key* k); HRESULT add([in] long item) "
        "raises(StockException);";
  });
  // Handed over remote first, which makes the two checks on m_ejbHome and m_ejbRemote meaningful:
  // the pair must have been sorted by kind.
  auto [printed, status] = Run(b.Text(), kNone, "Cart", "CartHome");
  // Stops the test here on failure, with the messages shown, because the checks below read marks
  // and pointers that exist only after the rules have run through.
  ASSERT_EQ(status, 0) << printed;
  C_Class* bean = Coclass("CartEJB");
  EXPECT_EQ(bean->m_ejbHome, Interface("CartHome"));
  EXPECT_EQ(bean->m_ejbRemote, Interface("Cart"));
  EXPECT_TRUE(Interface("CartHome")->IsSet(DEC_ejb_home_interface));
  EXPECT_FALSE(Interface("CartHome")->IsSet(DEC_ejb_remote_interface));
  EXPECT_TRUE(Interface("Cart")->IsSet(DEC_ejb_remote_interface));
  EXPECT_TRUE(bean->IsSet(DEC_ejb_entity));
  // Must be an ASSERT, since the next line goes through the pointer. The key type is taken from
  // findByPrimaryKey, whose parameter is a Key.
  ASSERT_NE(Interface("CartHome")->m_primaryKeyType, nullptr);
  EXPECT_STREQ(Interface("CartHome")->m_primaryKeyType->GetQualifiedName()->c_str(), "shop.Key");
  EXPECT_TRUE(Interface("Cart")->IsSet(DEC_implements_remote)) << "returned by create and findByPrimaryKey";
  EXPECT_TRUE(Interface("Key")->IsSet(DEC_implements_serializable)) << "findByPrimaryKey's parameter";
  // The flat list starts at index 0 with the method inherited from the mandatory base, remove, so
  // add is at 1. The name check that follows guards this against a change in the definitions.
  C_Method* add = Interface("Cart")->m_flatMethods.GetNode(1);
  ASSERT_STREQ(add->GetName()->c_str(), "add");
  std::vector<std::string> raised;
  for (C_TypeDecl* t : *add->m_raises) raised.push_back(t->GetQualifiedName()->str());
  EXPECT_EQ(raised, (std::vector<std::string>{"shop.StockException", "java.rmi.RemoteException"}));
}

TEST_F(BeanRules, FlattenedMethodsAndTheirEnumeration) {
  Bean b;
  b.more = "  interface Counted : EJBObject { HRESULT count() raises(RemoteException); };\n";
  b.remote = "HRESULT add([in] long item);";
  // Fails by design: the default text would pass, but this add raises nothing. The flat lists were
  // built before the rules ran, so they can still be examined after the error.
  ASSERT_EQ(Run(b.Text(), kStateful, "CartHome", "Cart").second, 1) << "add throws no RemoteException";
  C_Interface* cart = Interface("Cart");
  std::vector<std::string> names;
  for (C_Method* m : cart->m_flatMethods) {
    names.push_back(m->GetName()->str());
    // Holds for remove as well, which EJBObject declares. The list therefore has entries of its
    // own that point back to Cart, not the base's methods themselves.
    EXPECT_EQ(m->m_interface, cart) << "a flattened method is the interface's";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"remove", "add"})) << "the mandatory base's methods first";
  // The lists already exist at this point, so both calls must leave them unchanged. A second pass
  // that appended again would double the entries, and the counts below would show it.
  cart->FlattenMethods(Interface("EJBObject"));
  Coclass("CartEJB")->FlattenMethods();
  EXPECT_EQ(cart->m_flatMethods.Count(), 2) << "a list given (or built) before stays as it is";
  // Two methods from the bean's base and two of its own: ejbRemove, ejbActivate, ejbCreate and
  // add.
  EXPECT_EQ(Coclass("CartEJB")->m_flatMethods.Count(), 4);
  names.clear();
  for (C_Method* m : Coclass("CartEJB")->m_flatMethods) {
    names.push_back(m->GetName()->str());
    EXPECT_EQ(m->m_class, Coclass("CartEJB"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ejbRemove", "ejbActivate", "ejbCreate", "add"}));

  // The enumeration leaves out what the named interface declares: here the
  // method that fails, so only the named walk gets through.
  Interface("EJBObject")->FlattenMethods();
  // Counted was not handed over with the bean, so its list is built here by hand. EJBObject is
  // flattened first because Counted takes its inherited methods from there, and the result is
  // remove followed by count.
  C_Interface* counted = Interface("Counted");
  counted->FlattenMethods(Interface("EJBObject"));
  // Appends Cart's add, the method without RemoteException, as a copy made for Counted. The list
  // is now remove, count, add, with the failing entry last, so a walk has to get past the sound
  // ones first. The error text then names Counted and not Cart.
  counted->m_flatMethods.Append(cart->m_flatMethods.GetNode(1)->FlatCopy(counted, nullptr));
  testing::internal::CaptureStdout();
  // Leaves out what shop.Cart declares, which is add, so the walk meets only remove and count and
  // does not throw.
  EXPECT_NO_THROW(counted->FlatEnumMethods(&C_Method::CheckEJBSemantics, "shop.Cart"));
  // With EJBObject named, remove is left out but add is visited, and the rule raises its string.
  // One capture spans both walks, so the text below holds whatever either of them printed.
  EXPECT_THROW(counted->FlatEnumMethods(&C_Method::CheckEJBSemantics, "javax.ejb.EJBObject"), const char*);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Counted defines 'public int add(int)'"), std::string::npos) << printed;
  // The search is case-sensitive, so the interface name Counted in the message does not match.
  // Only a complaint about the method count would, and that method raises RemoteException.
  EXPECT_EQ(printed.find("count"), std::string::npos) << printed;
}

TEST_F(BeanRules, BeanNamesNeedTheBean) {
  Bean b;
  ASSERT_EQ(Run(b.Text(), kStateful, "CartHome", "Cart").second, 0);
  C_Interface* home = Interface("CartHome");
  C_Module* shop = nullptr;
  for (C_Module* module : m_parser->GetUnit()->m_modules)
    if (module->GetName()->equals("shop", 1)) shop = module;
  // A coclass built by hand stands in as the bean, which ties the names read below to m_ejb alone.
  // It lives on the stack, so the interface must not keep its address beyond this test.
  C_Class bean;
  bean.SetName(std::make_unique<GXString>("CartEJB"));
  // The module supplies the first part of the qualified name. The search above takes it from the
  // current unit, because a module made here would not be the one the interfaces are in.
  bean.SetNameSpace(shop);
  home->m_ejb = &bean;
  EXPECT_STREQ(home->GetEJBName()->c_str(), "CartEJB");
  EXPECT_STREQ(home->GetQualifiedEJBName()->c_str(), "shop.CartEJB");
  // The mangled form has an underscore where the qualified name has a dot: shop.CartEJB becomes
  // shop_CartEJB.
  EXPECT_STREQ(home->GetMangledEJBName()->c_str(), "shop_CartEJB");
  // Takes the bean away after the mangled name has been asked for. That name is kept and still
  // answers, while the other two go through m_ejb on each call and fail in the loop below.
  home->m_ejb = nullptr;
  EXPECT_STREQ(home->GetMangledEJBName()->c_str(), "shop_CartEJB") << "computed once";
  using Name = GXString* (C_Interface::*)();
  for (Name name : {&C_Interface::GetEJBName, &C_Interface::GetQualifiedEJBName}) {
    testing::internal::CaptureStdout();
    // The parentheses around home->*name are required, because a call binds more tightly than the
    // member-pointer operator. The capture is opened anew for each getter, so each must print its
    // message exactly once.
    EXPECT_THROW((home->*name)(), C_YaccToken*);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "t.idl (17): error: interface CartHome belongs to no bean coclass\n");
  }
  C_Interface* cart = Interface("Cart");
  // The mangled name has to be tried on an interface that has not worked it out yet. CartHome
  // would answer from its kept copy, whereas Cart has to go to the bean and raises the same kind
  // of error.
  cart->m_ejb = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_THROW(cart->GetMangledEJBName(), C_YaccToken*);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "t.idl (16): error: interface Cart belongs to no bean coclass\n");
}

// An interface or a bean coclass whose qualified name was asked goes away
// also when no unit is current (a model the object-model module dropped):
// nothing in its destruction asks the parser for a symbol table.
TEST_F(BeanRules, ElementsGoWithoutACurrentUnit) {
  m_parser->DiscardUnits();
  // The test proves something only without a current unit, so it stops here if one is left.
  ASSERT_EQ(m_parser->GetUnit(), nullptr);
  // Declared before the elements that point to it, so it is destroyed after them. They hold its
  // address and do not own it.
  C_Module scope;
  // The package is set and not the module's name, and that alone gives the elements their shop
  // prefix.
  scope.SetPackage(std::make_unique<GXString>("shop"));
  auto home = std::make_unique<C_Interface>();
  home->SetName(std::make_unique<GXString>("CartHome"));
  home->SetNameSpace(&scope);
  auto bean = std::make_unique<C_Class>();
  bean->SetName(std::make_unique<GXString>("CartEJB"));
  bean->SetNameSpace(&scope);
  home->m_ejb = bean.get();
  // Asking for the names is part of the setup: the case concerns elements whose qualified or
  // mangled name has been worked out before they are destroyed.
  EXPECT_STREQ(home->GetQualifiedName()->c_str(), "shop.CartHome");
  EXPECT_STREQ(home->GetMangledEJBName()->c_str(), "shop_CartEJB");
  // The bean goes first, so home still holds its old address in m_ejb while it is destroyed
  // itself. An interface's destruction must therefore not reach through that pointer, nor ask the
  // parser for the current unit, which is null here.
  bean.reset();
  home.reset();
}

}  // namespace
