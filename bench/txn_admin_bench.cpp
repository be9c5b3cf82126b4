// ListTran (administration command 700 with empty filters) over 10,000 live
// transactions through the transaction manager's administration object, as
// an administration request reaches it (the module loaded from the library
// directory, the real kit), beside a loop of the kit's own
// tran_ListTransactions and tran_GetLocalState writing the same reply bytes
// (count, then each id and its state's name) into a buffer; one process and
// run, three alternated rounds, medians; lists/s and the ratio.
//   txn_admin_bench [seconds per round]
//   txn_admin_bench admin|kit <lists>   one side, for callgrind
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "child_run.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "module_engine.h"
#include "request_pipeline.h"
#include "txkit/tran.h"
#include "txnmgr_test_support.h"

namespace {

constexpr int kTransactions = 10000;

struct Admin {
  GXPtr<IGXAdmin> admin;
  GXPtr<IGXContext> context;
  GXPtr<IGXValList> in;
  size_t listed = 0;
  bool List() {
    auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
    if (admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr) != GX_OK) return false;
    GXPtr<IGXBuffer> list;
    if (GXAdminGetBuffer(out.get(), GXADMIN_OUTBUF, list.put()) != GX_OK || !list) return false;
    listed = list->GetSize();
    return true;
  }
};

// The kit's own calls writing the same bytes.
const char* const kStates[] = {"none",       "present",  "active",          "inactive",     "preparing",
                               "prepared",   "committing", "committed",     "commit complete", "before abort",
                               "aborting",   "aborted",  "abort complete",  "finished"};

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

size_t g_kitBytes = 0;
bool KitList() {
  tran_tid_t* tids = nullptr;
  unsigned count = 0;
  if (tran_ListTransactions(&tids, &count)) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(20 * static_cast<size_t>(count) + 64);
  bytes.resize(2);
  Put32(bytes, count);
  for (unsigned i = 0; i < count; ++i) {
    int state = 0, heuristic = 0;
    tran_GetLocalState(tids[i], &state, &heuristic);
    Put32(bytes, tids[i]);
    const char* name = state >= 0 && state < 14 ? kStates[state] : "unknown";
    bytes.insert(bytes.end(), name, name + std::strlen(name) + 1);
  }
  const size_t lead = bytes.size() > 0xFFFF ? 0xFFFF : bytes.size();
  bytes[0] = uint8_t(lead >> 8);
  bytes[1] = uint8_t(lead);
  tran_TidArrayDestroy(tids);
  g_kitBytes = bytes.size();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  txnmgrtest::TempDir dir;
  txnmgrtest::Config config(dir);
  config.Full(dir.Path());
  txnmgrtest::Engine e;
  Admin a;
  GXPtr<IGXTxnMgr> service;
  if (!e.txn || e.txn->Init(e.context.get()) != GX_OK || e.txn->FinishInit() != GX_OK ||
      e.txn->QueryInterface(IID_IGXAdmin, a.admin.put_void()) != GX_OK || e.txn->GetTxnMgr(service.put()) != GX_OK) {
    std::fprintf(stderr, "txn_admin_bench: the manager did not start\n");
    return 2;
  }
  a.context = e.context;
  service->SetTimeOut(0);
  for (int i = 0; i < kTransactions; ++i)
    if (service->Begin() != GX_OK || service->Disassociate() != GX_OK) {
      std::fprintf(stderr, "txn_admin_bench: Begin %d failed\n", i);
      return 2;
    }
  a.in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(a.in.get(), GXADMIN_SPECCMD, 700);
  auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  inbuf->Alloc(3);  // three empty filters
  GXAdminSetBuffer(a.in.get(), GXADMIN_INBUF, inbuf.get());
  auto outbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  GXAdminSetBuffer(a.in.get(), GXADMIN_OUTBUF, outbuf.get());
  if (!a.List() || !KitList() || a.listed != g_kitBytes + 64) {
    std::fprintf(stderr, "txn_admin_bench: the two sides differ (%zu, %zu)\n", a.listed, g_kitBytes);
    return 2;
  }
  if (argc > 2) {
    const bool admin = std::strcmp(argv[1], "admin") == 0;
    for (long i = 0, n = std::atol(argv[2]); i < n; ++i)
      if (!(admin ? a.List() : KitList())) return 1;
    return 0;
  }
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  std::printf("ListTran over %d live transactions, %.1f s a round, three rounds, medians; load %s\n", kTransactions,
              seconds, LoadAverage().c_str());
  std::vector<double> admin, kit;
  for (int round = 0; round < 3; ++round) {
    admin.push_back(Rate(1, seconds, [&] { return a.List(); }));
    kit.push_back(Rate(1, seconds, [] { return KitList(); }));
  }
  std::printf("command 700 %.1f lists/s, the kit's own calls %.1f: %.2fx\n", Median(admin), Median(kit),
              Median(admin) / Median(kit));
  std::printf("load %s\n", LoadAverage().c_str());
  std::fflush(stdout);
  // The transactions stay open: no orderly end of the kit is waited for,
  // and the kit's storage goes with its directory.
  std::system(("rm -rf " + dir.Path()).c_str());
  std::_Exit(0);
}
