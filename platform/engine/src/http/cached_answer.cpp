#include "http/cached_answer.h"

#include <string_view>

#include "gx/context_functions.h"
#include "gx/control_values.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/request_step.h"
#include "gx/stream.h"
#include "gx/value.h"
#include "http/page_content_type.h"
#include "http/request_text_writer.h"

namespace gx::engine {
namespace {

// Steps asked before giving up: the HTTP list has its cache check third.
constexpr int kAheadSteps = 8;

// Whether the request's reading would store the field as this text under
// this name (see the header).
bool StoredAsItIs(const FormField& field) {
  if (!RequestTextWriter::IsWritableName(field.name)) return false;
  if (field.value.find(kTokenHeader) != std::string::npos) return false;  // it would go as bytes
  return !GXIsControlValueName(field.name) && !GXIsConnectorValueName(field.name);
}

std::string StreamBytes(IGXStreamBuffer* stream) {
  unsigned long size = 0;
  if (stream->GetSize(&size) != GX_OK || size == 0) return {};
  std::string bytes(size, '\0');
  unsigned long read = 0;
  stream->Read(0, reinterpret_cast<uint8_t*>(bytes.data()), size, &read);
  bytes.resize(read);
  return bytes;
}

}  // namespace

bool AheadFields(const HttpRequest& request, std::vector<FormField>* fields) {
  fields->clear();
  if ((request.method != "GET" && request.method != "HEAD") || !request.body.empty()) return false;
  const size_t pieces = CountFormPieces(request.query, kAheadFieldMax);
  if (pieces > kAheadFieldMax) return false;
  for (FormField& field : ParseFormFields(request.query, pieces)) {
    // A NUL is refused with 400 by the whole road.
    if (field.name.find('\0') != std::string::npos || field.value.find('\0') != std::string::npos) return false;
    if (field.name.empty()) continue;  // never written
    if (!StoredAsItIs(field)) return false;
    for (const FormField& earlier : *fields)
      if (earlier.name == field.name) return false;  // joined or dropped by the reader's rules
    fields->push_back(std::move(field));
  }
  return true;
}

bool AnswerAhead(IGXContext* context, const char* stepList, const GUID& classId,
                 const std::vector<FormField>& fields, HttpReply* reply) {
  GXPtr<IGXRequestStep> step;
  if (!context || GXContextGetObject(context, stepList, IID_IGXRequestStep, step.put_void()) != GX_OK) return false;
  GXNamedText texts[kAheadFieldMax];
  size_t count = 0;
  for (const FormField& field : fields) {
    if (count == kAheadFieldMax) return false;
    texts[count++] = {field.name.data(), field.name.size(), field.value.data(), field.value.size()};
  }
  GXPtr<IGXValList> input = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXStreamBuffer> out = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  if (!input || !out || (count && GXSetValListStrings(input.get(), texts, count) != GX_OK)) return false;
  for (int asked = 0; step && asked < kAheadSteps; ++asked) {
    GXPtr<IGXRequestStepAhead> ahead;
    if (step->QueryInterface(IID_IGXRequestStepAhead, ahead.put_void()) != GX_OK || !ahead) return false;
    GXPtr<IGXObject> output;
    switch (ahead->Ahead(classId, input.get(), out.get(), output.put())) {
      case GXStepAhead::kPasses: {
        GXPtr<IGXRequestStep> next;
        if (step->NextStep(nullptr, next.put()) != GX_OK) return false;
        step = std::move(next);
        continue;
      }
      case GXStepAhead::kAnswered:
        // As the request would have ended: the stream's bytes, of the type
        // the stored output gives.
        *reply = HttpReply{};
        reply->body = StreamBytes(out.get());
        reply->contentType = PageContentType(output.as<IGXValList>(IID_IGXValList).get());
        return true;
      case GXStepAhead::kRun: return false;
    }
    return false;
  }
  return false;
}

}  // namespace gx::engine
