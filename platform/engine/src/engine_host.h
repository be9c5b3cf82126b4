// One engine process: its start-up sequence and its stop. The start-up
// order matters, because each module's Init relies on what is registered
// before it:
//
//   1. identity      the instance and engine number for the identity calls
//   2. settings      engine host settings (engine_settings.h)
//   3. event log     the log file, the process default log
//   4. configuration the file must read without problems (file and line
//                    are logged otherwise)
//   5. instance      the instance must be configured
//   6. context       the server context
//   7. libraries     the module registry and the library directory
//   8. services      the engine's own services (engine_services.h)
//   9. connections   the connection manager module (libgxconn), before every
//                    configured module: the protocol manager's Init needs it
//  10. modules       the configured modules, in order (module_list.h)
//  11. listener      this engine's listener for its peers, on ENG\<n> "Port",
//                    once the modules' Init registered their protocols
//  12. request mgr   Startup of "IID_IGXRequestMgr" when a module made one
//  13. front door    the HTTP front door (http/http_front_door.h), when it is
//                    enabled and a request manager exists: it needs the
//                    modules' step lists and a running manager
//
// A stop signal that comes while the engine starts is taken between two
// steps: what started is stopped and the process ends as on a stop.
//
// Stop: the front door stops (no new requests, running ones are killed),
// every module is Uninit-ed (last started first), the context is released,
// the log is flushed. Libraries stay loaded and handler threads
// are left running; the caller ends the process.
#pragma once

#include <memory>
#include <string>

#include "class_libraries.h"
#include "command_line.h"
#include "engine_services.h"
#include "engine_settings.h"
#include "gx/connmgr.h"
#include "gx/context.h"
#include "gx/eventlog.h"
#include "gx/ptr.h"
#include "http/http_front_door.h"
#include "library_loader.h"
#include "module_loader.h"

namespace gx::engine {

class EngineHost {
 public:
  explicit EngineHost(EngineCommandLine commandLine);

  // Runs the start-up sequence. False when the engine cannot run (the reason
  // is logged, or written to stderr before the log exists) or a stop signal
  // came meanwhile (StopSignalWhileStarting says which).
  bool Start();
  int StopSignalWhileStarting() const { return m_stopSignal; }
  // The stop sequence, after the stop signal `signal`.
  void Stop(int signal);
  // Reopens the log file under its configured name, so that a file that log
  // rotation moved away is replaced by a new one.
  void ReopenLog();

 private:
  using Step = bool (EngineHost::*)();
  static const Step kStartSteps[];

  bool SetIdentity();
  bool ReadSettings();
  bool OpenEventLog();
  bool CheckConfiguration();
  bool CheckInstance();
  bool SetUpLanguage();
  bool CreateContext();
  bool ReadModuleRegistry();
  bool RegisterServices();
  bool StartConnections();
  bool StartModules();
  bool FinishModuleStart();
  bool OpenEngineListener();
  bool StartSynchroniser();
  bool StartRequestManager();
  bool StartFrontDoor();

  EngineCommandLine m_commandLine;
  std::string m_configFile;
  EngineSettings m_settings;
  GXPtr<IGXEventLog> m_log;
  bool m_logInFile = false;  // the log writes to the configured file
  GXPtr<IGXContext> m_context;
  std::shared_ptr<ClassLibraries> m_libraries;
  std::shared_ptr<LibraryLoader> m_loader = std::make_shared<LibraryLoader>();
  EngineServices m_services;
  // Shared by the loader and the binder: one module per class id.
  std::shared_ptr<StartedModules> m_startedModules = std::make_shared<StartedModules>();
  std::unique_ptr<ModuleLoader> m_modules;
  size_t m_modulesConfigured = 0;
  size_t m_modulesStarted = 0;
  std::unique_ptr<HttpFrontDoor> m_frontDoor;
  GXPtr<IGXConnAccept> m_listener;
  int m_stopSignal = 0;
};

}  // namespace gx::engine
