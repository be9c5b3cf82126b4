// The bean rules on a home or remote interface: which methods a stateful,
// stateless or entity home may declare and what they return, and which
// names a remote interface must leave to the bean. Each walks the
// flattened methods past those of the mandatory base interface.
#include <vector>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "elements/coclass.h"
#include "elements/ejb_message.h"
#include "parse/oml_parser.h"

namespace tidl {

C_Interface& MandatoryBase(const GXString& name) {
  C_TypeSpec* found = nullptr;
  // The lookup fills in a general type, so the cast gives null both for a name that wasn't found
  // and for one that isn't an interface. Both end in the same error, and RaiseSemanticError()
  // doesn't return, so the reference below is never formed from null.
  theParser()->GetSymbolTable()->Lookup(name.c_str(), &found, &C_Interface::m_className);
  auto* base = dynamic_cast<C_Interface*>(found);
  if (!base) {
    RuleMessage("Error: ") << name << " not defined\n";
    RaiseSemanticError();
  }
  return *base;
}

std::vector<C_Method*> OwnFlatMethods(C_Interface& interface, C_Interface& base) {
  std::vector<C_Method*> methods;
  int count = interface.m_flatMethods.Count();
  // The start index is the number of methods the base declares itself, not its flattened count.
  // With 4 declared by the base and 6 flattened in the interface, indices 4 and 5 are returned;
  // with no more than 4 flattened, the result is empty.
  for (int i = base.m_methods.Count(); i < count; ++i) {
    C_Method* method = interface.m_flatMethods.GetNode(i);
    interface.TIDL_ASSERT(method, 0);
    methods.push_back(method);
  }
  return methods;
}

namespace {

// Falls back to the shared static name, so the reports below can dereference the result.
GXString* NameOf(C_Interface& interface) { return interface.GetName() ? interface.GetName() : &C_YaccToken::m_name; }

// The bean coclass and, for a home interface, the remote one beside it:
// the object-model module sets them; without them the rules cannot run.
C_Class& Bean(C_Interface& interface) {
  if (!interface.m_ejb) ReportSemantic(interface, TIDL_MSG_NO_BEAN, TIDL_SEV_ERROR, {*NameOf(interface)});
  return *interface.m_ejb;
}

C_Interface& Sibling(C_Interface& interface) {
  if (!interface.m_siblingEJB) ReportSemantic(interface, TIDL_MSG_NO_SIBLING, TIDL_SEV_ERROR, {*NameOf(interface)});
  return *interface.m_siblingEJB;
}

// A missing parameter list counts as no parameters.
int ParameterCount(C_Method& method) { return method.m_parameters ? method.m_parameters->m_parameters.Count() : 0; }

// "<header>Error: <interface> defines <signature><tail>"; the semantic error.
[[noreturn]] void FailDefines(C_Interface& interface, C_Method& method, const char* header, const char* tail) {
  RuleMessage message(header);
  message << "Error: ";
  message.Name(&interface) << " defines ";
  message.Signature(&method) << tail;
  RaiseSemanticError();
}

// `method` fails when one of `base`'s methods has its name (`nameOf` of
// the method) and its parameter types.
template <class NameOf>
void CheckOverride(C_Interface& interface, C_Method& method, C_List<C_Method>& base, NameOf nameOf, const char* header,
                   const char* tail) {
  // The parameter types must match as well as the name: if the base has f(int), a method f(long)
  // passes. The return type isn't compared. A method for which nameOf gives null matches nothing,
  // while an unnamed base method is compared as an empty string.
  for (C_Method* inherited : base) {
    interface.TIDL_ASSERT(inherited, 0);
    if (SameText(nameOf(method), inherited->GetName() ? *inherited->GetName() : GXString()) &&
        method.MatchingParameterTypes(inherited))
      FailDefines(interface, method, header, tail);
  }
}

// These two choose the name that CheckOverride compares: the rules against EJBHome and EJBObject
// use the method's own name, those against the bean base interfaces its Java name. The base
// method's side uses GetName() in both cases.
GXString* OwnName(C_Method& method) { return method.GetName(); }
GXString* JavaName(C_Method& method) { return method.GetJavaName(); }

// The remote interface of a session or entity bean: no method may take a
// name the bean's implementation methods for the home interface have, nor
// override one of the bean base interface's.
void CheckRemoteBeanNames(C_Interface& interface, const GXString& baseName, bool entity, const char* collision,
                          const char* overrideTail) {
  C_Interface& base = MandatoryBase(baseName);
  // Kept in a local string because its c_str() is passed on in every round of the loop.
  std::string header =
      "Error: the remote interface must not have public overrides from its EJB implementation's "
      "mandatory base interface - " +
      baseName.str() + "\n";
  // This walks the whole flattened list, so methods of the remote interface's own mandatory base
  // are checked too, unlike in the rules built on OwnFlatMethods.
  for (C_Method* method : interface.m_flatMethods) {
    interface.TIDL_ASSERT(method, 0);
    GXString* java = method->GetJavaName();
    // "ejbCreate" must match as a whole, "ejbFind" only as a prefix and only for entity beans.
    // ejbFindByName therefore fails on an entity's remote interface but passes this test on a
    // session's.
    if (SameText(java, "ejbCreate") || (entity && java && java->startsWith("ejbFind"))) {
      // The temporary prints the text as it is constructed. The braces matter: with parentheses
      // this line would declare a variable called `collision` and print nothing. FailDefines then
      // opens a second message with an empty header.
      RuleMessage{collision};
      FailDefines(interface, *method, "", " - which poses a potential name collision\n");
    }
    CheckOverride(interface, *method, base.m_flatMethods, JavaName, header.c_str(), overrideTail);
  }
}

// Carries no "Error: " of its own, since both uses put it in front; kFindByPrimaryKey below
// includes it.
const char* kStatelessHome =
    "the home interface of a stateless session EJB implementation must define exactly one public create method "
    "that takes no arguments and returns the remote interface\n";
const char* kFindByPrimaryKey =
    "Error: the home interface for entity EJB implementations must define a public findByPrimaryKey method that "
    "takes a single argument of the primary key type and returns the remote interface\n";

}  // namespace

void C_Interface::CheckEJBSemantics() { FlatEnumMethods(&C_Method::CheckEJBSemantics, nullptr); }

void C_Interface::CheckHomeInterfaceSessionEJBSemantics() {
  // Anything not flagged stateful is held to the stateless rules, a bean with neither flag
  // included.
  if (Bean(*this).IsSet(DEC_ejb_stateful_session)) {
    CheckHomeInterfaceStatefulSessionEJBSemantics();
  } else {
    CheckHomeInterfaceStatelessSessionEJBSemantics();
  }
}

void C_Interface::CheckHomeInterfaceStatefulSessionEJBSemantics() {
  // A method with another name fails inside the loop, so the count is only judged once all names
  // are right. Several create methods are fine here; none is an error.
  int creates = 0;
  for (C_Method* method : OwnFlatMethods(*this, MandatoryBase(EJBHome_Name))) {
    if (!SameText(method->GetName(), "create"))
      FailDefines(*this, *method,
                  "Error: the home interface of a stateful session EJB implementation should define no public "
                  "methods other than create methods\n",
                  " - not a valid create method\n");
    ++creates;
  }
  if (creates == 0) {
    RuleMessage(
        "Error: the home interface of a stateful session EJB implementation must define one or more public create "
        "methods\n");
    RaiseSemanticError();
  }
}

void C_Interface::CheckHomeInterfaceStatelessSessionEJBSemantics() {
  int creates = 0;
  for (C_Method* method : OwnFlatMethods(*this, MandatoryBase(EJBHome_Name))) {
    if (!SameText(method->GetName(), "create"))
      FailDefines(*this, *method,
                  "Error: the home interface of a stateless session EJB implementation must define exaclty one public "
                  "create method that takes no arguments and returns the remote interface\n",
                  " - not a valid create method\n");
    ++creates;
    int count = ParameterCount(*method);
    // Both an empty list and a single void parameter count as no arguments: create() and
    // create(void) pass, create(int) fails. The null test on the node comes before its type is
    // read.
    bool noArguments =
        count == 0 || (count == 1 && method->m_parameters->m_parameters.GetNode(0) &&
                       method->m_parameters->m_parameters.GetNode(0)->GetTypeDecl()->IsScalar(Scalar_void));
    if (!noArguments)
      FailDefines(*this, *method, (std::string("Error: ") + kStatelessHome).c_str(), " - not a valid create method\n");
  }
  // Catches none as well as two or more, and the message gives the number found. The return type
  // named in the text isn't tested here; CheckHomeInterfaceEJBSemantics compares it.
  if (creates != 1) {
    RuleMessage message("Error: ");
    message << kStatelessHome << "Error: ";
    message.Name(this) << " defines " << creates << " create methods\n";
    RaiseSemanticError();
  }
}

void C_Interface::CheckHomeInterfaceEntityEJBSemantics() {
  std::vector<C_Method*> methods = OwnFlatMethods(*this, MandatoryBase(EJBHome_Name));
  C_Interface& remote = Sibling(*this);
  // Without a qualified name for the remote interface, findByPrimaryKey can't pass, and other
  // finders pass only by returning the enumeration type.
  GXString* remoteName = remote.GetQualifiedName();
  bool found = false;
  for (C_Method* method : methods) {
    GXString* name = method->GetName();
    C_TypeSpec* returned = method->m_returnType;
    // This exact name has to be tested before the "find" prefix below, which it also matches. The
    // finder branch would accept an enumeration as its result and wouldn't check the argument
    // count.
    if (SameText(name, "findByPrimaryKey")) {
      int count = ParameterCount(*method);
      if (count != 1) {
        RuleMessage message(kFindByPrimaryKey);
        message << "Error: ";
        message.Name(this) << " defines a public findByPrimaryKey method that takes " << count << " arguments\n";
        RaiseSemanticError();
      }
      C_Parameter* key = method->m_parameters->m_parameters.GetNode(0);
      TIDL_ASSERT(key, 0);
      // The check also records the key type on the interface, before the return type is looked at.
      // If several one-argument overloads pass, the last one's type stays.
      m_primaryKeyType = key->GetTypeDecl();
      if (!remoteName || !SameQualifiedName(returned, *remoteName)) {
        RuleMessage message(kFindByPrimaryKey);
        message << "Error: ";
        message.Name(this) << " defines a public findByPrimaryKey method that does not return the remote interface ";
        message.Name(&remote) << "\n";
        RaiseSemanticError();
      }
      found = true;
    } else if (name && name->startsWith("find")) {
      if ((remoteName && SameQualifiedName(returned, *remoteName)) || SameQualifiedName(returned, UtilEnumeration_Name))
        continue;
      RuleMessage message(
          "Error: an entity EJB implementation's public finder methods must return the remote interface or ");
      message << UtilEnumeration_Name << "\nError: ";
      message.Name(this) << " defines ";
      message.Signature(method) << " - which does not return the remote interface, ";
      message.Name(&remote) << ", or " << UtilEnumeration_Name << "\n";
      RaiseSemanticError();
    } else if (!SameText(name, "create")) {
      // Unlike the other findings here, an extra method is graded: level 0 ignores it, levels 1 to
      // 3 warn, and higher levels raise the error after printing.
      if (RuleLevel() == 0) continue;
      // A reference into the session, so the general sentence is printed for the first such method
      // only. Two extra methods at level 2 give one general warning and two specific ones.
      bool& said = Session::Current().beanSentences.entityHomeMethods;
      if (!said) {
        said = true;
        RuleMessage(RulePrefix()) << "the home interface of an entity EJB implementation should define no public "
                                     "methods other than create and finder methods\n";
      }
      RuleMessage message(RulePrefix());
      message.Name(this) << " defines ";
      message.Signature(method) << " - which will not be supported\n";
      if (RuleLevel() > 3) RaiseSemanticError();
    }
  }
  if (!found) {
    RuleMessage message(kFindByPrimaryKey);
    message << "Error: ";
    message.Name(this) << " does not define a public findByPrimaryKey method\n";
    RaiseSemanticError();
  }
  // The per-method rules, such as the exception a finder must throw, come last, once the interface
  // as a whole has passed.
  FlatEnumMethods(&C_Method::CheckHomeInterfaceEntityEJBSemantics, nullptr);
}

void C_Interface::CheckHomeInterfaceEJBSemantics() {
  C_Interface& base = MandatoryBase(EJBHome_Name);
  C_Interface& remote = Sibling(*this);
  for (C_Method* method : OwnFlatMethods(*this, base)) {
    GXString* returned = method->m_returnType ? method->m_returnType->GetName() : nullptr;
    // Simple names are compared here, not qualified ones as in the entity rules. If the remote
    // interface has no name, every create method fails.
    if (SameText(method->GetName(), "create") && !(remote.GetName() && SameText(returned, *remote.GetName()))) {
      RuleMessage message(
          "Error: public create methods defined by the home interface for EJB implementations must return the type "
          "of the remote interface\nError: ");
      message.Name(this) << " defines ";
      message.Signature(method) << " - which does not return ";
      message.Name(&remote) << "\n";
      RaiseSemanticError();
    }
    // The base's own methods were left out by OwnFlatMethods; otherwise each would match itself
    // and be reported as an override.
    CheckOverride(*this, *method, base.m_methods, OwnName,
                  "Error: the home interface must not have public overrides from its mandatory base interface - "
                  "javax.ejb.EJBHome\n",
                  " - which would override a method from javax.ejb.EJBHome\n");
  }
  FlatEnumMethods(&C_Method::CheckHomeInterfaceEJBSemantics, nullptr);
}

void C_Interface::CheckRemoteInterfaceEntityEJBSemantics() {
  CheckRemoteBeanNames(*this, EntityBean_Name, true,
                       "Error: the remote interface must not define public methods whose names can potentially "
                       "collide with EJB implementation methods that correspond to the home interface\n",
                       " - which would override a method from javax.ejb.EntityBean\n");
  FlatEnumMethods(&C_Method::CheckRemoteInterfaceEJBSemantics, nullptr);
}

void C_Interface::CheckRemoteInterfaceSessionEJBSemantics() {
  // Passing false turns off the "ejbFind" prefix test, leaving "ejbCreate" as the only reserved
  // name.
  CheckRemoteBeanNames(*this, SessionBean_Name, false,
                       "Error: the remote interface must not define public methods whose names can potentially "
                       "collide with the EJB implementation's methods that correspond to the home interface\n",
                       " - which would override methods from javax.ejb.SessionBean\n");
  FlatEnumMethods(&C_Method::CheckRemoteInterfaceSessionEJBSemantics, nullptr);
}

void C_Interface::CheckRemoteInterfaceEJBSemantics() {
  C_Interface& base = MandatoryBase(EJBObject_Name);
  // As with the home interface, only methods past the base's own are compared with the base.
  for (C_Method* method : OwnFlatMethods(*this, base))
    CheckOverride(*this, *method, base.m_methods, OwnName,
                  "Error: the remote interface must not have public overrides from its mandatory base interface - "
                  "javax.ejb.EJBObject\n",
                  " - which would override a method from javax.ejb.EJBObject\n");
  FlatEnumMethods(&C_Method::CheckRemoteInterfaceEJBSemantics, nullptr);
}

}  // namespace tidl
