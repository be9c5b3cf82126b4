// The bean rules on a coclass marked ejb_bean: its two interfaces (one
// home, one remote, the home first afterwards), session or entity and the
// statefulness, and the implementation methods that the home and remote
// interfaces' methods call for.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "elements/coclass.h"
#include "elements/ejb_message.h"

namespace tidl {

namespace {

// The coclass and its bases, the root first (each once).
std::vector<C_Class*> ChainFromRoot(C_Class* start) {
  // A base is pushed after the class that derives from it and the list is then reversed: for B
  // deriving from A, the loop gives B, A and the caller gets A, B.
  std::vector<C_Class*> chain;
  std::unordered_set<C_Class*> seen;
  // The insert fails on a class already seen, so a chain of bases that loops back ends here
  // instead of running forever.
  for (C_Class* c = start; c && seen.insert(c).second; c = c->m_super) chain.push_back(c);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// The two uses name the same type (both qualified names known and equal).
bool SameKey(C_TypeSpec* use, C_TypeSpec& key) {
  // A key without a qualified name equals nothing, so the callers take it as a mismatch.
  GXString* name = key.GetQualifiedName();
  return name && SameQualifiedName(use, *name);
}

// A method without a return type counts as returning void.
bool ReturnsVoid(C_Method& method) { return !method.m_returnType || method.m_returnType->IsScalar(Scalar_void); }

// Index 0 is the session text, 1 the entity text. Both stop inside two open parentheses, which
// FailUnmatched closes after naming the optional exception.
const char* kEjbCreateMissing[] = {
    "Error: a session EJB implementation must define a matching public ejbCreate method (same argument types and "
    "exception types (",
    "Error: an entity EJB implementation must define a matching public ejbCreate method (same argument and exception "
    "types (",
};

}  // namespace

// The order matters: CheckEJBImplementations may swap the two interface pointers, and everything
// after it relies on m_ejbHome being the home interface and m_ejbRemote the remote one.
void C_Class::CheckEJBSemantics() {
  if (!m_ejbHome || !m_ejbRemote)
    ReportSemantic(*this, TIDL_MSG_BEAN_INTERFACES, TIDL_SEV_ERROR, {GetName() ? *GetName() : GXString()});
  CheckEJBImplementations();
  // A session bean gets here with exactly one of the two options, since CheckEJBImplementations
  // ends in an error for both or neither.
  if (IsSet(DEC_ejb_stateful_session) || IsSet(DEC_ejb_stateless_session)) {
    CheckSessionEJBSemantics();
  } else {
    CheckEntityEJBSemantics();
  }
  m_ejbHome->CheckEJBSemantics();
  m_ejbRemote->CheckEJBSemantics();
  m_ejbHome->CheckHomeInterfaceEJBSemantics();
  m_ejbRemote->CheckRemoteInterfaceEJBSemantics();
  CheckEJBMethods();
}

// Sorts the two interfaces by the marks it puts on them, in three steps: each must have a mark,
// none may have both, and the two must differ. Only then can the swap and the session or entity
// choice be made. Each violation raises the semantic error, so later steps count on the earlier
// ones.
void C_Class::CheckEJBImplementations() {
  GXString object(EJBObject_Name);
  GXString home(EJBHome_Name);
  C_Interface* both[] = {m_ejbHome, m_ejbRemote};
  for (C_Interface* interface : both) {
    // The kind is kept as a decoration on the interface, and the tests below read that decoration,
    // not the result of Implements.
    if (interface->Implements(object)) MarkType(*interface, DEC_ejb_remote_interface);
    if (interface->Implements(home)) MarkType(*interface, DEC_ejb_home_interface);
  }
  for (C_Interface* interface : both) {
    if (interface->IsSet(DEC_ejb_home_interface) || interface->IsSet(DEC_ejb_remote_interface)) continue;
    RuleMessage message("Error: ");
    message.Name(interface) << " must be either a home (extends " << EJBHome_Name << ") or remote (extends "
                            << EJBObject_Name << ") interface\n";
    RaiseSemanticError();
  }
  for (C_Interface* interface : both) {
    if (!interface->IsSet(DEC_ejb_home_interface) || !interface->IsSet(DEC_ejb_remote_interface)) continue;
    RuleMessage message("Error: ");
    message.Name(interface) << " may not be both a home (extends " << EJBHome_Name << ") and remote (extends "
                            << EJBObject_Name << ") interface\n";
    RaiseSemanticError();
  }
  bool firstIsHome = m_ejbHome->IsSet(DEC_ejb_home_interface);
  // Each interface has exactly one mark by now, so equal answers mean two homes or two remotes.
  // With two homes both sides are true and the message asks for a remote interface; with two
  // remotes both are false and it asks for a home.
  if (firstIsHome == (m_ejbRemote->IsSet(DEC_ejb_home_interface) != 0)) {
    RuleMessage message("Error: either ");
    message.Name(m_ejbHome) << " or ";
    message.Name(m_ejbRemote);
    if (firstIsHome) {
      message << " must be a remote interface (extends " << EJBObject_Name << ")\n";
    } else {
      message << " must be a home interface (extends " << EJBHome_Name << ")\n";
    }
    RaiseSemanticError();
  }
  // The marks differ, so if the first is not the home, the second is.
  if (!firstIsHome) std::swap(m_ejbHome, m_ejbRemote);

  EJBType type;
  CheckEJBType(type);
  GXString* name = GetName();
  // Session is tested before entity, so a bean that implements both is caught inside this branch
  // and never passes as an entity.
  if (type.m_isSession) {
    bool stateful = IsSet(DEC_ejb_stateful_session);
    bool stateless = IsSet(DEC_ejb_stateless_session);
    if (stateful && stateless) {
      RuleMessage("Error: options '-sf' and '-sl' are mutually exclusive\n");
      RaiseSemanticError();
    }
    if (!stateful && !stateless) {
      RuleMessage(
          "Error: use mutually exclusive options '-sf' or '-sl' to indicate the statefulness of the session EJB "
          "implementation\n");
      RaiseSemanticError();
    }
    if (type.m_isEntity) {
      MarkType(*this, DEC_ejb_entity);
      RuleMessage("Error: EJB implementation ")
          << name << " implements both " << SessionBean_Name << " and " << EntityBean_Name << " - invalid semantics\n";
      RaiseSemanticError();
    }
    return;
  }
  if (type.m_isEntity) {
    MarkType(*this, DEC_ejb_entity);
    return;
  }
  RuleMessage("Error: EJB implementation ")
      << name << " must implement either " << SessionBean_Name << " or " << EntityBean_Name << "\n";
  RaiseSemanticError();
}

// Fills `type` from the interface entries of the whole base chain, so a bean may get its kind from
// a base coclass. The walk does not stop at the first hit, because both kinds must be seen for the
// caller to reject the mix. The result is the argument itself.
C_Class::EJBType& C_Class::CheckEJBType(EJBType& type) {
  GXString session(SessionBean_Name);
  GXString entity(EntityBean_Name);
  for (C_Class* coclass : ChainFromRoot(this)) {
    if (!coclass->m_interfaceSpecs) continue;
    for (C_InterfaceSpec* entry : *coclass->m_interfaceSpecs) {
      coclass->TIDL_ASSERT(entry, 0);
      if (entry->Implements(session)) type.m_isSession = 1;
      if (entry->Implements(entity)) type.m_isEntity = 1;
    }
  }
  return type;
}

// Index in m_flatMethods of the first method that implements `method`, or -1. With `name` the
// candidate must bear that name and its return type is ignored, as ejbCreate need not return what
// create does; those callers check the return type themselves. With a null `name` the method's own
// name and its return type must match, and a method without a name matches nothing.
int C_Class::MatchingMethodAtIndex(C_Method* method, const char* name) {
  TIDL_ASSERT(method, 0);
  GXString* wanted = name ? nullptr : method->GetName();
  int index = 0;
  for (C_Method* candidate : m_flatMethods) {
    TIDL_ASSERT(candidate, 0);
    bool named = name ? SameText(candidate->GetName(), name) : (wanted && SameText(candidate->GetName(), *wanted));
    // The implementation is the receiver and the interface's method the argument, as
    // MatchingExceptionTypes is not symmetric and may set flags on its argument. It comes last, so
    // only a candidate that agrees in everything else reaches it.
    if (named && (name || candidate->MatchingReturnType(method)) && candidate->MatchingParameterTypes(method) &&
        candidate->MatchingExceptionTypes(method))
      return index;
    ++index;
  }
  return -1;
}

namespace {

// "<header><optional> is optional)) for all public <kind> methods in the
// home interface\nError: <bean> does not define a public method matching
// <signature under `name`> -<blanks>from the home interface <home>\n".
[[noreturn]] void FailUnmatched(C_Class& bean, C_Method& method, const std::string& header, const GXString& optional,
                                const char* kind, const char* name, const char* from) {
  RuleMessage message(header.c_str());
  message << optional << " is optional)) for all public " << kind << " methods in the home interface\nError: ";
  message.Name(&bean) << " does not define a public method matching ";
  // The signature is printed under the implementation's name, so a missing ejbCreate is not shown
  // as create.
  message.Signature(&method, name) << from;
  message.Name(bean.m_ejbHome) << "\n";
  RaiseSemanticError();
}

// The "should return void" finding: the general sentence once per run,
// then the method; at level 0 nothing, above 3 the semantic error.
void ReturnWarning(C_Class& bean, bool& said, const char* sentence, C_Method& method, const char* name) {
  if (RuleLevel() == 0) return;
  // `said` refers to a flag in the session and so outlasts the call. At level 2, two offending
  // ejbCreate methods give the general sentence once and two method lines; at level 4 the first
  // one already ends in the error.
  if (!said) {
    said = true;
    RuleMessage(RulePrefix()) << sentence;
  }
  RuleMessage message(RulePrefix());
  message.Name(&bean) << " defines ";
  message.Signature(&method, name) << " - which does not return void\n";
  if (RuleLevel() > 3) RaiseSemanticError();
}

}  // namespace

void C_Class::CheckSessionEJBSemantics() {
  if (!IsSet(DEC_ejb_stateful_session)) {
    TIDL_ASSERT(IsSet(DEC_ejb_stateless_session) != 0, 0);
    CheckStatelessSessionEJBSemantics();
  }
  // Only the home's create methods matter here; what comes from the mandatory base is left out.
  for (C_Method* method : OwnFlatMethods(*m_ejbHome, MandatoryBase(EJBHome_Name))) {
    if (!SameText(method->GetName(), "create")) continue;
    int at = MatchingMethodAtIndex(method, "ejbCreate");
    if (at < 0)
      FailUnmatched(*this, *method, kEjbCreateMissing[0], CreateException_Name, "create", "ejbCreate",
                    " -  from the home interface ");
    // The return type is read from the bean's method found at `at`, not from the home's create
    // method.
    if (!ReturnsVoid(*m_flatMethods.GetNode(at)))
      ReturnWarning(*this, Session::Current().beanSentences.ejbCreateReturn,
                    "a session EJB implementation's public ejbCreate methods should return void\n", *method,
                    "ejbCreate");
  }
  m_ejbHome->CheckHomeInterfaceSessionEJBSemantics();
  m_ejbRemote->CheckRemoteInterfaceSessionEJBSemantics();
}

// The base chain is searched too, and the message names the coclass whose entry brings the
// interface in, which may be a base of the bean.
void C_Class::CheckStatelessSessionEJBSemantics() {
  GXString synchronization(SessionSync_Name);
  for (C_Class* coclass : ChainFromRoot(this)) {
    if (!coclass->m_interfaceSpecs) continue;
    for (C_InterfaceSpec* entry : *coclass->m_interfaceSpecs) {
      coclass->TIDL_ASSERT(entry, 0);
      if (!entry->Implements(synchronization)) continue;
      RuleMessage("Error: a stateless session EJB implementation must not implement ") << SessionSync_Name << "\n";
      RuleMessage message("");
      message.Name(coclass) << " implements " << SessionSync_Name << "\n";
      RaiseSemanticError();
    }
  }
}

void C_Class::CheckEntityEJBSemantics() {
  m_ejbHome->CheckHomeInterfaceEntityEJBSemantics();
  m_ejbRemote->CheckRemoteInterfaceEntityEJBSemantics();
  C_TypeDecl* key = m_ejbHome->m_primaryKeyType;
  // The return type checks below compare with the home's primary key type, so they cannot run
  // without one.
  TIDL_ASSERT(key, 0);
  for (C_Method* method : OwnFlatMethods(*m_ejbHome, MandatoryBase(EJBHome_Name))) {
    GXString* name = method->GetName();
    if (SameText(name, "create")) {
      int at = MatchingMethodAtIndex(method, "ejbCreate");
      if (at < 0)
        FailUnmatched(*this, *method, kEjbCreateMissing[1], CreateException_Name, "create", "ejbCreate",
                      " - from the home interface ");
      // The match by name ignored the return type, so it is compared with the key here.
      C_TypeDecl* returned = m_flatMethods.GetNode(at)->m_returnType;
      if (!SameKey(returned, *key)) {
        RuleMessage message(
            "Error: an entity EJB implementation's public ejbCreate methods must return the primary key type\n"
            "Error: ");
        message.Name(this) << " defines ";
        message.Signature(method, "ejbCreate") << " - which does not return ";
        message.Name(key) << "\n";
        RaiseSemanticError();
      }
      // Each create method needs a second counterpart, ejbPostCreate, with the same parameters.
      // Its return type is held to void by the warning level, while a wrong ejbCreate return type
      // is an error at any level.
      int post = MatchingMethodAtIndex(method, "ejbPostCreate");
      if (post < 0)
        FailUnmatched(*this, *method,
                      "Error: an entity EJB implementation must define a matching public ejbPostCreate method (same "
                      "argument and exception types (",
                      CreateException_Name, "create", "ejbPostCreate", " - from the home interface ");
      if (!ReturnsVoid(*m_flatMethods.GetNode(post)))
        ReturnWarning(*this, Session::Current().beanSentences.ejbPostCreateReturn,
                      "an entity EJB implementation's public ejbPostCreate methods should return void\n", *method,
                      "ejbPostCreate");
    } else if (name && name->startsWith("find")) {
      // Dropping the first letter lets the capital F replace it: findByName leaves indByName and
      // becomes ejbFindByName.
      std::string implementation = "ejbF" + name->str().substr(1);
      int at = MatchingMethodAtIndex(method, implementation.c_str());
      if (at < 0)
        FailUnmatched(*this, *method,
                      "Error: an entity EJB implementation must define a matching public ejbFind method (same "
                      "argument and exception types (",
                      FinderException_Name, "finder", implementation.c_str(), " - from the home interface ");
      C_TypeDecl* returned = m_flatMethods.GetNode(at)->m_returnType;
      // A finder may return a single key or an enumeration; either one satisfies the rule.
      if (SameKey(returned, *key) || SameQualifiedName(returned, UtilEnumeration_Name)) continue;
      RuleMessage message(
          "Error: an entity EJB implementation's public ejbFinder methods must return the primary key type or ");
      message << UtilEnumeration_Name << "\nError: ";
      message.Name(this) << " defines ";
      message.Signature(method, implementation.c_str()) << " - which does not return ";
      message.Name(key) << " or " << UtilEnumeration_Name << "\n";
      RaiseSemanticError();
    }
  }
}

// Passing no name makes the match ask for the same name and return type as well, so a bean method
// that differs only in its return type counts as missing.
void C_Class::CheckEJBMethods() {
  for (C_Method* method : OwnFlatMethods(*m_ejbRemote, MandatoryBase(EJBObject_Name))) {
    if (MatchingMethodAtIndex(method, nullptr) >= 0) continue;
    RuleMessage message(
        "Error: an EJB implementation must define a matching public method signature (same name, argument types, "
        "and exception types (");
    message << RemoteException_Name << " is optional)) for all the public methods in the remote interface\nError: ";
    message.Name(this) << " does not define a public method matching ";
    message.Signature(method) << " - from the remote interface ";
    message.Name(m_ejbRemote) << "\n";
    RaiseSemanticError();
  }
}

}  // namespace tidl
