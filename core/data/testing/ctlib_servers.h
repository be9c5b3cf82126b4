// The libgxct servers of the Sybase drivers' tests: srv1 (the default) and
// srv2 below a test's directory, named by GXCT_CONFIG, each with the
// databases pubs and other and the login sa/secret; and the texts libgxct
// was sent.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gx/ptr.h"
#include "gx/value.h"
#include "gxct_test.h"
#include "login_props.h"

namespace gxcttest {

inline void MakeDatabase(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE marker (x); DROP TABLE marker;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The two servers below `root` (which exists); false when a login could
// not be written.
inline bool MakeServers(const std::string& root) {
  gxct_reset();
  std::string servers;
  for (const char* server : {"srv1", "srv2"}) {
    const std::string dir = root + "/" + server;
    std::filesystem::create_directories(dir);
    for (const char* db : {"pubs", "other"}) MakeDatabase(dir + "/" + db + ".db");
    if (gxct_add_login(dir.c_str(), "sa", "secret", "pubs") != CS_SUCCEED) return false;
    servers += std::string(server) + " = " + dir + "\n";
  }
  std::ofstream(root + "/servers.conf") << servers << "default = srv1\n";
  setenv("GXCT_CONFIG", (root + "/servers.conf").c_str(), 1);
  return true;
}

// The connect properties of a login ("DB" as "server:database" or a
// database of the default server).
inline GXPtr<IGXValList> Props(const char* db = "srv1:pubs", const char* user = "sa", const char* password = "secret",
                               const char* dsn = "books") {
  return GXLoginProps(dsn, db, user, password);
}

// The texts libgxct was sent, in order.
inline std::vector<std::string> Sent() {
  std::vector<std::string> texts;
  char text[512];
  for (CS_INT i = 0; i < gxct_sent_count(); ++i)
    if (gxct_sent_text(i, text, sizeof text) >= 0) texts.push_back(text);
  return texts;
}

}  // namespace gxcttest
