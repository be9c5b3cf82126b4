// A method's parameters as each output language writes them between the
// parentheses of a signature.
#include "driver/session.h"
#include "elements/interface.h"

namespace tidl {

namespace {

// Writes `write(parameter)` for each parameter `keep` accepts, each on a
// line of its own after the indentation and a tab.
template <class Keep, class Write>
void EachOnItsLine(C_List<C_Parameter>& parameters, std::ostream& out, Keep keep, Write write) {
  // The flag changes only once a parameter is accepted, so skipped ones leave no stray comma. Two
  // accepted parameters a and b give a line break and a, then a comma, a line break and b, with
  // nothing after b.
  bool first = true;
  for (C_Parameter* parameter : parameters) {
    TIDL_ASSERT(parameter != nullptr);
    if (!keep(*parameter)) continue;
    out << (first ? "\n" : ",\n") << indent().Text() << '\t';
    first = false;
    write(*parameter);
  }
}

bool All(C_Parameter&) { return true; }

}  // namespace

// An empty list is written as "void" on the current line, without the line break that precedes
// real parameters. GenMIDL does the same, while the CORBA forms write nothing.
void C_ParameterList::GenCpp(std::ostream& out) {
  if (m_parameters.empty()) {
    out << indent().Text() << "\tvoid";
    return;
  }
  EachOnItsLine(m_parameters, out, All, [&](C_Parameter& p) { p.GenName(out); });
}

void C_ParameterList::GenMIDL(std::ostream& out) {
  if (m_parameters.empty()) {
    out << indent().Text() << "\tvoid";
    return;
  }
  EachOnItsLine(m_parameters, out, All, [&](C_Parameter& p) {
    p.GetTypeDecl()->GenMSMod(out);
    out << ' ';
    p.GenSymbol(out);
  });
}

void C_ParameterList::GenCorbaIDL(std::ostream& out) {
  EachOnItsLine(m_parameters, out, All, [&](C_Parameter& p) {
    p.GetTypeDecl()->GenCorbaMod(out);
    out << ' ';
    p.GenCorbaSymbol(out);
  });
}

void C_ParameterList::GenCorbaCpp(std::ostream& out) {
  EachOnItsLine(m_parameters, out, All, [&](C_Parameter& p) {
    p.GenCorbaCppModifier(out);
    out << ' ';
    p.GenCorbaCppSymbol(out);
  });
}

// A filter of 0 keeps every parameter; another value drops those whose type has that flag set.
// Unlike GenJavaList, this calls `writer` unconditionally, so it must not be null.
void C_ParameterList::GenList(std::ostream& out, ParameterWriter writer, int filter) {
  EachOnItsLine(
      m_parameters, out, [&](C_Parameter& p) { return filter == 0 || !p.GetTypeDecl()->IsSet(filter); },
      [&](C_Parameter& p) {
        (p.*writer)(out);
        out << ' ';
        p.GenIdentifier(out);
      });
}

void C_ParameterList::GenJavaList(std::ostream& out, ParameterWriter writer) {
  EachOnItsLine(
      m_parameters, out,
      [](C_Parameter& p) {
        C_Decorations* d = p.GetTypeDecl()->GetDecorations();
        return !(d && d->IsSet(DEC_hide));
      },
      [&](C_Parameter& p) {
        // No writer: the identifier alone after the blank.
        if (writer) (p.*writer)(out);
        out << ' ';
        p.GenIdentifier(out);
      });
}

// Writes the bare names on one line, as in "a, b". No filter applies, so parameters marked
// DEC_hide appear too.
void C_ParameterList::GenIdentifiers(std::ostream& out) {
  bool first = true;
  for (C_Parameter* parameter : m_parameters) {
    TIDL_ASSERT(parameter, 0);
    if (!first) out << ", ";
    first = false;
    parameter->GenIdentifier(out);
  }
}

}  // namespace tidl
