// The libgxoci databases of the Oracle drivers' tests: one file a database
// below a test's directory, each with the user scott/tiger, under the alias
// of its name in the aliases file named by GXOCI_CONFIG.
#pragma once

#include <stdlib.h>

#include <fstream>
#include <initializer_list>
#include <string>

#include "gxoci_test.h"
#include "login_props.h"

namespace gxocitest {

// The databases `names` below `root` (which exists), and libgxoci's state
// reset; false when a user could not be written.
inline bool MakeDatabases(const std::string& root, std::initializer_list<const char*> names) {
  std::string aliases;
  for (const char* name : names) {
    const std::string file = root + "/" + name + ".db";
    if (gxoci_test::add_user(file, "scott", "tiger") != 0) return false;
    aliases += std::string(name) + " = " + name + ".db\n";
  }
  std::ofstream(root + "/aliases.conf") << aliases;
  setenv("GXOCI_CONFIG", (root + "/aliases.conf").c_str(), 1);
  gxoci_test::reset();
  return true;
}

// The connect properties of a login.
inline GXPtr<IGXValList> Props(const char* user = "scott", const char* password = "tiger", const char* db = "main",
                               const char* dsn = "books") {
  return GXLoginProps(dsn, db, user, password);
}

}  // namespace gxocitest
