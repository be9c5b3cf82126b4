// GXAdmin: the base administration object.
#include "gx/admin.h"
#include "gx/gds.h"

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/results.h"

namespace {

// A command and the flags it carries, as Execute finds it in the input list.
struct AdminCommand {
  const char* name;
  unsigned long flags;
};

// In the order they are looked for: the most specific form wins.
constexpr AdminCommand kCommandValues[] = {
    {GXADMIN_SPECCMDEXT, GXADMIN_FLAG_SPECIFIC | GXADMIN_FLAG_EXTENDED},
    {GXADMIN_SPECCMD, GXADMIN_FLAG_SPECIFIC},
    {GXADMIN_GENCMD, 0},
};

bool HasValue(IGXValList* list, const char* name) {
  uint16_t type = 0;
  GXVALUE value{};
  return GXGetValList(list, name, &type, &value) == GX_OK;
}

// Finds the command; false when the list names none.
bool FindCommand(IGXValList* in, unsigned long* command, unsigned long* flags) {
  for (const AdminCommand& c : kCommandValues) {
    int32_t number = 0;
    if (GXGetValListInt(in, c.name, &number) != GX_OK) continue;
    *command = static_cast<uint32_t>(number);
    *flags = c.flags;
    if (HasValue(in, GXADMIN_SCOPE)) *flags |= GXADMIN_FLAG_SCOPE;
    return true;
  }
  return false;
}

bool IsSharedCommand(unsigned long command, unsigned long flags) {
  if (flags & GXADMIN_FLAG_SPECIFIC) return command == GXADMIN_CMD_RELOAD;
  return command == GXADMIN_CMD_RECORDS || command == GXADMIN_CMD_SET ||
         command == GXADMIN_CMD_GET || command == GXADMIN_CMD_STATS;
}

}  // namespace

GXAdmin::GXAdmin(const char* name, const char* description, IGXObject* owner, IGXContext* context)
    : m_name(name ? name : ""),
      m_description(description ? description : ""),
      m_owner(owner),
      m_context(context) {}

GXAdmin::~GXAdmin() = default;

HRESULT GXAdmin::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXAdmin, this}});
}

unsigned long GXAdmin::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXAdmin::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXAdmin::Execute(unsigned long, IGXObject* in, IGXObject* out, IGXObject*, unsigned long,
                         unsigned long, unsigned long, IGXObject* context, IGXObject*) {
  if (!in || !out) return GXE_NOTAVAILABLE;
  // The owner first: the context given at construction is the owner's, and
  // lives only as long as the owner does.
  GXPtr<IGXObject> owner = HoldOwner();
  if (!owner) return GXE_NOTAVAILABLE;
  GXPtr<IGXValList> inList = GXPtr<IGXObject>::Share(in).as<IGXValList>(IID_IGXValList);
  GXPtr<IGXValList> outList = GXPtr<IGXObject>::Share(out).as<IGXValList>(IID_IGXValList);
  if (!inList || !outList) return GXE_NOTAVAILABLE;

  GXPtr<IGXContext> ctx = GXPtr<IGXObject>::Share(context).as<IGXContext>(IID_IGXContext);
  if (!ctx) ctx = GXPtr<IGXContext>::Share(m_context);

  unsigned long command = 0;
  unsigned long flags = 0;
  if (!FindCommand(inList.get(), &command, &flags)) return GXE_NOTAVAILABLE;
  // The administration server may have changed the configuration just
  // before it sent the command: look at the file now rather than at the
  // next periodic check.
  GXGDSRefresh();
  return ExecuteCmd(command, flags, inList.get(), outList.get(), ctx.get());
}

void GXAdmin::DetachOwner() {
  std::lock_guard lock(m_ownerMutex);
  m_owner.store(nullptr, std::memory_order_release);
  m_ownerCount = nullptr;
}

void GXAdmin::SetOwnerCount(GXBasic* count) {
  std::lock_guard lock(m_ownerMutex);
  m_ownerCount = count;
}

GXPtr<IGXObject> GXAdmin::HoldOwner() const {
  std::lock_guard lock(m_ownerMutex);
  IGXObject* owner = m_owner.load(std::memory_order_acquire);
  if (!owner) return {};
  if (m_ownerCount) return m_ownerCount->TryIncrRefCount() ? GXPtr<IGXObject>::Adopt(owner) : GXPtr<IGXObject>();
  return GXPtr<IGXObject>::Share(owner);
}

HRESULT GXAdmin::ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in,
                            IGXValList* out, IGXContext* context) {
  if (!in || !out || !context || !Owner()) return GXE_NOTAVAILABLE;
  return IsSharedCommand(command, flags) ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXAdmin::AddRel(const GUID& client, const GUID& service, unsigned long number,
                        const char* text) {
  try {
    std::lock_guard lock(m_relMutex);
    m_relations.push_back({client, service, number, text ? text : ""});
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

std::vector<GXAdminRelation> GXAdmin::Relations() const {
  std::lock_guard lock(m_relMutex);
  return m_relations;
}
