// Row writes through the Oracle driver on libgxoci, in one run, 10,000 rows
// a batch in one transaction (the driver's through a one-resource
// coordinator, the raw calls with ocof and one ocom):
//   BM_Write/table      IGXTableOps::AddRow of a catalogue table (AllocRow,
//                       three typed setters, AddRow): a new cursor, oparse,
//                       three obndrn and oexec a row
//   BM_Write/raw        the same inserts with raw calls, as the table makes
//                       them: oparse, three obndrn, oexec a row on one cursor
//   BM_Write/prepared   a prepared query's Execute with two parameters (a
//                       value list a row)
//   BM_Write/raw_exec   the same statement parsed once, two obndrn and oexec
//                       a row
// Read items_per_second as rows per second. The table is emptied before each
// batch, outside the timing. `orcl_write_bench <side> 1` runs one side once
// (table, raw, prepared, raw_exec), for callgrind.
#include <benchmark/benchmark.h>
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
#include "gxoci_test.h"
#include "one_resource_trans.h"
#include "orcl_module.h"

namespace {

constexpr int kRows = 10000;
constexpr char kInsert[] = "INSERT INTO rows (ID, NAME, AMOUNT) VALUES (:1, :2, :3)";
constexpr char kPrepared[] = "INSERT INTO pairs (id, name) VALUES (:id, :name)";

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orcl_write_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    if (gxoci_test::add_user(dir + "/bench.db", "bench", "bench") != 0) abort();
    std::ofstream(dir + "/aliases.conf") << "bench = bench.db\n";
    setenv("GXOCI_CONFIG", (dir + "/aliases.conf").c_str(), 1);
    const std::string key = GX_GDS_SERVER_ROOT "\\CCS0";
    std::ofstream(dir + "/gx.conf") << "[" << key << "]\n";
    GXSetEngineIdentity("CCS0", 1);
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    driver = GXPtr<GXDSORCLModule>::Adopt(new GXDSORCLModule);
    driver->Init(context.get());
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    front->Init(context.get());
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "bench");
    GXSetValListString(props.get(), "DB", "bench");
    GXSetValListString(props.get(), "USER", "bench");
    GXSetValListString(props.get(), "PSWD", "bench");
    if (driver->CreateConn(0, 16, props.get(), conn.put()) != GX_OK) abort();
    Exec("CREATE TABLE rows (id NUMBER(10), name VARCHAR2(40), amount NUMBER(12,2))");
    Exec("CREATE TABLE pairs (id NUMBER(10), name VARCHAR2(40))");
    if (conn->GetTable("rows", table.put()) != GX_OK) abort();
    if (table->QueryInterface(IID_IGXTableOps, ops.put_void()) != GX_OK) abort();
    GXPtr<IGXQuery> query = Query(kPrepared);
    if (conn->PrepareQuery(0, query.get(), nullptr, nullptr, prepared.put()) != GX_OK) abort();
    if (olog(&lda, &hda, "bench", -1, "bench", -1, "bench", -1, 0) != 0) abort();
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
  GXPtr<GXDSORCLModule> driver;
  GXPtr<GXDataModule> front;
  GXPtr<IGXDataConn> conn;
  GXPtr<IGXTable> table;
  GXPtr<IGXTableOps> ops;
  GXPtr<IGXPreparedQuery> prepared;
  lda_def lda{};
  hda_def hda{};
};


std::string Name(int i) { return "name " + std::to_string(i); }

// One batch of each side, in functions of their own for callgrind.
__attribute__((noinline)) bool WriteTable(Fixture& f) {
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  for (int i = 0; i < kRows; ++i) {
    const std::string name = Name(i);
    f.table->AllocRow();
    f.table->SetValueInt(1, static_cast<unsigned long>(i));
    f.table->SetValueString(2, name.c_str());
    f.table->SetValueDouble(3, i * 0.25);
    if (f.ops->AddRow(0, trans.get(), f.conn.get()) != GX_OK) return false;
  }
  return trans->Commit() == GX_OK;
}

__attribute__((noinline)) bool WriteRaw(Fixture& f) {
  cda_def cda{};
  if (oopen(&cda, &f.lda, nullptr, -1, -1, nullptr, -1) != 0 || ocof(&f.lda) != 0) return false;
  bool good = true;
  for (int i = 0; i < kRows && good; ++i) {
    const std::string name = Name(i);
    int32_t id = i;
    double amount = i * 0.25;
    good = oparse(&cda, kInsert, -1, 1, 1) == 0 &&
           obndrn(&cda, 1, &id, 4, GXOCI_INTEGER, -1, nullptr, nullptr, -1, -1) == 0 &&
           obndrn(&cda, 2, const_cast<char*>(name.data()), static_cast<int32_t>(name.size()), GXOCI_VARCHAR2, -1,
                  nullptr, nullptr, -1, -1) == 0 &&
           obndrn(&cda, 3, &amount, 8, GXOCI_FLOAT, -1, nullptr, nullptr, -1, -1) == 0 && oexec(&cda) == 0;
  }
  good = good && ocom(&f.lda) == 0;
  ocon(&f.lda);
  oclose(&cda);
  return good;
}

__attribute__((noinline)) bool WritePrepared(Fixture& f) {
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (int i = 0; i < kRows; ++i) {
    GXSetValListInt(values.get(), ":id", i);
    GXSetValListString(values.get(), ":name", Name(i).c_str());
    GXPtr<IGXResultSet> rs;
    if (f.prepared->Execute(0, values.get(), trans.get(), nullptr, rs.put()) != GX_OK) return false;
  }
  return trans->Commit() == GX_OK;
}

__attribute__((noinline)) bool WriteRawExec(Fixture& f) {
  cda_def cda{};
  if (oopen(&cda, &f.lda, nullptr, -1, -1, nullptr, -1) != 0 || ocof(&f.lda) != 0) return false;
  bool good = oparse(&cda, "INSERT INTO pairs (id, name) VALUES (:1, :2)", -1, 0, 1) == 0;
  int32_t id = 0;
  char name[48];
  int32_t length = 0;
  good = good && obndrn(&cda, 1, &id, 4, GXOCI_INTEGER, -1, nullptr, nullptr, -1, -1) == 0;
  for (int i = 0; i < kRows && good; ++i) {
    id = i;
    const std::string text = Name(i);
    std::memcpy(name, text.c_str(), text.size() + 1);
    length = static_cast<int32_t>(text.size());
    good = obndrn(&cda, 2, name, length, GXOCI_VARCHAR2, -1, nullptr, nullptr, -1, -1) == 0 && oexec(&cda) == 0;
  }
  good = good && ocom(&f.lda) == 0;
  ocon(&f.lda);
  oclose(&cda);
  return good;
}

}  // namespace

int main(int argc, char** argv) {
  return WriteBenchMain<Fixture, WriteTable, WriteRaw, WritePrepared, WriteRawExec, kRows>(argc, argv);
}
