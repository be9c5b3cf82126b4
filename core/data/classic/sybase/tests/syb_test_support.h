// Fixtures of the Sybase driver's tests: two libgxct servers (srv1, the
// default, and srv2) in a temporary directory named by GXCT_CONFIG, each
// with the databases pubs and other and the login sa/secret, and the
// driver started in a test context.
#pragma once

#include <sqlite3.h>

#include "driver_test_context.h"
#include "gxct_test.h"
#include "syb_module.h"

namespace sybtest {

class SybTest : public GXDriverTestContext {
 protected:
  void SetUp() override {
    GXDriverTestContext::SetUp();
    gxct_reset();
    std::string servers;
    for (const char* server : {"srv1", "srv2"}) {
      const std::string dir = Path(server);
      std::filesystem::create_directories(dir);
      for (const char* db : {"pubs", "other"}) MakeDatabase(dir + "/" + db + ".db");
      ASSERT_EQ(gxct_add_login(dir.c_str(), "sa", "secret", "pubs"), CS_SUCCEED);
      servers += std::string(server) + " = " + dir + "\n";
    }
    std::ofstream(Path("servers.conf")) << servers << "default = srv1\n";
    setenv("GXCT_CONFIG", Path("servers.conf").c_str(), 1);
  }
  void TearDown() override {
    Stop();
    gxct_reset();
    GXDriverTestContext::TearDown();
  }
  static void MakeDatabase(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE marker (x); DROP TABLE marker;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }

  void Start(const std::string& lines = "", const std::map<std::string, std::string>& other = {},
             bool withRequests = true) {
    Begin("DAE\\SYBASE_CTLIB", lines, other, withRequests);
    module = GXPtr<GXDSSYBModule>::Adopt(new GXDSSYBModule);
    if (clock) module->SetClock(clock);
    ASSERT_EQ(module->Init(context.get()), GX_OK);
  }
  void Stop() {
    if (module) module->Uninit(nullptr);
    module.reset();
    End();
  }

  static GXPtr<IGXValList> Props(const char* db = "srv1:pubs", const char* user = "sa",
                                 const char* password = "secret", const char* dsn = "books") {
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", dsn);
    GXSetValListString(props.get(), "DB", db);
    GXSetValListString(props.get(), "USER", user);
    GXSetValListString(props.get(), "PSWD", password);
    return props;
  }
  // The texts libgxct was sent.
  static std::vector<std::string> Sent() {
    std::vector<std::string> texts;
    char text[512];
    for (CS_INT i = 0; i < gxct_sent_count(); ++i)
      if (gxct_sent_text(i, text, sizeof text) >= 0) texts.push_back(text);
    return texts;
  }

  GXPtr<GXDSSYBModule> module;
};

}  // namespace sybtest
