// GXTxnMgrModule: the engine's distributed transaction manager. Its first
// Init reads the settings, opens the kit, sets up tracing and the kit's
// restart files, volumes and log, starts the kit and the XA request manager
// "XAReqMgr"; drivers then register their XA resource managers, and
// FinishInit (once; later calls give its first result) opens them and
// makes the kit ready. A failed Init answers its code and removes the
// module's names from the context.
#pragma once

#include <memory>
#include <mutex>

#include "gx/data2.h"
#include "gx/module_base.h"
#include "gx/reqmgr.h"
#include "gx/trans.h"
#include "assoc_mgr.h"
#include "comm_mgr.h"
#include "toolkit_mgr.h"
#include "txn_admin.h"
#include "txn_log_svc.h"
#include "txn_rec_svc.h"
#include "txn_service.h"
#include "txnmgr_settings.h"

inline constexpr GUID CLSID_GXTxnMgrModule =
    GX_GUID(0x6D2251D0, 0xFA3F, 0x11D1, 0xB9, 0xA9, 0xCE, 0xDE, 0xE4, 0x59, 0xAA, 0x77);

inline constexpr GXModuleName kTxnMgrNames[] = {
    {GX_TXNMGR_MODULE_NAME, &IID_IGXTxnMgrModule},
};

inline constexpr GXModuleSurface kTxnMgrSurface{
    .ownIid = &IID_IGXTxnMgrModule,
    .names = kTxnMgrNames,
    .eventLog = true,
    .settings = kTxnMgrSettings,
    .commands = kTxnMgrCommands,
};

// Marks the handler threads of "XAReqMgr" (IsXAThread).
class GXXAReqMgrCB final : public GXObjectBase<IGXReqMgrCB, IID_IGXReqMgrCB> {
 public:
  HRESULT ThreadInit() override;
  HRESULT ThreadRelease() override;
  static bool OnXAThread();
};

class GXTxnMgrModule final : public GXModuleBase<IGXTxnMgrModule> {
 public:
  GXTxnMgrModule();

  HRESULT Init(IGXObject* init) override;
  HRESULT GetTxnMgr(IGXTxnMgr** out) override;
  HRESULT GetTxnAssocMgr(IGXTxnAssocMgr** out) override;
  HRESULT IsXAThread(char* out) override;
  HRESULT FinishInit() override;
  HRESULT IsGlblTxnSupported(char* out) override;
  HRESULT RegisterResource(const char* openInfo, const char* closeInfo, void* xaSwitch, unsigned long flags,
                           unsigned long* rmid) override;

  GXTxnMgr* Service() const { return m_txnMgr.get(); }
  // For the tests and the administration: the settings in use.
  const GXToolkitMgr* Toolkit() const { return m_toolkit.get(); }
  GXToolkitMgr* Toolkit() { return m_toolkit.get(); }
  bool GlobalTxns() const { return m_global; }
  // Where the kit's trace goes (the administration's trace commands).
  GXTxnTraceState& TraceState() { return m_trace; }

 private:
  ~GXTxnMgrModule() override;
  HRESULT Start(IGXContext* context) override;
  HRESULT RunFinishInit();
  HRESULT SetupXaReqMgr(IGXContext* context);

  std::unique_ptr<GXToolkitMgr> m_toolkit;
  GXPtr<GXTxnMgr> m_txnMgr;
  GXPtr<GXTxnAssocMgr> m_assocMgr;
  GXPtr<GXTxnCommMgr> m_commMgr;
  std::unique_ptr<GXTxnLogSvcImpl> m_logSvc;  // with global transactions only
  std::unique_ptr<GXTxnRecSvc> m_recSvc;      // uses the log service: goes first
  bool m_initFailed = false;
  bool m_global = true;
  GXPtr<IGXData2Module> m_data2;
  GXPtr<IGXObject> m_xaReqMgr;
  GXTxnTraceState m_trace;

  std::mutex m_finishMutex;  // FinishInit runs once
  bool m_finished = false;
  HRESULT m_finishResult = GX_OK;
};
