/*
 * Turns a request's values into the Hello page and keeps the library's run count. ReadHelloInput
 * comes first: it limits the row count and escapes the name, and RenderHelloPage inserts both as
 * they are. Rendering puts single values in a map and the tile's rows in a group, then passes both
 * to the evaluator found in the context.
 */
#include "hello_page.h"

#include <atomic>

#include "gx/applogic_support.h"
#include "gx/context_functions.h"
#include "gx/html_escape.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/template_data.h"
#include "gx/template_module.h"
#include "gx/text.h"
#include "hello_applogics.h"

namespace {

std::atomic<uint32_t> g_runs{0};

}  // namespace

uint32_t HelloRunCount() { return g_runs.load(); }
// fetch_add gives the old value, so the first run gets 1 and concurrent runs get different
// numbers.
uint32_t HelloCountRun() { return g_runs.fetch_add(1) + 1; }

std::optional<HelloInput> ReadHelloInput(IGXValList* input, std::string* error) {
  HelloInput result;
  result.name = GXEscapeHtml(gx::applogic::Field(input, "name", "world"));
  const std::string rows = gx::applogic::Field(input, "rows", "3");
  uint32_t count = 0;
  // The text is echoed in an error message, so it is escaped there as the name is above.
  if (!gx::text::ParseDecimal(rows, kHelloMaxRows, &count)) {
    *error = "rows must be a whole number from 0 to " + std::to_string(kHelloMaxRows) +
             ", not \"" + GXEscapeHtml(rows) + "\"";
    return std::nullopt;
  }
  result.rows = count;
  return result;
}

HRESULT RenderHelloPage(IGXContext* context, const HelloInput& input, uint32_t run, IGXStream* stream) {
  GXPtr<IGXEvalTemplate> eval;
  HRESULT hr = GXContextGetObject(context, GX_EVAL_TEMPLATE_NAME, IID_IGXEvalTemplate, eval.put_void());
  if (hr != GX_OK) return hr;

  // The cells come from the map; the tile walks the group "rows".
  GXPtr<GXTemplateMapBasic> map = GXPtr<GXTemplateMapBasic>::Adopt(GXCreateTemplateMapBasic());
  GXPtr<GXTemplateDataBasic> data = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic("hello"));
  GXPtr<GXTemplateDataBasic> rows = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic("rows"));
  if (!map || !data || !rows) return GXE_OUTOFMEMORY;
  // The first pair spells out its type so that the braced ones after it can be deduced.
  for (const auto& [name, text] : {std::pair<const char*, std::string>{"name", input.name},
                                   {"run", std::to_string(run)},
                                   {"count", std::to_string(input.rows)}}) {
    GXPtr<IGXBuffer> buffer = gx::applogic::TextBuffer(text);
    if (!buffer) return GXE_OUTOFMEMORY;
    if ((hr = map->Put(name, buffer.get())) != GX_OK) return hr;
  }
  // Two rows give "n=1;item=Row 1" and "n=2;item=Row 2"; zero rows leave the group empty.
  for (unsigned i = 1; i <= input.rows; ++i) {
    const std::string row = "n=" + std::to_string(i) + ";item=Row " + std::to_string(i);
    if ((hr = rows->RowAppend(row.c_str())) != GX_OK) return hr;
  }
  if ((hr = data->GroupAppend(rows.get())) != GX_OK) return hr;
  return eval->EvalTemplate(kHelloTemplate, data.get(), map.get(), stream, nullptr);
}
