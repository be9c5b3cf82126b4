// GXContextInit, GXContextLoadModule and GXForwardLog (gx/context_host.h):
// a context made as the engine host makes its own, for programs that are no
// engine. The context keeps a host object under a private name: the
// services' state, the module libraries and the modules it started.
#include <cctype>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "class_libraries.h"
#include "engine_messages.h"
#include "engine_services.h"
#include "engine_settings.h"
#include "gx/context_functions.h"
#include "gx/context_host.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "library_loader.h"
#include "module_loader.h"
#include "module_registry.h"

namespace gx::engine {
namespace {

constexpr char kHostName[] = "GXContextHost";
// Answered only by the host object, so a name registered by anyone else is
// never taken for it. {6C1E2A90-5D3B-4E7F-9A21-0B7C4D8E6F13}
constexpr GUID kIID_ContextHost = GX_GUID(0x6C1E2A90, 0x5D3B, 0x4E7F, 0x9A, 0x21, 0x0B, 0x7C, 0x4D, 0x8E, 0x6F, 0x13);

constexpr std::string_view kServerRoot = "SOFTWARE\\Brevanta\\Application Server\\4.0\\";

// The classes whose services GXContextInit registers itself.
const GUID* const kHostServices[] = {
    &CLSID_GXModuleBinder_Basic, &CLSID_GXModuleContext_Basic, &CLSID_GXModuleGDS_Basic,
    &CLSID_GXModuleNLS_Basic,    &CLSID_GXEventLog,            &CLSID_GXModuleThread_Basic,
    &CLSID_GXModuleEvent_Basic,
};

bool IsHostService(const GUID& classId) {
  for (const GUID* service : kHostServices)
    if (*service == classId) return true;
  return false;
}

class ContextHost final : public IGXObject {
 public:
  ContextHost(std::shared_ptr<ClassLibraries> libraries, std::string registryPath)
      : m_libraries(std::move(libraries)), m_registryPath(std::move(registryPath)),
        m_modules(*m_libraries, m_loader) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&kIID_ContextHost, this}});
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  EngineServices& Services() { return m_services; }

  // The context the host lives in (it holds the host, so the pointer is
  // good while the host is reachable through it).
  void SetContext(IGXContext* context) { m_context = context; }

  // Modules are given the context itself, never a caller's handle on it,
  // so that they do not keep the handle alive.
  HRESULT Load(const GUID& classId) {
    IGXContext* context = m_context;
    // Recursive: a module's Init may load another.
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    for (const GUID& loaded : m_loaded)
      if (loaded == classId) return GX_OK;
    for (const GUID& failed : m_failed)
      if (failed == classId) return GXE_NOTAVAILABLE;
    const size_t before = m_modules.Started();
    m_modules.StartAll(context, {classId}, m_registryPath);
    if (m_modules.Started() > before) {
      m_loaded.push_back(classId);
      return GX_OK;
    }
    m_failed.push_back(classId);
    return GXE_NOTAVAILABLE;
  }

  // As an engine stops: the modules' Uninit, the last started first, then
  // the services'. Each module lets the context go in its last Uninit.
  void Stop() {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    m_modules.StopAll(m_context);
    m_services.Unregister(m_context);
    m_loaded.clear();
  }

 private:
  ~ContextHost() = default;

  GXBasic m_ref;
  IGXContext* m_context = nullptr;
  EngineServices m_services;
  std::shared_ptr<ClassLibraries> m_libraries;
  std::string m_registryPath;
  LibraryLoader m_loader;
  std::recursive_mutex m_mutex;
  ModuleLoader m_modules;
  std::vector<GUID> m_loaded;   // the classes loaded (their modules are the loader's)
  std::vector<GUID> m_failed;   // told once, refused from then on
};

GXPtr<ContextHost> HostOf(IGXContext* context) {
  GXPtr<IGXObject> found;
  if (!context || context->GetObject(kHostName, 0, 0, 0, found.put(), 0) != GX_OK || !found) return {};
  GXPtr<ContextHost> host;
  if (found->QueryInterface(kIID_ContextHost, host.put_void()) != GX_OK) return {};
  return host;
}

// What GXContextInit hands its caller: the context's names, and an end.
// The modules loaded into the context hold the context and the context
// holds them under their names, so the context's own count never drops to
// 0 while they run; the caller's last Release of this handle stops them (as
// an engine stops its modules) and then lets the context go.
class ContextHandle final : public IGXContext {
 public:
  explicit ContextHandle(GXPtr<IGXContext> context) : m_context(std::move(context)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_POINTER;
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXContext) {
      *out = static_cast<IGXContext*>(this);
      AddRef();
      return GX_OK;
    }
    return m_context->QueryInterface(iid, out);
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  HRESULT SetObject(const char* name, unsigned long r1, unsigned long r2, unsigned long r3, IGXObject* object,
                    unsigned long r4, unsigned long r5, unsigned long r6) override {
    return m_context->SetObject(name, r1, r2, r3, object, r4, r5, r6);
  }
  HRESULT GetObject(const char* name, unsigned long r1, unsigned long r2, unsigned long r3, IGXObject** out,
                    unsigned long r4) override {
    return m_context->GetObject(name, r1, r2, r3, out, r4);
  }
  HRESULT RemoveObject(const char* name) override { return m_context->RemoveObject(name); }

 private:
  ~ContextHandle();

  GXBasic m_ref;
  GXPtr<IGXContext> m_context;
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

ContextHandle::~ContextHandle() {
  if (GXPtr<ContextHost> host = HostOf(m_context.get())) host->Stop();
  m_context->RemoveObject(kHostName);
}

GXPtr<IGXEventLog> ProcessLog() {
  auto log = GXPtr<IGXEventLog>::Adopt(GXGetDefaultEventLog());
  if (log) return log;
  if (GXCreateEventLog(GXEventLogOptions{}, log.put()) == GX_OK && log) GXSetDefaultEventLog(log.get());
  return log;
}

}  // namespace
}  // namespace gx::engine

using namespace gx::engine;

HRESULT GXContextInit(const char* root, const char*, unsigned long, const char*, const GUID&, const GUID&,
                      const GUID&, const GUID&, IGXContext** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  const std::string_view path = root ? root : "";
  if (!StartsWithNoCase(path, kServerRoot)) return GXE_GDS_INVALID;
  const std::string instance(path.substr(kServerRoot.size()));
  if (instance.empty() || instance.find('\\') != std::string::npos) return GXE_GDS_INVALID;
  if (HRESULT hr = GXSetEngineIdentity(instance.c_str(), 0); hr != GX_OK) return hr;

  EngineSettings settings = ReadEngineSettings(EnginePrefixDir());
  std::vector<std::string> problems;
  ModuleRegistry registry;
  ModuleRegistry::Load(settings.moduleRegistry, &registry, &problems);
  for (const std::string& problem : problems)
    EngineLog(MSG_REGISTRY_PROBLEM, GX_SEV_WARNING, settings.moduleRegistry, problem);

  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  if (!context) return GXE_OUTOFMEMORY;
  auto libraries = std::make_shared<ClassLibraries>(settings.libraryDir, std::move(registry));
  auto host = GXPtr<ContextHost>::Adopt(new (std::nothrow) ContextHost(libraries, settings.moduleRegistry));
  if (!host) return GXE_OUTOFMEMORY;
  GXPtr<IGXEventLog> log = ProcessLog();
  host->Services().Register(context.get(), log.get(), nullptr);
  host->SetContext(context.get());
  if (HRESULT hr = context->SetObject(kHostName, 0, 0, 0, host.get(), 0, 0, 0); hr != GX_OK) return hr;
  auto handle = GXPtr<ContextHandle>::Adopt(new (std::nothrow) ContextHandle(context));
  if (!handle) {
    host->Stop();
    context->RemoveObject(kHostName);
    return GXE_OUTOFMEMORY;
  }
  *out = handle.detach();
  return GX_OK;
}

HRESULT GXContextLoadModule(IGXContext* context, const GUID& classId, unsigned long, unsigned long,
                            unsigned long) {
  if (!context) return GXE_POINTER;
  if (IsHostService(classId)) return GX_OK;
  GXPtr<ContextHost> host = HostOf(context);
  if (!host) return GXE_NOTAVAILABLE;
  return host->Load(classId);
}

HRESULT GXForwardLog(IGXContext* context, IGXObject* object) {
  if (!context || !object) return GXE_POINTER;
  GXPtr<IGXObjectClient> client;
  if (HRESULT hr = object->QueryInterface(IID_IGXEventLogClient, client.put_void()); hr != GX_OK || !client)
    return GXE_NOINTERFACE;
  GXPtr<IGXEventLog> log;
  if (HRESULT hr = GXContextGetObject(context, "IID_IGXEventLog", IID_IGXEventLog, log.put_void()); hr != GX_OK)
    return hr;
  return client->SetObject(log.get());
}
