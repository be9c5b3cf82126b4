/*
 * Wraps template data so that each value is HTML-escaped as it is read. Group and row calls go
 * straight to the wrapped rows, so theirs is the only position, and GetValue reads whatever row
 * they stand on. For a result set with an evaluator at hand, the evaluator formats the column
 * first; otherwise, or when it gives no buffer, the rows' own GetValue supplies the text.
 */
#include "escaped_cells.h"

#include <cstring>
#include <new>
#include <string>

#include "gx/applogic_support.h"
#include "gx/context_functions.h"
#include "gx/eval.h"
#include "gx/hierdata.h"
#include "gx/html_escape.h"
#include "gx/module_base.h"

namespace {

constexpr unsigned short kWantObject = 13;  // the evaluator's result as a buffer

// Stops at the first zero byte or at GetSize, whichever comes first, so text without a terminator
// is not read past its end; a null buffer or address gives "".
std::string BufferText(IGXBuffer* buffer) {
  const char* text = buffer ? reinterpret_cast<const char*>(buffer->GetAddress()) : nullptr;
  return text ? std::string(text, strnlen(text, buffer->GetSize())) : std::string();
}

class EscapedCells final : public GXObjectBase<IGXTemplateData, IID_IGXTemplateData> {
 public:
  EscapedCells(IGXTemplateData* rows, GXPtr<IGXEvalMgr> evaluator)
      : m_rows(GXPtr<IGXTemplateData>::Share(rows)), m_evaluator(std::move(evaluator)) {
    // The columns of a result set are typed: the evaluator writes them as
    // text. Other template data gives its values as text already.
    GXPtr<IGXObject> rs;
    m_typed = m_evaluator && m_results &&
              (rows->QueryInterface(IID_IGXHierResultSet, rs.put_void()) == GX_OK ||
               rows->QueryInterface(IID_IGXResultSet, rs.put_void()) == GX_OK);
  }

  HRESULT IsEmpty(const char* group, char* isEmpty) override { return m_rows->IsEmpty(group, isEmpty); }
  HRESULT MoveNext(const char* group) override { return m_rows->MoveNext(group); }
  HRESULT SetHint(const char* group, unsigned long flags, unsigned long maxRows, IGXValList* values) override {
    return m_rows->SetHint(group, flags, maxRows, values);
  }
  HRESULT GetValue(const char* name, IGXBuffer** value) override {
    if (!value) return GXE_POINTER;
    *value = nullptr;
    GXPtr<IGXBuffer> raw = m_typed ? Evaluated(name) : GXPtr<IGXBuffer>();
    if (!raw) {
      const HRESULT hr = m_rows->GetValue(name, raw.put());
      // Rows that answer GX_OK without a buffer pass that on: the caller gets GX_OK and a null
      // *value.
      if (hr != GX_OK || !raw) return hr;
    }
    GXPtr<IGXBuffer> escaped = gx::applogic::TextBuffer(GXEscapeHtml(BufferText(raw.get()), true));
    if (!escaped) return GXE_OUTOFMEMORY;
    *value = escaped.detach();
    return GX_OK;
  }

 private:
  GXPtr<IGXBuffer> Evaluated(const char* name) {
    GXPtr<IGXBuffer> buffer;
    // The list is reused for each cell, so the previous result is removed first and cannot be
    // taken for this column's.
    m_results->RemoveVal(GX_EVAL_RESULT_KEY);
    if (!name || m_evaluator->Eval(name, GX_EVAL_USECACHE, 0, kWantObject, m_rows.get(), m_results.get(), nullptr,
                                   0, 0, 0, 0) != GX_OK)
      return buffer;
    tagGXVAL result{};
    // The remainder drops everything from 0x1000 up: a vt of 0x400D still gives 13 and matches.
    if (m_results->GetVal(GX_EVAL_RESULT_KEY, &result) == GX_OK && result.vt % 0x1000 == kWantObject &&
        result.punkVal)
      result.punkVal->QueryInterface(IID_IGXBuffer, buffer.put_void());
    GXVALClear(&result);
    return buffer;
  }

  GXPtr<IGXTemplateData> m_rows;
  GXPtr<IGXEvalMgr> m_evaluator;
  GXPtr<IGXValList> m_results = GXPtr<IGXValList>::Adopt(GXCreateValList());
  bool m_typed = false;
};

}  // namespace

GXPtr<IGXTemplateData> OrdersEscapedCells(IGXContext* context, IGXTemplateData* rows) {
  if (!rows) return {};
  GXPtr<IGXEvalMgr> evaluator;
  // The result is not checked: without an evaluator m_typed stays false and the rows' own values
  // are escaped.
  if (context) GXContextGetObject(context, GX_EVAL_MGR_NAME, IID_IGXEvalMgr, evaluator.put_void());
  return GXPtr<IGXTemplateData>::Adopt(new (std::nothrow) EscapedCells(rows, std::move(evaluator)));
}
