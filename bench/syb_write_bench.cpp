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

#include <string>

#include "syb_write_fixture.h"

namespace {

struct Fixture : SybWriteFixture {
  Fixture() : SybWriteFixture("syb_write_bench") {}
  static Fixture& Get() {
    static Fixture* f = new Fixture;
    return *f;
  }
};

constexpr int kRows = 10000;
constexpr char kInsert[] = "INSERT INTO rows (id, name, amount) VALUES (?, ?, ?)";

// One batch of each side, in functions of their own for callgrind.
__attribute__((noinline)) bool WriteTable(Fixture& f) {
  f.Exec("begin tran");
  if (!WriteTableRows(f, kRows, nullptr)) return false;
  f.Exec("commit tran");
  return true;
}

__attribute__((noinline)) bool WriteRaw(Fixture& f) {
  return SybRawRows(f, kInsert, kRows, kRows, [](CS_COMMAND* cmd, int i) {
    const std::string name = WriteName(i);
    CS_INT id = i;
    double amount = i * 0.25;
    CS_DATAFMT a = SybParamFormat(CS_INT_TYPE, 4), b = SybParamFormat(CS_CHAR_TYPE, static_cast<CS_INT>(name.size())),
               c = SybParamFormat(CS_FLOAT_TYPE, 8);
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
  return SybRawRows(f, "INSERT INTO pairs (id, name) VALUES (?, ?)", kRows, kRows, [](CS_COMMAND* cmd, int i) {
    const std::string name = WriteName(i);
    CS_INT id = i;
    CS_DATAFMT a = SybParamFormat(CS_INT_TYPE, 4), b = SybParamFormat(CS_CHAR_TYPE, static_cast<CS_INT>(name.size()));
    return ct_param(cmd, &a, &id, 4, 0) == CS_SUCCEED &&
           ct_param(cmd, &b, const_cast<char*>(name.data()), static_cast<CS_INT>(name.size()), 0) == CS_SUCCEED;
  });
}

}  // namespace

int main(int argc, char** argv) {
  return WriteBenchMain<Fixture, WriteTable, WriteRaw, WritePrepared, WriteRawExec, kRows>(argc, argv);
}
