// Shared by the evaluator's tests: an evaluator with its two functions, a
// fake result set and hierarchical result set, a call that evaluates an
// expression and reads "res0" back as text, and the German and French
// locales compiled for the test run.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "eval_mgr.h"
#include "func_fmt.h"
#include "func_locale.h"
#include "gx/eval.h"
#include "gx/iids.h"
#include "gx/nls.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace evaltest {

// An evaluator as the module's Init makes it: "locale" added first, then
// "fmt", so "fmt" heads the list. `module` may be null (nothing is logged).
inline GXPtr<GXEvalMgr> MakeEvaluator(GXEvalModule* module = nullptr) {
  // Adopt takes over the reference that comes with `new`, without adding another.
  GXPtr<GXEvalMgr> mgr = GXPtr<GXEvalMgr>::Adopt(new GXEvalMgr(module));
  for (GXEvalFunc* f : {static_cast<GXEvalFunc*>(new GXEvalFunc_loc), static_cast<GXEvalFunc*>(new GXEvalFunc_fmt)}) {
    mgr->AddFunc(nullptr, f);
    // Drops the creator's reference; from here on the function lives by the one the manager holds.
    f->DecRef();
  }
  return mgr;
}

inline GXPtr<IGXValList> NewList() { return GXPtr<IGXValList>::Adopt(GXCreateValList()); }

// Reads up to the first zero byte or the end of the buffer, whichever comes first, so contents
// without a terminator are not overrun. A null buffer or one with no memory gives an empty string.
inline std::string BufferText(IGXBuffer* b) {
  if (!b || !b->GetAddress()) return {};
  const char* bytes = reinterpret_cast<const char*>(b->GetAddress());
  return std::string(bytes, strnlen(bytes, b->GetSize()));
}

inline GXPtr<IGXBuffer> TextBuffer(const std::string& text) {
  GXPtr<IGXBuffer> b = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // One byte more than the text, so GetSize() is the length plus one: "abc" takes 4 bytes.
  // GetValuePieceByOrd subtracts that byte again.
  b->Alloc(text.size() + 1);
  std::memcpy(b->GetAddress(), text.data(), text.size());
  return b;
}

// The outcome of one Eval: its code and, on success, the text of "res0"
// (a buffer's contents or a text value).
struct EvalOutcome {
  HRESULT hr;
  std::string text;
};

// An Eval that succeeds without leaving a result gives GX_OK with empty text, so a test that
// expects text must check both members.
inline EvalOutcome EvalText(IGXEvalMgr* mgr, const char* expression, IGXObject* data,
                            IGXValList* inputs = nullptr, unsigned long flags = GX_EVAL_USECACHE,
                            unsigned short wanted = GXVT_UNKNOWN) {
  GXPtr<IGXValList> out = NewList();
  // Eval takes the inputs as an integer. The static_cast comes first because the IGXObject part of
  // an object may lie at another address than its IGXValList part, and no adjustment is possible
  // once the pointer is a number. Null inputs pass as 0.
  EvalOutcome r{mgr->Eval(expression, flags, 0, wanted, data, out.get(), nullptr, 0,
                          reinterpret_cast<unsigned long>(static_cast<IGXObject*>(inputs)), 0, 0),
                {}};
  tagGXVAL v{};
  if (r.hr != GX_OK || out->GetVal(GX_EVAL_RESULT_KEY, &v) != GX_OK) return r;
  // The type is compared under the mask because vt can carry flag bits beside it.
  if ((v.vt & GXVT_TYPEMASK) == GXVT_STR) r.text = v.pstrVal;
  if ((v.vt & GXVT_TYPEMASK) == GXVT_UNKNOWN) {
    GXPtr<IGXBuffer> b;
    v.punkVal->QueryInterface(IID_IGXBuffer, b.put_void());
    r.text = BufferText(b.get());
  }
  // Must follow the copies into r.text, since clearing the value gives up the string or object it
  // holds.
  GXVALClear(&v);
  return r;
}

// ---------------------------------------------------------------------------
// Fake data objects.

struct FakeColumnDef {
  std::string name;
  unsigned long type;
  // Reported by GetSize as it stands and not derived from `bytes`, so a test can declare a size
  // that differs from the data.
  unsigned long size;
  unsigned long precision = 0;
  unsigned long scale = 0;
  std::vector<uint8_t> bytes;  // the value as the result set hands it out
};

// Copies the object's memory as it is, in the machine's byte order, so T must be trivially
// copyable.
template <class T>
std::vector<uint8_t> Bytes(const T& value) {
  std::vector<uint8_t> b(sizeof value);
  std::memcpy(b.data(), &value, sizeof value);
  return b;
}
// Adds no terminating zero; when such a value is read into a larger buffer, FakeResultSet::Copy
// fills the rest with zeros.
inline std::vector<uint8_t> TextBytes(const std::string& s) { return {s.begin(), s.end()}; }

// Does not check the fields, so a test can build an impossible date such as day 0 of May. The last
// two members of the struct are set to zero.
inline tagGXDATETIME Date(int16_t y, int16_t mo, int16_t d, int16_t h = 0, int16_t mi = 0, int16_t s = 0) {
  return tagGXDATETIME{y, mo, d, h, mi, s, 0, 0};
}

class FakeColumn final : public IGXColumn {
 public:
  // Keeps its own copy of the definition, so a column stays usable after its result set is gone.
  explicit FakeColumn(const FakeColumnDef& def) : m_def(def) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXColumn, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetTable(IGXTable**) override { return GXE_NOTAVAILABLE; }
  HRESULT GetName(char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  // The comma expression stores the value first and then returns GX_OK.
  HRESULT GetType(unsigned long* out) override { return *out = m_def.type, GX_OK; }
  HRESULT GetSize(unsigned long* out) override { return *out = m_def.size, GX_OK; }
  HRESULT GetScale(unsigned long* out) override { return *out = m_def.scale, GX_OK; }
  HRESULT GetPrecision(unsigned long* out) override { return *out = m_def.precision, GX_OK; }
  HRESULT GetNullsAllowed(char*) override { return GXE_NOTAVAILABLE; }

 private:
  // Private, so an instance can be neither a local variable nor deleted by its user; its lifetime
  // goes by the reference count.
  ~FakeColumn() = default;
  GXBasic m_ref;
  FakeColumnDef m_def;
};

// One row of columns. Records which read operation each value came from.
class FakeResultSet final : public IGXResultSet {
 public:
  explicit FakeResultSet(std::vector<FakeColumnDef> columns) : m_columns(std::move(columns)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXResultSet, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetColumn(const char* name, IGXColumn** out) override {
    *out = nullptr;
    // Names are compared with case, and the first match wins when two columns share a name. The
    // new column's first reference goes to the caller, who has to release it.
    for (const FakeColumnDef& c : m_columns)
      if (c.name == name) return *out = new FakeColumn(c), GX_OK;
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetColumnByOrd(unsigned long ordinal, IGXColumn** out) override {
    *out = nullptr;
    // Ordinals start at 1. Refusing 0 here also keeps `ordinal - 1` from wrapping round to a huge
    // index.
    if (ordinal < 1 || ordinal > m_columns.size()) return GXE_NOTAVAILABLE;
    return *out = new FakeColumn(m_columns[ordinal - 1]), GX_OK;
  }
  HRESULT GetColumnOrdinal(const char* name, unsigned long* out) override {
    // Index 0 is reported as ordinal 1. For an unknown name *out is left unchanged.
    for (size_t i = 0; i < m_columns.size(); ++i)
      if (m_columns[i].name == name) return *out = i + 1, GX_OK;
    return GXE_NOTAVAILABLE;
  }
  // Looks the name up and then takes the same path as a read by ordinal, so `reads` records the
  // ordinal and not the name.
  HRESULT GetValue(const char* name, char* buffer, unsigned long size) override {
    unsigned long ordinal = 0;
    if (GetColumnOrdinal(name, &ordinal) != GX_OK) return GXE_NOTAVAILABLE;
    return Copy("GetValue", ordinal, buffer, size);
  }
  HRESULT GetValueByOrd(unsigned long ordinal, char* buffer, unsigned long size) override {
    return Copy("GetValueByOrd", ordinal, buffer, size);
  }
  HRESULT GetValueBuffByOrd(unsigned long ordinal, IGXBuffer** out) override {
    // The largest unsigned long as the piece length means no limit, since Text takes the smaller
    // of that and the value's size.
    return Text("GetValueBuffByOrd", ordinal, ~0ul, out);
  }
  HRESULT GetValuePieceByOrd(unsigned long ordinal, IGXBuffer** out, unsigned long piece,
                             unsigned long* length) override {
    HRESULT hr = Text("GetValuePieceByOrd", ordinal, piece, out);
    // The extra byte from TextBuffer is not part of the value: a piece of 3 from a five-byte value
    // gives a buffer of 4 bytes and a length of 3.
    if (hr == GX_OK) *length = (*out)->GetSize() - 1;
    return hr;
  }

  // Not read by the evaluator.
  HRESULT GetOrder(IGXOrder**) override { return GXE_NOTAVAILABLE; }
  HRESULT CancelOrder(IGXOrder*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetStatus(unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetRowNumber(unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT FetchNext() override { return GXE_NOTAVAILABLE; }
  HRESULT MoveTo(unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT RowCount(unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetNumColumns(unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueBuff(const char*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT EnumColumns(IGXColumn**) override { return GXE_NOTAVAILABLE; }
  HRESULT EnumColumnReset() override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueSize(unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT Close(unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueInt(unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueDouble(unsigned long, double*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueString(unsigned long, char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueDateString(unsigned long, char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueText(unsigned long, char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueTextPiece(unsigned long, unsigned long, char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueBinary(unsigned long, unsigned char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueBinaryPiece(unsigned long, unsigned long, unsigned char*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT WasNull(unsigned long, char*) override { return GXE_NOTAVAILABLE; }
  HRESULT Flush() override { return GXE_NOTAVAILABLE; }

  // "GetValueByOrd 2" ... in call order.
  std::vector<std::string> reads;

 private:
  ~FakeResultSet() = default;
  HRESULT Copy(const char* op, unsigned long ordinal, char* buffer, unsigned long size) {
    // A bad ordinal is refused before it is logged, so `reads` lists only reads that found a
    // column.
    if (ordinal < 1 || ordinal > m_columns.size()) return GXE_NOTAVAILABLE;
    const std::vector<uint8_t>& b = m_columns[ordinal - 1].bytes;
    // Includes the buffer size the caller passed: reading column 2 into 16 bytes by name adds
    // "GetValue 2 16". Text logs the operation and ordinal alone.
    reads.push_back(std::string(op) + " " + std::to_string(ordinal) + " " + std::to_string(size));
    // Clears the caller's whole buffer before copying, so five bytes read into eight end in three
    // zeros. A value as long as the buffer or longer is cut at `size` and gets no terminator.
    std::memset(buffer, 0, size);
    std::memcpy(buffer, b.data(), std::min<size_t>(size, b.size()));
    return GX_OK;
  }
  HRESULT Text(const char* op, unsigned long ordinal, unsigned long piece, IGXBuffer** out) {
    *out = nullptr;
    if (ordinal < 1 || ordinal > m_columns.size()) return GXE_NOTAVAILABLE;
    const std::vector<uint8_t>& b = m_columns[ordinal - 1].bytes;
    reads.push_back(std::string(op) + " " + std::to_string(ordinal));
    // A piece longer than the value yields the whole value. Below, detach passes the buffer's
    // reference to the caller instead of dropping it when the temporary goes.
    const size_t n = std::min<size_t>(piece, b.size());
    *out = TextBuffer(std::string(b.begin(), b.begin() + n)).detach();
    return GX_OK;
  }

  GXBasic m_ref;
  // Set once by the constructor, so ordinals keep their meaning for the life of the object.
  std::vector<FakeColumnDef> m_columns;
};

// Nodes by name, each a result set.
class FakeHierResultSet final : public IGXHierResultSet {
 public:
  // Share adds a reference beside the caller's own, so a test can keep its pointer and inspect
  // `reads` later. Adding a name again replaces the earlier node.
  void AddNode(const std::string& name, FakeResultSet* rs) { m_nodes[name] = GXPtr<FakeResultSet>::Share(rs); }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXHierResultSet, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetResultSet(const char* node, IGXResultSet** out) override {
    *out = nullptr;
    auto it = m_nodes.find(node);
    if (it == m_nodes.end()) return GXE_NOTAVAILABLE;
    // The caller gets a reference of its own while the map keeps its one. Each lookup returns the
    // same object, so `reads` goes on growing across lookups of a node.
    it->second->AddRef();
    *out = it->second.get();
    return GX_OK;
  }
  HRESULT GetRowNumber(const char*, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT MoveNext(const char*) override { return GXE_NOTAVAILABLE; }
  HRESULT MoveTo(const char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT Count(const char*, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValue(const char*, const char*, char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueBuff(const char*, const char*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueInt(const char*, const char*, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueDouble(const char*, const char*, double*) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueString(const char*, const char*, char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetValueDateString(const char*, const char*, char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetColumn(const char*, const char*, IGXColumn**) override { return GXE_NOTAVAILABLE; }
  HRESULT GetColumnByOrd(const char*, unsigned long, IGXColumn**) override { return GXE_NOTAVAILABLE; }

 private:
  ~FakeHierResultSet() = default;
  GXBasic m_ref;
  std::map<std::string, GXPtr<FakeResultSet>> m_nodes;
};

// ---------------------------------------------------------------------------
// Locales. A fresh machine has only C and C.UTF-8: the locales a test needs
// (de_DE.UTF-8, fr_FR.UTF-8 ...) are compiled from the locale sources
// (Debian package "locales") into a directory of the test's own, which
// LOCPATH points glibc at. Register with
// ::testing::AddGlobalTestEnvironment(new CompiledLocales({"de_DE"})).
class CompiledLocales : public ::testing::Environment {
 public:
  explicit CompiledLocales(std::vector<std::string> names) : m_names(std::move(names)) {}
  void SetUp() override {
    namespace fs = std::filesystem;
    // The process id gives each running test program its own directory, so programs run in
    // parallel do not overwrite or delete each other's locales.
    m_dir = fs::temp_directory_path() / ("gx-eval-locales-" + std::to_string(getpid()));
    fs::create_directories(m_dir);
    for (const std::string& name : m_names) {
      // The output argument holds a slash, which makes localedef write to that directory and not
      // to the system's locale archive. The directory's name, such as de_DE.UTF-8, is the one
      // later asked of glibc.
      const std::string cmd = "localedef -i " + name + " -f UTF-8 '" + (m_dir / name).string() +
                              ".UTF-8' >/dev/null 2>&1";
      // A failed ASSERT leaves SetUp at once, so LOCPATH is set only when all the locales have
      // been built.
      ASSERT_EQ(std::system(cmd.c_str()), 0)
          << "localedef could not build " << name << ".UTF-8 (needs the Debian package 'locales')";
    }
    // The final 1 replaces any LOCPATH already in the environment.
    setenv("LOCPATH", m_dir.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    // With an error_code, remove_all reports trouble there instead of throwing, so leftover files
    // do not fail the run.
    std::filesystem::remove_all(m_dir, ec);
  }

 private:
  std::vector<std::string> m_names;  // "de_DE": compiled as de_DE.UTF-8
  std::filesystem::path m_dir;
};

// Takes the bare name, such as "de_DE" or "C". A failure is recorded as a test failure but does
// not stop the caller, which still gets the pointer back.
inline GXPtr<IGXNLSEnvironment> MakeEnvironment(const std::string& locale, bool localPatterns = false) {
  GXNLSSettings settings;
  settings.locale = locale;
  settings.localPatternSeparators = localPatterns;
  GXPtr<IGXNLSEnvironment> env;
  EXPECT_EQ(GXCreateNLSEnvironment(settings, env.put()), GX_OK) << locale;
  return env;
}

// Attaches an environment to the calling thread for one scope, with the
// process switch on (no thread has an environment while it is off).
class ThreadEnvironment {
 public:
  explicit ThreadEnvironment(IGXNLSEnvironment* env) {
    // The switch goes on before the environment is attached, and the destructor undoes the two in
    // reverse order.
    GXSetInternational(true);
    GXSetThreadNLSEnvironment(env);
  }
  ~ThreadEnvironment() {
    // Resets to no environment and switch off, not to what was there before, so these scopes must
    // not be nested: the end of the inner one would also end the outer one. The switch belongs to
    // the process, so scopes in two threads would disturb each other too.
    GXSetThreadNLSEnvironment(nullptr);
    GXSetInternational(false);
  }
  // No copies, because the first one destroyed would detach the environment while the other was
  // still in scope.
  ThreadEnvironment(const ThreadEnvironment&) = delete;
  ThreadEnvironment& operator=(const ThreadEnvironment&) = delete;
};

}  // namespace evaltest

// glibc's newlocale() never frees the list it builds from LOCPATH, so every
// locale made in these tests leaks that list; only that one is excused.
#define EVALTEST_LSAN_SUPPRESSIONS \
  extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
