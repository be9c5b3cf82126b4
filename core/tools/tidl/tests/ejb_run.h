// One run of the EJB generators over a bean definition: parsed, made a
// bean as the object-model module makes it (bean_fixture.h), checked by the
// bean rules at level 0 (which link the interfaces, fill their flat method
// lists and mark the exceptions only the interface declares), changed by
// `more` in the directory the run writes in, generated. The files left,
// what was printed, whether the file failed, the generated-file slots.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bean_fixture.h"
#include "extension_run.h"

namespace tidltest {

inline fs::path EjbData() { return SourceDir() / "core/tools/tidl/tests/data/ejb"; }

struct EjbRun {
  std::map<std::string, std::string> files;
  std::string printed;
  bool failed = false;
  std::vector<std::string> slots;
  std::vector<std::string> entries;  // everything left in the directory, directories too
};

inline EjbRun RunEjb(const std::string& text, int statefulness, const Switches& switches,
                     const std::function<void(FedParser&)>& more = {}) {
  NameableDir dir;
  fs::path old = fs::current_path();
  fs::current_path(dir.path);
  EjbRun run;
  {
    tidl::SessionScope scope;
    auto* parser = new FedParser;
    scope.session().parser.reset(parser);
    for (auto member : switches) scope.session().switches.get()->*member = true;
    scope.session().switches->level = 0;
    testing::internal::CaptureStdout();
    try {
      parser->Feed(text);
      parser->SyntaxPhase();
      if (parser->NumErrors()) throw std::runtime_error("syntax errors");
      MakeBean(*parser, statefulness);
      parser->SemanticPhase();
      if (more) more(*parser);
      parser->GenerationPhase();
      scope.session().KeepOutputs();
    } catch (...) {
      run.failed = true;
      scope.session().DiscardOutputs();
    }
    run.printed = testing::internal::GetCapturedStdout();
    for (int slot = 0; slot < 9; ++slot)
      if (const char* name = scope.session().gStr(slot)) run.slots.push_back(name);
  }
  fs::current_path(old);
  run.files = Files(dir.path);
  for (const auto& entry : fs::recursive_directory_iterator(dir.path))
    run.entries.push_back(fs::relative(entry.path(), dir.path).string());
  return run;
}

// Takes the interface `name` out of the symbol tables after the rules, as
// if it had never been defined.
inline std::function<void(FedParser&)> Undefine(const char* name) {
  return [=](FedParser& parser) {
    tidl::C_Interface* base = BeanInterface(parser, name);
    parser.GetSymbolTable()->RemoveType(base);
    parser.GetUnit()->m_symbolTable.RemoveType(base);
  };
}

// A declared exception added to a method's list after the rules (first or
// last; java.lang.Throwable extends no java.lang.Exception, which the rules
// ask of every exception); the use lives as long as the returned function.
inline std::function<void(FedParser&)> AlsoRaises(const char* interface, const char* method, const char* exception,
                                                  bool first) {
  auto held = std::make_shared<std::vector<std::unique_ptr<tidl::C_TypeDecl>>>();
  return [=](FedParser& parser) {
    for (tidl::C_Method* m : BeanInterface(parser, interface)->m_flatMethods) {
      if (!m->GetName()->equals(method, 1)) continue;
      held->push_back(std::make_unique<tidl::C_TypeDecl>());
      held->back()->SetRealType(BeanInterface(parser, exception));
      m->m_raises->Append(held->back().get(), first ? 0 : 1);
    }
  };
}

}  // namespace tidltest
