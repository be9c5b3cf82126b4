// GXCreateRequestTextBuffer: a request text handed over with its tokens, so
// that the request reader need not walk the text its writer just wrote.
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "gx/basic.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/request_tokens.h"
#include "gx/value.h"

namespace {

class GXRequestTextBuffer final : public IGXBuffer, public IGXRequestTokenList {
 public:
  explicit GXRequestTextBuffer(std::string text) : m_text(std::move(text)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXBuffer*>(this)},
                         {&IID_IGXObject, static_cast<IGXBuffer*>(this)},
                         {&IID_IGXBuffer, static_cast<IGXBuffer*>(this)},
                         {&IID_IGXRequestTokenList, static_cast<IGXRequestTokenList*>(this)}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  // False when a token lies outside the text.
  bool SetTokens(const std::vector<GXRequestTokenAt>& tokens) {
    const std::string_view text(m_text);
    m_tokens.reserve(tokens.size());
    for (const GXRequestTokenAt& at : tokens) {
      if (at.nameAt > text.size() || at.nameSize > text.size() - at.nameAt || at.valueAt > text.size() ||
          at.valueSize > text.size() - at.valueAt)
        return false;
      m_tokens.push_back({at.kind, text.substr(at.nameAt, at.nameSize), text.substr(at.valueAt, at.valueSize)});
    }
    return true;
  }

  // New bytes: the tokens no longer describe them.
  HRESULT Alloc(unsigned long size) override {
    if (size > GX_BUFFER_MAX) return GXE_OUTOFMEMORY;
    try {
      std::string fresh(size, '\0');
      m_text.swap(fresh);
    } catch (const std::bad_alloc&) {
      return GXE_OUTOFMEMORY;
    }
    m_tokens.clear();
    return GX_OK;
  }
  unsigned long GetSize() override { return static_cast<unsigned long>(m_text.size()); }
  uint8_t* GetAddress() override {
    return m_text.empty() ? nullptr : reinterpret_cast<uint8_t*>(m_text.data());
  }

  const GXRequestToken* GetTokens(size_t* count) override {
    if (count) *count = m_tokens.size();
    return m_tokens.empty() ? nullptr : m_tokens.data();
  }

 private:
  ~GXRequestTextBuffer() = default;

  GXBasic m_ref;
  std::string m_text;
  std::vector<GXRequestToken> m_tokens;  // views into m_text
};

}  // namespace

IGXBuffer* GXCreateRequestTextBuffer(std::string text, const std::vector<GXRequestTokenAt>& tokens) {
  if (text.size() > GX_BUFFER_MAX) return nullptr;
  auto* buffer = new (std::nothrow) GXRequestTextBuffer(std::move(text));
  if (!buffer) return nullptr;
  bool made = false;
  try {
    made = buffer->SetTokens(tokens);
  } catch (const std::bad_alloc&) {
  }
  if (!made) {
    buffer->Release();
    return nullptr;
  }
  return buffer;
}
