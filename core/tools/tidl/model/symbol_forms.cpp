// A symbol written as a C++ declaration or macro, in CORBA IDL and CORBA
// C++, and as a Java member or constant.
#include <cstdlib>
#include <sstream>
#include <string>

#include "driver/session.h"
#include "model/symbol.h"

namespace tidl {

namespace {

// The type's array dimension text after the identifier.
void GenDims(C_TypeDecl& type, std::ostream& out) { out << type.GetArrayDimensionString(); }

}  // namespace

void C_Symbol::GenIdentifier(std::ostream& out) {
  if (m_identifier) out << *m_identifier;
}

void C_Symbol::GenValue(std::ostream& out) {
  if (m_value) out << *m_value;
}

void C_Symbol::GenDecl(std::ostream& out) {
  C_TypeDecl* type = GetTypeDecl();
  type->GenTypeDecl(out);
  if (!m_identifier) return;
  out << ' ' << *m_identifier;
  GenDims(*type, out);
}

void C_Symbol::GenSymbol(std::ostream& out) {
  GenDecl(out);
  if (m_identifier && m_value) out << " = " << *m_value;
}

void C_Symbol::GenCorbaSymbol(std::ostream& out) {
  C_TypeDecl* type = GetTypeDecl();
  type->GenCorbaTypeDecl(out);
  if (!m_identifier) return;
  out << ' ' << *m_identifier;
  GenDims(*type, out);
  if (m_value) out << " = " << *m_value;
}

void C_Symbol::GenCorbaCppSymbol(std::ostream& out) {
  C_TypeDecl* type = GetTypeDecl();
  C_Decorations* decorations = type->GetDecorations();
  bool passedOut = decorations && (decorations->IsSet(DEC_out) || decorations->IsSet(DEC_inout));
  std::ostringstream form;
  type->GenCorbaCppTypeDecl(form);
  std::string text = form.str();
  if (passedOut && type->GetIndirectionLevel() == 0 && (type->IsScalar(Scalar_LPSTR) || type->IsScalar(Scalar_LPCSTR)))
    text += '&';
  if (type->IsArrayOfByte()) {
    // The reference marks of an octet sequence replace the "&" an out
    // pointer gave the scalar ("sequence_octet&*&" is no C++).
    if (!text.empty() && text.back() == '&') text.pop_back();
    text += passedOut ? "*&" : "&";
  }
  out << text;
  if (m_identifier) out << ' ' << *m_identifier;
}

void C_Symbol::GenCorbaVariable(std::ostream& out) {
  out << indent().Text();
  if (m_modifier == MOD_final || m_modifier == MOD_static_final) out << "const ";
  GenCorbaSymbol(out);
  out << ';' << std::endl;
}

void C_Symbol::GenExtern(std::ostream& out) {
  out << indent().Text() << "EXTERN_C ";
  GenDecl(out);
  out << ';' << std::endl;
}

void C_Symbol::GenDefinition(std::ostream& out) {
  out << "#ifdef __cplusplus\n"
      << "extern \"C\"\n"
      << "#endif\n";
  GenSymbol(out);
  out << ';' << std::endl;
}

void C_Symbol::GenMacro(std::ostream& out) {
  GetTypeDecl();
  if (!m_identifier || !m_value) return;
  out << "#ifndef _" << *m_identifier << "_\n"
      << "#define _" << *m_identifier << "_\n"
      << "#define\t" << *m_identifier << '\t' << *m_value << '\n'
      << "#endif\n";
}

void C_Symbol::GenJavaSymbol(std::ostream& out) {
  C_TypeDecl* type = GetTypeDecl();
  bool ownLine = m_modifier == MOD_static_final && type->IsScalar(Scalar_int);
  if (ownLine) out << indent().Text() << "static final ";
  type->GenJavaTypeDecl(out);
  if (m_identifier) {
    out << ' ' << *m_identifier;
    if (m_value) out << " = " << *m_value;
  }
  if (ownLine) out << ';' << std::endl;
}

void C_Symbol::GenJavaConst(std::ostream& out) {
  C_TypeDecl* type = GetTypeDecl();
  if (C_Decorations* d = type->GetDecorations(); d && (d->IsSet(DEC_no_java_gen) || d->IsSet(DEC_no_java_wrapper_gen)))
    return;
  const char* identifier = m_identifier ? m_identifier->c_str() : "";
  const char* value = m_value ? m_value->c_str() : "";
  out << indent().Text() << "\tstatic final public ";
  // Read as a decimal number; out-of-range texts saturate instead of
  // overflowing. A value a Java short cannot hold, on either side, is
  // declared int: javac refuses it as a short.
  long long number = std::strtoll(value, nullptr, 10);
  if (type->IsJavaShort() && (number > 32767 || number < -32768)) {
    out << "int " << identifier << " = " << value << ";\n";
    return;
  }
  type->GenJavaTypeDecl(out);
  out << ' ' << identifier;
  if (type->IsScalar()) {
    out << " = " << value << ";\n";
  } else {
    out << " = new ";
    type->GenJavaTypeDecl(out);
    out << '(' << value << ");\n";
  }
}

}  // namespace tidl
