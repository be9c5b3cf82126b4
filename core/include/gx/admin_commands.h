// GXCommandAdmin: an administration object whose commands are a table of
// id -> handler, with an optional settings table (gx/admin_settings.h) in
// front of it:
//
//   const GXCommandAdmin<GXReqMgr>::Command kReqMgrCommands[] = {
//       // command            specific  pass on  handler
//       {GXADMIN_CMD_STATS,   false,    false,   &Statistics},
//   };
//   UseAdmin(new GXCommandAdmin<GXReqMgr>("Request Manager Basic", "request manager service",
//                                         this, this, kReqMgrCommands, &m_settings));
//
// ExecuteCmd: `in`, `out` or `context` null, or the owner gone: GXE_NOTAVAILABLE.
// Otherwise it holds a counted reference on the owner for the whole call,
// lets the settings table do its part of 10, 100 and 110 (a failure ends the
// command), then runs the handler of the command with the same "specific"
// flag; a handler's failure ends the command, and so does its success unless
// it passes on. What is left goes to GXAdmin::ExecuteCmd.
#pragma once

#include <span>

#include "gx/admin.h"
#include "gx/admin_settings.h"
#include "gx/ptr.h"
#include "gx/results.h"

template <class Target>
class GXCommandAdmin : public GXAdmin {
 public:
  using Handler = HRESULT (*)(Target& target, IGXValList* in, IGXValList* out, IGXContext* context);
  struct Command {
    unsigned long id;
    bool specific;  // GXADMIN_FLAG_SPECIFIC set
    bool passOn;    // after the handler's 0, GXAdmin::ExecuteCmd finishes the command
    Handler run;
  };

  // `target` is the owner as its own class (valid while the owner is held);
  // the table and the settings live as long as the owner.
  GXCommandAdmin(const char* name, const char* description, IGXObject* owner, Target* target,
                 std::span<const Command> commands, const GXAdminSettings* settings = nullptr)
      : GXAdmin(name, description, owner, nullptr),
        m_target(target),
        m_commands(commands),
        m_settings(settings) {}

  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override {
    if (!in || !out || !context) return GXE_NOTAVAILABLE;
    GXPtr<IGXObject> owner = HoldOwner();
    if (!owner) return GXE_NOTAVAILABLE;
    if (m_settings) {
      if (HRESULT hr = m_settings->Execute(command, flags, in, context); hr != GX_OK) return hr;
    }
    const bool specific = (flags & GXADMIN_FLAG_SPECIFIC) != 0;
    for (const Command& c : m_commands) {
      if (c.id != command || c.specific != specific) continue;
      HRESULT hr = c.run(*m_target, in, out, context);
      if (hr != GX_OK || !c.passOn) return hr;
      break;
    }
    return GXAdmin::ExecuteCmd(command, flags, in, out, context);
  }

 protected:
  ~GXCommandAdmin() override = default;

 private:
  Target* m_target;
  std::span<const Command> m_commands;
  const GXAdminSettings* m_settings;
};
