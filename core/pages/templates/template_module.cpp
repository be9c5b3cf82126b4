// GXTemplateModule: the object, its start and stop, its settings, its
// messages. Loading is in template_module_load.cpp, evaluation in
// template_module_eval.cpp.
#include "template_module.h"
#include "template_messages.h"

#include "gx/context_functions.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "template_settings.h"

GXTemplateModule::GXTemplateModule() : GXModuleBase(kTemplateSurface) {
  mutex_init(&m_settingsMutex);
  UseAdmin(GXCreateTemplateModuleAdmin(this));
}

GXTemplateModule::~GXTemplateModule() {
  m_cache.Purge();
  mutex_destroy(&m_settingsMutex);
}

IUnknown* GXTemplateModule::Face(const GUID& iid) {
  if (iid == IID_IGXEvalTemplate) return static_cast<IGXEvalTemplate*>(this);
  if (iid == IID_IGXEvalTemplateTile) return static_cast<IGXEvalTemplateTile*>(this);
  return nullptr;
}

HRESULT GXTemplateModule::Start(IGXContext*) {
  m_cache.Open();
  ReloadSettings();
  return GX_OK;
}

// The context holds the module under its three names, so holding it beyond
// the last Uninit would keep both alive; so would a template cached after
// it (each holds the module). A load after the stop is served uncached.
void GXTemplateModule::Stop() {
  m_cache.Close();
}

void GXTemplateModule::ReloadSettings() {
  const GXSettingRow* path = GXFindTemplateSetting(GX_TMPL_SETTING_SEARCHPATH);
  char text[GX_TMPL_SEARCHPATH_MAX + 1] = {};
  // A value too long for the limit is refused as a whole rather than cut
  // into a wrong directory.
  GXPtr<IGXContext> context = Context();
  if (GXGDSCurrentGetString(context.get(), path->path, path->name, text, sizeof text, "") != GX_OK) text[0] = '\0';
  GXTemplateLimits limits;
  ReadLimit(context.get(), kTemplateTileMinMax, &limits.tileMinMax);
  ReadLimit(context.get(), kTemplateTagEvaluations, &limits.tagEvaluations);
  ReadLimit(context.get(), kTemplateOutputBytes, &limits.outputBytes);
  std::shared_ptr<const GXFileSearch> search[2];
  for (bool confined : {false, true}) {
    auto options = std::make_shared<GXFileSearch>();
    options->directories = GXSplitSearchPath(text);
    options->confined = confined;
    search[confined] = std::move(options);
  }
  GXMutexGuard lock(m_settingsMutex);
  m_search[0] = std::move(search[0]);
  m_search[1] = std::move(search[1]);
  m_limits = limits;
  // Searches of the old settings are compared by address, which the new
  // ones may take over.
  m_searched.Clear();
}

// A budget value; absent or 0 keeps the default.
template <typename Number>
void GXTemplateModule::ReadLimit(IGXContext* context, const GXSettingRow& row, Number* limit) const {
  unsigned long value = 0;
  if (GXGDSCurrentGetLong(context, row.path, row.name, &value, 0) == GX_OK && value != 0)
    *limit = static_cast<Number>(value);
}

GXTemplateLimits GXTemplateModule::Limits() const {
  GXMutexGuard lock(m_settingsMutex);
  return m_limits;
}

std::shared_ptr<const GXFileSearch> GXTemplateModule::Search(bool confined) const {
  {
    GXMutexGuard lock(m_settingsMutex);
    if (m_search[confined]) return m_search[confined];
  }
  // Before the settings were first read: no search path.
  auto options = std::make_shared<GXFileSearch>();
  options->confined = confined;
  return options;
}

HRESULT GXTemplateModule::Purge() {
  m_cache.Purge();
  m_searched.Clear();
  return GX_OK;
}

namespace {

// A page that cannot be made is the operator's to look at; the rest is
// information.
long SeverityOf(unsigned long id) {
  switch (id) {
    case GXMSG_TMPL_NOTFOUND:
    case GXMSG_TMPL_PATHREFUSED:
    case GXMSG_TMPL_NOPATH:
    case GXMSG_TMPL_TOOMUCHWORK: return GX_SEV_WARNING;
    case GXMSG_TMPL_NOMEMORY: return GX_SEV_ERROR;
    default: return GX_SEV_INFO;
  }
}

}  // namespace

void GXTemplateModule::LogTemplateMessage(unsigned long id, const char* argument) {
  GXPtr<IGXEventLog> log = EventLog();
  if (!log) return;
  if (argument)
    GXLogMsg(log.get(), MsgDB(), id, SeverityOf(id), 0, argument);
  else
    GXLogMsg(log.get(), MsgDB(), id, SeverityOf(id), 0);
}
