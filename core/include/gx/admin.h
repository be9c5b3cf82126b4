// Administration objects: IGXAdmin, the interface administration requests
// reach, and GXAdmin, the base class of every module's administration object.
//
// Execute takes the command from the input value list and hands it to
// ExecuteCmd, which a module's class overrides:
//
//   input value                   ExecuteCmd(command, flags)
//   "gencmd" = n                  (n, 0)                                   general commands 90, 100, 110, 140 ...
//   "speccmd" = n                 (n, GXADMIN_FLAG_SPECIFIC)               a module's own command (10 reload, 510 ...)
//   "speccmdext" = n              (n, GXADMIN_FLAG_SPECIFIC | GXADMIN_FLAG_EXTENDED)
//   "scope" present (any value)   adds GXADMIN_FLAG_SCOPE: addressed to the whole server instance
//
// "speccmdext" wins over "speccmd", which wins over "gencmd". "scope" stays in
// the list as well, for the classes that read it there. Byte arguments travel
// as buffer objects under "inbuf" and "outbuf" (gx/admin_codec.h).
#pragma once

#include <atomic>
#include <new>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gx/basic.h"
#include "gx/context.h"
#include "gx/ptr.h"
#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

// Names of the values in an administration request's lists.
inline constexpr char GXADMIN_GENCMD[] = "gencmd";
inline constexpr char GXADMIN_SPECCMD[] = "speccmd";
inline constexpr char GXADMIN_SPECCMDEXT[] = "speccmdext";
inline constexpr char GXADMIN_SCOPE[] = "scope";
inline constexpr char GXADMIN_INBUF[] = "inbuf";
inline constexpr char GXADMIN_OUTBUF[] = "outbuf";
inline constexpr char GXADMIN_OUTERR[] = "outerr";  // output: the command failed with this text

// ExecuteCmd flags.
constexpr unsigned long GXADMIN_FLAG_SCOPE = 1;     // the whole server instance, not one engine
constexpr unsigned long GXADMIN_FLAG_SPECIFIC = 2;  // a module's own command, not a general one
constexpr unsigned long GXADMIN_FLAG_EXTENDED = 4;  // its data lengths are 32-bit ("speccmdext")

// Commands every administration object shares.
enum : unsigned long {
  GXADMIN_CMD_RELOAD = 10,   // with GXADMIN_FLAG_SPECIFIC: reload the settings
  GXADMIN_CMD_RECORDS = 90,  // list the object's records into "outbuf" (16-bit count, 9 bytes each)
  GXADMIN_CMD_SET = 100,     // set values from "inbuf"
  GXADMIN_CMD_GET = 110,     // read values into "outbuf"
  GXADMIN_CMD_STATS = 140,   // read statistics into "outbuf"
};

struct IGXAdmin : IGXObject {
  // The nine arguments as the administration step passes them: flags, the
  // request's input and output objects (value lists), an extra object, three
  // numbers, the server context and the request. The numbers and the extra
  // object are not used by GXAdmin.
  virtual HRESULT Execute(unsigned long flags, IGXObject* in, IGXObject* out, IGXObject* extra,
                          unsigned long b, unsigned long c, unsigned long d, IGXObject* context,
                          IGXObject* request) = 0;

 protected:
  ~IGXAdmin() = default;
};

// A service relation declared with AddRel: the owner uses `service` through
// its `client` holder.
struct GXAdminRelation {
  GUID client;
  GUID service;
  unsigned long number;  // 0 for a service; 0x30000 for a notification relation
  std::string text;
};

class GXAdmin : public IGXAdmin {
 public:
  // The owner is a plain pointer: the owner makes the object, answers
  // IID_IGXAdmin with it and detaches itself before it goes (GXOwnedAdmin
  // does both). The context, when given, is not counted either: the owner
  // holds it; Execute uses it when the caller passes none.
  GXAdmin(const char* name, const char* description, IGXObject* owner, IGXContext* context);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  // Takes the command from `in` (see the top of this file) and returns
  // ExecuteCmd's result. `in` or `out` null or not a value list, or no
  // command in `in`: GXE_NOTAVAILABLE.
  HRESULT Execute(unsigned long flags, IGXObject* in, IGXObject* out, IGXObject* extra,
                  unsigned long b, unsigned long c, unsigned long d, IGXObject* context,
                  IGXObject* request) override;

  // The base version, which every override ends in for what it does not
  // handle (and for 100 and 110 after handling them): `in`, `out` or
  // `context` null, or the owner gone: GXE_NOTAVAILABLE. Reload (10, specific),
  // records (90, an object without records adds none), set (100), get (110)
  // and statistics (140) answer 0: the class has done its part. Any other
  // command: GXE_NOTAVAILABLE.
  virtual HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in,
                             IGXValList* out, IGXContext* context);
  // Declares a service relation; 0, or GXE_OUTOFMEMORY when it cannot be kept.
  virtual HRESULT AddRel(const GUID& client, const GUID& service, unsigned long number,
                         const char* text);

 protected:
  virtual ~GXAdmin();

 public:
  // Called by the owner before it goes; from then on ExecuteCmd answers GXE_NOTAVAILABLE.
  void DetachOwner();
  IGXObject* Owner() const { return m_owner.load(std::memory_order_acquire); }
  // Names the owner's reference count, so that HoldOwner takes a reference
  // only while the owner is alive. Without it HoldOwner calls the owner's
  // AddRef, which is sound only while the owner outlives every call.
  void SetOwnerCount(GXBasic* count);
  // The owner with one reference for the call, or empty when it is gone (or
  // going): a command that runs on it keeps it alive until it returns.
  GXPtr<IGXObject> HoldOwner() const;
  IGXContext* Context() const { return m_context; }
  const std::string& Name() const { return m_name; }
  const std::string& Description() const { return m_description; }
  std::vector<GXAdminRelation> Relations() const;

 private:
  GXBasic m_ref;
  std::string m_name;
  std::string m_description;
  std::atomic<IGXObject*> m_owner;
  GXBasic* m_ownerCount = nullptr;  // guarded by m_ownerMutex, like the detaching of the owner
  mutable std::mutex m_ownerMutex;
  IGXContext* m_context;
  mutable std::mutex m_relMutex;
  std::vector<GXAdminRelation> m_relations;
};

// The owner's handle on its administration object: makes it (null when memory
// runs out; QueryInterface tables skip a null entry), and at the owner's end
// detaches the owner and drops the owner's reference, so a caller still
// holding the object gets GXE_NOTAVAILABLE instead of a dangling owner.
template <class Admin = GXAdmin>
class GXOwnedAdmin {
 public:
  template <class... Args>
  explicit GXOwnedAdmin(Args&&... args) : m_admin(new (std::nothrow) Admin(std::forward<Args>(args)...)) {}
  GXOwnedAdmin(const GXOwnedAdmin&) = delete;
  GXOwnedAdmin& operator=(const GXOwnedAdmin&) = delete;
  ~GXOwnedAdmin() {
    if (!m_admin) return;
    m_admin->DetachOwner();
    m_admin->Release();
  }

  Admin* get() const { return m_admin; }
  Admin* operator->() const { return m_admin; }
  explicit operator bool() const { return m_admin != nullptr; }

 private:
  Admin* m_admin;
};
