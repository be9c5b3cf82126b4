// GXDataConnSet: names to connections, each held with a reference of the
// set's; shared between threads under one mutex.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "gx/basic.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/queryloader.h"

class GXDataConnSet final : public IGXDataConnSet {
 public:
  GXDataConnSet() = default;
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT AddConn(const char* name, IGXDataConn* conn) override;
  HRESULT GetConn(const char* name, IGXDataConn** out) override;
  HRESULT DelConn(const char* name) override;

 private:
  ~GXDataConnSet() = default;

  GXBasic m_ref;
  GXDllLock m_lock;
  std::mutex m_mutex;
  std::unordered_map<std::string, GXPtr<IGXDataConn>> m_conns;
};
