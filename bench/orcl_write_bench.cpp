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

struct Fixture : WriteBench {
  Fixture() : WriteBench("orcl_write_bench") {
    if (gxoci_test::add_user(dir + "/bench.db", "bench", "bench") != 0) abort();
    std::ofstream(dir + "/aliases.conf") << "bench = bench.db\n";
    setenv("GXOCI_CONFIG", (dir + "/aliases.conf").c_str(), 1);
    driver = GXPtr<GXDSORCLModule>::Adopt(new GXDSORCLModule);
    Start(driver.get(), 16, "bench", "CREATE TABLE rows (id NUMBER(10), name VARCHAR2(40), amount NUMBER(12,2))",
          "CREATE TABLE pairs (id NUMBER(10), name VARCHAR2(40))", kPrepared);
    if (olog(&lda, &hda, "bench", -1, "bench", -1, "bench", -1, 0) != 0) abort();
  }
  static Fixture& Get() {
    static Fixture* f = new Fixture;
    return *f;
  }
  GXPtr<GXDSORCLModule> driver;
  lda_def lda{};
  hda_def hda{};
};

// One batch of each side, in functions of their own for callgrind.
__attribute__((noinline)) bool WriteTable(Fixture& f) {
  auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
  return WriteTableRows(f, kRows, trans.get()) && trans->Commit() == GX_OK;
}

__attribute__((noinline)) bool WriteRaw(Fixture& f) {
  cda_def cda{};
  if (oopen(&cda, &f.lda, nullptr, -1, -1, nullptr, -1) != 0 || ocof(&f.lda) != 0) return false;
  bool good = true;
  for (int i = 0; i < kRows && good; ++i) {
    const std::string name = WriteName(i);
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
  return WritePreparedRows(f, kRows, trans.get()) && trans->Commit() == GX_OK;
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
    const std::string text = WriteName(i);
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
