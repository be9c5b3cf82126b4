// The page of the template benchmarks: a title and a 100-row tile of five
// fields, the generator's template of it, its rows as in-memory data
// (PreparedRows) and as GXTemplateDataBasic built from row texts, and an
// output stream into a string.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/template.h"
#include "gx/template_data.h"

namespace benchpage {


// The field count 5 is written out in the loops and in PreparedRows' indexing, so adding a field
// means changing those along with kFields and kUpper.
constexpr int kRows = 100;
// The order here is the column order of Rows::values and of the indexes 0 to 4 in
// PreparedRows::Find; kUpper keeps the same order, as the ctemplate dictionary pairs its names
// with the values by index.
const char* const kFields[] = {"id", "name", "email", "city", "amount"};
const char* const kUpper[] = {"ID", "NAME", "EMAIL", "CITY", "AMOUNT"};
constexpr const char* kTitle = "Customer accounts";

// CheckSamePage compares the output byte for byte with ctemplate's, so a change of markup or
// newline here must be made in the other page texts too. The newline before the closing tile tag
// belongs to the tile and ends every row.
const char kGXPage[] =
    "<html><head><title><gx!title!></title></head><body><h1><gx!title!></h1>\n<table>\n"
    "<gx type=tile id=rows><tr><td><gx!id!></td><td><gx!name!></td><td><gx!email!></td>"
    "<td><gx!city!></td><td><gx!amount!></td></tr>\n</gx></table></body></html>\n";
struct Rows {
  std::vector<std::vector<std::string>> values;  // [row][field]
  std::vector<std::string> texts;                // the basic data's row text form
  Rows() {
    const char* cities[] = {"Lyon", "Porto", "Graz", "Turku", "Ghent"};
    char buf[64];
    for (int i = 0; i < kRows; ++i) {
      std::vector<std::string> row;
      row.push_back(std::to_string(1000 + i));
      std::snprintf(buf, sizeof buf, "Customer %d", i);
      row.push_back(buf);
      std::snprintf(buf, sizeof buf, "customer%d@example.org", i);
      row.push_back(buf);
      row.push_back(cities[i % 5]);
      std::snprintf(buf, sizeof buf, "%d.%02d", 17 * i, i % 100);
      row.push_back(buf);
      std::string text;
      // Joins the fields as "id=1007;name=Customer 7;...", with no separator before the first.
      // None of the generated values contains ';' or '='. This has to come before the row is moved
      // into values below, which empties it.
      for (int f = 0; f < 5; ++f) text += std::string(f ? ";" : "") + kFields[f] + "=" + row[f];
      texts.push_back(text);
      values.push_back(std::move(row));
    }
  }
};
// Built on the first call and shared from then on, so both engines and both data forms draw on the
// same values.
inline const Rows& R() {
  static const Rows rows;
  return rows;
}

// The caller receives the new buffer's reference and must adopt or release it.
inline IGXBuffer* TextBuffer(const std::string& text) {
  IGXBuffer* b = GXCreateBuffer();
  b->Alloc(text.size() + 1);
  std::memcpy(b->GetAddress(), text.data(), text.size());
  return b;
}

// The generator's in-memory rows: values made once, handed out counted.
class PreparedRows final : public IGXTemplateData {
 public:
  // Flattens the table so that field f of row r lies at r * 5 + f, the layout Find relies on.
  PreparedRows() : m_title(GXPtr<IGXBuffer>::Adopt(TextBuffer(kTitle))) {
    for (const auto& row : R().values)
      for (const std::string& v : row) m_cells.push_back(GXPtr<IGXBuffer>::Adopt(TextBuffer(v)));
  }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXTemplateData, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT IsEmpty(const char* group, char* isEmpty) override {
    *isEmpty = !(IsRows(group) && m_current < kRows);
    return GX_OK;
  }
  // Steps first and then tests: from row 98 it moves to 99 and returns GX_OK, from 99 it moves to
  // 100 and returns GXE_NOTAVAILABLE. The cursor then stays at 100, where IsEmpty reports the
  // group empty.
  HRESULT MoveNext(const char* group) override {
    if (!IsRows(group) || m_current >= kRows) return GXE_NOTAVAILABLE;
    return ++m_current < kRows ? GX_OK : GXE_NOTAVAILABLE;
  }
  HRESULT GetValue(const char* name, IGXBuffer** value) override {
    *value = nullptr;
    IGXBuffer* found = Find(name);
    if (!found) return GXE_NOTAVAILABLE;
    // The caller gets a reference of its own to release; m_cells and m_title keep theirs, so the
    // same buffers serve every page.
    found->AddRef();
    *value = found;
    return GX_OK;
  }
  HRESULT SetHint(const char*, unsigned long, unsigned long, IGXValList*) override { return GX_OK; }
  // A full pass leaves the cursor past the last row, so an object used for several pages must be
  // rewound before each, or its tile would have no rows.
  void Rewind() { m_current = 0; }

 private:
  ~PreparedRows() = default;
  static bool IsRows(const char* group) { return std::strcmp(group, "rows") == 0; }
  // A name is told by its first letter, then checked whole against the one
  // field it can be (the comparison stops at the first difference, so it
  // never reads past a shorter name).
  IGXBuffer* Find(const char* name) const {
    // The title is answered ahead of the cursor check because it belongs to no row and must be
    // found even when the rows are used up.
    if (name[0] == 't') return Is(name, "title") ? m_title.get() : nullptr;
    if (m_current >= kRows) return nullptr;
    const char first = name[0];
    int field = -1;
    if (first == 'i') {
      field = Is(name, "id") ? 0 : -1;
    } else if (first == 'n') {
      field = Is(name, "name") ? 1 : -1;
    } else if (first == 'e') {
      field = Is(name, "email") ? 2 : -1;
    } else if (first == 'c') {
      field = Is(name, "city") ? 3 : -1;
    } else if (first == 'a') {
      field = Is(name, "amount") ? 4 : -1;
    }
    // With the cursor on row 2, "city" gives cell 2 * 5 + 3 = 13.
    return field < 0 ? nullptr : m_cells[m_current * 5 + field].get();
  }
  // N counts the literal's terminating zero, so the match is exact: against "id" three characters
  // are compared, and "idx" fails on the third.
  template <size_t N>
  static bool Is(const char* name, const char (&word)[N]) {
    for (size_t k = 0; k < N; ++k)
      if (name[k] != word[k]) return false;
    return true;
  }
  GXBasic m_ref;
  GXPtr<IGXBuffer> m_title;
  std::vector<GXPtr<IGXBuffer>> m_cells;  // row by row, five fields each
  size_t m_current = 0;
};

// An output stream into a string, as ctemplate expands into one.
class StringStream final : public IGXStream {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXStream, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Send(unsigned long, const char* data, unsigned long length) override {
    // Goes by the given length, so the data needs no terminating zero.
    text.append(data, length);
    return GX_OK;
  }
  HRESULT SendBuffer(unsigned long, IGXBuffer* b) override {
    text.append(reinterpret_cast<const char*>(b->GetAddress()), b->GetSize());
    return GX_OK;
  }
  HRESULT Flush() override { return GX_OK; }
  HRESULT Close() override { return GX_OK; }
  HRESULT GetBuffer(unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT GetAttributes(unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT SetAttributes(unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  // Output piles up across renders; a caller reusing the stream clears this before each page.
  std::string text;

 private:
  GXBasic m_ref;
};

inline GXPtr<IGXTemplate> GXPageTemplate() {
  GXPtr<IGXTemplate> t = GXPtr<IGXTemplate>::Adopt(GXCreateTemplate());
  // Leaves out the literal's terminating zero, which would otherwise count as page text.
  const size_t n = sizeof kGXPage - 1;
  auto* buffer = new unsigned char[n + 1];
  std::memcpy(buffer, kGXPage, n);
  t->LoadFromBuffer(0, buffer, n);
  return t;
}

// Fills the "rows" group from the 100 prepared texts, then nests it in an outer object that also
// carries the title. Everything is made anew on each call, which is the cost the build benchmarks
// mean to include.
inline GXPtr<GXTemplateDataBasic> BuildBasicData() {
  GXPtr<GXTemplateDataBasic> rows = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic("rows"));
  for (const std::string& text : R().texts) rows->RowAppend(text.c_str());
  GXPtr<GXTemplateDataBasic> data = GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic(""));
  data->GroupAppend(rows.get());
  data->RowAppend((std::string("title=") + kTitle).c_str());
  return data;
}

// Stops the program on failure, so that a page cut short is never timed as a fast one.
inline void Render(IGXTemplate* t, StringStream* out, IGXTemplateData* data) {
  IGXOrder* order = nullptr;
  if (t->Generate(0, out, nullptr, data, &order) != GX_OK) std::abort();
}

}  // namespace benchpage
