// A client's request, once read, written as request text and read back as
// the request manager reads it: whatever the client sent, the AppLogic stays
// the one the front door chose, the connection's own values stay the front
// door's, and no client byte becomes a control value other than the
// sticky-engine cookies, which the front door passes on as such on purpose.
// Where the front door would answer from the result cache ahead of the
// request (cached_answer.h), the fields it looks up are exactly the texts
// the request's input holds under those names, and the whole road would
// not have refused the request.
// http_request_text_fuzz.dict gives the fuzzer the names these rules are about.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gx/control_values.h"
#include "gx/ptr.h"
#include "gx/request_tokens.h"
#include "gx/value.h"
#include "http/cached_answer.h"
#include "http/http_request_parser.h"
#include "http/http_request_text.h"
#include "request_text_reader.h"

using namespace gx::engine;

namespace {

constexpr GUID kClassId{0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr char kClassIdText[] = "{12345678-1234-5678-0102-030405060708}";

void Check(const HttpRequest& request) {
  const HttpEndpoints ends{{"127.0.0.1", 40000}, {"127.0.0.1", 18080}};
  RequestText written;
  std::string problem;
  std::vector<FormField> ahead;
  const bool answerable = AheadFields(request, &ahead);
  if (!WriteRequestText(request, kClassId, ends, &written, &problem)) {
    if (answerable) std::abort();  // answered ahead where the whole road refuses
    return;
  }
  const std::string& text = written.text;
  // The tokens handed over with the text are the ones walked in it.
  GXRequestTokens walker(text);
  GXRequestToken walked;
  size_t i = 0;
  for (; walker.Next(&walked); ++i) {
    if (i == written.tokens.size()) std::abort();
    const GXRequestTokenAt& at = written.tokens[i];
    if (walked.kind != at.kind || walked.name != std::string_view(text).substr(at.nameAt, at.nameSize) ||
        walked.value != std::string_view(text).substr(at.valueAt, at.valueSize))
      std::abort();  // the reader would read something else than the text says
  }
  if (i != written.tokens.size()) std::abort();
  GXPtr<IGXValList> input = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXRequestTextReader(input.get(), false).Read(text);
  const char* appLogic = nullptr;
  if (GXGetValListString(input.get(), "AppLogic", &appLogic) != GX_OK || !appLogic ||
      std::string_view(appLogic) != kClassIdText)
    std::abort();  // the client changed which AppLogic runs
  // Values of the connection, which no field of the client may join or replace.
  const std::pair<const char*, std::string_view> own[] = {
      {"REMOTE_ADDR", "127.0.0.1"}, {"REMOTE_PORT", "40000"}, {"SERVER_PORT", "18080"},
      {"REQUEST_METHOD", request.method}};
  for (const auto& [valueName, expected] : own) {
    const char* got = nullptr;
    if (GXGetValListString(input.get(), valueName, &got) != GX_OK || !got || std::string_view(got) != expected)
      std::abort();  // a client's field changed the connector's value
  }
  if (answerable) {
    for (const FormField& field : ahead) {
      uint16_t type = 0;
      GXVALUE value{};
      if (GXGetValList(input.get(), field.name.c_str(), &type, &value) != GX_OK ||
          (type & GXVT_TYPEMASK) != GXVT_STR || !value.pstrVal || field.value != value.pstrVal)
        std::abort();  // the look-up ahead would key the request otherwise than its input
    }
  }
  char name[GX_VALNAME_MAX + 1];
  input->ResetPosition();
  while (input->GetNextKey(name, sizeof name) == GX_OK)
    if (GXIsControlValueName(name) && std::string_view(name) != "GX_jst" && std::string_view(name) != "GX_cst")
      std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HttpRequestParser parser(HttpLimits{4096, 4096});
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (parser.Parse(input) == HttpRequestParser::Status::kComplete) {
    Check(parser.Request());
    input.remove_prefix(parser.Consumed());
    parser.Reset();
  }
  return 0;
}
