// GXTemplateModule: the object, its Init and Uninit, its settings, its event
// log. Loading is in template_module_load.cpp, evaluation in
// template_module_eval.cpp.
#include "template_module.h"

#include "gx/context_functions.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "template_settings.h"

namespace {
constexpr const char* kMsgDBName = "gxtemplate";
}  // namespace

GXTemplateModule::GXTemplateModule() {
  mutex_init(&m_settingsMutex);
  mutex_init(&m_eventLogMutex);
}

GXTemplateModule::~GXTemplateModule() {
  while (m_initCount > 0) Uninit(nullptr);
  m_elc.Detach();
  m_eventLog.Set(nullptr);
  m_context.reset();
  m_msgDB.reset();
  m_cache.Purge();
  mutex_destroy(&m_settingsMutex);
}

HRESULT GXTemplateModule::QueryInterface(const GUID& iid, void** out) {
  auto* module = static_cast<IGXModuleTemplate*>(this);
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, module},
                       {&IID_IGXObject, module},
                       {&IID_IGXModule, module},
                       {&IID_IGXModuleTemplate, module},
                       {&IID_IGXEvalTemplate, static_cast<IGXEvalTemplate*>(this)},
                       {&IID_IGXEvalTemplateTile, static_cast<IGXEvalTemplateTile*>(this)},
                       {&IID_IGXEventLogClient, &m_elc},
                       {&IID_IGXAdmin, static_cast<IGXAdmin*>(m_admin.get())}},
                      GX_CFDLL_CODES);
}

unsigned long GXTemplateModule::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXTemplateModule::Init(IGXObject* context) {
  if (m_initCount == 0) Start(context);
  ++m_initCount;
  return GX_OK;
}

// The last Uninit also lets the context go: the context holds the module
// under its three names, so holding it beyond that would keep both alive.
HRESULT GXTemplateModule::Uninit(IGXObject*) {
  if (m_initCount > 0) --m_initCount;
  if (m_initCount == 0) {
    Purge();
    m_context.reset();
  }
  return GX_OK;
}

// Failures here are not reported: the module then works without the piece
// that is missing.
void GXTemplateModule::Start(IGXObject* initArgument) {
  m_context = GXPtr<IGXContext>::Adopt(GXGetContext(initArgument));
  if (!m_context) return;
  IGXContext* context = m_context.get();
  context->SetObject(GX_TEMPLATE_MODULE_NAME, 0, 0, 0, static_cast<IGXModuleTemplate*>(this), 0, 0, 0);
  context->SetObject(GX_EVAL_TEMPLATE_NAME, 0, 0, 0, static_cast<IGXEvalTemplate*>(this), 0, 0, 0);
  context->SetObject(GX_EVAL_TEMPLATE_TILE_NAME, 0, 0, 0, static_cast<IGXEvalTemplateTile*>(this), 0, 0, 0);
  IGXMsgDB* db = nullptr;
  if (GXLoadMsgDB(context, kMsgDBName, 0, &db) == GX_OK) {
    m_msgDB = GXPtr<IGXMsgDB>::Adopt(db);
    GXUnloadMsgDB(context, kMsgDBName);  // the handle stays valid
  }
  ReloadSettings();
  GXUseContext(static_cast<IGXModuleTemplate*>(this), context, "IID_IGXEventLog", &IID_IGXEventLogClient);
}

void GXTemplateModule::ReloadSettings() {
  const GXTemplateSetting* path = GXFindTemplateSetting(GX_TMPL_SETTING_SEARCHPATH);
  char text[GX_TMPL_SEARCHPATH_MAX + 1] = {};
  // A value too long for the limit is refused as a whole rather than cut
  // into a wrong directory.
  if (GXGDSCurrentGetString(m_context.get(), path->key, path->name, text, sizeof text, "") != GX_OK)
    text[0] = '\0';
  GXTemplateLimits limits;
  ReadLimit("TileMinMax", &limits.tileMinMax);
  ReadLimit("MaxTagEvaluations", &limits.tagEvaluations);
  ReadLimit("MaxOutputBytes", &limits.outputBytes);
  GXMutexGuard lock(m_settingsMutex);
  m_searchPath = text;
  m_limits = limits;
}

// A budget value below the key of the search path; absent or 0 keeps the default.
template <typename Number>
void GXTemplateModule::ReadLimit(const char* name, Number* limit) const {
  const GXTemplateSetting* path = GXFindTemplateSetting(GX_TMPL_SETTING_SEARCHPATH);
  unsigned long value = 0;
  if (GXGDSCurrentGetLong(m_context.get(), path->key, name, &value, 0) == GX_OK && value != 0)
    *limit = static_cast<Number>(value);
}

GXTemplateLimits GXTemplateModule::Limits() const {
  GXMutexGuard lock(m_settingsMutex);
  return m_limits;
}

GXTemplateSearch GXTemplateModule::Search(bool confined) const {
  GXMutexGuard lock(m_settingsMutex);
  return {GXSplitSearchPath(m_searchPath), confined};
}

HRESULT GXTemplateModule::SetEventLog(IGXObject* log) { return m_eventLog.Set(log); }

HRESULT GXTemplateModule::GetEventLog(IGXObject** out) { return m_eventLog.GetObject(out); }

HRESULT GXTemplateModule::Purge() {
  m_cache.Purge();
  return GX_OK;
}

void GXTemplateModule::LogTemplateMessage(unsigned long id, const char* argument) {
  GXPtr<IGXEventLog> log = m_eventLog.Get();
  if (!log) return;
  if (argument)
    GXLogMsgEL(log.get(), m_msgDB.get(), id, 1, 0, GX_MSGARG_STRING, argument, GX_MSGARG_END);
  else
    GXLogMsgEL(log.get(), m_msgDB.get(), id, 1, 0, GX_MSGARG_END);
}
