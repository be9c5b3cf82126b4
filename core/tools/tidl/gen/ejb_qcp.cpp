// The QCP pair of a bean's remote and home interfaces: the stub packs each
// call into a request named by the method's QCP-mangled name, its visible
// parameters written into the payload, and turns the reply into a value or
// an exception; the skeleton has one method of that name that reads the
// parameters, calls the bean through its delegate, writes the result and
// reports exceptions into the reply by kind. Both sides take every value's
// form from one table, so what one writes the other reads.
#include <memory>
#include <sstream>
#include <vector>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "gen/ejb_frame.h"
#include "model/scalar_type_decl.h"

namespace tidl {

namespace {

// How a value travels: the first that holds of an array, a plain scalar
// (a built-in scalar without indirection), java.lang.Object (only the
// readers tell it apart: it is read without a cast), a string, anything
// else.
enum class Wire { Array, Plain, Object, String, Other };

// Each value's four lines: the stub writes a parameter, the skeleton reads
// it, the skeleton writes the result, the stub reads it. In the texts, $n
// stands for the parameter's name, $T for the value's Java type and $S for
// its stream type name.
struct WireForm {
  // Null in the java.lang.Object row, as is the skeleton's writer; WireLine must handle both
  // before it builds a string from the text.
  const char* stubWrites;
  const char* skelReads;
  const char* skelWrites;
  const char* stubReads;
};
// Indexed by the numeric value of Wire, so the rows must stand in the order of the enumerators.
// Within a row the stub's writer pairs with the skeleton's reader and the skeleton's writer with
// the stub's reader; changing one text means changing its partner. The texts begin with a tab
// because the caller writes only the surrounding indentation.
const WireForm kWireForms[] = {
    /* Array */ {"\toutput.writeObject($n);\n", "\t$n = ($T)input.readObject();\n", "\toutput.writeObject(retVal);\n",
                 "\tretVal = ($T)input.readObject();\n"},
    /* Plain */ {"\toutput.write$S($n);\n", "\t$n = input.read$S();\n\n", "\toutput.write$S(retVal);\n",
                 "\tretVal = input.read$S();\n"},
    /* Object */ {nullptr, "\t$n = input.readObject();\n", nullptr, "\tretVal = input.readObject();\n"},
    /* String */ {"\toutput.writeUTF($n);\n", "\t$n = input.readUTF();\n", "\toutput.writeUTF(retVal);\n",
                  "\tretVal = input.readUTF();\n"},
    /* Other */ {"\toutput.writeObject($n);\n", "\t$n = ($T)input.readObject();\n", "\toutput.write$S(retVal);\n",
                 "\tretVal = ($T)input.readObject();\n"},
};

bool IsPlainScalar(C_TypeDecl& type) { return type.IsScalar() && type.GetLogicalIndirectionLevel() == 0; }

// A type without a qualified name counts as not being java.lang.Object.
bool IsJavaObject(C_TypeDecl& type) {
  GXString* name = type.GetQualifiedName();
  return name && name->equals(JavaObject, 0);
}

// The order of the tests matters. The array test comes first, so an array travels whole through
// writeObject and readObject whatever its elements are, and java.lang.Object is picked out before
// the string test and the general row.
Wire WireOf(C_TypeDecl& type) {
  if (type.IsArray()) return Wire::Array;
  if (IsPlainScalar(type)) return Wire::Plain;
  if (IsJavaObject(type)) return Wire::Object;
  if (type.IsString()) return Wire::String;
  return Wire::Other;
}

// The line of `column` for a value of `type` named `name`; a writer passes
// over the java.lang.Object row.
std::string WireLine(const char* WireForm::*column, C_TypeDecl& type, const std::string& name) {
  // Picks the row by the value's wire form and the text by the member pointer, then replaces the
  // placeholders. For a parameter key of type java.lang.Object the stub's writer is null, so the
  // Other row gives output.writeObject(key), while the skeleton's reader comes from the Object row
  // as key = input.readObject().
  Wire wire = WireOf(type);
  if (wire == Wire::Object && !(kWireForms[static_cast<int>(wire)].*column)) wire = Wire::Other;
  std::string text = kWireForms[static_cast<int>(wire)].*column;
  std::ostringstream javaType;
  std::ostringstream stream;
  type.GenJavaTypeDecl(javaType);
  // The stream type name is asked for only when the text uses it, so a value sent by writeObject
  // or writeUTF needs none.
  if (text.find("$S") != std::string::npos) type.GenQCPStreamTypeDecl(stream);
  std::string line;
  // One pass over the text, so a dollar sign inside an inserted name, which Java identifiers may
  // contain, is not taken for a placeholder. With the name count and the stream name Int, the
  // plain writer becomes output.writeInt(count). Any key other than n and T gives the stream name,
  // so a new placeholder needs its own case here.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size()) {
      const char key = text[++i];
      line += key == 'n' ? name : key == 'T' ? javaType.str() : stream.str();
    } else {
      line += text[i];
    }
  }
  return line;
}

// The mapped result wins over the declared one. The check and both generators ask here, so they
// judge, write and read the same type. Without a mapping the declared type is dereferenced, which
// is why the callers assert it first.
C_TypeDecl& ResultOf(C_Method& method) {
  return method.m_mappedReturnType ? *method.m_mappedReturnType : *method.m_returnType;
}
// The same preference for the parameters; the list must be the one the signature uses, or the
// generated names would not match.
C_ParameterList& ParametersOf(C_Method& method) {
  return method.m_mappedParameters ? *method.m_mappedParameters : *method.m_parameters;
}

// The parameters that travel, in list order. The payload carries no names, only values one after
// another, so the stub and the skeleton must both take their parameters from here to stay in step.
std::vector<C_Parameter*> Visible(C_Method& method) {
  std::vector<C_Parameter*> visible;
  for (C_Parameter* parameter : ParametersOf(method).m_parameters) {
    method.TIDL_ASSERT(parameter, 0);
    if (!EJBHidden(parameter->GetTypeDecl()->GetDecorations())) visible.push_back(parameter);
  }
  return visible;
}

std::string Identifier(C_Parameter& parameter) {
  std::ostringstream text;
  parameter.GenIdentifier(text);
  return text.str();
}

// This name is the only link between the two sides: the stub passes it to createRequest and the
// skeleton declares a method with it. A method without a mangled name gives an empty string.
std::string Mangled(C_Method& method) {
  std::unique_ptr<GXString> name = method.GetQCPMangledName();
  return name ? name->str() : std::string();
}

bool IsVoid(C_TypeDecl& type) { return type.IsScalar(Scalar_void); }

// A plain scalar whose scalar type has no stream form (WORD32, say).
bool Unmarshallable(C_TypeDecl& type) {
  // Arrays and scalars with indirection are let through, since they do not use the plain row and
  // its stream type name.
  if (type.IsArray() || !IsPlainScalar(type)) return false;
  auto* scalar = dynamic_cast<C_ScalarTypeDecl*>(&type);
  // A scalar carrying the java_type decoration is exempt from the lookup by scalar index, as is a
  // type that is not a C_ScalarTypeDecl.
  if (!scalar || scalar->C_TypeSpec::IsSet(DEC_java_type)) return false;
  return !ScalarQCPStreamName(scalar->GetScalarIndex()).has_value();
}

std::string TypeText(C_TypeDecl& type) {
  std::ostringstream text;
  type.GenJavaTypeDecl(text);
  return text.str();
}

}  // namespace

// Both QCP kinds name this as their check, so it runs before either file is opened. It walks the
// same flat list as the frame and looks at each method through the helpers the generators use, so
// what is checked is what would be written.
void CheckEJBQCPMethods(C_Interface& type) {
  for (C_Method* method : type.m_flatMethods) {
    type.TIDL_ASSERT(method, 0);
    // A hidden method is written by neither side, so its types and exceptions do not matter.
    if (EJBHidden(method->m_decorations.get())) continue;
    method->TIDL_ASSERT(method->m_returnType && method->m_parameters && method->GetJavaName(), 0);
    const GXString interface = type.GetName() ? *type.GetName() : GXString();
    const GXString name = *method->GetJavaName();
    // Without java.rmi.RemoteException an exception reply could not be
    // thrown from the stub, which would give back the default value.
    bool remote = false;
    // A method without an exception list leaves the flag false and is reported like one whose list
    // lacks the exception. Null entries and exceptions without a qualified name are passed over.
    if (method->m_raises)
      for (C_TypeDecl* raised : *method->m_raises)
        if (raised && raised->GetQualifiedName() && raised->GetQualifiedName()->equals(RemoteException_Name, 1))
          remote = true;
    if (!remote) ReportSemantic(*method, TIDL_MSG_QCP_NEEDS_REMOTE_EXCEPTION, TIDL_SEV_ERROR, {interface, name});
    C_TypeDecl& R = ResultOf(*method);
    // A void result sends no value, so it needs no stream form and is left out of the test.
    if (!IsVoid(R) && Unmarshallable(R))
      ReportSemantic(*method, TIDL_MSG_QCP_CANNOT_MARSHAL, TIDL_SEV_ERROR, {interface, name, GXString("the result")});
    // Hidden parameters never reach the payload, so only the visible ones are tested; each that
    // cannot travel is reported by its own name.
    for (C_Parameter* parameter : Visible(*method))
      if (Unmarshallable(*parameter->GetTypeDecl()))
        ReportSemantic(*method, TIDL_MSG_QCP_CANNOT_MARSHAL, TIDL_SEV_ERROR,
                       {interface, name, GXString("parameter " + Identifier(*parameter))});
  }
}

// Writes the stub's reference field, constructor, finalizer and setter. The field is transient, so
// Java serialization leaves it out and a stub read back holds null; setFPObjectRef must supply the
// reference before a call, because each generated method starts its request from it.
void GenEJBQCPStubMembers(std::ostream& out, C_Interface& type) {
  const std::string I = indent().Text();
  out << I << "protected transient " << TAVO_Package << ".IFPObjectRef m_fpRef;\n\n"
      << I << "public " << EjbClassOf(type, EjbKind::QcpStub).name << "()\n";
  for (const char* line : {"{\n", "\tsuper();\n", "\tm_fpRef = null;\n", "}\n"}) out << I << line;
  GenEJBFinalize(out);
  out << I << "//\tEBQCPStubBase\n"
      << I << "public void setFPObjectRef(" << TAVO_Package << ".IFPObjectRef fpRef)\n"
      << I << "{\n"
      << I << "\tm_fpRef = fpRef;\n"
      << I << "}\n\n";
}

// The generated Java method runs in two parts. Inside a try block it creates the request, writes
// the parameters, invokes, and reads the result if the reply reports no exception. After the block
// it turns an exception mode into a thrown exception, or returns the value. Keeping the second
// part outside the block means the exceptions it throws do not pass through the catch clauses.
void GenEJBQCPStubMethod(std::ostream& out, C_Method& method, C_Interface&) {
  if (EJBHidden(method.m_decorations.get())) return;
  method.TIDL_ASSERT(method.m_returnType && method.m_parameters && method.GetJavaName(), 0);
  C_TypeDecl& R = ResultOf(method);
  const bool isVoid = IsVoid(R);
  const std::vector<C_Parameter*> visible = Visible(method);
  const std::string none = TAVO_Package.str() + ".types.GX_EB_EXMODE.GX_EB_EXMODE_NONE";
  const std::string serializable = EJBFP_Package.str() + ".FPSerializable";
  // Filled by GenEJBSignature with the names in the throws clause, and used below to choose which
  // type a returned exception is thrown as.
  std::vector<std::string> raised;
  GenEJBSignature(out, method, &raised);
  // A copy rather than a reference: the shared indentation is raised below while the outer lines
  // still need this level's text.
  const std::string I = indent().Text();
  out << I << "{\n"
      << I << "\t" << TAVO_Package << ".IFPReply reply = null;\n"
      << I << "\tint exmode = " << none << ";\n";
  // retVal gets a value at its declaration because Java demands one before the return, and the
  // only other assignment is conditional. A plain scalar has its own type and Java null;
  // everything else is held as java.lang.Object and cast at the return.
  if (!isVoid) {
    out << I << "\t";
    if (IsPlainScalar(R)) {
      out << TypeText(R) << " retVal = ";
      R.GenJavaNull(out);
      out << ";\n\n";
    } else {
      out << "java.lang.Object retVal = null;\n\n";
    }
  }
  out << I << "\ttry\n" << I << "\t{\n";
  indent().Raise();
  const std::string J = indent().Text();
  out << J << "\t" << TAVO_Package << ".IFPRequest request = m_fpRef.createRequest(\"" << Mangled(method) << "\");\n";
  // Without visible parameters the request's payload is not touched, and the Java variable payload
  // is not yet declared when the reply is read.
  if (!visible.empty()) {
    out << "\n"
        << J << "\t//\tMarshall parameters\n"
        << J << "\t" << serializable << " payload = (" << serializable << ")request.getPayloadObj();\n"
        << J << "\tjava.io.ObjectOutput output = payload.getWriter();\n\n";
    // The order of these writes is the order in which the skeleton reads.
    for (C_Parameter* parameter : visible)
      out << J << WireLine(&WireForm::stubWrites, *parameter->GetTypeDecl(), Identifier(*parameter));
    out << J << "\toutput.close();\n";
  }
  out << "\n"
      << J << "\t//\tInvoke\n"
      << J << "\treply = request.invoke();\n\n"
      << J << "\texmode = reply.getExceptionMode();\n";
  // For a void method nothing is read from the reply beyond its exception mode.
  if (!isVoid) {
    out << J << "\tif (exmode == " << none << ")\n" << J << "\t{\n";
    indent().Raise();
    const std::string K = indent().Text();
    out << K << "\t//\tUnmarshall return argument\n" << K << "\t";
    // With visible parameters the variable was declared above and is reused here; a second
    // declaration in the nested block would be rejected by Java. Without them this is its first
    // use, so the type is written.
    if (visible.empty()) out << serializable << " ";
    out << "payload = (" << serializable << ") reply.getPayloadObj();\n\n"
        << K << "\tif (payload == null)\n"
        << K << "\t\tthrow new java.rmi.UnmarshalException(\"<mapped>\");\n\n"
        << K << "\tjava.io.ObjectInput input = payload.getReader();\n"
        << K << WireLine(&WireForm::stubReads, R, "retVal") << K << "\tinput.close();\n";
    indent().Lower();
    out << indent().Text() << "\t}\n";
  }
  indent().Lower();
  out << I << "\t}\n";
  // Passes on the exception thrown above for a missing payload. It has to come before the general
  // clause, which would hand it to substituteRemoteException. It is left out for a void method,
  // where the generated body has no such throw, as Java rejects a clause for a checked exception
  // that its block cannot raise.
  if (!isVoid)
    out << I << "\tcatch (java.rmi.UnmarshalException ex)\n" << I << "\t{\n" << I << "\t\tthrow ex;\n" << I << "\t}\n";
  // Failures of the call itself, such as one while writing a parameter, are replaced here. An
  // exception reported by the other side arrives as a mode in the reply instead, and is rebuilt by
  // replyToException after the block.
  out << I << "\tcatch (" << LangException_Name << " ex)\n"
      << I << "\t{\n"
      << I << "\t\tthrow " << EJB_Package << ".EBExceptionUtility.substituteRemoteException(ex);\n"
      << I << "\t}\n\n"
      << I << "\tif (exmode != " << none << ")\n"
      << I << "\t{\n"
      << I << "\t\t" << LangException_Name << " ex = " << EJBFP_Package << ".FPUtility.replyToException(exmode, reply);\n\n";
  // Builds one if and else chain over the declared exceptions, in which the first match wins. For
  // a list A, B it tests A, then B, and otherwise throws a new java.rmi.RemoteException. The casts
  // are needed because the variable has the general exception type, which the throws clause need
  // not allow.
  bool first = true;
  for (const std::string& X : raised) {
    out << I << "\t\t" << (first ? "" : "else ") << "if (ex instanceof " << X << ")\n"
        << I << "\t\t{\n"
        << I << "\t\t\tthrow (" << X << ")ex;\n"
        << I << "\t\t}\n";
    first = false;
  }
  // The closing else needs an if before it, so it is written only when at least one exception was
  // listed.
  if (!raised.empty())
    out << I << "\t\telse\n" << I << "\t\t{\n" << I << "\t\t\tthrow new java.rmi.RemoteException();\n" << I << "\t\t}\n";
  out << I << "\t}\n";
  if (!isVoid) {
    out << I << "\treturn ";
    // Mirrors the declaration of retVal: a plain scalar already has the result's type and
    // java.lang.Object needs no cast, while a string, an array or another class was held as
    // java.lang.Object and must be cast back.
    if (IsPlainScalar(R) || IsJavaObject(R))
      out << "retVal;\n";
    else
      out << "(" << TypeText(R) << ")retVal;\n";
  }
  out << I << "}\n";
}

// The skeleton does not implement the bean's interface; it holds a delegate of that type in m_Skel
// and calls through it. The delegate comes from the second constructor or from setDelegate, which
// casts it from EBSkelBase, so the object handed in must also implement the interface. After the
// empty constructor m_Skel is null until setDelegate is called.
void GenEJBQCPSkelMembers(std::ostream& out, C_Interface& type) {
  const std::string I = indent().Text();
  const std::string Q = type.GetJavaName()->str();
  // The same call names the class in the frame's head, and a Java constructor must carry exactly
  // the name of its class.
  const std::string name = EjbClassOf(type, EjbKind::QcpSkeleton).name;
  out << I << "protected " << Q << " m_Skel;\n\n" << I << "public " << name << "()\n";
  for (const char* line : {"{\n", "\tsuper();\n", "\tm_Skel = null;\n", "}\n"}) out << I << line;
  out << I << "public " << name << "(" << Q << " skel)\n";
  for (const char* line : {"{\n", "\tsuper();\n", "\tm_Skel = skel;\n", "}\n"}) out << I << line;
  GenEJBFinalize(out);
  out << I << "//\tEBQCPSkelBase\n"
      << I << "public void setDelegate(" << EJB_Package << ".EBSkelBase delegate)\n"
      << I << "{\n"
      << I << "\tm_Skel = (" << Q << ")delegate;\n"
      << I << "}\n"
      << I << "public java.lang.String getStubName()\n"
      << I << "{\n"
      << I << "\treturn \"" << EjbClassOf(type, EjbKind::QcpStub).Qualified() << "\";\n"
      << I << "}\n\n";
}

// Writes a method that returns void and declares no exceptions: the result and any failure both go
// into the reply. The outer try block covers reading the parameters, and an inner one covers the
// call to the bean and the writing of its result, so that only the inner part has clauses for the
// declared exceptions.
void GenEJBQCPSkelMethod(std::ostream& out, C_Method& method, C_Interface&) {
  if (EJBHidden(method.m_decorations.get())) return;
  method.TIDL_ASSERT(method.m_returnType && method.m_parameters && method.GetJavaName(), 0);
  C_TypeDecl& R = ResultOf(method);
  const std::vector<C_Parameter*> visible = Visible(method);
  const std::string serializable = EJBFP_Package.str() + ".FPSerializable";
  const std::string I = indent().Text();
  out << I << "public void " << Mangled(method) << "(\n"
      << I << "\t" << TAVO_Package << ".IFPRequest request,\n"
      << I << "\t" << TAVO_Package << ".IFPReply reply)\n"
      << I << "{\n"
      << I << "\ttry\n"
      << I << "\t{\n";
  indent().Raise();
  const std::string J = indent().Text();
  if (!visible.empty()) {
    out << J << "\t//\tUnmarshall parameters\n";
    // The variables are declared first, each with its Java null, because the reading lines from
    // the wire table are plain assignments.
    for (C_Parameter* parameter : visible) {
      out << J << "\t" << TypeText(*parameter->GetTypeDecl()) << " " << Identifier(*parameter) << " = ";
      parameter->GenJavaNull(out);
      out << ";\n";
    }
    // A request without a payload is answered with a system exception in the reply, and the bean
    // is not called.
    out << J << "\t" << serializable << " payload = (" << serializable << ") request.getPayloadObj();\n\n"
        << J << "\tif (payload == null)\n"
        << J << "\t{\n"
        << J << "\t\t" << EJBFP_Package
        << ".FPUtility.marshalSystemException(reply, new java.rmi.UnmarshalException(\"<mapped>\"));\n"
        << J << "\t\treturn;\n"
        << J << "\t}\n\n"
        << J << "\tjava.io.ObjectInput input = payload.getReader();\n";
    // Reads in the order the stub wrote; the payload has nothing else to tell the values apart.
    for (C_Parameter* parameter : visible)
      out << J << WireLine(&WireForm::skelReads, *parameter->GetTypeDecl(), Identifier(*parameter));
    out << J << "\tinput.close();\n\n";
  }
  // Declared exceptions are sorted only around this inner block. A failure while reading the
  // parameters happens before it and reaches the outer clause.
  out << J << "\t//\tUpcall\n" << J << "\ttry\n" << J << "\t{\n";
  indent().Raise();
  const std::string K = indent().Text();
  out << K << "\t";
  if (!(IsVoid(R) && R.GetIndirectionLevel() == 0)) out << TypeText(R) << " retVal = ";
  out << "m_Skel." << *method.GetJavaName() << "(";
  GenEJBArguments(out, method);
  out << ");\n";
  // A void method leaves the reply's payload alone, which matches the stub reading none.
  if (!IsVoid(R)) {
    out << "\n" << K << "\t//\tMarshall return\n" << K << "\t";
    // The outer block's payload variable is still in scope here, so with visible parameters it is
    // reused for the reply; otherwise it is declared now.
    if (visible.empty()) out << serializable << " ";
    out << "payload = (" << serializable << ")reply.getPayloadObj();\n"
        << K << "\tjava.io.ObjectOutput output = payload.getWriter();\n"
        << K << WireLine(&WireForm::skelWrites, R, "retVal") << K << "\toutput.close();\n";
  }
  indent().Lower();
  out << J << "\t}\n";
  // One clause per declared exception, in the order declared. The first test that holds decides
  // the kind: a type that implements java.rmi.RemoteException is reported as a system exception,
  // the one named by ThrowableException_Name as an internal one, and the rest as user exceptions.
  // For a create method that declares javax.ejb.CreateException, that exception is a user
  // exception.
  if (method.m_raises) {
    GXString remote(RemoteException_Name);
    for (C_TypeDecl* exception : *method.m_raises) {
      method.TIDL_ASSERT(exception, 0);
      GXString* name = exception->GetQualifiedName();
      const std::string X = name ? name->str() : std::string();
      const char* report = exception->Implements(remote)                        ? ".FPUtility.marshalSystemException(reply, ex);\n"
                           : name && name->equals(ThrowableException_Name, 0) ? ".FPUtility.marshalInternalException(reply, ex);\n"
                                                                                : ".FPUtility.marshalUserException(reply, ex);\n";
      out << J << "\tcatch (" << X << " ex)\n" << J << "\t{\n" << J << "\t\t" << EJBFP_Package << report << J << "\t}\n";
    }
  }
  indent().Lower();
  // The last clause takes what the inner ones did not, such as a failed read of the parameters or
  // an undeclared runtime exception from the bean, and puts it into the reply as an internal
  // exception.
  out << I << "\t}\n"
      << I << "\tcatch (" << ThrowableException_Name << " ex)\n"
      << I << "\t{\n"
      << I << "\t\t" << EJBFP_Package << ".FPUtility.marshalInternalException(reply, ex);\n"
      << I << "\t}\n"
      << I << "}\n";
}

}  // namespace tidl
