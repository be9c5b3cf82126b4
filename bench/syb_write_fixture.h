// The Sybase driver's write fixture over libgxct, for syb_write_bench and
// syb_txn_bench: the server "srv" with its empty database "bench" and the
// login bench/bench, the front end and the driver's connection with the
// tables rows (id, name, amount) and pairs (id, name) (WriteBench), the
// prepared insert of pairs, and a raw libgxct connection of its own with
// its language commands and one dynamic statement run row by row.
#pragma once

#include <ctpublic.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gxct_test.h"
#include "syb_module.h"
#include "write_pass.h"

constexpr char kSybPrepared[] = "INSERT INTO pairs (id, name) VALUES (:id, :name)";

struct SybWriteFixture : WriteBench {
  explicit SybWriteFixture(const char* name) : WriteBench(name) {
    const std::string server = dir + "/srv";
    std::filesystem::create_directories(server);
    sqlite3* db = nullptr;  // the database "bench", empty
    sqlite3_open((server + "/bench.db").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE marker (x); DROP TABLE marker;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (gxct_add_login(server.c_str(), "bench", "bench", "bench") != CS_SUCCEED) abort();
    std::ofstream(dir + "/servers.conf") << "srv = " << server << "\ndefault = srv\n";
    setenv("GXCT_CONFIG", (dir + "/servers.conf").c_str(), 1);
    driver = GXPtr<GXDSSYBModule>::Adopt(new GXDSSYBModule);
    Start(driver.get(), 32, "srv:bench", "CREATE TABLE rows (id int, name varchar(40), amount numeric(12,2))",
          "CREATE TABLE pairs (id int, name varchar(40))", kSybPrepared);
    // The raw side's own connection.
    char user[] = "bench", srv[] = "srv";
    if (cs_ctx_alloc(CS_VERSION_110, &raw) != CS_SUCCEED || ct_init(raw, CS_VERSION_110) != CS_SUCCEED ||
        ct_con_alloc(raw, &rawConn) != CS_SUCCEED ||
        ct_con_props(rawConn, CS_SET, CS_USERNAME, user, CS_NULLTERM, nullptr) != CS_SUCCEED ||
        ct_con_props(rawConn, CS_SET, CS_PASSWORD, user, CS_NULLTERM, nullptr) != CS_SUCCEED ||
        ct_connect(rawConn, srv, CS_NULLTERM) != CS_SUCCEED || !Raw("USE bench"))
      abort();
  }
  // A language command on the raw connection, its results read.
  bool Raw(const char* sql) {
    CS_COMMAND* cmd = nullptr;
    if (ct_cmd_alloc(rawConn, &cmd) != CS_SUCCEED) return false;
    CS_INT type = 0;
    bool good = ct_command(cmd, CS_LANG_CMD, const_cast<char*>(sql), CS_NULLTERM, CS_UNUSED) == CS_SUCCEED &&
                ct_send(cmd) == CS_SUCCEED;
    CS_RETCODE rc = CS_FAIL;
    while (good && (rc = ct_results(cmd, &type)) == CS_SUCCEED) good = type != CS_CMD_FAIL;
    ct_cmd_drop(cmd);
    return good && rc == CS_END_RESULTS;
  }
  GXPtr<GXDSSYBModule> driver;
  CS_CONTEXT* raw = nullptr;
  CS_CONNECTION* rawConn = nullptr;
};

inline CS_DATAFMT SybParamFormat(CS_INT type, CS_INT length) {
  CS_DATAFMT format{};
  format.datatype = type;
  format.maxlength = length;
  format.status = CS_INPUTVALUE;
  return format;
}

// A dynamic statement prepared once on the raw connection and run `rows`
// times with `bind` filling its parameters, "begin tran" and "commit tran"
// around every `perTran` rows.
template <class Bind>
bool SybRawRows(SybWriteFixture& f, const char* sql, int rows, int perTran, Bind bind) {
  CS_COMMAND* cmd = nullptr;
  if (!f.Raw("begin tran") || ct_cmd_alloc(f.rawConn, &cmd) != CS_SUCCEED) return false;
  char id[] = "rawins";
  CS_INT type = 0;
  bool good = ct_dynamic(cmd, CS_PREPARE, id, CS_NULLTERM, const_cast<char*>(sql), CS_NULLTERM) == CS_SUCCEED &&
              ct_send(cmd) == CS_SUCCEED;
  while (good && ct_results(cmd, &type) == CS_SUCCEED) {
  }
  for (int i = 0; i < rows && good; ++i) {
    if (i > 0 && i % perTran == 0) good = f.Raw("commit tran") && f.Raw("begin tran");
    good = good && ct_dynamic(cmd, CS_EXECUTE, id, CS_NULLTERM, nullptr, CS_UNUSED) == CS_SUCCEED && bind(cmd, i) &&
           ct_send(cmd) == CS_SUCCEED;
    CS_RETCODE rc = CS_FAIL;
    while (good && (rc = ct_results(cmd, &type)) == CS_SUCCEED) good = type != CS_CMD_FAIL;
    good = good && rc == CS_END_RESULTS;
  }
  ct_dynamic(cmd, CS_DEALLOC, id, CS_NULLTERM, nullptr, CS_UNUSED);
  ct_send(cmd);
  while (ct_results(cmd, &type) == CS_SUCCEED) {
  }
  ct_cmd_drop(cmd);
  return f.Raw("commit tran") && good;
}

