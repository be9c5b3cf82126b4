// This server's own figures: the counters' samples, the requests the
// request manager holds, and the load update that re-sorts the tables when
// they change enough.
#include "gx/admin_codec.h"
#include "gx/bigendian.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "load_balancer.h"

// Returns a reference into the balancer, so it must not outlive it. The memory counter is also the
// answer for a value outside the enumeration.
GXLoadBPerfCntr& GXLoadB::Counter(GXLoadBCounterKind kind) {
  switch (kind) {
    case GXLoadBCounterKind::kCpu: return m_cpu;
    case GXLoadBCounterKind::kDisk: return m_disk;
    case GXLoadBCounterKind::kMemory: break;
  }
  return m_mem;
}

void GXLoadB::SetStatsRoot(const std::string& root) {
  m_cpu.SetRoot(root);
  m_disk.SetRoot(root);
  m_mem.SetRoot(root);
}

GXPtr<IGXAdmin> GXLoadB::RequestMgrAdmin() {
  std::lock_guard<std::mutex> hold(m_reqAdminMutex);
  // The interface is looked up on first use and then kept. While the lookup yields nothing the
  // pointer stays empty, so the next call tries again.
  if (!m_reqAdmin) {
    GXPtr<IGXContext> context = Context();
    GXContextGetObject(context.get(), "IID_IGXRequestMgr", IID_IGXAdmin, m_reqAdmin.put_void());
  }
  return m_reqAdmin;
}

// Asks the request manager for one statistic through its admin interface. Daemon calls this with
// m_daemonMutex held, so nothing on this path may take that mutex. On failure m_execReqs keeps its
// value.
HRESULT GXLoadB::CollectExecReqs() {
  GXPtr<IGXAdmin> admin = RequestMgrAdmin();
  if (!admin) return GXE_NOTAVAILABLE;
  auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  auto outbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!in || !out || !inbuf || !outbuf || inbuf->Alloc(32) != GX_OK || outbuf->Alloc(32) != GX_OK)
    return GXE_CF_FAIL;
  const uint16_t ids[] = {50};  // the requests the manager's queue holds
  GXAdminWriteStatsRequest(inbuf.get(), ids);
  GXSetValListInt(in.get(), "gencmd", GXADMIN_CMD_STATS);
  GXAdminSetBuffer(in.get(), "inbuf", inbuf.get());
  GXAdminSetBuffer(in.get(), "outbuf", outbuf.get());
  GXPtr<IGXContext> context = Context();
  const HRESULT hr = admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, context.get(), nullptr);
  if (hr != GX_OK) return hr;
  // The answer is a big-endian 32-bit number: the bytes 00 00 00 07 give 7. A shorter answer is
  // ignored.
  if (outbuf->GetSize() >= 4) m_execReqs = gx::be::get32(outbuf->GetAddress());
  return GX_OK;
}

HRESULT GXLoadB::UpdateLoad() {
  GXLoadFigures figures;
  figures.cpuFree = m_cpu.EmptyCntr();
  figures.memPaging = m_mem.EmptyCntr();
  figures.diskOps = m_disk.EmptyCntr();
  // Reading and clearing is one atomic step, so a count collected meanwhile is not lost, and each
  // count enters one update only.
  figures.execReqs = m_execReqs.exchange(0);
  if (m_log.Switch(GXLOADB_LOG_SERVERS))
    m_log.Write(GXMSG_LOADB_LOADUPDATE, GX_SEV_INFO, figures.execReqs, figures.diskOps, figures.cpuFree,
                figures.memPaging);
  GXLoadBServerDB* own = m_own;
  if (!own) return GX_OK;
  // The difference must be taken before the new figures are stored, or they would be compared with
  // themselves.
  const int64_t diff = GXLoadDiff(own->Figures(), figures, m_settings.weights);
  own->StoreFigures(figures);
  // The figures are stored either way; only the re-sorting is skipped for small changes. At the
  // default weights a change in disk operations alone gives 25 and re-sorts, one in requests alone
  // gives 5 and does not.
  if (diff >= -10 && diff <= 10) return GX_OK;
  m_servers.Edit([&](GXLoadBServerTable::Editor& e) {
    // The list is ordered by load, so the record is taken out and put in again to find its new
    // place. The component entries follow once the edit is over.
    e.Unlink(own);
    e.InsertInList(own);
    return 0;
  });
  ReinsertEntries(own);
  return GX_OK;
}
