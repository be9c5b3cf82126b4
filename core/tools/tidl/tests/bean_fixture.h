// A shopping cart bean, as the bean tests share it: the interfaces a bean
// builds on, the cart's definition (Cart the remote, CartHome the home,
// CartBean the implementation's methods, the coclass CartEJB, all in one
// module) with parts a test replaces, and what the object-model module does
// with it before the semantic phase.
#pragma once

#include <memory>
#include <string>

#include "base/names.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "parse/oml_parser.h"

namespace tidltest {

// The interfaces a bean builds on, as the bean compiler's class path gives
// them (java.lang.Exception, whose name the definition language keeps for
// itself, is entered by MakeBean with the exceptions deriving from it);
// line numbers count from this text's first line (0).
inline const char* kBeanBase =
    "interface IGXObject { };\n"
    "[package(java.lang)] module lang { interface Throwable : IGXObject { }; };\n"
    "[package(java.io)] module io { interface Serializable : IGXObject { }; };\n"
    "[package(java.util)] module util { interface Enumeration : Serializable { }; };\n"
    "[package(java.rmi)] module rmi { interface Remote : IGXObject { };\n"
    "  interface RemoteException { }; };\n"
    "[package(javax.ejb)] module ejb {\n"
    "  interface CreateException { }; interface FinderException { };\n"
    "  interface EJBHome : Remote { HRESULT remove([in] long handle) raises(RemoteException); };\n"
    "  interface EJBObject : Remote { HRESULT remove() raises(RemoteException); };\n"
    "  interface SessionBean : IGXObject { void ejbRemove(); void ejbActivate(); };\n"
    "  interface EntityBean : IGXObject { void ejbLoad(); };\n"
    "  interface SessionSynchronization : IGXObject { void afterBegin(); }; };\n";

// The cart; each test replaces parts. The coclass stands inside the
// module: a module with a package cannot see the default one.
struct Bean {
  std::string remote = "HRESULT add([in] long item) raises(RemoteException);";
  std::string home = "Cart* create() raises(CreateException, RemoteException);";
  std::string beanBase = "SessionBean";
  std::string bean = "void ejbCreate(); HRESULT add([in] long item);";
  std::string more;                // other definitions of the module
  std::string modules;             // other modules, before the cart's
  std::string remoteBases = "EJBObject";
  std::string package = "shop";    // the module's package; none when empty
  std::string decorations;         // more decorations of Cart and CartHome, each after ", "

  std::string Text() const {
    const std::string marks = decorations.empty() ? std::string() : "[" + decorations.substr(2) + "] ";
    return std::string(kBeanBase) + modules + (package.empty() ? std::string() : "[package(" + package + ")] ") +
           "module shop {\n" + more +
           "  interface Key : Serializable { }; interface Thing : IGXObject { };\n"
           "  " + marks + "interface Cart : " + remoteBases + " { " + remote + " };\n"
           "  " + marks + "interface CartHome : EJBHome { " + home + " };\n"
           "  interface CartBean : " + beanBase + " { " + bean + " };\n"
           "  [uuid(11111111-2222-3333-4444-555555555555)] coclass CartEJB { interface CartBean; }; };\n";
  }
};

// The session cart of the EJB files' golden files, with the shapes they
// show: a method without parameters, a void one, a hidden method, a hidden
// first parameter, two exceptions, an exception only the interface declares
// (flag 3), the methods of javax.ejb.EJBObject and EJBHome first in the flat
// lists. A session bean's home has only its create.
inline const char* kRemote =
    "HRESULT add([in] long item) raises(RemoteException); void clear() raises(RemoteException); "
    "[hide] HRESULT secret() raises(RemoteException); "
    "HRESULT both([in, hide] long h, [in] long a) raises(RemoteException, StockException);";
inline const char* kBeanMethods =
    " HRESULT add([in] long item); void clear(); [hide] HRESULT secret(); "
    "HRESULT both([in, hide] long h, [in] long a) raises(StockException);";
inline Bean SessionCart() {
  Bean b;
  b.more = "  interface StockException : RemoteException { };\n";
  b.remote = kRemote;
  b.bean = std::string("void ejbCreate();") + kBeanMethods;
  return b;
}
// The cart of the QCP files' golden files: a method of each shape, every
// one declaring java.rmi.RemoteException (a QCP method must); the bean
// implements each alike.
inline const char* kQcpMethods =
    "void ping() raises(RemoteException); "
    "long count() raises(RemoteException); "
    "[hide] HRESULT secret() raises(RemoteException); "
    "HRESULT onlyHidden([in, hide] long h) raises(RemoteException); "
    "char getChar([in] char c) raises(RemoteException); "
    "short getShort([in] short s) raises(RemoteException); "
    "BOOL getBool([in] BOOL b) raises(RemoteException); "
    "BYTE getByte([in] BYTE b) raises(RemoteException); "
    "float getFloat([in] float f) raises(RemoteException); "
    "double getDouble([in] double d) raises(RemoteException); "
    "LPSTR echo([in] LPSTR text, [in, hide] long n) raises(RemoteException); "
    "Object* hold([in] Object* any) raises(RemoteException); "
    "HRESULT sum([in] long values[]) raises(RemoteException); "
    "LPBYTE bytes() raises(RemoteException); "
    "Key* keyOf([in] Point* at) raises(RemoteException); "
    "HRESULT fill([in] long count, [in] Key* key) raises(RemoteException, StockException, CartFull);";

inline Bean QcpCart() {
  Bean b;
  b.modules = "[package(java.lang)] module jlang { interface Object : IGXObject { }; };\n";
  b.more =
      "  interface StockException : RemoteException { }; interface CartFull : CreateException { };\n"
      "  struct Point { long x; long y; };\n";
  b.remote = kQcpMethods;
  b.bean = std::string("void ejbCreate(); ") + kQcpMethods;
  return b;
}

// The same cart as an entity bean with the key Key.
template <class Change>
Bean Entity(Change change) {
  Bean b;
  b.home =
      "Cart* create() raises(CreateException, RemoteException); "
      "Cart* findByPrimaryKey([in] Key* k) raises(FinderException, RemoteException);";
  b.beanBase = "EntityBean";
  b.bean =
      "Key* ejbCreate(); void ejbPostCreate(); Key* ejbFindByPrimaryKey([in] Key* k); HRESULT add([in] long item);";
  change(b);
  return b;
}
inline Bean Entity() {
  return Entity([](Bean&) {});
}

enum Statefulness { kNone = 0, kStateful = 1, kStateless = 2, kBoth = 3 };

// The interface `name` of the first module that has one (a test may add a
// module with an interface of the same name after the cart's).
inline tidl::C_Interface* BeanInterface(tidl::OMLParser& parser, const char* name) {
  for (tidl::C_Module* module : parser.GetUnit()->m_modules)
    for (tidl::C_Interface* interface : module->m_interfaces)
      if (interface->GetName() && interface->GetName()->equals(name, 1)) return interface;
  return nullptr;
}
inline tidl::C_Class* BeanCoclass(tidl::OMLParser& parser, const char* name) {
  tidl::C_TypeSpec* found = nullptr;
  parser.GetUnit()->m_symbolTable.Lookup(name, &found, &tidl::C_Class::m_className);
  return dynamic_cast<tidl::C_Class*>(found);
}

// What the object-model module does between the syntax and the semantic
// phase: enters java.lang.Exception below the exceptions, marks the coclass
// (and its statefulness), hands it its two interfaces in the given order,
// links the interfaces to it and to each other (unless `links` is false)
// and fills the flattened method lists (the bases' included).
inline void MakeBean(tidl::OMLParser& parser, int statefulness, const char* first = "CartHome",
                     const char* second = "Cart", bool links = true) {
  using namespace tidl;
  auto Interface = [&](const char* name) { return BeanInterface(parser, name); };
  for (C_Module* module : parser.GetUnit()->m_modules) {
    if (!module->GetName()->equals("lang", 1)) continue;
    auto exception = std::make_unique<C_Interface>();
    exception->SetName(std::make_unique<GXString>("Exception"));
    exception->SetNameSpace(module);
    parser.GetSymbolTable()->Add(exception.get());
    parser.GetSymbolTable()->AddUnder(LangException_Name.str(), exception.get());
    module->m_interfaces.Append(std::move(exception));
  }
  for (const char* name : {"RemoteException", "CreateException", "FinderException"}) {
    C_Interface* derived = Interface(name);
    derived->m_superNames = std::make_unique<GXStringList>(1);
    derived->m_superNames->Append(std::make_unique<GXString>("Exception"));
  }
  C_Class* bean = BeanCoclass(parser, "CartEJB");
  if (!bean->GetDecorations()) bean->SetDecorations(std::make_unique<C_Decorations>());
  bean->GetDecorations()->SetFlag(DEC_ejb_bean, 1);
  if (statefulness & kStateful) bean->GetDecorations()->SetFlag(DEC_ejb_stateful_session, 1);
  if (statefulness & kStateless) bean->GetDecorations()->SetFlag(DEC_ejb_stateless_session, 1);
  bean->m_ejbHome = Interface(first);
  bean->m_ejbRemote = Interface(second);
  C_Interface* home = Interface("CartHome");
  C_Interface* remote = Interface("Cart");
  if (links) {
    home->m_ejb = remote->m_ejb = bean;
    home->m_siblingEJB = remote;
    remote->m_siblingEJB = home;
  }
  for (const char* name : {"CartHome", "OtherHome", "Both"})
    if (C_Interface* i = Interface(name)) i->FlattenMethods(Interface("EJBHome"));
  for (const char* name : {"Cart", "OtherCart"})
    if (C_Interface* i = Interface(name)) i->FlattenMethods(Interface("EJBObject"));
  // The mandatory bases too: the generators leave out what they have.
  Interface("EJBHome")->FlattenMethods();
  Interface("EJBObject")->FlattenMethods();
  Interface("SessionBean")->FlattenMethods();
  Interface("EntityBean")->FlattenMethods();
  bean->FlattenMethods();
}

}  // namespace tidltest
