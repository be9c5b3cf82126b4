// The EJB files of a bean's remote and home interfaces: one Java class per
// kind (stub, skeleton, QCP stub and skeleton, home implementation, home
// factory), each opened, headed, walked over the interface's flat method
// list and closed by one frame; the kinds differ in the values of one
// table. The flat list and the bean come from a client of the object
// model: from the command line the classes have no methods.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tidl {

class C_Interface;
class C_Method;

enum class EjbKind { Stub, Skeleton, QcpStub, QcpSkeleton, HomeImpl, HomeFactory };

// Where an EJB class of an interface stands: the package of the interface's
// scope (com.tavoware itself as com.tavoware.types) and the class name (the
// kind's prefix and its name source). Every file that names the class asks
// here. Without a bean coclass, where the name needs one: 0x8039003A.
struct EjbClass {
  std::string package;
  std::string name;
  // The package followed by "." (empty without a package).
  std::string Prefix() const { return package.empty() ? std::string() : package + "."; }
  std::string Qualified() const { return Prefix() + name; }
};
EjbClass EjbClassOf(C_Interface& type, EjbKind kind);

// Writes the file of `kind` for `type` (nothing when the kind's decoration
// keeps it out): the name recorded in the generated-file slots, "Creating:"
// on standard output when the announce switch is on and -Q is not.
void GenEJBFile(C_Interface& type, EjbKind kind);

// The kinds' own texts: the members after the class head and one method of
// the flat list (ejb_stub.cpp, ejb_home.cpp).
void GenEJBStubMembers(std::ostream& out, C_Interface& type);
void GenEJBStubMethod(std::ostream& out, C_Method& method, C_Interface& type);
void GenEJBRefMembers(std::ostream& out, C_Interface& type);
void GenEJBRefMethod(std::ostream& out, C_Method& method, C_Interface& type);
void GenEJBQCPStubMembers(std::ostream& out, C_Interface& type);
void GenEJBQCPStubMethod(std::ostream& out, C_Method& method, C_Interface& type);
void GenEJBQCPSkelMembers(std::ostream& out, C_Interface& type);
void GenEJBQCPSkelMethod(std::ostream& out, C_Method& method, C_Interface& type);
// What the QCP pair cannot carry, before either file opens: a method
// without java.rmi.RemoteException in its list (0x80390052), a plain scalar
// parameter or result without a stream form (0x80390053).
void CheckEJBQCPMethods(C_Interface& type);
void GenEJBHomeImplMembers(std::ostream& out, C_Interface& type);
void GenEJBHomeImplMethod(std::ostream& out, C_Method& method, C_Interface& type);
void GenEJBHomeFacMembers(std::ostream& out, C_Interface& type);
// The home implementation names its remote interface's classes: a home
// without its remote beside it is 0x8039003B, a remote without its bean
// 0x8039003A (both before the file opens).
void CheckEJBHomeImpl(C_Interface& type);
// A method's signature line (`head`, the Java result, the name, the
// parameters) and its throws clause (the mapped forms when
// the mapping made them; hidden parameters left out), the exceptions' names
// into `raised` when given; its visible parameters' identifiers with ", "
// between them.
void GenEJBSignature(std::ostream& out, C_Method& method, std::vector<std::string>* raised,
                     const char* head = "public ");
void GenEJBArguments(std::ostream& out, C_Method& method);
// "\t<Java type> retVal = <its Java null>;" after the indentation.
void GenEJBResultDeclaration(std::ostream& out, class C_TypeDecl& result);
// The finalizer of the stubs and the QCP skeleton: the base's, any failure
// only printed; an empty line after it.
void GenEJBFinalize(std::ostream& out);
// The qualified name of the interface's bean class (0x8039003A without it).
std::string EJBBeanClass(C_Interface& type);
// Whether `decorations` (may be null) carry hide: such a method or
// parameter is left out of every EJB file.
bool EJBHidden(class C_Decorations* decorations);
// The RMI/CORBA bridges of a remote and of a home interface
// (ejb_rmi_corba_bridge.cpp): ejb_RmiCorbaBridge_<B>.java, compiled when the
// run compiles Java, kept when it keeps sources.
void GenEJBRmiCorbaBridge(C_Interface& type);
void GenEJBRmiCorbaHomeBridge(C_Interface& type);
// A base the walk's filter names (javax.ejb.EJBObject, EJBHome) must be
// defined: otherwise "Error: <name> not defined" and the semantic error.
void CheckEJBBase(const class GXString& name);

}  // namespace tidl
