#include "http/http_request_text.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gx/class_id_text.h"
#include "gx/class_table.h"
#include "gx/value.h"
#include "http/cookie_header.h"
#include "http/request_text_writer.h"
#include "http/url_decoding.h"

namespace gx::engine {
namespace {

constexpr char kSessionCookiePrefix[] = "gx_session_id_";
constexpr const char* kStickyCookies[] = {"GX_jst", "GX_cst"};

struct Source {
  const HttpRequest& request;
  const HttpEndpoints& ends;
};

std::string ServerName(const Source& s) {
  const std::string* host = s.request.Header("Host");
  if (!host || host->empty()) return s.ends.local.address;
  if (host->front() == '[') return host->substr(0, host->find(']') + 1);  // an IPv6 literal
  return host->substr(0, host->find(':'));
}

// The connector's environment, in the order written; the values the
// request holds as they are go in without a copy of their own.
void WriteEnvironment(const Source& s, RequestTextWriter* writer) {
  const auto put = [writer](std::string_view name, std::string_view value) { writer->OwnText(name, value); };
  const HttpRequest& r = s.request;
  put("REQUEST_METHOD", r.method);
  put("REQUEST_URI", r.target);
  if (r.path.find('%') == std::string::npos)
    put("PATH_INFO", r.path);
  else
    put("PATH_INFO", PercentDecode(r.path, false));
  put("QUERY_STRING", r.query);
  put("SERVER_PROTOCOL", "HTTP/1." + std::to_string(r.minorVersion));
  put("SERVER_NAME", ServerName(s));
  put("SERVER_PORT", std::to_string(s.ends.local.port));
  put("REMOTE_ADDR", s.ends.peer.address);
  put("REMOTE_PORT", std::to_string(s.ends.peer.port));
  if (const std::string* type = r.Header("Content-Type")) put("CONTENT_TYPE", *type);
  if (!r.body.empty() || r.Header("Content-Length")) put("CONTENT_LENGTH", std::to_string(r.body.size()));
}

// Headers with an environment name of their own above.
bool HasOwnName(const std::string& header) {
  return EqualsIgnoreCase(header, "Content-Type") || EqualsIgnoreCase(header, "Content-Length");
}

std::string HeaderVariable(const std::string& header) {
  std::string name = "HTTP_";
  for (char c : header) {
    if (c == '-') c = '_';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    name.push_back(c);
  }
  return name;
}

// The headers under their environment names, repeated ones joined, in the
// order their names first came. A few names are found again by a scan, more
// through an index (a head may hold many).
std::vector<std::pair<std::string, std::string>> HeaderVariables(const HttpRequest& request) {
  constexpr size_t kScanned = 16;
  std::vector<std::pair<std::string, std::string>> variables;
  variables.reserve(request.headers.size());
  std::unordered_map<std::string_view, size_t> positions;  // views of the names in variables
  for (const HttpHeader& header : request.headers) {
    if (HasOwnName(header.name)) continue;
    std::string name = HeaderVariable(header.name);
    size_t at = variables.size();
    if (variables.size() <= kScanned) {
      for (size_t i = 0; i < variables.size(); ++i)
        if (variables[i].first == name) at = i;
    } else {
      if (positions.empty())
        for (size_t i = 0; i < variables.size(); ++i) positions.emplace(variables[i].first, i);
      if (auto it = positions.find(name); it != positions.end()) at = it->second;
    }
    if (at == variables.size()) {
      variables.emplace_back(std::move(name), header.value);  // reserved: the views stay valid
      if (!positions.empty()) positions.emplace(variables.back().first, at);
    } else {
      std::string& value = variables[at].second;
      value += variables[at].first == "HTTP_COOKIE" ? "; " : ", ";
      value += header.value;
    }
  }
  return variables;
}

bool IsPassedCookie(const std::string& name) {
  if (name.size() > sizeof(kSessionCookiePrefix) - 1 && name.rfind(kSessionCookiePrefix, 0) == 0)
    return IsToken(name);
  for (const char* sticky : kStickyCookies)
    if (name == sticky) return true;
  return false;
}

void WriteCookies(const HttpRequest& request, RequestTextWriter* writer) {
  std::unordered_set<std::string> written;
  for (const HttpHeader& header : request.headers) {
    if (!EqualsIgnoreCase(header.name, "Cookie")) continue;
    for (const Cookie& cookie : ParseCookieHeader(header.value)) {
      if (!IsPassedCookie(cookie.name) || !written.insert(cookie.name).second) continue;
      writer->Text(RequestTextWriter::kEnvironment, cookie.name, cookie.value);
    }
  }
}

bool WriteFields(std::string_view encoded, size_t pieces, const char* where, RequestTextWriter* writer,
                 std::string* problem) {
  for (const FormField& field : ParseFormFields(encoded, pieces)) {
    // A NUL (%00) would cut the name or the value where the request reader
    // stores it: the client means something else than what would be run.
    if (field.name.find('\0') != std::string::npos || field.value.find('\0') != std::string::npos) {
      *problem = std::string("A field of the ") + where + " holds a NUL character (%00).";
      return false;
    }
    if (field.name.empty()) continue;
    if (!writer->Text(RequestTextWriter::kForm, field.name, field.value)) {
      *problem = std::string("A field name of the ") + where + " holds '=' or a token header.";
      return false;
    }
  }
  return true;
}

}  // namespace

bool WriteRequestText(const HttpRequest& request, const GUID& classId, const HttpEndpoints& ends,
                      std::string* text, std::string* problem, uint32_t maxFormFields) {
  RequestText written;
  if (!WriteRequestText(request, classId, ends, &written, problem, maxFormFields)) return false;
  *text = std::move(written.text);
  return true;
}

bool WriteRequestText(const HttpRequest& request, const GUID& classId, const HttpEndpoints& ends,
                      RequestText* text, std::string* problem, uint32_t maxFormFields) {
  const std::string* type = request.Header("Content-Type");
  const bool formBody = type && IsUrlEncodedForm(*type);
  // Counted before anything is decoded, so that a body of a million tiny
  // fields costs one scan and a refusal.
  const size_t queryFields = CountFormPieces(request.query);
  const size_t bodyFields = formBody ? CountFormPieces(request.body) : 0;
  const size_t fields = queryFields + bodyFields;
  if (fields > maxFormFields) {
    *problem = "The request carries more than " + std::to_string(maxFormFields) + " form fields.";
    return false;
  }
  RequestTextWriter writer;
  // Room for the environment, the headers and the fields (each written
  // about once, with its token head), so that the text grows once.
  size_t room = 640 + 2 * request.target.size() + request.body.size() + 16 * fields;
  for (const HttpHeader& header : request.headers) room += 2 * header.name.size() + header.value.size() + 16;
  // The environment's dozen names, a token a header (some a cookie too), a field, the body's two.
  writer.Reserve(room, 16 + 2 * request.headers.size() + fields + 2);
  char id[GX_GUID_STRING_SIZE];
  GXClassIdText(classId, id);
  writer.OwnText(GX_APPLOGIC_TOKEN, id);

  WriteEnvironment(Source{request, ends}, &writer);
  for (const auto& [name, value] : HeaderVariables(request))
    writer.Text(RequestTextWriter::kEnvironment, name, value);
  WriteCookies(request, &writer);

  if (!WriteFields(request.query, queryFields, "query string", &writer, problem)) return false;
  if (formBody) {
    if (!WriteFields(request.body, bodyFields, "form body", &writer, problem)) return false;
  } else if (!request.body.empty()) {
    writer.EnvironmentBytes("REQUEST_BODY", request.body);
  }
  text->text = writer.Take();
  text->tokens = writer.TakeTokens();
  return true;
}

}  // namespace gx::engine
