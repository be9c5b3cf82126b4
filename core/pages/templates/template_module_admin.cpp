// The template module's administration object: its command rows
// (kTemplateCommands) bound to their handlers.
#include <string>
#include <vector>

#include "gx/admin_codec.h"
#include "gx/admin_commands.h"
#include "gx/bigendian.h"
#include "gx/gds.h"
#include "template_module.h"
#include "template_settings.h"

namespace {

using Admin = GXCommandAdmin<GXTemplateModule>;

// Each value is written to the configuration as its callback runs, and nothing here takes it back:
// a refusal further on leaves the values stored before it in place.
HRESULT SetValues(GXTemplateModule& module, IGXValList* in, IGXValList*, IGXContext* context) {
  uint8_t flag = 0;  // not read: the values always go to the configuration
  return GXAdminDecodeSetText(in, &flag, [&](uint16_t id, const std::string& text) -> HRESULT {
    const GXSettingRow* value = GXFindTemplateSetting(id);
    // The length is checked before storing because ReloadSettings drops a path that does not fit
    // its buffer and would then go on with no search path at all.
    if (!value || text.size() > static_cast<size_t>(value->max)) return GXE_NOTAVAILABLE;
    if (HRESULT hr = GXGDSCurrentSetString(context, value->path, value->name, text.c_str()); hr != GX_OK) return hr;
    // Only a new search path takes effect at once, and it brings the budget values along, since
    // ReloadSettings reads them all. Another row stored here leaves the module's values in use as
    // they are until the next reload.
    if (id == GX_TMPL_SETTING_SEARCHPATH) module.ReloadSettings();
    return GX_OK;
  });
}

HRESULT GetValues(GXTemplateModule&, IGXValList* in, IGXValList*, IGXContext* context) {
  uint8_t flag = 0;  // not read: the configured value is always returned
  return GXAdminEncodeGetText(in, &flag, [&](uint16_t id, std::string* text) -> HRESULT {
    const GXSettingRow* value = GXFindTemplateSetting(id);
    if (!value) return GXE_NOTAVAILABLE;
    char read[512] = {};  // the longest row and its terminator
    HRESULT hr = GXGDSCurrentGetString(context, value->path, value->name, read, sizeof read, "");
    if (hr == GXE_GDS_NOTFOUND) hr = GX_OK;  // absent: the empty text
    if (hr == GX_OK) *text = read;
    return hr;
  });
}

HRESULT Statistics(GXTemplateModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  return GXAdminEncodeStats(in, [&module](uint16_t id, int32_t* value) -> HRESULT {
    // Id 10 counts the files read and put into the cache; cache hits and buffer templates do not
    // raise it. Id 20 is the number of entries now.
    if (id == 10) *value = static_cast<int32_t>(module.LoadCount());
    else if (id == 20) *value = static_cast<int32_t>(module.CachedCount());
    else return GXE_NOTAVAILABLE;
    return GX_OK;
  });
}

HRESULT Purge(GXTemplateModule& module, IGXValList*, IGXValList*, IGXContext*) { return module.Purge(); }

HRESULT ListCacheKeys(GXTemplateModule& module, IGXValList* in, IGXValList*, IGXContext*) {
  GXPtr<IGXBuffer> outbuf;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_OUTBUF, outbuf.put()); hr != GX_OK) return hr;
  uint8_t* data = outbuf->GetAddress();
  const size_t size = data ? outbuf->GetSize() : 0;
  // Six bytes hold the two headers. A null address counts as size 0 and ends here too, so size - 6
  // below cannot wrap around.
  if (size < 6) return GXE_NOTAVAILABLE;
  const std::vector<std::string> keys = module.CacheKeys();
  gx::be::Writer out(data + 6, size - 6);
  for (const std::string& key : keys)
    if (!out.bytes(key.c_str(), key.size() + 1)) return GXE_NOTAVAILABLE;  // no room: the headers stay unwritten
  // The length covers what follows it, the four-byte count and the keys with their terminators:
  // one key of 6 characters writes 7 bytes, so the length is 11 and the count 1.
  gx::be::put16(data, static_cast<uint16_t>(out.written(data + 6) + 4));
  gx::be::put32(data + 2, static_cast<uint32_t>(keys.size()));
  return GX_OK;
}

// Clears the remembered searches with the settings, but leaves the cached templates; Purge drops
// both.
HRESULT Reload(GXTemplateModule& module, IGXValList*, IGXValList*, IGXContext*) {
  module.ReloadSettings();
  return GX_OK;
}

constexpr Admin::Command kCommands[] = {
    // command             specific  pass on  handler
    {510, true, false, &Purge},
    {520, true, false, &ListCacheKeys},
    {GXADMIN_CMD_RELOAD, true, true, &Reload},
    {GXADMIN_CMD_STATS, false, false, &Statistics},
    {GXADMIN_CMD_SET, false, true, &SetValues},
    {GXADMIN_CMD_GET, false, true, &GetValues},
};

}  // namespace

GXAdmin* GXCreateTemplateModuleAdmin(GXTemplateModule* module) {
  Admin* admin =
      new (std::nothrow) Admin("Module Template Basic", "provides template services",
                               static_cast<IGXModuleTemplate*>(module), module, {kTemplateCommands, kCommands});
  if (admin) admin->AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging");
  return admin;
}
