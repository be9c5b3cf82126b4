// Fixtures of the template tests: templates from text, rendering into a
// string, template data built from row texts, a data object that records
// what the generator asks of it, and an owner that serves includes from memory.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gx/iids.h"
#include "gx/notify.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/template.h"
#include "gx/template_data.h"
#include "gx_template.h"

namespace tmpltest {

// A heap copy of text the way LoadFromBuffer takes it over (one byte more).
inline unsigned char* HeapText(const std::string& text) {
  // The extra byte is left unset. It is room for a terminator: Reduce, for example, writes a zero
  // at text[length] and so needs length + 1 bytes.
  auto* buffer = new unsigned char[text.size() + 1];
  std::memcpy(buffer, text.data(), text.size());
  return buffer;
}

// A template parsed from text, with an optional owner.
inline GXPtr<GXTemplate> Parse(const std::string& text, unsigned long flags = 0,
                               const char* prefix = nullptr, GXTemplateOwner* owner = nullptr) {
  // The prefix goes in before the text, so it is already in force when the text is loaded. A
  // failing step is reported by EXPECT_EQ only, and the template is still returned.
  GXPtr<GXTemplate> t = GXPtr<GXTemplate>::Adopt(new GXTemplate(owner));
  if (prefix) {
    EXPECT_EQ(t->SetTagPrefix(prefix), GX_OK);
  }
  EXPECT_EQ(t->LoadFromBuffer(flags, HeapText(text), text.size()), GX_OK);
  return t;
}

// Asks for the length first, then reads into length + 1 bytes so that a terminator fits; the final
// resize cuts that byte off again. An empty source skips the read and gives "".
inline std::string SourceOf(GXTemplate* t) {
  unsigned long length = 0;
  t->GetTemplateSourceLength(0, &length);
  std::string out(length + 1, '\0');
  if (length) {
    EXPECT_EQ(t->GetTemplateSource(0, out.data(), length + 1), GX_OK);
  }
  out.resize(length);
  return out;
}

// One tag as text: "S 0-21 cell:1 id=user" / "E 26-31"; attributes and type
// text follow when present.
inline std::string Describe(IGXTemplateTag* tag) {
  // The parts come in a fixed order: S or E, start-end, code, type, id, attrs. The code is written
  // for every start tag, but for an end tag only when it differs from GX_TMPL_TAG_OTHER. Type, id
  // and attrs appear only when their getter returns GX_OK for the 256-byte buffer.
  unsigned long start = 0, end = 0;
  char isEnd = 0;
  tag->GetTagPositionStart(&start);
  tag->GetTagPositionEnd(&end);
  tag->IsEndTag(&isEnd);
  std::string s = (isEnd ? "E " : "S ") + std::to_string(start) + "-" + std::to_string(end);
  // The cast is unchecked, so the tag must really be a GXTemplateTag.
  auto* concrete = static_cast<GXTemplateTag*>(tag);
  if (!isEnd || concrete->TypeCode() != GX_TMPL_TAG_OTHER)
    s += " code=" + std::to_string(concrete->TypeCode());
  char text[256];
  if (tag->GetTagType(text, sizeof text) == GX_OK) s += std::string(" type=") + text;
  if (tag->GetTagID(text, sizeof text) == GX_OK) s += std::string(" id=") + text;
  if (tag->GetTagAttributes(text, sizeof text) == GX_OK) s += std::string(" attrs=") + text;
  return s;
}

// One Describe line for each tag, in index order, so a test can compare the whole list at once.
inline std::vector<std::string> TagsOf(GXTemplate* t) {
  unsigned long count = 0;
  t->GetTemplateTagCount(&count);
  std::vector<std::string> out;
  for (unsigned long i = 0; i < count; ++i) {
    GXPtr<IGXTemplateTag> tag;
    EXPECT_EQ(t->GetTemplateTag(i, tag.put()), GX_OK);
    out.push_back(Describe(tag.get()));
  }
  return out;
}

// The text is kept next to the result, so a failing Generate can still be checked for what it
// wrote before it failed.
struct Rendered {
  HRESULT result;
  std::string text;
};

// Generate runs while r is being initialised, and the stream is read only afterwards. A render
// that hands back an order object fails the test.
inline Rendered Render(IGXTemplate* t, IGXTemplateMap* map, IGXTemplateData* data) {
  GXPtr<IGXStreamBuffer> out = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  GXPtr<IGXOrder> order;
  Rendered r{t->Generate(0, out.get(), map, data, order.put()), {}};
  EXPECT_FALSE(order);
  unsigned long size = 0;
  out->GetSize(&size);
  r.text.resize(size);
  unsigned long read = 0;
  // An empty stream is not read at all; the text then stays "".
  if (size) out->Read(0, reinterpret_cast<uint8_t*>(r.text.data()), size, &read);
  return r;
}

// The flag decides only the size asked for: "ab" allocates 3 bytes, or 2 with terminated false,
// which gives tests a value without room for a terminator.
inline GXPtr<IGXBuffer> TextBuffer(const std::string& text, bool terminated = true) {
  GXPtr<IGXBuffer> b = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  b->Alloc(text.size() + (terminated ? 1 : 0));
  if (!text.empty()) std::memcpy(b->GetAddress(), text.data(), text.size());
  return b;
}

// Since std::map sorts its keys, the names are put in alphabetical order and each name once.
inline GXPtr<GXTemplateMapBasic> MapOf(const std::map<std::string, std::string>& values) {
  GXPtr<GXTemplateMapBasic> m = GXPtr<GXTemplateMapBasic>::Adopt(GXCreateTemplateMapBasic());
  for (const auto& [name, value] : values) m->Put(name.c_str(), TextBuffer(value).get());
  return m;
}

// A group with rows in the basic data's row text ("a=1;b=2").
inline GXPtr<GXTemplateDataBasic> GroupOf(const char* name, const std::vector<std::string>& rows) {
  // Rows keep the order of the vector, and an empty vector gives a group without rows. A row that
  // is refused fails the test but does not stop the loop.
  GXPtr<GXTemplateDataBasic> g = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic(name));
  for (const std::string& row : rows) EXPECT_EQ(g->RowAppend(row.c_str()), GX_OK);
  return g;
}

// A data set whose top level holds the given groups.
inline GXPtr<GXTemplateDataBasic> DataWith(std::initializer_list<GXTemplateDataBasic*> groups) {
  // The top level is itself a group with an empty name and no rows. The pointers are borrowed: in
  // DataWith({GroupOf(...).get()}) the temporary groups live until the call has returned.
  GXPtr<GXTemplateDataBasic> d = GroupOf("", {});
  for (GXTemplateDataBasic* g : groups) EXPECT_EQ(d->GroupAppend(g), GX_OK);
  return d;
}

// Template data over another one that logs every call ("hint rows 2",
// "empty rows", "next rows", "get x", "notify 50002 rows") and answers IGXNotify.
class RecordingData final : public IGXTemplateData, public IGXNotify {
 public:
  // Takes its own reference on inner, which must not be null because the calls are forwarded
  // without a check.
  explicit RecordingData(IGXTemplateData* inner) : m_inner(GXPtr<IGXTemplateData>::Share(inner)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // With two interface bases a cast to IUnknown would be ambiguous, so the template data face
    // stands for it; callers then get one and the same identity pointer.
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXTemplateData*>(this)},
                         {&IID_IGXTemplateData, static_cast<IGXTemplateData*>(this)},
                         {&IID_IGXNotify, static_cast<IGXNotify*>(this)}});
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    // The count is saved first because m_ref is gone once the object has deleted itself.
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  HRESULT IsEmpty(const char* group, char* isEmpty) override {
    // Logged before forwarding, so the entry is there even when the inner data fails. The group is
    // appended to a std::string and must not be null; the same holds for the calls below.
    m_calls.push_back(std::string("empty ") + group);
    return m_inner->IsEmpty(group, isEmpty);
  }
  HRESULT MoveNext(const char* group) override {
    m_calls.push_back(std::string("next ") + group);
    return m_inner->MoveNext(group);
  }
  HRESULT GetValue(const char* name, IGXBuffer** value) override {
    m_calls.push_back(std::string("get ") + name);
    return m_inner->GetValue(name, value);
  }
  HRESULT SetHint(const char* group, unsigned long flags, unsigned long maxRows,
                  IGXValList* values) override {
    // The signed cast keeps a limit with all bits set readable: it is logged as "hint rows -1".
    // The flags and values are forwarded but not logged.
    m_calls.push_back(std::string("hint ") + group + " " + std::to_string(static_cast<long>(maxRows)));
    return m_inner->SetHint(group, flags, maxRows, values);
  }
  HRESULT OnNotify(IGXObject* source, unsigned long kind, unsigned long a, unsigned long b,
                   unsigned long value) override {
    // Notifications end here and are not passed to the inner data. The argument a carries a
    // pointer to the name as an integer, and kind is logged in hex without a prefix, so 0x50002
    // gives "notify 50002 rows".
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(value, 0u);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%lx", kind);
    m_calls.push_back(std::string("notify ") + hex + " " + reinterpret_cast<const char*>(a));
    return GX_OK;
  }

  // In call order, so tests can check the sequence as well as the calls.
  std::vector<std::string> m_calls;

 private:
  ~RecordingData() = default;
  GXBasic m_ref;
  GXPtr<IGXTemplateData> m_inner;
};

// An owner that serves include tags from named texts and logs into a list.
class MemoryOwner final : public GXTemplateOwner {
 public:
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  HRESULT LoadIncluded(const char* path, const char* charset, bool, IGXTemplate** out) override {
    // Recorded before the lookup, so a path that is not found shows up too, as "path;charset".
    m_loads.push_back(std::string(path) + ";" + charset);
    auto found = m_texts.find(path);
    if (found == m_texts.end()) return 0x80150002;
    // The included template gets the same owner, so its own include tags are served from m_texts
    // as well.
    GXPtr<GXTemplate> t = GXPtr<GXTemplate>::Adopt(new GXTemplate(this));
    HRESULT r = t->LoadFromBuffer(0, HeapText(found->second), found->second.size());
    // On failure the smart pointer releases the template and out is left untouched; on success
    // detach passes the reference to the caller.
    if (r != GX_OK) return r;
    *out = t.detach();
    return GX_OK;
  }
  void LogTemplateMessage(unsigned long id, const char* argument) override {
    // A null argument is stored as "", because a std::string cannot be built from null.
    m_logged.push_back({id, argument ? argument : ""});
  }
  GXTemplateLimits Limits() const override { return m_limits; }

  // Keyed by the exact path the include asks for; fill it before the template is loaded or
  // generated.
  std::map<std::string, std::string> m_texts;
  std::vector<std::string> m_loads;
  std::vector<std::pair<unsigned long, std::string>> m_logged;
  GXTemplateLimits m_limits;

 private:
  ~MemoryOwner() = default;
  GXBasic m_ref;
};

}  // namespace tmpltest
