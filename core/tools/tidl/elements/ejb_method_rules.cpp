// The bean rules on one method of a home or remote interface: the
// exceptions a create method, a finder and every method must throw, and
// whether its non-scalar types can be marshalled.
#include "base/names.h"
#include "elements/coclass.h"
#include "elements/ejb_message.h"

namespace tidl {

namespace {

// A null holder counts as not carrying the flag, so the Impl queries below can be asked of a
// method without an interface or class.
char Carries(C_TypeSpec* holder, int flag) { return holder && holder->IsSet(flag) ? 1 : 0; }

// Whether one of the method's raised types has the qualified name `name`.
bool Raises(C_Method& method, const GXString& name) {
  // Only the exact qualified name counts: raising a type derived from `name` is not enough.
  if (!method.m_raises) return false;
  for (C_TypeDecl* raised : *method.m_raises)
    if (SameQualifiedName(raised, name)) return true;
  return false;
}

const char* InterfaceKind(C_Method& method) {
  // Whatever lacks the home flag is called a remote interface, a method without an interface
  // included.
  return Carries(method.m_interface, DEC_ejb_home_interface) ? "home interface " : "remote interface ";
}

// `header` and `exception`, then "Error: <kind><interface> defines
// <signature> - which does not throw <exception>"; the semantic error.
[[noreturn]] void FailNotThrown(C_Method& method, const char* header, const GXString& exception, const char* kind) {
  RuleMessage message(header);
  message << exception << "\nError: " << kind;
  message.Name(method.m_interface) << " defines ";
  message.Signature(&method) << " - which does not throw " << exception << "\n";
  RaiseSemanticError();
}

// The type a non-scalar use stands for (the use itself while it names
// nothing).
C_TypeSpec* Resolved(C_TypeDecl* use) {
  // The use is resolved before its real type is asked for. The fallback to the use keeps the
  // result non-null, so marks and messages then apply to the use itself.
  use->ResolveType();
  C_TypeSpec* real = use->UnresolvedGetRealType();
  return real ? real : use;
}

}  // namespace

char C_Method::ImplIsHomeInterface() { return Carries(m_interface, DEC_ejb_home_interface); }
char C_Method::ImplIsRemoteInterface() { return Carries(m_interface, DEC_ejb_remote_interface); }
// The bean queries read flags of the method's class, while the two interface queries above read
// those of its interface.
char C_Method::ImplIsSessionBean() {
  return Carries(m_class, DEC_ejb_stateful_session) || Carries(m_class, DEC_ejb_stateless_session) ? 1 : 0;
}
char C_Method::ImplIsStatefulSessionBean() { return Carries(m_class, DEC_ejb_stateful_session); }
char C_Method::ImplIsStatelessSessionBean() { return Carries(m_class, DEC_ejb_stateless_session); }
char C_Method::ImplIsEntityBean() { return Carries(m_class, DEC_ejb_entity); }

void C_Method::CheckHomeInterfaceEJBSemantics() {
  if (!SameText(GetName(), "create") || Raises(*this, CreateException_Name)) return;
  FailNotThrown(*this, "Error: all create methods defined by the home interface must throw ", CreateException_Name,
                "home interface ");
}

void C_Method::CheckHomeInterfaceEntityEJBSemantics() {
  // The prefix takes in findByPrimaryKey, so it needs the finder exception as well.
  if (!GetName() || !GetName()->startsWith("find") || Raises(*this, FinderException_Name)) return;
  FailNotThrown(*this, "Error: all finder methods defined by the home interface must throw ", FinderException_Name,
                "home interface ");
}

void C_Method::CheckEJBSemantics() {
  // Sorting changes the method's own list, so later readers see the new order. If A derives from
  // B, "B, A" becomes "A, B"; for unrelated types the comparison is false both ways.
  if (m_raises) {
    // A type deriving from another goes before it.
    m_raises->Sort([](C_TypeDecl* first, C_TypeDecl* second) {
      GXString* name = second ? second->GetQualifiedName() : nullptr;
      return first && name && first->Implements(*name);
    });
  }
  // Two separate demands: every raised type must extend the base exception, and one must be the
  // remote exception by exact name. A method that raises nothing skips the loop and fails on the
  // second.
  bool remote = false;
  if (m_raises) {
    GXString exception(LangException_Name);
    for (C_TypeDecl* raised : *m_raises) {
      TIDL_ASSERT(raised, 0);
      if (!raised->Implements(exception)) {
        RuleMessage message(
            "Error: all exceptions thrown by methods defined by the home/remote interface must extend ");
        message << LangException_Name << "\nError: " << InterfaceKind(*this);
        message.Name(m_interface) << " defines ";
        message.Signature(this) << " - that throws ";
        message.Name(raised) << " - which does not extend " << LangException_Name << "\n";
        RaiseSemanticError();
      }
      if (SameQualifiedName(raised, RemoteException_Name)) remote = true;
    }
  }
  if (!remote)
    FailNotThrown(*this, "Error: all methods defined by the home/remote interface must throw ", RemoteException_Name,
                  InterfaceKind(*this));
  // Scalars need no marshalling check and are left out before anything is resolved.
  if (m_returnType && !m_returnType->IsScalar()) CheckQCPMarshallability(Resolved(m_returnType), "return");
  if (!m_parameters) return;
  for (C_Parameter* parameter : m_parameters->m_parameters) {
    TIDL_ASSERT(parameter, 0);
    C_TypeDecl* use = parameter->GetTypeDecl();
    if (!use->IsScalar()) CheckQCPMarshallability(Resolved(use), "parameter");
  }
}

void C_Method::CheckQCPMarshallability(C_TypeSpec* type, const char* what) {
  TIDL_ASSERT(type, 0);
  GXString remote(RMIRemote_Name);
  GXString serializable(IOSerializable_Name);
  GXString externalizable(IOExternalizable_Name);
  // The first match wins, so a type that implements both the remote and the serializable interface
  // gets only the remote flag. The mark is set on the type, and before the level is read, so it is
  // made even at level 0.
  if (type->Implements(remote)) return MarkType(*type, DEC_implements_remote);
  if (type->Implements(serializable)) return MarkType(*type, DEC_implements_serializable);
  if (type->Implements(externalizable)) return MarkType(*type, DEC_implements_externalizable);
  if (RuleLevel() == 0) return;
  // The flag lives in the session and is shared by all methods: the general sentence comes with
  // the first finding, the specific one with each.
  bool& said = Session::Current().beanSentences.marshallability;
  if (!said) {
    said = true;
    RuleMessage(RulePrefix()) << "all non-scalar return and parameter types should implement either " << RMIRemote_Name
                              << ", " << IOSerializable_Name << " or " << IOExternalizable_Name << "\n";
  }
  RuleMessage message(RulePrefix());
  message << InterfaceKind(*this);
  message.Name(m_interface) << " defines ";
  message.Signature(this) << " - with a " << what << " type that may not be marshallable - ";
  message.Name(type) << "\n";
  // The same threshold as in RulePrefix(), so a message that begins with "Error: " also stops the
  // check.
  if (RuleLevel() > 3) RaiseSemanticError();
}

}  // namespace tidl
