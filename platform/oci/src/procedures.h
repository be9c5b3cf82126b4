// Procedures and functions that anonymous blocks call, registered by tests.
#pragma once

#include "gxoci_test.h"

#include <memory>
#include <string>
#include <vector>

namespace gxoci {

struct Procedure {
  std::string name;  // upper case
  bool is_function = false;
  std::vector<gxoci_test::Mode> modes;
  gxoci_test::Procedure body;
};

void register_procedure(Procedure p);
std::shared_ptr<const Procedure> find_procedure(const std::string& upper_name);
void clear_procedures();
// Every registered procedure and function, by name.
std::vector<std::shared_ptr<const Procedure>> all_procedures();

}  // namespace gxoci
