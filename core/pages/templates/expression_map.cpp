/*
 * Looks up a template name's value as a buffer, trying up to three sources in turn. Get sends a
 * name without a leading "word:" part to FromData, which reads plain names straight from the data
 * object when the evaluator allows it, and otherwise to Evaluate. Whatever yields no buffer goes
 * on to the wrapped map, if there is one. The evaluator's result list and the last data object are
 * kept between calls, so one call's state must not leak into the next.
 */
#include "expression_map.h"

#include <cctype>
#include <cstring>

#include "gx/iids.h"
#include "gx/object.h"

namespace {

constexpr HRESULT GXE_TMEVAL_POINTER = 0x80240014;
constexpr HRESULT GXE_TMEVAL_NOINTERFACE = 0x80240015;
constexpr unsigned short kWantObject = 13;

// False only when the leading letters and digits end at a colon: "abc:x" goes straight to the map,
// while "a_b:x" stops at the underscore and is evaluated.
bool IsEvaluated(const char* name) {
  const char* p = name;
  while (std::isalnum(static_cast<unsigned char>(*p))) ++p;
  return *p != ':';
}

// Letters, digits and '_', not starting with a digit, and not a leading
// part of "format" (which the evaluator reads as a format).
bool IsPlainName(const char* name) {
  if (std::isdigit(static_cast<unsigned char>(*name))) return false;
  const char* p = name;
  while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ++p;
  if (*p || p == name) return false;
  static constexpr char kFormat[] = "format";
  const size_t length = static_cast<size_t>(p - name);
  // sizeof counts the terminator, so 7 or more characters cannot be a leading part. "form" and
  // "format" are refused, while "forms" and "formats" pass.
  return length >= sizeof kFormat || std::strncmp(name, kFormat, length) != 0;
}

bool Answers(IGXObject* object, const GUID& iid) {
  void* face = nullptr;
  if (object->QueryInterface(iid, &face) != GX_OK || !face) return false;
  static_cast<IGXObject*>(face)->Release();
  return true;
}

}  // namespace

// The evaluator is asked once, here, whether it supports plain names; without an evaluator the
// answer is no, and FromData never reads the data itself.
GXTMEval::GXTMEval(IGXTemplateMap* map, IGXEvalMgr* evaluator, IGXValList* options)
    : m_map(GXPtr<IGXTemplateMap>::Share(map)),
      m_evaluator(GXPtr<IGXEvalMgr>::Share(evaluator)),
      m_options(GXPtr<IGXValList>::Share(options)),
      m_results(GXPtr<IGXValList>::Adopt(GXCreateValList())),
      m_plainNames(evaluator && Answers(evaluator, IID_IGXEvalPlainNames)) {}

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
  // Without this, an evaluation that succeeds but sets no result would return the value of the
  // name before it.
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
  // The buffer came from QueryInterface with a reference of its own, so clearing the value does
  // not take it away.
  GXVALClear(&value);
  return buffer;
}

GXTMEval::DataAnswer GXTMEval::FromData(const char* name, IGXObject* data, GXPtr<IGXBuffer>* buffer) const {
  if (!m_plainNames || !data || !IsPlainName(name)) return DataAnswer::kAsk;
  // The interface is looked up only when the object changes. Holding a reference to the last
  // object keeps its address from being reused by another one, which would make this comparison
  // wrong.
  if (data != m_lastData.get()) {
    m_lastData = GXPtr<IGXObject>::Share(data);
    m_lastReadable.reset();
    GXPtr<IGXTemplateData> td;
    // A result set is read by column, whatever else the object is.
    if (data->QueryInterface(IID_IGXTemplateData, td.put_void()) == GX_OK && td &&
        !Answers(data, IID_IGXHierResultSet) && !Answers(data, IID_IGXResultSet))
      m_lastReadable = std::move(td);
  }
  if (!m_lastReadable) return DataAnswer::kAsk;
  // The status is ignored; whether a buffer came back decides between found and absent.
  m_lastReadable->GetValue(name, buffer->put());
  return *buffer ? DataAnswer::kFound : DataAnswer::kAbsent;
}

HRESULT GXTMEval::Get(const char* name, IGXObject* data, IGXObject* reserved, IGXBuffer** value) {
  if (!value) return GXE_POINTER;
  *value = nullptr;
  if (!name || !*name) return GX_OK;
  if (!m_results) return GXE_OUTOFMEMORY;
  HRESULT hr = GXE_NOTAVAILABLE;
  if (IsEvaluated(name)) {
    GXPtr<IGXBuffer> buffer;
    switch (FromData(name, data, &buffer)) {
      case DataAnswer::kFound:
        *value = buffer.detach();
        return GX_OK;
      case DataAnswer::kAbsent: break;  // the evaluator would find nothing either
      case DataAnswer::kAsk:
        if ((buffer = Evaluate(name, data, &hr))) {
          *value = buffer.detach();
          return GX_OK;
        }
        // The evaluation succeeded but gave no buffer; without a map the caller must not see GX_OK
        // with a null value.
        if (hr == GX_OK) hr = GXE_NOTAVAILABLE;
        break;
    }
  }
  // With a map, its answer replaces any error from the evaluator.
  if (m_map) return m_map->Get(name, data, reserved, value);
  return hr;
}
