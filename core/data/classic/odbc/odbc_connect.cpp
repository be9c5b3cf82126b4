// The connect cascade over the connection cache:
//   1 a free cached connection of the same user      "[cached connection]"
//   2 a new connection                                "[new connection]"
//   3 a free one, or room won by closing another user's free one   "[queue time out]"
//   4 a new connection                                "[stealing only]"
//   5 as 3, and else a wait in the item's queue       "[queue time out]"
//   6 a last new connection                           "[stealing/queuing]"
// Flag 0x1 skips step 1 and the connection limit and stops after step 2;
// flag 0x8 stops after step 2.
//
// The database connect runs outside the cache lock; the item counts it in
// flight, so CacheMaxConn and the waiters' order hold meanwhile.
#include <cstring>
#include <string>

#include "gx/log_args.h"
#include "gx/value.h"
#include "odbc_module.h"

namespace {

constexpr HRESULT GXE_ODBC_NOTHINGFOUND = 0x80240019;
constexpr unsigned long GX_CONNECT_NOCACHE = 0x1;
constexpr unsigned long GX_CONNECT_ONCE = 0x8;

struct Credentials {
  std::string dsn, db, user, password;
};

// A property's text, or empty when it is missing or carries no text.
std::string Property(IGXValList* properties, const char* name) {
  const char* text = nullptr;
  return GXGetValListString(properties, name, &text) == GX_OK && text ? text : "";
}

// The SQLSTATE and native error pairs of a data source that is busy: the
// connect is tried again, then the cascade goes on to steal or wait.
bool IsBusy(const char* state, SQLINTEGER native) {
  if (!std::strcmp(state, "S1000")) return native == 20 || native == 568;
  if (!std::strcmp(state, "08000")) return native == 6;
  if (!std::strcmp(state, "S1001")) return native == -1036;
  return !std::strcmp(state, "S1T00") || !std::strcmp(state, "08004") || !std::strcmp(state, "00000");
}

// A data source name that could carry further connect attributes is refused:
// it could make a driver open another database than the one configured.
bool IsPlainName(const std::string& text) { return text.find_first_of(";{}=") == std::string::npos; }

}  // namespace

void GXDSODBCModule::ConnectError(const std::string& dsn, const std::string& db, const std::string& user,
                                  const std::string& password, const char* label, int32_t driver) {
  const std::string masked(std::min<size_t>(password.size(), 32), 'x');
  const std::string text =
      "connect failed: " + std::string(label) + ": DSN=" + dsn + ",DB=" + db + ",USER=" + user + ",PASS=" + masked;
  DSODBCLogNonODBCError(this, driver, 0x801B001B, 2, nullptr, GX_MSGARG_STRING, text.c_str(), GX_MSGARG_END);
}

HRESULT GXDSODBCModule::CreateConn(unsigned long flags, unsigned long driverId, IGXValList* properties,
                                   IGXDataConn** out) {
  if (!out || !properties) return GXE_CF_POINTER;
  *out = nullptr;
  const int32_t id = GetInternalDriverId(driverId);
  if (id < 0) {
    DSODBCLogNonODBCError(this, -1, 0x801B0052, 2, nullptr, GX_MSGARG_NUMBER, static_cast<long>(driverId),
                          GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  const Credentials c{Property(properties, "DSN"), Property(properties, "DB"), Property(properties, "USER"),
                      Property(properties, "PSWD")};
  if (!IsPlainName(c.dsn)) {
    DSODBCLogNonODBCError(this, id, 0x801B001E, 2, Error(), GX_MSGARG_END);
    ConnectError(c.dsn, c.db, c.user, c.password, "[new connection]", id);
    return GXE_POINTER;
  }
  // The driver is part of the key: a connection is never handed out for another driver.
  const GXCacheKey key(std::to_string(id) + "|" + GXConnCacheKey(c.dsn, c.db));
  const GXCacheLogin login(c.user, c.password);
  struct Step {
    bool connect;
    bool steal, wait;
    const char* label;
  };
  static constexpr Step kSteps[] = {
      {false, false, false, "[cached connection]"}, {true, false, false, "[new connection]"},
      {false, true, false, "[queue time out]"},     {true, false, false, "[stealing only]"},
      {false, true, true, "[queue time out]"},      {true, false, false, "[stealing/queuing]"},
  };
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    const Step& s = kSteps[i];
    if (i == 0 && (flags & GX_CONNECT_NOCACHE)) continue;
    GXDSODBCConn* conn = nullptr;
    const HRESULT hr = s.connect ? CreateConnInternal(flags, key, c.dsn, login, 2, id, &conn)
                                 : CheckConnCache(key, login, id, s.steal, s.wait, &conn);
    if (hr == GX_OK && conn) {
      *out = conn;
      return GX_OK;
    }
    const bool last = i == std::size(kSteps) - 1 || (i == 1 && (flags & (GX_CONNECT_NOCACHE | GX_CONNECT_ONCE)));
    if (hr != GXE_ODBC_NOTHINGFOUND || last) {
      ConnectError(c.dsn, c.db, c.user, c.password, s.label, id);
      return hr;
    }
  }
  return GXE_ODBC_NOTHINGFOUND;
}

HRESULT GXDSODBCModule::CheckConnCache(const GXCacheKey& key, const GXCacheLogin& login, int32_t id, bool steal,
                                       bool wait, GXDSODBCConn** out) {
  // The connection this thread gave back last, without the cache lock.
  if ((*out = m_cache.TakeLocal(key, login))) return GX_OK;
  auto hold = m_cache.Hold();
  CacheItem* item = m_cache.Find(key);
  if (!item) return GXE_ODBC_NOTHINGFOUND;
  if (!item->QueueExists()) {
    if ((*out = item->GetFreeEntry(login, steal))) return GX_OK;
    if (!wait) return GXE_ODBC_NOTHINGFOUND;
  }
  // Others wait already, or nothing is free: wait in the queue, once.
  const uint32_t giveUp = FirstBlock().giveUpTime;
  const uint64_t deadline = m_clock->NowMs() + giveUp * 1000ull;
  HRESULT result = GXE_ODBC_NOTHINGFOUND;
  GXPtr<IGXEventMgr> events = EventMgr();
  while (m_clock->NowMs() < deadline) {
    const unsigned long remaining = static_cast<unsigned long>((deadline - m_clock->NowMs() + 999) / 1000);
    GXPtr<IGXEvent> event;
    if (!events || events->CreateTimer(GX_TIMER_ONCE, remaining, nullptr, event.put()) != GX_OK || !event) {
      GXLogMsg(EventLog().get(), MsgDB(), 0x801B001D, 1, 1);
      result = GXE_OUTOFMEMORY;
      hold.Unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      hold.Relock();
      continue;
    }
    DSODBCLogNonODBCError(this, id, 0x801B001C, 1, nullptr, GX_MSGARG_NUMBER, static_cast<long>(giveUp),
                          GX_MSGARG_NUMBER, 0L, GX_MSGARG_END);
    tagGXCacheWaitEl* el = item->EnqueueConnRequest(event.get(), false, login);
    hold.Unlock();
    unsigned long mask = 0;
    event->GetMask(&mask);
    event->Get(1, &mask);
    event.reset();
    hold.Relock();
    item = m_cache.Find(key);  // the element is freed with its item otherwise
    if (item && (*out = item->DequeueConnRequest(el))) return GX_OK;
    return GXE_ODBC_NOTHINGFOUND;
  }
  return result;
}

HRESULT GXDSODBCModule::CreateConnInternal(unsigned long flags, const GXCacheKey& key, const std::string& dsn,
                                           const GXCacheLogin& login, int retries, int32_t id, GXDSODBCConn** out) {
  const std::string& user = login.user;
  const std::string& password = login.password;
  *out = nullptr;
  const odbc_vector_t* v = Vector(id);
  CacheItem* item;
  {
    auto hold = m_cache.Hold();
    item = m_cache.Find(key);
    if (item && !(flags & GX_CONNECT_NOCACHE) && item->CheckMaxConn()) return GXE_ODBC_NOTHINGFOUND;
    if (!item) {
      const GXDSODBCConfigBlock& config = Config(id);
      item = m_cache.Create(key, config.cacheInitSlots, static_cast<int32_t>(config.cacheFreeSlots),
                            config.usersPerDataSource, id);
    }
    item->BeginConnect();
  }
  auto endConnect = [&](GXDSODBCConn* conn) {
    auto hold = m_cache.Hold();
    item->EndConnect();
    if (conn) item->AddEntry(conn);
    else m_cache.DropIfUnused(key);
  };
  if (ValidateODBCEnvironment(id) != GX_OK) {
    endConnect(nullptr);
    return GXE_NOTAVAILABLE;
  }
  SQLHDBC hdbc = SQL_NULL_HDBC;
  if (!GXOdbcOk(v->SQLAllocConnect(Environment(id), &hdbc))) {
    endConnect(nullptr);
    DSODBCLogError(this, SQL_NULL_HDBC, SQL_NULL_HSTMT, id, "AllocConnect", Error());
    return GXE_CF_FAIL;
  }
  HRESULT result = GXE_CF_FAIL;
  for (int attempt = 0; attempt < retries; ++attempt) {
    // The credentials go as arguments, never spliced into a connect string.
    const SQLRETURN rc = v->SQLConnect(hdbc, (SQLCHAR*)dsn.c_str(), SQL_NTS, (SQLCHAR*)user.c_str(), SQL_NTS,
                                       (SQLCHAR*)password.c_str(), SQL_NTS);
    if (GXOdbcOk(rc)) {
      result = GX_OK;
      break;
    }
    if (rc != SQL_ERROR) break;
    SQLCHAR state[6] = "";
    SQLINTEGER native = 0;
    SQLCHAR message[512] = "";
    SQLSMALLINT length = 0;
    v->SQLError(Environment(id), hdbc, SQL_NULL_HSTMT, state, &native, message, sizeof message, &length);
    message[sizeof message - 1] = 0;
    if (!IsBusy(reinterpret_cast<char*>(state), native)) {
      DSODBCLogError2(this, id, "DriverConnect", reinterpret_cast<char*>(state), native,
                      reinterpret_cast<char*>(message), rc, Error());
      break;
    }
    result = GXE_ODBC_NOTHINGFOUND;
  }
  if (result != GX_OK) {
    if (!GXOdbcOk(v->SQLFreeConnect(hdbc))) DSODBCLogError(this, hdbc, SQL_NULL_HSTMT, id, "FreeConnect", Error());
    endConnect(nullptr);
    return result;
  }
  auto* conn = new (std::nothrow) GXDSODBCConn(this, hdbc, login, id);
  if (!conn) {
    v->SQLDisconnect(hdbc);
    v->SQLFreeConnect(hdbc);
    endConnect(nullptr);
    return GXE_OUTOFMEMORY;
  }
  conn->SetDBInfo(id);
  endConnect(conn);
  *out = conn;
  return GX_OK;
}
