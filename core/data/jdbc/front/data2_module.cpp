#include "data2_module.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "data2_admin.h"
#include "gx/context_functions.h"
#include "gx/value.h"
#include "jdbc_connection.h"
#include "jdbc_driver.h"
#include "txn_listener.h"

namespace {

// The kind each message of the order of trial is recorded with.
unsigned long KindOf(unsigned long message) { return message == GXM_DA_SLOTTAKEN ? 1 : 2; }

}  // namespace

GXData2Module::GXData2Module()
    : GXModuleBase(kData2ModuleSurface), m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {
  mutex_init(&m_binderMutex);
  auto* admin = new (std::nothrow) GXData2ModuleAdmin(this);
  if (admin) admin->AddRel(IID_IGXBinderClient, IID_IGXBinder, 0, "for driver loading");
  UseAdmin(admin);
}

GXData2Module::~GXData2Module() {
  m_bc.Detach();
  m_binder.Set(nullptr);
}

IUnknown* GXData2Module::Face(const GUID& iid) {
  if (iid == IID_IGXError || iid == IID_IGXDBError) return m_error.get();
  if (iid == IID_IGXBinderClient) return &m_bc;
  if (iid == IID_IGXMsgDB) return MsgDB();
  if (iid == IID_IGXEventLog) {
    // The holder keeps the log for as long as the module has it.
    GXPtr<IGXEventLog> log = EventLog();
    return log.get();
  }
  return nullptr;
}

HRESULT GXData2Module::Start(IGXContext* context) {
  GXUseContext(Self(), context, GX_BINDER_NAME, &IID_IGXBinderClient);
  CreateDriverPriorityList(context);
  RegisterResourceMgrs(context);
  RegisterTxnListener(context);
  return GX_OK;
}

void GXData2Module::Stop() {
  GXPtr<IGXContext> context = Context();
  for (GXPtr<IGXModule>& driver : m_loader.TakeAll()) driver->Uninit(context.get());
  std::lock_guard<std::mutex> hold(m_txnMutex);
  m_txnMgr.reset();
}

void GXData2Module::CreateDriverPriorityList(IGXContext* context) {
  m_drivers = GXReadDriverTable(context, GX_DA2_ROOT, GX_JDBC_SUPPORTED_DRIVERS);
  GXPtr<IGXEventLog> log = EventLog();
  for (const GXPriorityEvent& e : m_drivers.events) {
    const unsigned long kind = KindOf(e.message);
    switch (e.args.size()) {
      case 0: GXLogNonDBError(log.get(), MsgDB(), m_error.get(), e.message, kind, GX_MSGARG_END); break;
      case 1:
        GXLogNonDBError(log.get(), MsgDB(), m_error.get(), e.message, kind, GX_MSGARG_NUMBER, e.args[0],
                        GX_MSGARG_END);
        break;
      case 2:
        GXLogNonDBError(log.get(), MsgDB(), m_error.get(), e.message, kind, GX_MSGARG_NUMBER, e.args[0],
                        GX_MSGARG_NUMBER, e.args[1], GX_MSGARG_END);
        break;
      default:
        GXLogNonDBError(log.get(), MsgDB(), m_error.get(), e.message, kind, GX_MSGARG_NUMBER, e.args[0],
                        GX_MSGARG_NUMBER, e.args[1], GX_MSGARG_NUMBER, e.args[2], GX_MSGARG_END);
    }
  }
}

void GXData2Module::RegisterResourceMgrs(IGXContext* context) {
  GXPtr<IGXEventLog> log = EventLog();
  m_resourceMgrs.reset(new (std::nothrow) GXResourceMgrLst(context, log.get(), MsgDB()));
  if (!m_resourceMgrs) return;
  for (size_t i = 0; i < m_resourceMgrs->Count(); ++i) {
    GXResourceMgr* rm = m_resourceMgrs->GetResourceMgr(i);
    if (!rm->IsValid() || !rm->IsEnabled()) continue;
    IGXData2Module* raw = nullptr;
    if (LoadDAD(1, 0, rm->GetDriverType(), &raw) != GX_OK) continue;
    GXPtr<IGXData2Module> driver = GXPtr<IGXData2Module>::Adopt(raw);
    // The driver passes the last argument on as the transaction manager's
    // resource manager id: a copy, so that the entry keeps its driver type.
    unsigned long rmid = rm->GetDriverType();
    char closeInfo[100] = "";
    if (driver->RegisterResource(rm->GetOpenString().c_str(), closeInfo, rm->GetThreadMode(), &rmid) != GX_OK) {
      GXSaveJDBCError(driver.get(), m_error.get());
      std::fprintf(stderr, "Failed to Register %s + thread mode = %lu\n", rm->GetName().c_str(), rm->GetThreadMode());
    } else {
      rm->SetRmId(rmid);
      std::fprintf(stderr, "Registered ResourceManager %s with thread mode = %lu\n", rm->GetName().c_str(),
                   rm->GetThreadMode());
    }
  }
}

void GXData2Module::RegisterTxnListener(IGXContext* context) {
  GXPtr<IGXTxnMgrModule> module;
  if (GXContextGetObject(context, GX_TXNMGR_MODULE_NAME, IID_IGXTxnMgrModule, module.put_void()) != GX_OK || !module)
    return;
  module->FinishInit();
  GXPtr<IGXTxnMgr> manager;
  if (module->GetTxnMgr(manager.put()) != GX_OK || !manager) return;
  {
    std::lock_guard<std::mutex> hold(m_txnMutex);
    m_txnMgr = manager;
  }
  GXPtr<IGXEventLog> log = EventLog();
  auto listener = GXPtr<GXData2TxnListener>::Adopt(new (std::nothrow) GXData2TxnListener(log.get(), MsgDB()));
  if (listener) manager->RegisterResource(listener.get());
}

GXPtr<IGXTxnMgr> GXData2Module::TxnMgr() const {
  std::lock_guard<std::mutex> hold(m_txnMutex);
  return m_txnMgr;
}

HRESULT GXData2Module::LoadDAD(unsigned long load, unsigned long, unsigned long driver, IGXData2Module** out) {
  // A loaded driver is found without the context and binder (each a lock
  // every request thread would take).
  if (m_loader.LoadAs<IGXData2Module>(0, driver, nullptr, nullptr, out) == GX_OK) return GX_OK;
  GXPtr<IGXContext> context = Context();
  GXPtr<IGXBinder> binder = m_binder.Get();
  return m_loader.LoadAs<IGXData2Module>(load, driver, context.get(), binder.get(), out);
}

void GXData2Module::Log(unsigned long id, unsigned long kind, const char* text1, const char* text2) {
  GXPtr<IGXEventLog> log = EventLog();
  if (text2)
    GXLogNonDBError(log.get(), MsgDB(), m_error.get(), id, kind, GX_MSGARG_STRING, text1, GX_MSGARG_STRING, text2,
                    GX_MSGARG_END);
  else if (text1)
    GXLogNonDBError(log.get(), MsgDB(), m_error.get(), id, kind, GX_MSGARG_STRING, text1, GX_MSGARG_END);
  else
    GXLogNonDBError(log.get(), MsgDB(), m_error.get(), id, kind, GX_MSGARG_END);
}

HRESULT GXData2Module::CreateConn(unsigned long flags, unsigned long mask, IGXValList* properties,
                                  IGXDBConnection** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (mask == 0) mask = GX_JDBC_DRIVER_UNSPECIFIED;
  const char* resource = nullptr;
  if (properties && GXGetValListString(properties, "ResourceMgr", &resource) == GX_OK && resource && *resource)
    return CreateGblConn(flags, mask, properties, resource, out);
  if (mask == GX_JDBC_DRIVER_UNSPECIFIED) {
    const char* dsnText = nullptr;
    if (properties) GXGetValListString(properties, "DSN", &dsnText);
    const std::string dsn = dsnText ? std::string(dsnText, ::strnlen(dsnText, kDsnMax)) : std::string();
    if (dsn.empty()) {
      Log(GXM_DA2_NODSN, 2);
      return GXE_NOTAVAILABLE;
    }
    GXPtr<IGXContext> context = Context();
    const std::string name = GXReadDriverText(context.get(), kDataSourcesKey, dsn.c_str(), kDriverNameSize);
    if (!name.empty()) {
      auto it = m_drivers.byName.find(name);
      if (it == m_drivers.byName.end()) {
        Log(GXM_DA2_UNKNOWNDRIVER, 2, name.c_str(), dsn.c_str());
        return GXE_NOTAVAILABLE;
      }
      mask = it->second;
    }
  }
  if (m_drivers.order.empty()) {
    Log(GXM_DA2_NOCONNECTION, 2);
    return GXE_NOTAVAILABLE;
  }
  for (unsigned long id : m_drivers.order) {
    if (!(id & mask)) continue;
    IGXData2Module* raw = nullptr;
    if (LoadDAD(1, flags, id, &raw) != GX_OK || !raw) continue;
    GXPtr<IGXData2Module> driver = GXPtr<IGXData2Module>::Adopt(raw);
    GXPtr<IGXDBConnection> test;
    if (driver->CreateConn(flags, id, properties, test.put()) != GX_OK || !test) {
      GXSaveJDBCError(driver.get(), m_error.get());
      continue;
    }
    // The driver's connection only shows that one can be made: the wrapper
    // takes its own at its first use (the drivers cache theirs).
    auto* wrapper = new (std::nothrow) GXJDBCConnection(this, driver.get(), nullptr, id, properties, flags, nullptr);
    test.reset();
    if (!wrapper) continue;
    *out = wrapper;
    return GX_OK;
  }
  Log(GXM_DA2_NOCONNECTION, 2);
  return GXE_NOTAVAILABLE;
}

HRESULT GXData2Module::CreateGblConn(unsigned long, unsigned long, IGXValList* properties, const char* resource,
                                     IGXDBConnection** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!resource) return GXE_NOTAVAILABLE;
  const GXResourceMgr* found = nullptr;
  bool disabled = false;
  for (size_t i = 0; m_resourceMgrs && i < m_resourceMgrs->Count(); ++i) {
    const GXResourceMgr* rm = m_resourceMgrs->GetResourceMgr(i);
    if (!rm->IsValid() || rm->GetName() != resource) continue;
    if (rm->IsEnabled()) {
      found = rm;
      break;
    }
    disabled = true;
  }
  if (!found) {
    Log(disabled ? GXM_DA2_RMDISABLED : GXM_DA2_RMUNKNOWN, 2, resource);
    return GXE_NOTAVAILABLE;
  }
  if (GXPtr<IGXTxnMgr> manager = TxnMgr()) {
    unsigned long tid = 0;
    if (manager->GetTid(&tid) != GX_OK || tid == 0) {
      Log(GXM_DA2_NOTRANSACTION, 2, "");
      return GXE_NOTAVAILABLE;
    }
    if (properties) GXSetValListInt(properties, "Tid", static_cast<int32_t>(tid));
  }
  IGXData2Module* raw = nullptr;
  if (HRESULT hr = LoadDAD(1, GX_JDBC_GLOBAL_CONN, found->GetDriverType(), &raw); hr != GX_OK) return hr;
  GXPtr<IGXData2Module> driver = GXPtr<IGXData2Module>::Adopt(raw);
  *out = new (std::nothrow) GXJDBCConnection(this, driver.get(), nullptr, found->GetDriverType(), properties,
                                             GX_JDBC_GLOBAL_CONN, found->GetConnStr());
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXData2Module::CreateJDBCDriver(IGXContext* context, IGXDBDriver** out) {
  if (!out) return GXE_POINTER;
  *out = new (std::nothrow) GXJDBCDriver(context);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXData2Module::RegisterResource(const char*, const char*, unsigned long, unsigned long*) {
  std::fputs("dummy register function called \n", stderr);
  return GX_OK;
}

HRESULT GXData2Module::GetDrivers(IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  for (unsigned long id : m_drivers.order) {
    GXVALUE value{};
    value.ulVal = static_cast<uint32_t>(id);
    if (GXSetValList(list.get(), GX_JDBC_SUPPORTED_DRIVER_NAMES[GXDriverIndex(id)], GXVT_UI4, value) != GX_OK)
      return GXE_NOTAVAILABLE;
  }
  *out = list.detach();
  return GX_OK;
}

HRESULT GXData2Module::GetDataSources(unsigned long flags, unsigned long driver, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  IGXData2Module* raw = nullptr;
  HRESULT hr = LoadDAD(1, flags, driver, &raw);
  if (hr != GX_OK) return hr;
  GXPtr<IGXData2Module> module = GXPtr<IGXData2Module>::Adopt(raw);
  hr = module->GetDataSources(flags, driver, out);
  if (hr != GX_OK) GXSaveJDBCError(module.get(), m_error.get());
  return hr;
}

HRESULT GXData2Module::TxnCompletion(unsigned long tid) {
  if (!m_resourceMgrs) return GX_OK;
  for (size_t i = 0; i < m_resourceMgrs->Count(); ++i) {
    const GXResourceMgr* rm = m_resourceMgrs->GetResourceMgr(i);
    if (!rm->IsValid() || !rm->IsEnabled()) continue;
    IGXData2Module* raw = nullptr;
    if (LoadDAD(1, 0, rm->GetDriverType(), &raw) != GX_OK) continue;
    GXPtr<IGXData2Module> driver = GXPtr<IGXData2Module>::Adopt(raw);
    if (driver->TxnCompletion(tid) != GX_OK) {
      GXSaveJDBCError(driver.get(), m_error.get());
      std::fprintf(stderr, "Failed to inform the driver about completion of tid%lu\n", tid);
    }
  }
  return GX_OK;
}
