// Row writes through the Sybase driver on libgxct, in one run, 10,000 rows a
// batch between "begin tran" and "commit tran" on the connection:
//   BM_Write/table      IGXTableOps::AddRow of a catalogue table (AllocRow,
//                       three typed setters, AddRow): a dynamic insert with
//                       three parameters a row
//   BM_Write/raw        the same inserts with raw calls: one dynamic insert
//                       prepared once, three ct_param and an execute a row
//   BM_Write/prepared   a prepared query's Execute with two parameters (a
//                       value list a row)
//   BM_Write/raw_exec   the same statement prepared once, two ct_param and
//                       an execute a row
// Read items_per_second as rows per second. The tables are emptied before
// each batch, outside the timing. `syb_write_bench <side> 1` runs one side
// once (table, raw, prepared, raw_exec), for callgrind.
#include <benchmark/benchmark.h>
#include <ctpublic.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "data_module.h"
#include "write_pass.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "gxct_test.h"
#include "syb_module.h"

namespace {

constexpr int kRows = 10000;
constexpr char kInsert[] = "INSERT INTO rows (id, name, amount) VALUES (?, ?, ?)";
constexpr char kPrepared[] = "INSERT INTO pairs (id, name) VALUES (:id, :name)";

struct Fixture : WriteBench {
  Fixture() : WriteBench("syb_write_bench") {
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
          "CREATE TABLE pairs (id int, name varchar(40))", kPrepared);
    // The raw side's own connection.
    char user[] = "bench", srv[] = "srv";
    if (cs_ctx_alloc(CS_VERSION_110, &raw) != CS_SUCCEED || ct_init(raw, CS_VERSION_110) != CS_SUCCEED ||
        ct_con_alloc(raw, &rawConn) != CS_SUCCEED ||
        ct_con_props(rawConn, CS_SET, CS_USERNAME, user, CS_NULLTERM, nullptr) != CS_SUCCEED ||
        ct_con_props(rawConn, CS_SET, CS_PASSWORD, user, CS_NULLTERM, nullptr) != CS_SUCCEED ||
        ct_connect(rawConn, srv, CS_NULLTERM) != CS_SUCCEED || !Raw("USE bench"))
      abort();
  }
  static Fixture& Get() {
    static Fixture* f = new Fixture;
    return *f;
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


CS_DATAFMT Format(CS_INT type, CS_INT length) {
  CS_DATAFMT format{};
  format.datatype = type;
  format.maxlength = length;
  format.status = CS_INPUTVALUE;
  return format;
}

// One batch of each side, in functions of their own for callgrind.
__attribute__((noinline)) bool WriteTable(Fixture& f) {
  f.Exec("begin tran");
  if (!WriteTableRows(f, kRows, nullptr)) return false;
  f.Exec("commit tran");
  return true;
}

// A dynamic statement prepared once on the raw connection and run a row at
// a time with `bind` filling its parameters.
template <class Bind>
bool RawRows(Fixture& f, const char* sql, Bind bind) {
  CS_COMMAND* cmd = nullptr;
  if (!f.Raw("begin tran") || ct_cmd_alloc(f.rawConn, &cmd) != CS_SUCCEED) return false;
  char id[] = "rawins";
  CS_INT type = 0;
  bool good = ct_dynamic(cmd, CS_PREPARE, id, CS_NULLTERM, const_cast<char*>(sql), CS_NULLTERM) == CS_SUCCEED &&
              ct_send(cmd) == CS_SUCCEED;
  while (good && ct_results(cmd, &type) == CS_SUCCEED) {
  }
  for (int i = 0; i < kRows && good; ++i) {
    good = ct_dynamic(cmd, CS_EXECUTE, id, CS_NULLTERM, nullptr, CS_UNUSED) == CS_SUCCEED && bind(cmd, i) &&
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

__attribute__((noinline)) bool WriteRaw(Fixture& f) {
  return RawRows(f, kInsert, [](CS_COMMAND* cmd, int i) {
    const std::string name = WriteName(i);
    CS_INT id = i;
    double amount = i * 0.25;
    CS_DATAFMT a = Format(CS_INT_TYPE, 4), b = Format(CS_CHAR_TYPE, static_cast<CS_INT>(name.size())),
               c = Format(CS_FLOAT_TYPE, 8);
    return ct_param(cmd, &a, &id, 4, 0) == CS_SUCCEED &&
           ct_param(cmd, &b, const_cast<char*>(name.data()), static_cast<CS_INT>(name.size()), 0) == CS_SUCCEED &&
           ct_param(cmd, &c, &amount, 8, 0) == CS_SUCCEED;
  });
}

__attribute__((noinline)) bool WritePrepared(Fixture& f) {
  f.Exec("begin tran");
  if (!WritePreparedRows(f, kRows, nullptr)) return false;
  f.Exec("commit tran");
  return true;
}

__attribute__((noinline)) bool WriteRawExec(Fixture& f) {
  return RawRows(f, "INSERT INTO pairs (id, name) VALUES (?, ?)", [](CS_COMMAND* cmd, int i) {
    const std::string name = WriteName(i);
    CS_INT id = i;
    CS_DATAFMT a = Format(CS_INT_TYPE, 4), b = Format(CS_CHAR_TYPE, static_cast<CS_INT>(name.size()));
    return ct_param(cmd, &a, &id, 4, 0) == CS_SUCCEED &&
           ct_param(cmd, &b, const_cast<char*>(name.data()), static_cast<CS_INT>(name.size()), 0) == CS_SUCCEED;
  });
}

}  // namespace

int main(int argc, char** argv) {
  return WriteBenchMain<Fixture, WriteTable, WriteRaw, WritePrepared, WriteRawExec, kRows>(argc, argv);
}
