#include "ext_manager.h"

#include <algorithm>
#include <cstring>

#include "gx/admin_codec.h"
#include "gx/log_args.h"
#include "gx/value.h"

namespace {

std::string CodeText(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

// Command 10: the tree packed into "outbuf", or into a new buffer put into
// `out` under "outbuf" when the caller's is too small. A tree beyond the
// 16-bit length gives GXE_NOTAVAILABLE and writes nothing.
HRESULT PackCommand(GXExtensionManager& module, IGXValList* in, IGXValList* out, IGXContext*) {
  GXPtr<IGXBuffer> buffer;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_OUTBUF, buffer.put()); hr != GX_OK) return hr;
  GXPtr<IGXContext> context = module.Context();
  std::vector<uint8_t> packed;
  HRESULT result = GX_OK;
  if (GXPtr<IGXGDSKey> root = GXExtOpenTree(context.get())) {
    result = GXExtPackTree(root.get(), &packed);
    if (packed.empty()) return result;
  } else {
    packed = {0, 4, 0, 0, 0, 0};  // no tree: no extensions
  }
  if (packed.size() > buffer->GetSize() || !buffer->GetAddress()) {
    buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    if (!buffer) return GXE_OUTOFMEMORY;
    if (HRESULT hr = buffer->Alloc(static_cast<unsigned long>(packed.size())); hr != GX_OK) return hr;
    if (HRESULT hr = GXAdminSetBuffer(out, GXADMIN_OUTBUF, buffer.get()); hr != GX_OK) return hr;
  }
  std::memcpy(buffer->GetAddress(), packed.data(), packed.size());
  return result;
}

// Command 510: the load pass again.
HRESULT ReloadCommand(GXExtensionManager& module, IGXValList*, IGXValList*, IGXContext*) {
  return module.LoadExtensions();
}

using ExtAdmin = GXCommandAdmin<GXExtensionManager>;
constexpr ExtAdmin::Command kCommands[] = {
    // command          specific  pass on  handler
    {GX_EXTCMD_PACK, true, false, &PackCommand},
    {GX_EXTCMD_RELOAD, true, false, &ReloadCommand},
};

}  // namespace

GXExtensionManager::GXExtensionManager() : GXModuleBase(kExtensionManagerSurface) {
  auto* admin = new (std::nothrow) ExtAdmin("Extension Manager", "provides extension manager services", Self(), this,
                                            {kExtensionCommands, kCommands});
  if (admin) admin->AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging");
  UseAdmin(admin);
}

HRESULT GXExtensionManager::Init(IGXObject* argument) {
  GXModuleBase::Init(argument);
  if (Context()) LoadExtensions();
  return GX_OK;
}

template <class... Args>
void GXExtensionManager::Log(unsigned long id, const Args&... args) {
  GXLogMsg(EventLog().get(), MsgDB(), id, GX_SEV_INFO, 1, args...);
}

HRESULT GXExtensionManager::LoadExtensions() {
  std::lock_guard<std::recursive_mutex> pass(m_pass);
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;
  GXPtr<IGXGDSKey> root = GXExtOpenTree(context.get());
  if (!root) return GXE_GDS_NOTFOUND;
  unsigned long priorities = kDefaultLoadPriorities;
  if (GXGDSGetKeyValueLong(root.get(), kExtLoadPrioritiesRow.name, &priorities) != GX_OK)
    priorities = kDefaultLoadPriorities;

  // Every service once, in enumeration order, then sorted stably by its
  // priority: the order of one pass per priority, without reading the tree
  // once per priority (NUM_LOAD_PRIORITIES comes from the configuration).
  std::vector<Service> services;
  const GXExtSubKeys extensions = GXExtListSubKeys(root.get());
  for (const std::string& name : extensions.tooLong) Log(GXM_EXT_FAILED, name, "the extension name is over 127 characters");
  for (const std::string& extName : extensions.names) {
    GXPtr<IGXGDSKey> extension;
    if (root->GetSubKey(extName.c_str(), extension.put()) != GX_OK || !extension) continue;
    const GXExtSubKeys names = GXExtListSubKeys(extension.get());
    for (const std::string& name : names.tooLong) Log(GXM_EXT_FAILED, name, "the service name is over 127 characters");
    for (const std::string& name : names.names) {
      Service service{name, {}, 0};
      if (extension->GetSubKey(name.c_str(), service.key.put()) != GX_OK || !service.key) continue;
      if (GXGDSGetKeyValueLong(service.key.get(), kExtLoadPriorityRow.name, &service.priority) != GX_OK)
        service.priority = 0;
      if (service.priority < priorities) services.push_back(std::move(service));
    }
  }
  std::stable_sort(services.begin(), services.end(),
                   [](const Service& a, const Service& b) { return a.priority < b.priority; });
  HRESULT result = GX_OK;
  for (const Service& service : services) result = LoadService(context.get(), service);
  return result;
}

HRESULT GXExtensionManager::LoadService(IGXContext* context, const Service& service) {
  // For this engine: one ENGINES sub-key names its ID.
  GXPtr<IGXGDSKey> engine = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(context));
  unsigned long id = 0;
  if (!engine || GXGDSGetKeyValueLong(engine.get(), "ID", &id) != GX_OK) return GX_OK;
  GXPtr<IGXGDSKey> engines;
  if (service.key->GetSubKey("ENGINES", engines.put()) != GX_OK || !engines) return GX_OK;
  bool mine = false;
  for (const std::string& name : GXExtListSubKeys(engines.get()).names) {
    uint32_t number = 0;
    if (!GXExtEngineNumber(name, &number)) {
      Log(GXM_EXT_FAILED, service.name, "the engine name " + name + " is not a decimal number");
      continue;
    }
    if (number == id) mine = true;
  }
  if (!mine) return GX_OK;

  GXPtr<IGXModuleServiceLoader> loader;
  if (HRESULT hr = GXContextGetObject(context, GX_SERVICELOADER_NAME, IID_IGXModuleServiceLoader, loader.put_void()))
    return hr;
  if (!loader) return GXE_NOTAVAILABLE;

  // Present already when one of its context names is registered.
  GXPtr<IGXGDSKey> contextNames;
  if (service.key->GetSubKey("CONTEXT_NAMES", contextNames.put()) == GX_OK && contextNames) {
    const GXExtSubKeys names = GXExtListSubKeys(contextNames.get());
    if (!names.tooLong.empty()) {
      // A name that cannot be asked for: whether the service is present is
      // unknown, so it is not loaded (perhaps a second time).
      Log(GXM_EXT_FAILED, service.name, "the context name " + names.tooLong.front() + " is over 127 characters");
      return GXE_NOTAVAILABLE;
    }
    for (const std::string& name : names.names) {
      char loaded = 0;
      loader->CheckIfLoaded(const_cast<char*>(name.c_str()), &loaded);
      if (loaded) {
        Log(GXM_EXT_PRESENT, service.name);
        return GX_OK;
      }
    }
  }

  unsigned long enabled = 0;
  if (GXGDSGetKeyValueLong(service.key.get(), kExtEnabledRow.name, &enabled) != GX_OK) enabled = 0;
  if (!enabled) {
    Log(GXM_EXT_DISABLED, service.name);
    return GX_OK;
  }
  // A class id that is missing or does not read: nothing loaded, nothing said.
  char text[GX_EXT_NAME_MAX + 1] = {};
  if (HRESULT hr = GXGDSGetKeyValueString(service.key.get(), "GUID", text, sizeof text)) return hr;
  GUID classId{};
  if (HRESULT hr = GXStringToGUID(text, &classId)) return hr;
  const HRESULT hr = loader->LoadService(classId);
  if (hr == GX_OK) Log(GXM_EXT_LOADED, service.name);
  else Log(GXM_EXT_FAILED, service.name, CodeText(hr));
  return hr;
}
