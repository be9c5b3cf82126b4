/*
 * Looks up a template field by running its name through an expression evaluator, with a wrapped
 * map as the fallback. Get decides whether a name is evaluated at all, and Evaluate takes the
 * buffer out of a results list that later lookups reuse. An evaluation's error code reaches the
 * caller only when there is no map to ask.
 */
#include "expression_map.h"

#include <cctype>

#include "gx/iids.h"
#include "gx/object.h"

namespace {

constexpr HRESULT GXE_TMEVAL_POINTER = 0x80240014;
constexpr HRESULT GXE_TMEVAL_NOINTERFACE = 0x80240015;
constexpr unsigned short kWantObject = 13;

// Only the first character that is not a letter or digit counts: "a1:b" stops at ':' and is not
// evaluated, "a.b:c" stops at '.' and is.
bool IsEvaluated(const char* name) {
  const char* p = name;
  while (std::isalnum(static_cast<unsigned char>(*p))) ++p;
  return *p != ':';
}

}  // namespace

GXTMEval::GXTMEval(IGXTemplateMap* map, IGXEvalMgr* evaluator, IGXValList* options)
    : m_map(GXPtr<IGXTemplateMap>::Share(map)),
      m_evaluator(GXPtr<IGXEvalMgr>::Share(evaluator)),
      m_options(GXPtr<IGXValList>::Share(options)),
      m_results(GXPtr<IGXValList>::Adopt(GXCreateValList())) {}

HRESULT GXTMEval::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_TMEVAL_POINTER;
  HRESULT hr = GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXTemplateMap, this}});
  return hr == GX_OK ? GX_OK : GXE_TMEVAL_NOINTERFACE;
}

unsigned long GXTMEval::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

GXPtr<IGXBuffer> GXTMEval::Evaluate(const char* name, IGXObject* data, HRESULT* hr) {
  // The list outlives the call, so an earlier lookup's value could otherwise pass for this one's.
  m_results->RemoveVal(GX_EVAL_RESULT_KEY);
  *hr = m_evaluator ? m_evaluator->Eval(name, GX_EVAL_USECACHE, 0, kWantObject, data, m_results.get(), nullptr, 0,
                                        reinterpret_cast<unsigned long>(m_options.get()), 0, 0)
                    : GXE_NOTAVAILABLE;
  GXPtr<IGXBuffer> buffer;
  if (*hr != GX_OK) return buffer;
  tagGXVAL value{};
  if (m_results->GetVal(GX_EVAL_RESULT_KEY, &value) == GX_OK && value.vt % 0x1000 == kWantObject &&
      value.punkVal)
    value.punkVal->QueryInterface(IID_IGXBuffer, buffer.put_void());
  GXVALClear(&value);
  return buffer;
}

HRESULT GXTMEval::Get(const char* name, IGXObject* data, IGXObject* reserved, IGXBuffer** value) {
  if (!value) return GXE_POINTER;
  *value = nullptr;
  if (!name || !*name) return GX_OK;
  if (!m_results) return GXE_OUTOFMEMORY;
  const bool evaluated = IsEvaluated(name);
  HRESULT hr = GXE_NOTAVAILABLE;
  if (evaluated) {
    if (GXPtr<IGXBuffer> buffer = Evaluate(name, data, &hr)) {
      *value = buffer.detach();
      return GX_OK;
    }
    // Without a map, success that gave no buffer would otherwise reach the caller as GX_OK with a
    // null value.
    if (hr == GX_OK) hr = GXE_NOTAVAILABLE;
  }
  if (m_map) return m_map->Get(name, data, reserved, value);
  return hr;
}
