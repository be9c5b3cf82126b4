// The Sybase driver's transactions and sequences on libgxct, in one run:
//   BM_Txn/table     1,000 transactions of 10 IGXTableOps::AddRow each
//                    through the one-resource coordinator (the driver's
//                    "begin tran" at the first write, "commit tran" at the
//                    coordinator's commit)
//   BM_Txn/raw       the same with raw libgxct: "begin tran", ten executions
//                    of one dynamic insert prepared once, "commit tran"
//   BM_Seq/sequence  10,000 IGXSequence::GetNext
//   BM_Seq/raw       the same statements sent raw on one command: begin tran,
//                    save tran, LOCK TABLE, SELECT MAX (bound and fetched),
//                    SET IDENTITY_INSERT ON, the INSERT, OFF, commit tran
// Read items_per_second as rows (or numbers) per second. The tables are
// emptied before each batch, outside the timing. `syb_txn_bench <side> 1`
// runs one side once (table, raw, sequence, seq_raw), for callgrind.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "one_resource_trans.h"
#include "syb_write_fixture.h"

namespace {

constexpr int kTrans = 1000, kPerTrans = 10, kNumbers = 10000;

struct Fixture : SybWriteFixture {
  Fixture() : SybWriteFixture("syb_txn_bench") {
    GXPtr<IGXSequenceMgr> mgr;
    if (conn->QueryInterface(IID_IGXSequenceMgr, mgr.put_void()) != GX_OK ||
        mgr->CreateSequence("seq", nullptr, 1, 1, nullptr, sequence.put()) != GX_OK ||
        mgr->CreateSequence("rawseq", nullptr, 1, 1, nullptr, rawSequence.put()) != GX_OK)
      abort();
  }
  static Fixture& Get() {
    static Fixture* f = new Fixture;
    return *f;
  }
  void Empty() {
    WriteBench::Empty();
    Exec("DELETE FROM seq");
    Exec("DELETE FROM rawseq");
  }
  GXPtr<IGXSequence> sequence, rawSequence;
};

__attribute__((noinline)) bool TxnTable(Fixture& f) {
  for (int t = 0; t < kTrans; ++t) {
    auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
    if (!WriteTableRows(f, kPerTrans, trans.get()) || trans->Commit() != GX_OK) return false;
  }
  return true;
}

__attribute__((noinline)) bool TxnRaw(Fixture& f) {
  return SybRawRows(f, "INSERT INTO rows (id, name, amount) VALUES (?, ?, ?)", kTrans * kPerTrans, kPerTrans,
                    [](CS_COMMAND* cmd, int i) {
                      const std::string name = WriteName(i);
                      CS_INT id = i;
                      double amount = i * 0.25;
                      CS_DATAFMT a = SybParamFormat(CS_INT_TYPE, 4),
                                 b = SybParamFormat(CS_CHAR_TYPE, static_cast<CS_INT>(name.size())),
                                 c = SybParamFormat(CS_FLOAT_TYPE, 8);
                      return ct_param(cmd, &a, &id, 4, 0) == CS_SUCCEED &&
                             ct_param(cmd, &b, const_cast<char*>(name.data()), static_cast<CS_INT>(name.size()), 0) ==
                                 CS_SUCCEED &&
                             ct_param(cmd, &c, &amount, 8, 0) == CS_SUCCEED;
                    });
}

__attribute__((noinline)) bool SeqProduct(Fixture& f) {
  for (int i = 0; i < kNumbers; ++i) {
    unsigned long n = 0;
    if (f.sequence->GetNext(&n) != GX_OK) return false;
  }
  return true;
}

// A language command on `cmd`, its results read; with `number`, the first
// row's column 1 bound as a float.
bool RawOn(CS_COMMAND* cmd, const std::string& sql, double* number = nullptr) {
  CS_INT type = 0;
  bool good = ct_command(cmd, CS_LANG_CMD, const_cast<char*>(sql.c_str()), CS_NULLTERM, CS_UNUSED) == CS_SUCCEED &&
              ct_send(cmd) == CS_SUCCEED;
  CS_RETCODE rc = CS_FAIL;
  while (good && (rc = ct_results(cmd, &type)) == CS_SUCCEED) {
    if (type == CS_CMD_FAIL) good = false;
    if (type == CS_ROW_RESULT && number) {
      CS_DATAFMT format{};
      format.datatype = CS_FLOAT_TYPE;
      format.maxlength = sizeof(double);
      format.count = 1;
      CS_SMALLINT indicator = 0;
      CS_INT rows = 0;
      *number = 0;
      good = ct_bind(cmd, 1, &format, number, nullptr, &indicator) == CS_SUCCEED;
      while (good && ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows) == CS_SUCCEED) {
      }
      if (indicator == CS_NULLDATA) *number = 0;
    }
  }
  return good && rc == CS_END_RESULTS;
}

__attribute__((noinline)) bool SeqRaw(Fixture& f) {
  CS_COMMAND* cmd = nullptr;
  if (ct_cmd_alloc(f.rawConn, &cmd) != CS_SUCCEED) return false;
  bool good = true;
  for (int i = 0; i < kNumbers && good; ++i) {
    double max = 0;
    good = RawOn(cmd, "begin tran") && RawOn(cmd, "save tran gx_sequence") &&
           RawOn(cmd, "LOCK TABLE rawseq IN EXCLUSIVE MODE") && RawOn(cmd, "SELECT MAX(SEQVAL) FROM rawseq", &max);
    const std::string next = std::to_string(static_cast<unsigned long>(max) + 1);
    good = good && RawOn(cmd, "SET IDENTITY_INSERT rawseq ON") &&
           RawOn(cmd, "INSERT INTO rawseq (SEQVAL, INCR) VALUES (" + next + ", 1)") &&
           RawOn(cmd, "SET IDENTITY_INSERT rawseq OFF") && RawOn(cmd, "commit tran");
  }
  ct_cmd_drop(cmd);
  return good;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[2], "1") == 0) {
    Fixture& f = Fixture::Get();
    const std::string side = argv[1];
    const bool good = side == "table" ? TxnTable(f) : side == "raw" ? TxnRaw(f) : side == "sequence" ? SeqProduct(f)
                                                                                                     : SeqRaw(f);
    return good ? 0 : 1;
  }
  benchmark::RegisterBenchmark("BM_Txn/table", BM_WriteBatch<Fixture, TxnTable, kTrans * kPerTrans>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Txn/raw", BM_WriteBatch<Fixture, TxnRaw, kTrans * kPerTrans>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Seq/sequence", BM_WriteBatch<Fixture, SeqProduct, kNumbers>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Seq/raw", BM_WriteBatch<Fixture, SeqRaw, kNumbers>)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
