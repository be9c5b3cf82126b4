/*
 * Keeps two tallies for each message subtype, one that only grows and one that falls again as
 * messages are taken. AddMsg raises both and, since there is no timer, is also what triggers the
 * periodic print; RemMsg lowers the second. One mutex guards the tallies, the totals and the
 * interval, and an interval of zero turns both calls into no-ops.
 */
#include "dsync_monitor.h"

#include "dsync_debug.h"
#include "gx/debug_print.h"

GXDSRecvQmonitor* DSync_Debug_RecvQ_Monitor = nullptr;

namespace {

// Names of the message subtypes; null where a subtype has none.
const char* const kNames[GXDSRecvQmonitor::kTypes] = {
    nullptr,           "CONNECT",         nullptr,          "CONN_BROKEN",     "SENDSTATUS",
    "GETDATA",         nullptr,           "CREATE_CHILDNODE", "GET_WRTOKEN",   "RECLAIM_WRTOKEN",
    "WRTOKEN_RLNQSHD", "RECLAIM_RDTOKEN", "RDTOKEN_RLNQSHD", "REMOVE_NODE",     "NODE_REMOVED",
    nullptr,           "PROMOTION_POLL",  "PROMOTION_VOTE", "NOMINATE_BACKUP", "NEW_PRIMARY",
    "GOT_NEW_PRIMARY", "NEW_BACKUP_LIST", "NEW_SEC_LIST",   "NEW_CLIENT_LIST", "MEM_BUNDLE",
    "PERS_BUNDLE",     "NODE_BUNDLE",     "NODE_FLUSH",     "NEW_PERS_GEN_NUM", "UPDATE_ACCSTIME",
    "ADD_CHILD",       "DEL_CHILD",       nullptr,
};

void PrintCounts(const std::array<uint32_t, GXDSRecvQmonitor::kTypes>& counts) {
  for (unsigned long t = 0; t < GXDSRecvQmonitor::kTypes; ++t) {
    if (!counts[t]) continue;
    if (kNames[t])
      GXPrintf("# of GXDSYNC_MSG_%s: %u\n", kNames[t], counts[t]);
    else
      GXPrintf("# of type %lu: %u\n", t, counts[t]);
  }
}

}  // namespace

GXDSRecvQmonitor::GXDSRecvQmonitor(IGXContext* context, std::function<long()> now)
    : m_now(std::move(now)), m_interval(getDSDebugDWflag(context, "SyncDebug_RecvQ")) {
  if (m_interval) GXPrintf("# SyncDebug_RecvQ: %u\n", m_interval);
}

void GXDSRecvQmonitor::AddMsg(unsigned long typeWord) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (!m_interval) return;
  // Only the low 16 bits select the subtype: 0x00010005 counts as 5, GETDATA.
  const unsigned long t = typeWord & 0xFFFF;
  if (t >= kTypes) return;
  ++m_receivedByType[t];
  ++m_unprocessedByType[t];
  ++m_received;
  ++m_unprocessed;
  const long now = m_now();
  // With an interval of 10 and a last dump at 100, a message at 109 is only counted and one at 110
  // prints.
  if (now - m_lastDump >= static_cast<long>(m_interval)) {
    DumpLocked();
    m_lastDump = now;
  }
}

void GXDSRecvQmonitor::RemMsg(unsigned long typeWord) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (!m_interval) return;
  const unsigned long t = typeWord & 0xFFFF;
  // A removal without a counted arrival is ignored, as the unsigned counters would wrap below
  // zero.
  if (t >= kTypes || !m_unprocessedByType[t]) return;
  --m_unprocessedByType[t];
  --m_unprocessed;
}

void GXDSRecvQmonitor::Dump() {
  std::lock_guard<std::mutex> hold(m_mutex);
  DumpLocked();
}

// The caller must hold m_mutex, which is not recursive; AddMsg therefore calls this and not Dump.
void GXDSRecvQmonitor::DumpLocked() {
  GXPrintf("# =============COMPLETE LIST OF MSGS=========\n");
  if (m_received) PrintCounts(m_receivedByType);
  GXPrintf("# total: %u\n\n", m_received);
  GXPrintf("# =============UNPROCESSED LIST OF MSGS=========\n");
  if (m_unprocessed) PrintCounts(m_unprocessedByType);
  GXPrintf("# total: %u\n\n", m_unprocessed);
}

void GXDSRecvQmonitor::Disable() {
  std::lock_guard<std::mutex> hold(m_mutex);
  // The counts stay readable but freeze, so messages taken later no longer lower the unprocessed
  // total.
  m_interval = 0;
}

uint32_t GXDSRecvQmonitor::Received() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_received;
}

uint32_t GXDSRecvQmonitor::Unprocessed() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_unprocessed;
}

uint32_t GXDSRecvQmonitor::ReceivedOf(unsigned long type) {
  std::lock_guard<std::mutex> hold(m_mutex);
  // The type is not masked here, so a full type word with high bits set yields 0.
  return type < kTypes ? m_receivedByType[type] : 0;
}
