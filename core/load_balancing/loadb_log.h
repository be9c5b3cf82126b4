// Where the balancer's records go: its event log (handed over by the
// context) and the "gxloadb" message database, with the "Log" switches.
#pragma once

#include <atomic>
#include <cstdint>

#include "gx/eventlog.h"
#include "gx/holder.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/sync.h"

// Message ids of "gxloadb" (facility 0x12).
enum : unsigned long {
  // Code elsewhere writes some of these numbers out, as the interval table in loadb_settings.cpp
  // does, so a renumbering must reach those places too.
  GXMSG_LOADB_NOSTATAREA = 0x80120001,
  GXMSG_LOADB_NOKSTAT = 0x80120002,
  GXMSG_LOADB_STATREAD = 0x80120003,
  GXMSG_LOADB_SERVERINLIST = 0x80120004,
  GXMSG_LOADB_ENTRYINLIST = 0x80120005,
  GXMSG_LOADB_EXECREPORT = 0x80120006,
  GXMSG_LOADB_STATSREPORT = 0x80120007,
  GXMSG_LOADB_NOSERVER = 0x80120008,
  GXMSG_LOADB_CHOICE = 0x80120009,
  GXMSG_LOADB_NOTALIST = 0x8012000A,
  GXMSG_LOADB_NOAGENTMEM = 0x8012000B,
  GXMSG_LOADB_NOSERVERMEM = 0x8012000C,
  GXMSG_LOADB_SERVERFIGURES = 0x8012000D,
  GXMSG_LOADB_NOQUEUELIST = 0x8012000E,
  GXMSG_LOADB_LOADUPDATE = 0x8012000F,
  GXMSG_LOADB_NOENTRIES = 0x80120010,
  GXMSG_LOADB_NOTARGET = 0x80120011,
  GXMSG_LOADB_AGENTSSENT = 0x80120012,
  GXMSG_LOADB_HOSTSENT = 0x80120013,
  GXMSG_LOADB_NOCOLON = 0x80120015,
  GXMSG_LOADB_LOCALORDER = 0x80120016,
  GXMSG_LOADB_KINDORDER = 0x80120017,
  GXMSG_LOADB_LEAVING = 0x80120018,
  GXMSG_LOADB_ZERODAEMON = 0x80120019,  // 0x8012001A-0x80120020: the other intervals at 0
  GXMSG_LOADB_ZEROHOPS = 0x80120021,
  GXMSG_LOADB_SERVERWEIGHTS = 0x80120022,
  GXMSG_LOADB_AGENTWEIGHTS = 0x80120023,
  GXMSG_LOADB_NOGROUP = 0x80120027,
  GXMSG_LOADB_BELOWDAEMON = 0x80120028,
  GXMSG_LOADB_RESPONSETIME = 0x80120030,
  GXMSG_LOADB_QUEUEFULL = 0x80120031,
  GXMSG_LOADB_BADADDRESS = 0x80120032,
};

// "Log" bits.
enum : uint32_t {
  // Separate bits, to be combined in the "Log" value: 5 records choices and component reports but
  // not server figures.
  GXLOADB_LOG_CHOICE = 1,
  GXLOADB_LOG_SERVERS = 2,
  GXLOADB_LOG_COMPONENTS = 4,
};

// Holds one counted reference to the database and gives it back in the destructor.
class GXLoadBLog {
 public:
  GXLoadBLog() = default;
  ~GXLoadBLog() {
    if (m_db) m_db->Release();
  }
  // A copy would release the same database reference a second time.
  GXLoadBLog(const GXLoadBLog&) = delete;
  GXLoadBLog& operator=(const GXLoadBLog&) = delete;

  // Once, before the balancer is used: the database (counted).
  void UseDB(IGXMsgDB* db) {
    // The new reference is taken before the old one is dropped, so passing the database already
    // held cannot free it in between.
    if (db) db->AddRef();
    if (m_db) m_db->Release();
    m_db = db;
  }
  HRESULT SetEventLog(IGXObject* log) { return m_log.Set(log); }
  HRESULT GetEventLog(IGXObject** out) { return m_log.GetObject(out); }

  // Relaxed order is enough, since the bit guards no other data; a change may be noticed slightly
  // late.
  bool Switch(uint32_t bit) const { return (mask.load(std::memory_order_relaxed) & bit) != 0; }

  // Falls back on the default event log while none has been set, and drops the record when there
  // is neither. The "Log" mask is not consulted here: a caller whose record depends on a bit must
  // ask Switch first.
  template <class... Args>
  void Write(unsigned long id, unsigned long severity, const Args&... args) const {
    GXPtr<IGXEventLog> log = m_log.Get();
    if (!log) log = GXPtr<IGXEventLog>::Adopt(GXGetDefaultEventLog());
    if (log) GXLogMsg(log.get(), m_db, id, severity, 1, args...);
  }

  // Starts at 0, so the switched records stay off until GXLoadBSettings::ReadFactors stores the
  // configured value.
  std::atomic<uint32_t> mask{0};  // "Log"

 private:
  IGXMsgDB* m_db = nullptr;
  // Must stay declared before m_log, which is constructed with it.
  mutex_t m_mutex;
  GXServiceSlot<IGXEventLog> m_log{IID_IGXEventLog, m_mutex};
};
