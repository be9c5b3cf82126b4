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

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "syb_write_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    const std::string server = dir + "/srv";
    std::filesystem::create_directories(server);
    sqlite3* db = nullptr;  // the database "bench", empty
    sqlite3_open((server + "/bench.db").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE marker (x); DROP TABLE marker;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (gxct_add_login(server.c_str(), "bench", "bench", "bench") != CS_SUCCEED) abort();
    std::ofstream(dir + "/servers.conf") << "srv = " << server << "\ndefault = srv\n";
    setenv("GXCT_CONFIG", (dir + "/servers.conf").c_str(), 1);
    const std::string key = GX_GDS_SERVER_ROOT "\\CCS0";
    std::ofstream(dir + "/gx.conf") << "[" << key << "]\n";
    GXSetEngineIdentity("CCS0", 1);
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    driver = GXPtr<GXDSSYBModule>::Adopt(new GXDSSYBModule);
    driver->Init(context.get());
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    front->Init(context.get());
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "bench");
    GXSetValListString(props.get(), "DB", "srv:bench");
    GXSetValListString(props.get(), "USER", "bench");
    GXSetValListString(props.get(), "PSWD", "bench");
    if (driver->CreateConn(0, 32, props.get(), conn.put()) != GX_OK) abort();
    Exec("CREATE TABLE rows (id int, name varchar(40), amount numeric(12,2))");
    Exec("CREATE TABLE pairs (id int, name varchar(40))");
    if (conn->GetTable("rows", table.put()) != GX_OK) abort();
    if (table->QueryInterface(IID_IGXTableOps, ops.put_void()) != GX_OK) abort();
    if (conn->PrepareQuery(0, Query(kPrepared).get(), nullptr, nullptr, prepared.put()) != GX_OK) abort();
    // The raw side's own connection.
    char user[] = "bench", srv[] = "srv";
    if (cs_ctx_alloc(CS_VERSION_110, &raw) != CS_SUCCEED || ct_init(raw, CS_VERSION_110) != CS_SUCCEED ||
        ct_con_alloc(raw, &rawConn) != CS_SUCCEED ||
        ct_con_props(rawConn, CS_SET, CS_USERNAME, user, CS_NULLTERM, nullptr) != CS_SUCCEED ||
        ct_con_props(rawConn, CS_SET, CS_PASSWORD, user, CS_NULLTERM, nullptr) != CS_SUCCEED ||
        ct_connect(rawConn, srv, CS_NULLTERM) != CS_SUCCEED || !Raw("USE bench"))
      abort();
  }
  GXPtr<IGXQuery> Query(const char* sql) {
    GXPtr<IGXQuery> query;
    front->CreateQuery(query.put());
    query->SetSQL(sql);
    return query;
  }
  void Exec(const char* sql) {
    GXPtr<IGXResultSet> rs;
    if (conn->ExecuteQuery(0, Query(sql).get(), nullptr, nullptr, rs.put()) != GX_OK) abort();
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
  static Fixture& Get() {
    static Fixture* f = new Fixture;
    return *f;
  }
  void Empty() {
    Exec("DELETE FROM rows");
    Exec("DELETE FROM pairs");
  }
  std::string dir;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXDSSYBModule> driver;
  GXPtr<GXDataModule> front;
  GXPtr<IGXDataConn> conn;
  GXPtr<IGXTable> table;
  GXPtr<IGXTableOps> ops;
  GXPtr<IGXPreparedQuery> prepared;
  CS_CONTEXT* raw = nullptr;
  CS_CONNECTION* rawConn = nullptr;
};


std::string Name(int i) { return "name " + std::to_string(i); }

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
  for (int i = 0; i < kRows; ++i) {
    const std::string name = Name(i);
    f.table->AllocRow();
    f.table->SetValueInt(1, static_cast<unsigned long>(i));
    f.table->SetValueString(2, name.c_str());
    f.table->SetValueDouble(3, i * 0.25);
    if (f.ops->AddRow(0, nullptr, f.conn.get()) != GX_OK) return false;
  }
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
    const std::string name = Name(i);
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
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (int i = 0; i < kRows; ++i) {
    GXSetValListInt(values.get(), ":id", i);
    GXSetValListString(values.get(), ":name", Name(i).c_str());
    GXPtr<IGXResultSet> rs;
    if (f.prepared->Execute(0, values.get(), nullptr, nullptr, rs.put()) != GX_OK) return false;
  }
  f.Exec("commit tran");
  return true;
}

__attribute__((noinline)) bool WriteRawExec(Fixture& f) {
  return RawRows(f, "INSERT INTO pairs (id, name) VALUES (?, ?)", [](CS_COMMAND* cmd, int i) {
    const std::string name = Name(i);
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
