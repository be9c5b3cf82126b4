// GXConnTable<Derived, Col, Mod, Conn, ErrorFace>: a classic driver's table apart
// from how its driver describes columns and writes rows. It counts its
// module and its connection (either may be null), answers IGXTableOps with
// an object of its own when made with one (GXDriverTableOps over Derived),
// and gives its connection, name and kind. IGXError is the derived class's
// Error().
#pragma once

#include <cstring>
#include <new>
#include <string>

#include "driver_kit/column_table.h"
#include "driver_kit/table_ops.h"
#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/results.h"

// `name` in the caller's `size` bytes, terminated when it leaves room.
inline void GXCopyName(const std::string& name, char* buffer, unsigned long size) {
  if (size == 0) return;
  const size_t n = std::min<size_t>(name.size(), size);
  std::memcpy(buffer, name.data(), n);
  if (n < size) buffer[n] = 0;
}

template <class Derived, class Col, class Mod, class Conn, class ErrorFace>
class GXConnTable : public GXColumnTable<Derived, Col>, public ErrorFace {
 public:
  using Ops = GXDriverTableOps<Derived, Conn, ErrorFace, GXConnTable>;

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXTable*>(this)},
                         {&IID_IGXObject, static_cast<IGXTable*>(this)},
                         {&IID_IGXTable, static_cast<IGXTable*>(this)},
                         {&IID_IGXError, this->Error()},
                         {&IID_IGXTableOps, static_cast<IGXTableOps*>(m_ops)}},
                        GX_CFDLL_CODES);
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete static_cast<Derived*>(this);
    return n;
  }

  // The table's connection; GXE_NOTAVAILABLE for a table without one (those of
  // GetTable and of result sets).
  HRESULT GetDataConn(IGXDataConn** out) override {
    if (!out) return GXE_CF_FAIL;
    *out = m_connection;
    if (!m_connection) return GXE_NOTAVAILABLE;
    m_connection->AddRef();
    return GX_OK;
  }
  HRESULT GetName(char* buffer, unsigned long size) override {
    if (!buffer) return GXE_CF_FAIL;
    GXCopyName(m_name, buffer, size);
    return GX_OK;
  }
  // 1 table, 2 view, 0 other.
  HRESULT GetType(unsigned long* out) override {
    if (!out) return GXE_CF_POINTER;
    *out = m_type;
    return GX_OK;
  }

  void SetTableType(unsigned long type) { m_type = type; }
  Mod* Module() const { return m_module; }
  const std::string& Name() const { return m_name; }

 protected:
  // withTableOps: answer IGXTableOps with an object of this table.
  GXConnTable(Conn* connection, Mod* module, bool withTableOps) : m_module(module), m_connection(connection) {
    if (m_module) m_module->AddRef();
    if (m_connection) m_connection->AddRef();
    if (withTableOps) m_ops = new (std::nothrow) Ops(this);  // not cast: Derived is not built yet
  }
  ~GXConnTable() {
    if (m_ops) {
      m_ops->Detach();
      m_ops->Release();
    }
    if (m_connection) m_connection->Release();
    if (m_module) m_module->Release();
  }

  GXBasic m_ref;
  GXDllLock m_lock;
  Mod* m_module;    // counted, or null
  Conn* m_connection;  // counted, or null
  std::string m_name;
  unsigned long m_type = 0;
  Ops* m_ops = nullptr;  // owned, or null
};
