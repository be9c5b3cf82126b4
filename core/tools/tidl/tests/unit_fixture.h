// A test with a session whose parser holds a unit, as during the syntax
// and semantic phases: type names and lookups have a unit to ask.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "driver/session.h"
#include "elements/name_space.h"
#include "scripted_parser.h"

namespace tidltest {

// A new string with `s`, null for null.
inline std::unique_ptr<tidl::GXString> Owned(const char* s) {
  return s ? std::make_unique<tidl::GXString>(s) : nullptr;
}

class UnitFixture : public ::testing::Test {
 protected:
  UnitFixture() {
    auto parser = std::make_unique<ScriptedParser>();
    parser->PushUnit();
    unit = parser->GetUnit();
    scope.session().parser = std::move(parser);
  }
  tidl::SessionScope scope;
  tidl::C_TranslationUnit* unit = nullptr;
};

}  // namespace tidltest
