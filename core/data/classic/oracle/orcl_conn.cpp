#include "orcl_conn.h"

#include "gx/object.h"
#include "orcl_module.h"

GXDSORCLConn::GXDSORCLConn(GXDSORCLModule* module, std::unique_ptr<lda_def> lda, std::unique_ptr<hda_def> hda,
                           const GXCacheLogin& login)
    : m_module(module), m_lda(std::move(lda)), m_hda(std::move(hda)) {
  m_entry.SetLogin(login);
  m_module->Stats().connectionsMade++;
  m_module->Stats().connectionsOpen++;
}

GXDSORCLConn::~GXDSORCLConn() {
  if (m_loggedOn && ologof(m_lda.get()) != 0)
    DSORCLLogError(m_module, m_lda.get(), m_hda.get(), nullptr, "ologof", nullptr);
  m_module->Stats().connectionsOpen--;
}

HRESULT GXDSORCLConn::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXDataConn*>(this)},
                       {&IID_IGXObject, static_cast<IGXDataConn*>(this)},
                       {&IID_IGXDataConn, static_cast<IGXDataConn*>(this)},
                       {&IID_IGXError, Error()}},
                      GX_CFDLL_CODES);
}

unsigned long GXDSORCLConn::Release() {
  // As the ODBC connection's: the last user's release goes to its item while
  // the count is still 1, through this thread's own slot when it can.
  if (m_entry.item) {
    const uint32_t now = m_module->CacheNowSeconds();
    if (m_ref.RefCount() == 1 && m_module->ConnCache().GiveBackLocal(this, now)) return 0;
    auto hold = m_module->ConnCache().Hold();
    if (m_ref.RefCount() == 1) {
      static_cast<GXDSORCLModule::CacheItem*>(m_entry.item)->RemoveEntry(m_entry.slot, now);
      return 0;
    }
    return m_ref.DecrRefCount();
  }
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSORCLConn::GetDriver(unsigned long* out) {
  if (!out) return GXE_CF_FAIL;
  *out = GX_DA_DRIVER_ORACLE_OCI;
  return GX_OK;
}

HRESULT GXDSORCLConn::GetConnInfo(IGXValList** out) {
  if (out) *out = nullptr;
  return GXE_CF_FAIL;
}

HRESULT GXDSORCLConn::CloseConn(unsigned long) {
  if (!m_loggedOn) return GX_OK;
  m_loggedOn = false;
  m_entry.MarkDead();  // logged off: never handed out of the cache again
  if (ologof(m_lda.get()) != 0) {
    DSORCLLogError(m_module, m_lda.get(), m_hda.get(), nullptr, "CloseConn ologof", Error());
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// The statement operations of the connection are not built yet: they answer
// 0x8024000D.
HRESULT GXDSORCLConn::SetConnProps(IGXValList*) { return GXE_NOTAVAILABLE; }
HRESULT GXDSORCLConn::GetConnProps(IGXValList** out) {
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}
HRESULT GXDSORCLConn::GetTable(const char*, IGXTable** out) {
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}
HRESULT GXDSORCLConn::GetTables(const char*, const char*, const char*, IGXValList** out) {
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}
HRESULT GXDSORCLConn::ExecuteQuery(unsigned long, IGXQuery*, IGXTrans*, IGXValList*, IGXResultSet** out) {
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}
HRESULT GXDSORCLConn::PrepareQuery(unsigned long, IGXQuery*, IGXTrans*, IGXValList*, IGXPreparedQuery** out) {
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}
HRESULT GXDSORCLConn::PrepareCall(unsigned long, IGXQuery*, IGXTrans*, IGXValList*, IGXCallableStmt** out) {
  if (out) *out = nullptr;
  return GXE_NOTAVAILABLE;
}
HRESULT GXDSORCLConn::CreateTrigger(const char*, const char*, const char*, const char*, const char*) {
  return GXE_NOTAVAILABLE;
}
HRESULT GXDSORCLConn::EnableTrigger(const char*, const char*) { return GXE_NOTAVAILABLE; }
HRESULT GXDSORCLConn::DisableTrigger(const char*, const char*) { return GXE_NOTAVAILABLE; }
HRESULT GXDSORCLConn::DropTrigger(const char*, const char*) { return GXE_NOTAVAILABLE; }
HRESULT GXDSORCLConn::ReserveResource(unsigned long, IGXValList*) { return GXE_NOTAVAILABLE; }
HRESULT GXDSORCLConn::FreeResource(unsigned long, IGXValList*) { return GXE_NOTAVAILABLE; }
