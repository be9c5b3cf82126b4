// A test fixture: a unit parsed from text and taken through the semantic
// phase, and its elements looked up by name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "fed_parser.h"

namespace tidltest {

using namespace tidl;

// A unit parsed from text and taken through the semantic phase.
class CheckedUnit : public testing::Test {
 protected:
  void SetUp() override {
    m_parser = new FedParser;
    m_scope.session().parser.reset(m_parser);
  }
  // Parses `text` and runs the semantic phase; the console goes to `printed`.
  // False when either phase failed.
  bool Check(const std::string& text, std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    bool passed = false;
    try {
      m_parser->DiscardUnits();
      m_parser->Feed(text);
      passed = m_parser->SyntaxPhase() && m_parser->NumErrors() == 0;
      if (passed) m_parser->SemanticPhase();
    } catch (C_YaccToken*) {
      passed = false;
    }
    std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return passed;
  }
  C_TranslationUnit& Unit() { return *m_parser->GetUnit(); }
  template <class T>
  T* Find(const char* name, const GXString& kind) {
    C_TypeSpec* found = nullptr;
    Unit().m_symbolTable.Lookup(name, &found, &kind);
    return dynamic_cast<T*>(found);
  }
  C_Interface* Interface(const char* name) { return Find<C_Interface>(name, C_Interface::m_className); }
  C_Class* Coclass(const char* name) { return Find<C_Class>(name, C_Class::m_className); }
  C_Method* Method(const char* interface, const char* name) {
    for (C_Method* m : Interface(interface)->m_methods)
      if (m->GetName()->equals(name, 1)) return m;
    return nullptr;
  }

  SessionScope m_scope;
  FedParser* m_parser = nullptr;
};

}  // namespace tidltest
