#include "tas_startup.h"

#include "alert_settings.h"

#include <signal.h>
#include <strings.h>
#include <sys/stat.h>

#include <thread>

#include "admin_conns.h"
#include "tas_cluster.h"
#include "gx/context_functions.h"
#include "gx/context_host.h"
#include "gx/iids.h"
#include "gx/eventmgr.h"
#include "gx/mailbox.h"
#include "gx/security.h"
#include "handler.h"
#include "path_guard.h"
#include "proc_mon.h"
#include "snmp_subagent.h"
#include "tas_instance.h"
#include "tas_messages.h"
#include "client_loop.h"
#include "client_roster.h"
#include "tas_state.h"
#include "tls_front.h"

namespace gx::tas {
namespace {

GXPtr<IGXConnAccept> g_listener;

bool Has(const char* name) {
  GXPtr<IGXObject> object;
  return g_tas.context->GetObject(name, 0, 0, 0, object.put(), 0) == GX_OK && object;
}

GXPtr<IGXGDSKey> Open(const char* path) {
  GXPtr<IGXGDSKey> key;
  if (GXGDSOpenKey(path, key.put()) != GX_OK) key.reset();
  return key;
}

// The event log: the Admin LogFile when one is set, else stderr.
void UseLogFile() {
  GXPtr<IGXGDSKey> admin = Open(kAdminKey);
  char path[512] = {};
  if (!admin || GXGDSGetKeyValueString(admin.get(), "LogFile", path, sizeof path) != GX_OK || !path[0]) return;
  GXEventLogOptions options;
  options.path = path;
  options.console = GXEventLogOptions::Console::Never;
  GXPtr<IGXEventLog> log;
  if (GXCreateEventLog(options, log.put()) != GX_OK || !log) {
    g_tas.eventLog = GXPtr<IGXEventLog>::Share(GXGetDefaultEventLog());
    TasLog(MSG_TAS_LOG_FILE, GX_SEV_WARNING, path);
    return;
  }
  GXSetDefaultEventLog(log.get());
  g_tas.context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
}

bool IsCset(const char* argument) {
  return argument && (argument[0] == '-' || argument[0] == '/') && strcasecmp(argument + 1, "cset") == 0;
}

std::vector<std::string> InstanceNames(int argc, char** argv, size_t* counted) {
  std::vector<std::string> names;
  *counted = 0;
  for (int i = 1; i + 1 < argc; ++i)
    if (IsCset(argv[i])) {
      ++*counted;
      if (names.size() < kMaxInstances) names.emplace_back(std::string(argv[i + 1]).substr(0, kMaxInstanceName));
      ++i;
    }
  if (*counted > 0) return names;
  GXPtr<IGXGDSKey> server = Open(kServerKey);
  for (unsigned long index = 0; server; ++index) {
    char name[100] = {};
    unsigned long size = sizeof name;
    if (server->EnumSubKeys(index, name, &size) != GX_OK) break;
    if (strncasecmp(name, "CCS", 3) != 0) continue;
    ++*counted;
    if (names.size() < kMaxInstances) names.emplace_back(std::string(name).substr(0, kMaxInstanceName));
  }
  return names;
}

}  // namespace

bool InitCommonCore() {
  GXPtr<IGXContext> context;
  if (GXContextInit("SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0", "", 0, "libbindbase.so",
                    CLSID_GXModuleBinder_Basic, CLSID_GXModuleContext_Basic, CLSID_GXModuleGDS_Basic,
                    CLSID_GXModuleNLS_Basic, context.put()) != GX_OK ||
      !context) {
    Console("error: init of context failed!\n");
    return false;
  }
  g_tas.context = context;
  if (!Has("IID_IGXModuleGDS")) {
    Console("error: init of GDS failed!\n");
    return false;
  }
  if (!Has("IID_IGXModuleNLS")) {
    Console("error: init of Message DB failed!\n");
    return false;
  }
  GXContextLoadModule(context.get(), CLSID_GXEventLog, 0, 0, 0);
  UseLogFile();
  GXPtr<IGXEventLog> log;
  if (GXContextGetObject(context.get(), "IID_IGXEventLog", IID_IGXEventLog, log.put_void()) == GX_OK)
    g_tas.eventLog = log;
  if (GXLoadMsgDB(context.get(), "gxadmin", 0, g_tas.msgDB.put()) != GX_OK) g_tas.msgDB.reset();
  if (!g_tas.eventLog || !g_tas.msgDB) Console("Init of Message DB or EventLog failed\n");
  GXPtr<IGXGDSKey> root;
  if (GXGDSGetLocalRoot(root.put()) != GX_OK || !root) {
    TasLog(MSG_TAS_NO_ROOT, GX_SEV_ERROR);
    return false;
  }
  GXContextLoadModule(context.get(), CLSID_GXModuleThread_Basic, 0, 0, 0);
  if (!Has("IID_IGXModuleThread")) {
    TasLog(MSG_TAS_NO_THREADS, GX_SEV_ERROR);
    return false;
  }
  GXContextLoadModule(context.get(), CLSID_GXModuleEvent_Basic, 0, 0, 0);
  if (!Has("IID_IGXEventMgr")) {
    TasLog(MSG_TAS_NO_EVENTS, GX_SEV_ERROR);
    return false;
  }
  GXContextLoadModule(context.get(), CLSID_GXModuleConn_Basic, 0, 0, 0);
  if (GXContextGetObject(context.get(), GX_CONNMGR_NAME, IID_IGXConnMgr, g_tas.connMgr.put_void()) != GX_OK ||
      !g_tas.connMgr) {
    TasLog(MSG_TAS_NO_CONNMGR, GX_SEV_ERROR);
    return false;
  }
  // Loaded without a check; a class without a library is logged once.
  for (const GUID* id : {&CLSID_PrincipalModule, &CLSID_AuthenticatorModule, &CLSID_AuthorizorModule,
                         &CLSID_GXModuleACL_Basic, &CLSID_ACLDomainMgr, &CLSID_ACLDomainForGeneral,
                         &CLSID_GXModuleMailbox_Basic})
    GXContextLoadModule(context.get(), *id, 0, 0, 0);
  return true;
}

bool InitCommon(int, char**) {
  if (!InitCommonCore()) return false;
  TasLog(MSG_TAS_STARTING, GX_SEV_INFO);
  if (!(g_tas.keyAdmin = Open(kAdminKey))) {
    TasLog(MSG_TAS_NO_ADMIN_KEY, GX_SEV_ERROR);
    return false;
  }
  if (!(g_tas.keyProjectDef = Open(kProjectDefKey))) {
    GXPtr<IGXGDSKey> root;
    if (GXGDSGetLocalRoot(root.put()) == GX_OK && root)
      root->CreateSubKey(kProjectDefKey, "Register GXM file paths", 0, g_tas.keyProjectDef.put());
  }
  if (!(g_tas.keyServer = Open(kServerKey))) {
    TasLog(MSG_TAS_NO_SERVER_KEY, GX_SEV_ERROR);
    return false;
  }
  if (!(g_tas.keyGlobal = Open(kProductKey))) {
    TasLog(MSG_TAS_NO_PRODUCT_KEY, GX_SEV_ERROR);
    return false;
  }
  deploy::MakeFileHandler();
  TasSettings& s = g_tas.settings;
  ReadSettings(SettingPhase::kCommon, g_tas.keyServer.get(), g_tas.keyAdmin.get(), &s);
  if (!s.hasBasePath) {
    TasLog(MSG_TAS_VALUE_MISSING, GX_SEV_ERROR, "BasePath", "root");
    return false;
  }
  if (!s.hasHost) {
    TasLog(MSG_TAS_VALUE_MISSING, GX_SEV_ERROR, "Host", "admin");
    return false;
  }
  if (s.host == "127.0.0.1") {
    TasLog(MSG_TAS_HOST_LOOPBACK, GX_SEV_ERROR);
    return false;
  }
  g_tas.adminHost = HostToAddress(s.host);
  if (g_tas.adminHost == 0) {
    TasLog(MSG_TAS_BAD_HOST, GX_SEV_ERROR, s.host);
    return false;
  }
  g_tas.loginGuard.Configure(s.loginFailureLimit, s.loginBlockSeconds);
  ClientConnections().Configure({s.maxClients, s.maxClientsPerAddress, std::chrono::seconds(s.loginWithinSeconds),
                           std::chrono::seconds(s.clientIdleSeconds)});
  // The SNMP subagent (unless DisableSnmp is 1) tries its first session
  // now; without one it goes on connecting once started.
  StartSnmpSubAgent();
  return true;
}

bool InitLocal(int argc, char** argv) {
  size_t counted = 0;
  const std::vector<std::string> names = InstanceNames(argc, argv, &counted);
  if (names.empty()) {
    TasLog(MSG_TAS_NO_INSTANCES, GX_SEV_ERROR);
    return false;
  }
  if (counted > kMaxInstances) TasLog(MSG_TAS_TOO_MANY_INSTANCES, GX_SEV_WARNING, kMaxInstances);
  for (const std::string& name : names) {
    GXTES* instance = new (std::nothrow) GXTES(name.c_str());
    if (!instance) {
      TasLog(MSG_TAS_NO_MEMORY, GX_SEV_ERROR, 1);
      return false;
    }
    g_tas.instances.push_back(instance);
  }
  TasSettings& s = g_tas.settings;
  ReadSettings(SettingPhase::kLocal, g_tas.keyServer.get(), g_tas.keyAdmin.get(), &s);
  LoadAlertSettings();
  ServerPathGuard().Configure(s.recvDir, s.basePath);
  ::mkdir(s.redirectLogBaseDir.c_str(), 0770);  // an existing one is fine
  g_tas.monitor = new (std::nothrow) GXProcMon(g_tas.instances.size());
  if (!g_tas.monitor) return false;
  if (g_tas.monitor->Start() != GX_OK) return false;
  for (GXTES* instance : g_tas.instances)
    if (instance->Activate() != GX_OK) return false;
  return true;
}

void ShutLocal() {
  // No engine is restarted from here on: they are being stopped.
  g_tas.stopping = true;
  for (GXTES* instance : g_tas.instances)
    if (instance) instance->DeActivate();
  // The monitor ends before the instances go, so that no restart of its
  // own reaches an instance being released.
  if (g_tas.monitor) {
    g_tas.monitor->Stop();
    g_tas.monitor->Release();
    g_tas.monitor = nullptr;
  }
  for (GXTES*& instance : g_tas.instances) {
    if (instance) instance->Release();
    instance = nullptr;
  }
  g_tas.instances.clear();
}

void ShutCommon() {
  // Held for good: no administration request runs during or after this.
  g_tas.clientLock.lock();
  g_tas.connMgr.reset();
  if (g_tas.msgDB) {
    g_tas.msgDB.reset();
    GXUnloadMsgDB(g_tas.context.get(), "gxadmin");
  }
  g_tas.keyAdmin.reset();
  g_tas.keyServer.reset();
  g_tas.keyGlobal.reset();
  g_tas.keyProjectDef.reset();
}

void ServiceStart(int argc, char** argv) {
  // Blocked before any thread starts, so every thread made later has them
  // blocked; the main thread takes SIGINT and SIGTERM with sigwait.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigset_t blocked = stops;
  sigaddset(&blocked, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

  // The cluster before the local instances, unless it is left out here.
  bool joined = false;
  if (InitCommon(argc, argv) && (ReadSetting(g_tas.settings.noEntAdmin) || (joined = InitGlobal(argc, argv))) &&
      InitLocal(argc, argv) && (!pSnmpSubAgent || pSnmpSubAgent->Startup() == GX_OK)) {
    const uint16_t port = static_cast<uint16_t>(g_tas.settings.port & 0xFFFF);
    const std::string where = DottedAddress(g_tas.adminHost);
    // On another interface than loopback the port speaks TLS: the front
    // there, the plain listener behind it on loopback at the same port.
    const bool tls = (g_tas.adminHost >> 24) != 127;
    const TasSettings& s = g_tas.settings;
    bool ready = true;
    if (tls && (s.tlsCertificateFile.empty() || s.tlsKeyFile.empty())) {
      TasLog(MSG_TAS_TLS_SETTINGS, GX_SEV_ERROR, where);
      ready = false;
    }
    // Behind the front the listener's hellos to key holders name the
    // address and port they dialled, which the front passes on as they come.
    HRESULT hr = GXE_TAS_REFUSED;
    if (ready && tls)
      hr = g_tas.connMgr->MakeClientAcceptNamed(0x7F000001, port, g_tas.adminHost, port, g_listener.put());
    else if (ready)
      hr = g_tas.connMgr->MakeClientAccept(g_tas.adminHost, port, g_listener.put());
    if (ready && (hr != GX_OK || !g_listener)) {
      TasLog(MSG_TAS_NO_LISTENER, GX_SEV_ERROR, where, port, static_cast<unsigned long>(hr));
    } else if (ready && tls && !ServerTlsFront().Start(g_tas.adminHost, port, s.tlsCertificateFile, s.tlsKeyFile)) {
      g_listener->Close();
      g_listener.reset();
    } else if (ready) {
      // Clients are served from one poll loop and a few threads; without
      // the loop each would be served by threads of its own.
      if (ServerClientLoop().Start(ReadSetting(g_tas.settings.clientServingThreads), MaxMessageBytes()))
        g_listener->HandClientSockets(&ServerClientLoop());
      TasLog(MSG_TAS_LISTENING, GX_SEV_INFO, where, port);
      IGXConnAccept* listener = GXPtr<IGXConnAccept>(g_listener).detach();
      try {
        std::thread([listener] { RunAccept(listener); }).detach();
      } catch (const std::system_error&) {
        listener->Release();
      }
    }
  }
  int signal = 0;
  while (sigwait(&stops, &signal) != 0) {
  }
  g_tas.stopping = true;
  if (g_listener) g_listener->Close();
  ServerTlsFront().Stop();
  ServerClientLoop().Stop();
  ClientConnections().Stop();
  // The subagent ends before the instances it shows: the stop traps of the
  // engines those stop go out first.
  if (pSnmpSubAgent) pSnmpSubAgent->TrapShutdown();
  StopSnmpSubAgent();
  ShutLocal();
  TasLog(MSG_TAS_STOPPING, GX_SEV_INFO);
  if (joined) ShutGlobal();
  ShutCommon();
  GXFlushEventLog();
}

}  // namespace gx::tas
