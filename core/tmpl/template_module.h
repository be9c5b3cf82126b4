// GXTemplateModule: the template module (libtemplates). Its first Init
// registers, in the context:
//
//   "IID_IGXModuleTemplate"    the module (loading and creating templates)
//   "IID_IGXEvalTemplate"      evaluating a template into a stream
//   "IID_IGXEvalTemplateTile"  the same, with tile markup
//
// loads the message database "gxtemplate", reads the settings below and
// asks the context for the event log through the module's holder.
//
// Settings (below the instance key; absent means none):
//   TEMPLATE\PATH   text, at most 499 characters: directories separated by ';'
//   TEMPLATE\TileMinMax, TEMPLATE\MaxTagEvaluations, TEMPLATE\MaxOutputBytes
//                   numbers, the budget of one generation (gx/template.h);
//                   absent or 0: 10000, 10000000 and 268435456
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "gx/admin.h"
#include "gx/basic.h"
#include "gx/context.h"
#include "gx/eventlog.h"
#include "gx/holder.h"
#include "gx/module_glue.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/sync.h"
#include "gx/template_module.h"
#include "template_cache.h"
#include "template_file_search.h"
#include "template_module_admin.h"
#include "template_owner.h"

class GXTemplateModule final : public IGXModuleTemplate,
                               public IGXEvalTemplate,
                               public IGXEvalTemplateTile,
                               public GXTemplateOwner {
 public:
  GXTemplateModule();

  // IUnknown, IGXObject, IGXModule, IGXModuleTemplate: the module;
  // IGXEvalTemplate, IGXEvalTemplateTile: those faces; IGXEventLogClient: the
  // holder; IGXAdmin: the administration object (cfdll codes).
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT Init(IGXObject* context) override;
  // The last Uninit empties the cache.
  HRESULT Uninit(IGXObject* context) override;
  HRESULT Load(const char* path, const char* charset, IGXTemplate** out) override;
  HRESULT LoadFromBuffer(unsigned long flags, unsigned char* buffer, unsigned long length,
                         IGXTemplate** out) override;
  HRESULT CreateTemplate(unsigned long flags, IGXTemplate** out) override;
  virtual HRESULT SetEventLog(IGXObject* log);
  virtual HRESULT GetEventLog(IGXObject** out);
  virtual HRESULT Purge();

  HRESULT EvalTemplate(const char* path, IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                       IGXValList* options) override;
  HRESULT EvalTemplateBuffer(unsigned char* buffer, unsigned long length, IGXTemplateData* data,
                             IGXTemplateMap* map, IGXStream* stream, IGXValList* options) override;
  HRESULT EvalTemplateTile(const char* path, IGXTemplateData* data, IGXTemplateMap* map,
                           IGXStream* stream, IGXValList* options) override;
  HRESULT EvalTemplateTileBuffer(unsigned char* buffer, unsigned long length, IGXTemplateData* data,
                                 IGXTemplateMap* map, IGXStream* stream, IGXValList* options) override;

  // GXTemplateOwner: includes load through the cache; names from template
  // data must stay below the search path.
  HRESULT LoadIncluded(const char* path, const char* charset, bool fromData, IGXTemplate** out) override;
  void LogTemplateMessage(unsigned long id, const char* argument) override;
  GXTemplateLimits Limits() const override;

  // Reads TEMPLATE\PATH again.
  void ReloadSettings();
  uint32_t InitCount() const { return m_initCount; }
  uint32_t LoadCount() const { return m_loadCount.load(); }
  size_t CachedCount() const { return m_cache.Size(); }
  std::vector<std::string> CacheKeys() const { return m_cache.Keys(); }
  GXPtr<IGXEventLog> EventLog() const { return m_eventLog.Get(); }
  IGXMsgDB* MsgDB() const { return m_msgDB.get(); }

 private:
  ~GXTemplateModule();
  void Start(IGXObject* initArgument);
  GXTemplateSearch Search(bool confined) const;
  template <typename Number>
  void ReadLimit(const char* name, Number* limit) const;
  // The cached load behind Load and LoadIncluded.
  HRESULT LoadFile(const char* path, const char* charset, bool confined, IGXTemplate** out);
  HRESULT ReadIntoCache(const std::string& key, const GXTemplateFile& file, IGXNLSEnvironment* environment,
                        IGXTemplate** out);
  enum class Markup { none, tiles };
  HRESULT Evaluate(const char* path, unsigned char* buffer, unsigned long length, IGXTemplateData* data,
                   IGXTemplateMap* map, IGXStream* stream, IGXValList* options, Markup markup);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXContext> m_context;
  GXPtr<IGXMsgDB> m_msgDB;
  uint32_t m_initCount = 0;  // the engine's loader calls Init and Uninit from one thread
  std::atomic<uint32_t> m_loadCount{0};
  GXTemplateCache m_cache;
  mutable mutex_t m_settingsMutex;
  std::string m_searchPath;  // TEMPLATE\PATH as read
  GXTemplateLimits m_limits;  // TEMPLATE\TileMinMax, MaxTagEvaluations, MaxOutputBytes
  mutex_t m_eventLogMutex;
  GXServiceSlot<IGXEventLog> m_eventLog{IID_IGXEventLog, m_eventLogMutex};
  GXHolder<GXTemplateModule, IGXEventLogClient, &GXTemplateModule::SetEventLog, &GXTemplateModule::GetEventLog>
      m_elc{this};
  GXOwnedAdmin<GXTemplateModuleAdmin> m_admin{this, nullptr};
};
