// Query time-outs: a one-shot timer of the engine's event manager that
// cancels a driver statement whose execution has run past its time-out.
//
// A driver arms the timer before it hands its SQL to the database and
// disarms it when the execution ends, whatever its outcome:
//
//   GXQueryTimeOut timeOut(module, this, m_queryTimeout, eventMgr);
//   ... execute ...
//   // the destructor cancels the timer
//
// Disarming waits for a cancel that the timer thread is running, so once the
// execution has ended no timer of it cancels a later execution of the same
// statement. The statement's Cancel runs on the timer thread while the
// execution is still under way: it must not wait for anything the executing
// thread holds while it disarms.
#pragma once

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/object.h"
#include "gx/eventmgr.h"
#include "jdbc/common/dbcommon_export.h"

// Arms a one-shot timer of `seconds` whose expiry calls `statement->Cancel()`.
// The timer keeps the module and the statement referenced until it fires or
// is cancelled. On 0 with a timer, *timer is its handle (one reference):
// IGXEventTimer::Cancel disarms it. 0 with *timer null: nothing armed (0
// seconds or no event manager). GXE_POINTER for a null statement or timer
// out-pointer; GXE_NOTAVAILABLE when the timer could not be made (the statement
// then runs without a time-out).
GX_DBCOMMON_API HRESULT RegisterQueryTimeOut(IGXData2Module* module, IGXDBStatement* statement,
                                             unsigned long seconds, IGXEventMgr* eventManager,
                                             IGXEventTimer** timer);

// The time-out of one execution: armed by the constructor, disarmed by the
// destructor (or Disarm). Arming failures leave the execution without one.
class GXQueryTimeOut {
 public:
  GXQueryTimeOut(IGXData2Module* module, IGXDBStatement* statement, unsigned long seconds,
                 IGXEventMgr* eventManager) {
    RegisterQueryTimeOut(module, statement, seconds, eventManager, &m_timer);
  }
  GXQueryTimeOut(const GXQueryTimeOut&) = delete;
  GXQueryTimeOut& operator=(const GXQueryTimeOut&) = delete;
  ~GXQueryTimeOut() { Disarm(); }

  bool Armed() const { return m_timer != nullptr; }
  void Disarm() {
    if (!m_timer) return;
    m_timer->Cancel();
    m_timer->Release();
    m_timer = nullptr;
  }

 private:
  IGXEventTimer* m_timer = nullptr;
};

// The timer's callback: cancels the statement when the timer expires.
class GX_DBCOMMON_API GXQueryCallback final : public IGXEventTimerCallback {
 public:
  // References both when given.
  GXQueryCallback(IGXData2Module* module, IGXDBStatement* statement);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)
  // GXE_POINTER without a statement; else the statement's Cancel, then 0.
  HRESULT Execute() override;

 private:
  ~GXQueryCallback();

  GXBasic m_ref;
  IGXData2Module* m_module;
  IGXDBStatement* m_statement;
};
