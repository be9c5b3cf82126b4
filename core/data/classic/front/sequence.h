// GXSequence wraps a driver sequence; GXDataSequenceMgr is the IGXSequenceMgr
// face of a logical connection, owned by it and counted on its own, so that a
// caller may keep it after the connection went (it then answers GXE_NOTAVAILABLE).
#pragma once

#include <mutex>

#include "data_error.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"

class GXDataConn;
class GXDataModule;

class GXSequence final : public IGXSequence, public GXDataErrorFace {
 public:
  // A wrapper with one reference, or null when memory runs out.
  static GXSequence* Make(GXDataModule* module, IGXSequence* driverSequence);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetNext(unsigned long* out) override;
  HRESULT GetCurrent(unsigned long* out) override;
  // Marks the sequence dropped whatever the driver answers.
  HRESULT Drop() override;

 private:
  GXSequence(GXDataModule* module, IGXSequence* driverSequence);
  ~GXSequence();
  template <class Op>
  HRESULT Forward(Op op);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXDataModule> m_module;
  GXPtr<IGXSequence> m_driver;
  bool m_dropped = false;
};

class GXDataSequenceMgr final : public IGXSequenceMgr {
 public:
  explicit GXDataSequenceMgr(GXDataConn* conn) : m_conn(conn) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT CreateSequence(const char* name, const char* column, unsigned long start, unsigned long increment,
                         const char* options, IGXSequence** out) override;
  HRESULT GetSequence(const char* name, const char* column, IGXSequence** out) override;

  // Called by the connection as it goes.
  void Detach();

 private:
  ~GXDataSequenceMgr() = default;

  GXBasic m_ref;
  GXDllLock m_lock;
  std::mutex m_mutex;  // held across a call, so the connection cannot go under it
  GXDataConn* m_conn;  // not counted: the connection owns this object
};
