// GXCommandAdmin: an administration object whose commands are the module's
// command rows (gx/setting_rows.h, on its surface), each bound to its
// handler, with an optional settings table (gx/admin_settings.h) in front
// of them:
//
//   constexpr GXCommandAdmin<GXReqMgr>::Command kReqMgrHandlers[] = {
//       // command            specific  pass on  handler
//       {GXADMIN_CMD_STATS,   false,    false,   &Statistics},
//   };
//   UseAdmin(new GXCommandAdmin<GXReqMgr>("Request Manager Basic", "request manager service",
//                                         this, this, {kReqCommands, kReqMgrHandlers}, &m_settings));
//
// The binding is checked when it is compiled: a row without its handler, a
// handler without its row, or two of either for one command does not
// compile, so the rows the reference shows are the commands that run.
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
#include "gx/setting_rows.h"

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

  // The rows and their handlers, one to one (checked at compile time).
  class Commands {
   public:
    consteval Commands() = default;
    consteval Commands(GXCommandTable rows, std::span<const Command> handlers) : m_rows(rows), m_handlers(handlers) {
      if (!Bound(rows, handlers)) throw "a command row without exactly one handler, or a handler without its row";
    }
    // Every row has exactly one handler and every handler exactly one row.
    static constexpr bool Bound(GXCommandTable rows, std::span<const Command> handlers) {
      for (const GXCommandRow& row : rows)
        if (Count(handlers, row.id, row.specific) != 1) return false;
      for (const Command& c : handlers)
        if (!c.run || Count(rows, c.id, c.specific) != 1) return false;
      return true;
    }
    GXCommandTable Rows() const { return m_rows; }
    // The handler of a command; null when the module has none of its own.
    const Command* Find(unsigned long id, bool specific) const {
      for (const Command& c : m_handlers)
        if (c.id == id && c.specific == specific) return &c;
      return nullptr;
    }

   private:
    template <class Table>
    static constexpr int Count(Table table, unsigned long id, bool specific) {
      int n = 0;
      for (const auto& entry : table) n += entry.id == id && entry.specific == specific;
      return n;
    }
    GXCommandTable m_rows;
    std::span<const Command> m_handlers;
  };

  // `target` is the owner as its own class (valid while the owner is held);
  // the tables and the settings live as long as the owner.
  GXCommandAdmin(const char* name, const char* description, IGXObject* owner, Target* target, Commands commands,
                 const GXAdminSettings* settings = nullptr)
      : GXAdmin(name, description, owner, nullptr), m_target(target), m_commands(commands), m_settings(settings) {}

  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override {
    if (!in || !out || !context) return GXE_NOTAVAILABLE;
    GXPtr<IGXObject> owner = HoldOwner();
    if (!owner) return GXE_NOTAVAILABLE;
    if (m_settings) {
      if (HRESULT hr = m_settings->Execute(command, flags, in, context); hr != GX_OK) return hr;
    }
    if (const Command* c = m_commands.Find(command, (flags & GXADMIN_FLAG_SPECIFIC) != 0)) {
      HRESULT hr = c->run(*m_target, in, out, context);
      if (hr != GX_OK || !c->passOn) return hr;
    }
    return GXAdmin::ExecuteCmd(command, flags, in, out, context);
  }

 protected:
  ~GXCommandAdmin() override = default;

 private:
  Target* m_target;
  Commands m_commands;
  const GXAdminSettings* m_settings;
};
