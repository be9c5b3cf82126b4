#include "engine_host.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include "default_binder.h"
#include "engine_messages.h"
#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/dsync.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/request.h"
#include "gx/request_step.h"
#include "http/http_settings.h"
#include "java_engine.h"
#include "module_list.h"
#include "module_registry.h"
#include "nls_setup.h"
#include "stop_signals.h"

namespace gx::engine {

const EngineHost::Step EngineHost::kStartSteps[] = {
    &EngineHost::SetIdentity,
    &EngineHost::ReadSettings,
    &EngineHost::OpenEventLog,
    &EngineHost::CheckConfiguration,
    &EngineHost::CheckInstance,
    &EngineHost::SetUpLanguage,
    &EngineHost::CreateContext,
    &EngineHost::ReadModuleRegistry,
    &EngineHost::RegisterServices,
    &EngineHost::StartConnections,
    &EngineHost::StartModules,
    &EngineHost::FinishModuleStart,
    &EngineHost::OpenEngineListener,
    &EngineHost::StartSynchroniser,
    &EngineHost::StartRequestManager,
    &EngineHost::StartFrontDoor,
};

EngineHost::EngineHost(EngineCommandLine commandLine) : m_commandLine(std::move(commandLine)) {}

bool EngineHost::Start() {
  for (Step step : kStartSteps) {
    m_stopSignal = PendingStopSignal();
    if (m_stopSignal) EngineLog(MSG_STOPPED_STARTING, GX_SEV_INFO, m_stopSignal);
    if (!m_stopSignal && (this->*step)()) continue;
    // The modules already started are stopped as on a signal.
    InstallReinitModuleHandler(nullptr);
    if (m_modules) m_modules->StopAll(m_context.get());
    if (m_context) m_services.Unregister(m_context.get());
    m_context.reset();
    return false;
  }
  EngineLog(MSG_ENGINE_RUNNING, GX_SEV_INFO, m_commandLine.engineNumber, m_commandLine.instance,
            m_modulesStarted, m_modulesConfigured);
  return true;
}

bool EngineHost::SetIdentity() {
  HRESULT hr = GXSetEngineIdentity(m_commandLine.instance.c_str(), m_commandLine.engineNumber);
  if (hr != GX_OK) {
    std::fprintf(stderr, "'%s' cannot be an instance name (0x%08X)\n",
                 m_commandLine.instance.c_str(), static_cast<unsigned>(hr));
    return false;
  }
  std::vector<char> file(4096);
  if (GXGDSGetConfigFile(file.data(), file.size()) == GX_OK) m_configFile = file.data();
  return true;
}

bool EngineHost::ReadSettings() {
  m_settings = ReadEngineSettings(EnginePrefixDir());
  return true;
}

bool EngineHost::OpenEventLog() {
  GXEventLogOptions options;
  options.path = m_settings.logFile;
  const long level = LogLevelSeverity(m_settings.logLevel);
  options.minSeverity = level ? level : GX_SEV_WARNING;
  options.alwaysFacility = kEngineFacility;  // start, stop and the front door's address always show
  HRESULT hr = GXCreateEventLog(options, m_log.put());
  if (hr != GX_OK) {
    options.path.clear();
    GXCreateEventLog(options, m_log.put());
  }
  GXSetDefaultEventLog(m_log.get());
  GXGDSSetReporter([](HRESULT, const char* message) {
    EngineLog(MSG_CONFIG_PROBLEM, GX_SEV_ERROR, message ? message : "");
  });
  m_logInFile = hr == GX_OK && !m_settings.logFile.empty();
  if (hr != GX_OK) EngineLog(MSG_LOG_FILE_FAILED, GX_SEV_ERROR, m_settings.logFile, hr);
  if (!level) EngineLog(MSG_LOG_LEVEL_UNKNOWN, GX_SEV_WARNING, m_settings.logLevel);
  EngineLog(MSG_ENGINE_STARTING, GX_SEV_INFO, m_commandLine.engineNumber, m_commandLine.instance,
            m_configFile);
  return true;
}

// A damaged file would leave the engine running on whatever parsed: a cut
// file on the default port, without the modules or settings that followed.
bool EngineHost::CheckConfiguration() {
  // A missing file reads as an empty one; the engine says which it is.
  struct stat file{};
  if (::stat(m_configFile.c_str(), &file) != 0 && errno == ENOENT) {
    EngineLog(MSG_CONFIG_MISSING, GX_SEV_ERROR, m_configFile);
    return false;
  }
  if (GXGDSRefresh() == GX_OK) return true;
  std::vector<char> message(8192);
  GXGDSGetLastError(message.data(), message.size());
  EngineLog(MSG_CONFIG_DAMAGED, GX_SEV_ERROR, m_configFile, message.data());
  return false;
}

bool EngineHost::CheckInstance() {
  auto instanceKey = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(nullptr));
  if (instanceKey) return true;
  EngineLog(MSG_NO_INSTANCE_KEY, GX_SEV_ERROR, m_commandLine.instance, m_configFile);
  return false;
}

bool EngineHost::SetUpLanguage() {
  SetUpNLS();
  return true;
}

bool EngineHost::CreateContext() {
  m_context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  if (m_context) {
    InstallReinitModuleHandler(m_context.get());
    return true;
  }
  EngineLog(MSG_SERVICE_FAILED, GX_SEV_ERROR, "IID_IGXContext", GXE_OUTOFMEMORY);
  return false;
}

bool EngineHost::ReadModuleRegistry() {
  std::vector<std::string> problems;
  ModuleRegistry registry;
  ModuleRegistry::Load(m_settings.moduleRegistry, &registry, &problems);
  for (const std::string& problem : problems)
    EngineLog(MSG_REGISTRY_PROBLEM, GX_SEV_WARNING, m_settings.moduleRegistry, problem);
  m_libraries = std::make_shared<ClassLibraries>(m_settings.libraryDir, std::move(registry));
  return true;
}

bool EngineHost::RegisterServices() {
  auto binder = GXPtr<IGXBinder>::Adopt(
      new (std::nothrow) GXDefaultBinder(m_libraries, m_loader, m_startedModules, EngineRunsJava()));
  m_services.Register(m_context.get(), m_log.get(), binder.get());
  return true;
}

bool EngineHost::StartConnections() {
  m_modules = std::make_unique<ModuleLoader>(*m_libraries, *m_loader, m_startedModules);
  m_modules->StartAll(m_context.get(), {CLSID_GXModuleConn_Basic}, m_settings.moduleRegistry);
  return true;  // without it the engine serves HTTP, and talks to no peer
}

bool EngineHost::OpenEngineListener() {
  GXPtr<IGXConnMgr> connections;
  if (GXContextGetObject(m_context.get(), GX_CONNMGR_NAME, IID_IGXConnMgr, connections.put_void()) != GX_OK)
    return true;
  uint32_t port = GXGetThisEnginePort();
  if (port == 0 || port > 0xFFFF) {
    EngineLog(MSG_ENGINE_NO_LISTENER, GX_SEV_INFO, m_commandLine.engineNumber);
    return true;
  }
  HRESULT hr = connections->MakeConnAccept(static_cast<unsigned short>(port), m_listener.put());
  if (hr == GX_OK)
    EngineLog(MSG_ENGINE_LISTENING, GX_SEV_INFO, port);
  else
    EngineLog(MSG_ENGINE_LISTEN_FAILED, GX_SEV_ERROR, port, hr);
  return true;
}

bool EngineHost::StartModules() {
  std::vector<ModuleListProblem> problems;
  std::vector<GUID> classIds = ReadModuleList(&problems);
  for (const ModuleListProblem& p : problems)
    EngineLog(MSG_MODULE_LIST_ENTRY, GX_SEV_ERROR, p.name, p.value, p.reason);
  if (classIds.empty()) EngineLog(MSG_NO_MODULES, GX_SEV_WARNING);

  std::erase(classIds, CLSID_GXModuleConn_Basic);  // started before them
  if (!m_modules) m_modules = std::make_unique<ModuleLoader>(*m_libraries, *m_loader, m_startedModules);
  const size_t before = m_modules->Started();
  const size_t repeatedBefore = m_modules->Repeated();
  m_modulesStarted = m_modules->StartAll(m_context.get(), classIds, m_settings.moduleRegistry) - before;
  // A class listed twice is one configured module.
  m_modulesConfigured = classIds.size() - (m_modules->Repeated() - repeatedBefore);
  return true;
}

// After every module's Init, so that the resource managers all modules
// registered are opened, also where no front end calls it.
bool EngineHost::FinishModuleStart() {
  if (m_modules) m_modules->FinishAll();
  return true;
}

// The synchroniser starts once the engine's listener is open (it may join a
// cluster) and before requests run on its tree.
bool EngineHost::StartSynchroniser() {
  GXPtr<IGXModuleDSync> synchroniser;
  if (GXContextGetObject(m_context.get(), GX_MODULEDSYNC_NAME, IID_IGXModuleDSync, synchroniser.put_void()) != GX_OK)
    return true;  // not configured
  HRESULT hr = synchroniser->Startup();
  if (hr != GX_OK) EngineLog(MSG_DSYNC_FAILED, GX_SEV_ERROR, hr);
  return true;
}

bool EngineHost::StartRequestManager() {
  GXPtr<IGXRequestMgr> manager;
  if (GXContextGetObject(m_context.get(), GX_REQUESTMGR_NAME, IID_IGXRequestMgr,
                         manager.put_void()) != GX_OK)
    return true;  // no request module is configured
  HRESULT hr = manager->Startup();
  if (hr == GX_OK)
    EngineLog(MSG_REQMGR_STARTED, GX_SEV_INFO);
  else
    EngineLog(MSG_REQMGR_FAILED, GX_SEV_ERROR, hr);
  return true;
}

bool EngineHost::StartFrontDoor() {
  std::vector<HttpSettingProblem> problems;
  HttpSettings settings = ReadHttpSettings(&problems);
  for (const HttpSettingProblem& p : problems)
    EngineLog(MSG_HTTP_SETTING, GX_SEV_WARNING, p.name, p.reason, p.defaultUsed);
  if (!settings.enabled) {
    EngineLog(MSG_HTTP_NOT_STARTED, GX_SEV_INFO, "HTTP\\Enabled is 0");
    return true;
  }
  GXPtr<IGXRequestMgr> manager;
  if (GXContextGetObject(m_context.get(), GX_REQUESTMGR_NAME, IID_IGXRequestMgr,
                         manager.put_void()) != GX_OK) {
    EngineLog(MSG_HTTP_NOT_STARTED, GX_SEV_WARNING, "no request manager is registered");
    return true;
  }
  GXPtr<IGXRequestStep> steps;
  if (GXContextGetObject(m_context.get(), kHttpStepList, IID_IGXRequestStep, steps.put_void()) != GX_OK)
    EngineLog(MSG_HTTP_NO_STEP_LIST, GX_SEV_WARNING, kHttpStepList);
  m_frontDoor = std::make_unique<HttpFrontDoor>(std::move(settings), m_context);
  if (m_frontDoor->Start()) return true;
  // An engine that should serve HTTP and cannot (the port is taken) must not
  // report itself running: clients would reach whatever holds the port.
  m_frontDoor.reset();
  EngineLog(MSG_HTTP_CANNOT_SERVE, GX_SEV_ERROR, m_commandLine.engineNumber, m_commandLine.instance);
  return false;
}

void EngineHost::ReopenLog() {
  if (!m_log || !m_logInFile) return;
  HRESULT hr = m_log->Initialize();
  if (hr == GX_OK)
    EngineLog(MSG_LOG_REOPENED, GX_SEV_INFO, m_settings.logFile);
  else
    EngineLog(MSG_LOG_REOPEN_FAILED, GX_SEV_ERROR, m_settings.logFile, hr);
}

void EngineHost::Stop(int signal) {
  EngineLog(MSG_STOPPING, GX_SEV_INFO, signal);
  // Before the modules: no request may start on a module that is stopping.
  if (m_frontDoor) m_frontDoor->Stop();
  m_frontDoor.reset();
  InstallReinitModuleHandler(nullptr);
  if (m_modules) m_modules->StopAll(m_context.get());
  if (m_context) m_services.Unregister(m_context.get());
  m_context.reset();
  EngineLog(MSG_STOPPED, GX_SEV_INFO, m_commandLine.engineNumber, m_commandLine.instance);
  GXFlushEventLog();
}

}  // namespace gx::engine
