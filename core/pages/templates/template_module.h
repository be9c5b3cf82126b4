// GXTemplateModule: the template module (libtemplates).
//
// Settings (below the instance key; absent means none):
//   TEMPLATE\PATH   text, at most 499 characters: directories separated by ';'
//   TEMPLATE\TileMinMax, TEMPLATE\MaxTagEvaluations, TEMPLATE\MaxOutputBytes
//                   numbers, the budget of one generation (gx/template.h);
//                   absent or 0: 10000, 10000000 and 268435456
// Administration commands: template_module_admin.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gx/eval.h"
#include "gx/kept_object.h"
#include "gx/module_base.h"
#include "gx/template_module.h"
#include "template_cache.h"
#include "template_file_search.h"
#include "template_owner.h"
#include "template_search_memo.h"
#include "template_settings.h"

class GXTemplateModule;
// The module's administration object (template_module_admin.cpp), with one
// reference for the module; null when memory runs out.
GXAdmin* GXCreateTemplateModuleAdmin(GXTemplateModule* module);

// Registered at the first Init: the module (loading and creating templates)
// and its two evaluation faces. The first Init then reads the settings; the
// last Uninit empties the cache and lets the context go.
inline constexpr GXModuleName kTemplateNames[] = {
    {GX_TEMPLATE_MODULE_NAME, &IID_IGXModuleTemplate},
    {GX_EVAL_TEMPLATE_NAME, &IID_IGXEvalTemplate},            // evaluating a template into a stream
    {GX_EVAL_TEMPLATE_TILE_NAME, &IID_IGXEvalTemplateTile},   // the same, with tile markup
};
inline constexpr GXModuleSurface kTemplateSurface{
    .ownIid = &IID_IGXModuleTemplate,
    .names = kTemplateNames,
    .msgDB = "gxtemplate",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,  // its administration object ("Module Template Basic") has its own commands
    .settings = kTemplateSettings,
    .commands = kTemplateCommands,
};

class GXTemplateModule final : public GXModuleBase<IGXModuleTemplate>,
                               public IGXEvalTemplate,
                               public IGXEvalTemplateTile,
                               public GXTemplateOwner {
 public:
  GXTemplateModule();

  // One count for the module, its faces and the templates it made.
  unsigned long AddRef() override { return GXModuleBase::AddRef(); }
  unsigned long Release() override { return GXModuleBase::Release(); }
  HRESULT QueryInterface(const GUID& iid, void** out) override { return GXModuleBase::QueryInterface(iid, out); }

  HRESULT Load(const char* path, const char* charset, IGXTemplate** out) override;
  HRESULT LoadFromBuffer(unsigned long flags, unsigned char* buffer, unsigned long length,
                         IGXTemplate** out) override;
  HRESULT CreateTemplate(unsigned long flags, IGXTemplate** out) override;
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
  uint32_t LoadCount() const { return m_loadCount.load(); }
  size_t CachedCount() const { return m_cache.Size(); }
  std::vector<std::string> CacheKeys() const { return m_cache.Keys(); }

 private:
  ~GXTemplateModule() override;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;
  IUnknown* Face(const GUID& iid) override;
  // The search options of the search path as last read, confined or not.
  std::shared_ptr<const GXFileSearch> Search(bool confined) const;
  template <typename Number>
  void ReadLimit(IGXContext* context, const GXSettingRow& row, Number* limit) const;
  // The cached load behind Load and LoadIncluded.
  HRESULT LoadFile(const char* path, const char* charset, bool confined, IGXTemplate** out);
  HRESULT ReadIntoCache(const std::string& key, const GXTemplateFile& file, IGXNLSEnvironment* environment,
                        IGXTemplate** out);
  enum class Markup { none, tiles };
  HRESULT Evaluate(const char* path, unsigned char* buffer, unsigned long length, IGXTemplateData* data,
                   IGXTemplateMap* map, IGXStream* stream, IGXValList* options, Markup markup);
  // The loader registered as "IID_IGXModuleTemplate" into *loader, or the
  // lookup's code (GXE_NOTAVAILABLE for an empty answer).
  HRESULT Loader(IGXContext* context, GXPtr<IGXModuleTemplate>* loader);

  // The evaluator is kept between runs (gx/kept_object.h). The loader is
  // normally this module, which must not hold itself: only that answer is
  // kept, uncounted, as the context generation it was found at.
  GXKeptObject<IGXEvalMgr> m_evaluator{GX_EVAL_MGR_NAME, IID_IGXEvalMgr};
  std::atomic<uint64_t> m_selfLoaderGeneration{0};

  std::atomic<uint32_t> m_loadCount{0};
  GXTemplateCache m_cache;
  GXTemplateSearchMemo m_searched;  // emptied with the cache and when the settings are read
  mutable mutex_t m_settingsMutex;
  std::shared_ptr<const GXFileSearch> m_search[2];  // TEMPLATE\PATH as read: [0] plain, [1] confined
  GXTemplateLimits m_limits;  // TEMPLATE\TileMinMax, MaxTagEvaluations, MaxOutputBytes
};
