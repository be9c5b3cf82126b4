// GXTemplateModule: the evaluation entry points. The template comes from the
// module registered as "IID_IGXModuleTemplate" (normally this one), so that
// an engine can put another loader in its place.
#include <new>

#include "expression_map.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "template_module.h"
#include "tile_template_data.h"
#include "tile_template_map.h"

namespace {

// Evaluation stays on when there are no options, when the option is missing or when it is 0.
bool EvaluationOff(IGXValList* options) {
  int32_t off = 0;
  return options && GXGetValListInt(options, GX_TMPL_OPTION_EVAL_OFF, &off) == GX_OK && off != 0;
}

// Null leaves the choice to the loader: this module's LoadFile then takes the character set the
// file search finds.
const char* CharsetOption(IGXValList* options) {
  const char* charset = nullptr;
  if (!options || GXGetValListString(options, GX_TMPL_OPTION_CHARSET, &charset) != GX_OK) return nullptr;
  return charset;
}

}  // namespace

HRESULT GXTemplateModule::EvalTemplate(const char* path, IGXTemplateData* data, IGXTemplateMap* map,
                                       IGXStream* stream, IGXValList* options) {
  // A null path would count as the buffer form in Evaluate, where the null buffer is refused with
  // GXE_POINTER.
  return Evaluate(path, nullptr, 0, data, map, stream, options, Markup::none);
}

HRESULT GXTemplateModule::EvalTemplateBuffer(unsigned char* buffer, unsigned long length, IGXTemplateData* data,
                                             IGXTemplateMap* map, IGXStream* stream, IGXValList* options) {
  return Evaluate(nullptr, buffer, length, data, map, stream, options, Markup::none);
}

HRESULT GXTemplateModule::EvalTemplateTile(const char* path, IGXTemplateData* data, IGXTemplateMap* map,
                                           IGXStream* stream, IGXValList* options) {
  return Evaluate(path, nullptr, 0, data, map, stream, options, Markup::tiles);
}

HRESULT GXTemplateModule::EvalTemplateTileBuffer(unsigned char* buffer, unsigned long length,
                                                 IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                                                 IGXValList* options) {
  return Evaluate(nullptr, buffer, length, data, map, stream, options, Markup::tiles);
}

HRESULT GXTemplateModule::Loader(IGXContext* context, GXPtr<IGXModuleTemplate>* loader) {
  IGXModuleTemplate* self = this;
  // Read before the lookup: a change after it makes the answer stale.
  const uint64_t generation = GXContextGeneration();
  // Found at this generation before, so the lookup is skipped. The caller still gets a counted
  // reference; only the remembered answer is uncounted.
  if (m_selfLoaderGeneration.load(std::memory_order_acquire) == generation) {
    *loader = GXPtr<IGXModuleTemplate>::Share(self);
    return GX_OK;
  }
  if (HRESULT hr = GXContextGetObject(context, GX_TEMPLATE_MODULE_NAME, IID_IGXModuleTemplate, loader->put_void());
      hr != GX_OK)
    return hr;
  if (!*loader) return GXE_NOTAVAILABLE;
  GXPtr<IGXObject> marker;
  // Remembered only if the context offers the generation interface, as otherwise a changed
  // registration could go unnoticed. With 7 read above, later calls skip the lookup until the
  // generation is no longer 7. Another loader is looked up on every run.
  if (loader->get() == self && context->QueryInterface(IID_IGXContextGeneration, marker.put_void()) == GX_OK && marker)
    m_selfLoaderGeneration.store(generation, std::memory_order_release);
  return GX_OK;
}

HRESULT GXTemplateModule::Evaluate(const char* path, unsigned char* buffer, unsigned long length,
                                   IGXTemplateData* data, IGXTemplateMap* map, IGXStream* stream,
                                   IGXValList* options, Markup markup) {
  // Taken over before the first check, so that every early return frees the buffer; it must
  // therefore come from new[].
  std::unique_ptr<unsigned char[]> handed(buffer);  // freed here unless the template takes it
  GXPtr<IGXContext> context = Context();
  if (!context) return GXE_NOTAVAILABLE;
  const bool fromBuffer = !path;
  if (!stream || (fromBuffer ? !buffer || length == 0 : !*path)) return GXE_POINTER;

  GXPtr<IGXTemplateMap> effectiveMap = GXPtr<IGXTemplateMap>::Share(map);
  if (!EvaluationOff(options)) {
    // Without an evaluation manager the run goes on with the caller's own map.
    if (GXPtr<IGXEvalMgr> evaluator = m_evaluator.Get(context.get())) {
      effectiveMap = GXPtr<IGXTemplateMap>::Adopt(new (std::nothrow) GXTMEval(map, evaluator.get(), options));
      if (!effectiveMap) return GXE_OUTOFMEMORY;
    }
  }
  GXPtr<IGXModuleTemplate> loader;
  if (HRESULT hr = Loader(context.get(), &loader); hr != GX_OK) return hr;
  GXPtr<IGXTemplate> tmpl;
  // The buffer is let go before the call because LoadFromBuffer owns it whatever the result;
  // keeping it in handed as well would free it twice.
  HRESULT hr = fromBuffer ? loader->LoadFromBuffer(0, handed.release(), length, tmpl.put())
                          : loader->Load(path, CharsetOption(options), tmpl.put());
  if (hr != GX_OK) return hr;
  // Another loader may answer GX_OK without a template.
  if (!tmpl) return GXE_NOTAVAILABLE;
  GXPtr<IGXTemplateData> effectiveData = GXPtr<IGXTemplateData>::Share(data);
  if (markup == Markup::tiles) {
    // The tile map goes around the map built so far, so with evaluation on the chain is tile map,
    // GXTMEval, caller's map. Both tile objects get the output stream as well.
    effectiveMap = GXPtr<IGXTemplateMap>::Adopt(new (std::nothrow) GXTileTemplateMap(stream, effectiveMap.get()));
    effectiveData = GXPtr<IGXTemplateData>::Adopt(new (std::nothrow) GXTileTemplateData(stream, data));
    if (!effectiveMap || !effectiveData) return GXE_OUTOFMEMORY;
  }
  // Generate refuses a null order pointer, so one is passed although its result is not used; it is
  // released on return.
  GXPtr<IGXOrder> order;
  return tmpl->Generate(0, stream, effectiveMap.get(), effectiveData.get(), order.put());
}
