// The Java classes of structs (a field per member, a constructor without
// and one with the members) and enums (an int constant per member and the
// range check narrow), each in its own Java wrapper file.
#include <cstdlib>
#include <string>

#include "driver/session.h"
#include "elements/types.h"
#include "gen/java_wrapper.h"

namespace tidl {

namespace {

const std::string& Tabs() { return indent().Text(); }

// A character literal ('x') is its code; anything else is read as a number.
long long EnumValue(const std::string& text) {
  if (text.size() == 3 && text.front() == '\'' && text.back() == '\'') return static_cast<signed char>(text[1]);
  return std::strtoll(text.c_str(), nullptr, 0);
}

}  // namespace

void GenJavaWrapper(C_Struct& type) {
  GenJavaWrapperFile(type, [&](std::ostream& out) {
    const std::string I = Tabs();
    const std::string& B = type.GetJavaNameBase()->str();
    out << I << "final public class " << B << "\n" << I << "{\n";
    indent().Raise();
    const std::string I1 = Tabs();
    for (C_Symbol* member : type.m_members) {
      type.TIDL_ASSERT(member && member->GetIdentifier(), 0);
      out << I1 << "public ";
      member->GenJavaSymbol(out);
      out << ";\n";
    }
    out << I1 << "public " << B << "()\n" << I1 << "{}\n";
    // A struct without members has the one constructor: a second one
    // without parameters would declare it twice.
    if (!type.m_members.empty()) {
      out << I1 << "public " << B << "(\n";
      bool first = true;
      for (C_Symbol* member : type.m_members) {
        if (!first) out << ", \n";
        first = false;
        out << I1 << "\t";
        member->GenJavaSymbol(out);
      }
      out << ")\n" << I1 << "{\n";
      for (C_Symbol* member : type.m_members)
        out << I1 << "\tthis." << *member->GetIdentifier() << " = " << *member->GetIdentifier() << ";\n";
      out << I1 << "}\n";
    }
    indent().Lower();
    out << I << "}";
  });
}

void GenJavaWrapper(C_Enum& type) {
  GenJavaWrapperFile(type, [&](std::ostream& out) {
    const std::string I = Tabs();
    out << "final public class " << *type.GetJavaNameBase() << "\n";
    if (type.m_members.empty()) {
      out << I << "{\n" << I << "}";
      return;
    }
    out << I << "{\n";
    indent().Raise();
    const std::string I1 = Tabs();
    // The range is that of the smallest and the largest value (the members
    // need not rise), each written as its member is.
    const std::string* low = nullptr;
    const std::string* high = nullptr;
    long long lowValue = 0, highValue = 0;
    for (C_Symbol* member : type.m_members) {
      type.TIDL_ASSERT(member && member->GetIdentifier(), 0);
      type.TIDL_ASSERT(member->GetValue(), 0);
      const std::string& text = member->GetValue()->str();
      out << I1 << "final public static int " << *member->GetIdentifier() << " = " << text << ";\n";
      long long value = EnumValue(text);
      if (!low || value < lowValue) low = &text, lowValue = value;
      if (!high || value > highValue) high = &text, highValue = value;
    }
    out << I1 << "public int narrow(int value) throws java.util.NoSuchElementException\n"
        << I1 << "{\n"
        << I1 << "\tif (value < " << *low << " || value > " << *high << ")\n"
        << I1 << "\t{\n"
        << I1 << "\t\tthrow new java.util.NoSuchElementException(java.lang.String.valueOf(value));\n"
        << I1 << "\t}\n"
        << I1 << "\treturn value;\n"
        << I1 << "}\n";
    indent().Lower();
    out << I << "}";
  });
}

}  // namespace tidl
