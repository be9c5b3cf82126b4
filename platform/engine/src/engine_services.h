// The engine's own services, registered in the context before any module
// starts, so that every module's Init finds them. Modules take a missing
// service as not available, so a service that cannot be made is logged and
// the engine goes on without it.
//
//   "IID_IGXEventLog"      the engine's event log
//   "IID_IGXModuleThread"  the thread service
//   "IID_IGXEventMgr"      the event manager (its timer thread starts here)
//   "IID_IGXModuleGDS"     the configuration directory's module object
//   "IID_IGXModuleNLS"     the message databases by facility
//   "IID_IGXBinder"        the default binder (default_binder.h), when one
//                          is given (a program that is no engine has none)
//
// The connection manager joins this list when it exists: it must be in the
// context before the protocol manager's Init.
#pragma once

#include "gx/context.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/ptr.h"

namespace gx::engine {

class EngineServices {
 public:
  // Makes and registers every service; the binder and the log are made by
  // the caller. Failures are logged.
  void Register(IGXContext* context, IGXEventLog* log, IGXObject* binder);
  // Counts down the configuration module's Init; the context keeps the
  // services until its own release.
  void Unregister(IGXContext* context);

 private:
  GXPtr<IGXModuleGDS> m_gds;
};

}  // namespace gx::engine
