// GXDriverTableOps<Table, Conn, ErrorFace>: the IGXTableOps of a classic
// driver's table: the table's row writes (AddRowExec, UpdateRowExec,
// DeleteRowExec) on a connection the caller names, which must be one of the
// driver's own (Conn; 0x80240011 otherwise). The table owns the object and
// detaches it when it goes (GXE_NOTAVAILABLE from then on).
#pragma once

#include <mutex>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/object.h"

// `Base` is the class of the table that makes the object in its
// constructor: the table is given as that base, whole by then, and is taken
// as a Table only by the writes, which run once the table is whole too.
template <class Table, class Conn, class ErrorFace, class Base = Table>
class GXDriverTableOps final : public IGXTableOps, public ErrorFace {
 public:
  explicit GXDriverTableOps(Base* table) : m_table(table) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXTableOps*>(this)},
                         {&IID_IGXObject, static_cast<IGXTableOps*>(this)},
                         {&IID_IGXTableOps, static_cast<IGXTableOps*>(this)},
                         {&IID_IGXError, this->Error()}},
                        GX_CFDLL_CODES);
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  HRESULT AddRow(unsigned long flags, IGXTrans* trans, IGXDataConn* connection) override {
    return WithTable(connection, [&](Conn* c) { return TheTable()->AddRowExec(flags, trans, c); });
  }
  HRESULT UpdateRow(unsigned long flags, const char* condition, IGXTrans* trans, IGXDataConn* connection) override {
    return WithTable(connection, [&](Conn* c) { return TheTable()->UpdateRowExec(flags, condition, trans, c); });
  }
  HRESULT DeleteRow(unsigned long flags, const char* condition, IGXTrans* trans, IGXDataConn* connection) override {
    return WithTable(connection, [&](Conn* c) { return TheTable()->DeleteRowExec(flags, condition, trans, c); });
  }
  // The table goes.
  void Detach() {
    std::lock_guard hold(m_mutex);
    m_table = nullptr;
  }

 private:
  ~GXDriverTableOps() = default;
  template <class Write>
  HRESULT WithTable(IGXDataConn* connection, Write write) {
    std::lock_guard hold(m_mutex);
    if (!m_table) return GXE_NOTAVAILABLE;
    auto* own = dynamic_cast<Conn*>(connection);
    if (!own) return GXE_CF_FAIL;
    const HRESULT hr = write(own);
    if (hr != GX_OK) this->Error()->CopyFrom(TheTable()->Error());
    return hr;
  }
  Table* TheTable() const { return static_cast<Table*>(m_table); }
  GXBasic m_ref;
  GXDllLock m_lock;
  std::mutex m_mutex;
  Base* m_table;  // not counted: the table owns this object
};
