// The request text reader (DoChore) over a table of request texts: tokens,
// duplicates, truncated byte tokens, forged control values, missing class
// ids, and the load balancer's redirect.
#include <cstring>
#include <optional>

#include "req_test_support.h"

#include "gx/conn.h"
#include "gx/forwarding_val_list.h"
#include "gx/loadb.h"
#include "gx/request_tokens.h"
#include "gx/stream.h"
#include "request_text_reader.h"

using namespace reqtest;

namespace {

constexpr char kClass[] = "{5A3E1234-1111-2222-3344-556677889900}";
// DoChore yields GXE_NOTAVAILABLE for a text that names no class, so the fixture's tests put this
// token in front of the tokens they are about. It is an E token, the connector's kind, because an
// F token called AppLogic is dropped.
const std::string kHead = std::string("[THDR]EAppLogic=") + kClass + "\n";

// What a test expects of one input value.
struct Value {
  // Which member holds the expectation depends on `kind`: Number compares `number`, Text and Bytes
  // both compare `text`, and Absent compares neither. The defaults let the helpers below leave out
  // what their kind does not use.
  std::string name;
  enum Kind { Text, Number, Bytes, Absent } kind;
  std::string text = {};
  uint32_t number = 0;
};

Value Txt(std::string name, std::string text) { return {std::move(name), Value::Text, std::move(text)}; }
Value Num(std::string name, uint32_t n) { return {std::move(name), Value::Number, {}, n}; }
Value Blob(std::string name, std::string bytes) { return {std::move(name), Value::Bytes, std::move(bytes)}; }
Value None(std::string name) { return {std::move(name), Value::Absent}; }

// Looks the name up once and compares by kind. The ASSERT macros return from this function alone,
// so after a mismatch the caller still goes on to its next value; the trace puts the value's name
// into the failure message.
void ExpectValue(IGXValList* list, const Value& v) {
  SCOPED_TRACE(v.name);
  uint16_t type = 0;
  GXVALUE value{};
  const bool present = GXGetValList(list, v.name.c_str(), &type, &value) == GX_OK;
  switch (v.kind) {
    case Value::Absent: EXPECT_FALSE(present); return;
    case Value::Text:
      ASSERT_TRUE(present);
      // The type word is masked before the comparison, so bits outside GXVT_TYPEMASK do not
      // matter. The text is then compared as a C string, which ends at its first NUL; expectations
      // about embedded NULs need the Bytes kind.
      ASSERT_EQ(type & GXVT_TYPEMASK, GXVT_STR);
      EXPECT_EQ(std::string(value.pstrVal), v.text);
      return;
    case Value::Number:
      ASSERT_TRUE(present);
      ASSERT_EQ(type & GXVT_TYPEMASK, GXVT_UI4);
      EXPECT_EQ(value.ulVal, v.number);
      return;
    case Value::Bytes: {
      const uint8_t* bytes = nullptr;
      unsigned long length = 0;
      // Bytes are fetched by a lookup of their own, which gives a length, so `present` is not
      // consulted here. A missing value fails this assertion instead.
      ASSERT_EQ(GXGetValListBLOB(list, v.name.c_str(), &bytes, &length), GX_OK);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), v.text);
      return;
    }
  }
}

// A connection that records what is sent on it.
class RecordingConn final : public IGXConn {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConn, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Close() override { return GX_OK; }
  HRESULT Send(unsigned long first, unsigned long type, unsigned long key, const uint8_t* data,
               unsigned long length, unsigned long) override {
    // A refused message is not recorded, so the size of `sent` counts just the messages that went
    // through. The redirect test relies on this when it still expects two messages after a refused
    // one.
    if (refuse) return GXE_NOTAVAILABLE;
    // The bytes are copied with their explicit length, so a terminating NUL that belongs to the
    // message stays visible to the comparison.
    sent.push_back({first, type, key, std::string(reinterpret_cast<const char*>(data), length)});
    return GX_OK;
  }
  HRESULT SendBuffer(unsigned long, unsigned long, unsigned long, IGXBuffer*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferRequest(unsigned long, IGXBuffer*, IGXEvent**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferRequestCallback(unsigned long, IGXBuffer*, IGXConnCallback*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT GetNextBuffer(IGXEvent*, unsigned long, IGXBuffer**, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT RecvBuffer(unsigned long*, unsigned long*, unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateStream(unsigned long, unsigned long, IGXStream**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferWithEvent(unsigned long, unsigned long, unsigned long, unsigned long, IGXBuffer*, IGXEvent**) override { return GXE_NOTAVAILABLE; }
  HRESULT ConnBreakDetection(unsigned long) override { return GX_OK; }

  struct Message {
    unsigned long first, type, key;
    std::string bytes;
  };
  std::vector<Message> sent;
  bool refuse = false;  // Send fails

 private:
  // Private, so the object can't live on the stack or be deleted directly: it goes when its last
  // reference is released, and tests hold it in a GXPtr.
  ~RecordingConn() = default;
  GXBasic m_ref;
};

// A load balancer that sends every request to `host`:`port` (when `choose`)
// and raises the hop count, as the real one does.
class TestLoadBalancer final : public IGXLoadB {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXLoadB, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT GetServerToExecOn(GUID* classId, IGXObject* input, unsigned long* h, unsigned short* p,
                            char* chosen, unsigned long* x, unsigned long* y) override {
    // The in-out host and port are noted before anything is written to them, since on a redirect
    // the same variables carry the answer back.
    askedClass = *classId;
    offeredHost = *h;
    offeredPort = *p;
    *chosen = 0;
    *x = *y = 0;
    // Without a choice the host and port are left as they came and `*chosen` is 0, which tells the
    // caller to keep the request.
    if (!choose) return GX_OK;
    GXPtr<IGXValList> list;
    input->QueryInterface(IID_IGXValList, list.put_void());
    // The count lives in the request's own input list, so the raise is visible to the caller once
    // this returns. A list that holds 1 goes on with 2; a list without the value goes on with 1.
    GXSetValListInt(list.get(), "RAVovevHops", GXGetValListInt(list.get(), "RAVovevHops") + 1);
    *h = host;
    *p = port;
    *chosen = 1;
    return GX_OK;
  }
  HRESULT AddAgentInfo(GUID*, IGXObject*) override { return GX_OK; }
  HRESULT AddServerInfo(unsigned long, unsigned short, IGXObject*) override { return GX_OK; }
  HRESULT EnqueAgentInfo(GUID*, char, unsigned long, unsigned long, unsigned short) override { return GX_OK; }
  HRESULT Initialize() override { return GX_OK; }
  HRESULT GetLastUpdateTime(unsigned long* out) override {
    *out = 0;
    return GX_OK;
  }

  bool choose = false;
  unsigned long host = 0x0A000001;  // 10.0.0.1
  unsigned short port = 9100;
  GUID askedClass = IID_INULL;
  // 99 is neither 0 nor an engine that a test offers, so a balancer that was not asked can't be
  // mistaken for one that was offered nothing.
  unsigned long offeredHost = 99, offeredPort = 99;

 private:
  ~TestLoadBalancer() = default;
  GXBasic m_ref;
};

// The members' order matters. They are destroyed in reverse, so the manager and module references
// go before `ctx`, whose destructor uninitialises the module, and the configuration file is
// removed last, after everything that was started with it in place.
class RequestReader : public ::testing::Test {
 protected:
  void SetUp() override {
    module = StartModule(ctx.context.get());
    manager = NamedManager(module.get());
  }

  struct Outcome {
    HRESULT result;
    // A reference of the outcome's own: the values can be examined after the request has been
    // killed and let go.
    GXPtr<IGXValList> input;
    GUID classId;
  };
  // `preset` numbers are in the input list before the text is read, as the
  // system's own code (not the text) puts the load balancer's values there.
  Outcome Read(const std::string& text, IGXStream* stream = nullptr, unsigned long key = 0,
               bool connected = true, const std::vector<std::pair<std::string, uint32_t>>& preset = {}) {
    return ReadBuffer(NewBuffer(text), stream, key, connected, preset);
  }
  // Takes one buffer through a whole request on the test's own thread: a fresh input list, a
  // request from the shared manager, PrepRequest, then DoChore called directly instead of through
  // the queue. Because the list is new for each call, no value carries over from one read to the
  // next; the manager's settings and statistics do.
  Outcome ReadBuffer(GXPtr<IGXBuffer> buffer, IGXStream* stream = nullptr, unsigned long key = 0,
                     bool connected = true, const std::vector<std::pair<std::string, uint32_t>>& preset = {}) {
    auto input = NewList();
    for (const auto& [name, number] : preset) {
      GXVALUE value{};
      value.ulVal = number;
      GXSetValList(input.get(), name.c_str(), GXVT_UI4, value);
    }
    GXPtr<GXRequestAdmin> request = NewRequest(manager.get(), nullptr, input.get());
    request->PrepRequest(1, key, connected ? conn.get() : nullptr, stream, buffer.get());
    // DoChore has to run before GetCLSID, since the class id comes from the text it reads. The id
    // starts as IID_INULL and is fetched before the request is killed.
    Outcome outcome{request->DoChore(), input, IID_INULL};
    request->GetCLSID(&outcome.classId);
    request->Kill(0);
    return outcome;
  }

  ConfigFile config{"[" + InstanceKey() + "\\ENG]\nMain = \"2\"\n[" + InstanceKey() +
                    "\\ENG\\2]\nHost = \"127.0.0.1\"\nPort = 9000\n"};
  TestContext ctx;
  GXPtr<GXReqModule> module;
  GXPtr<GXReqMgr> manager;
  GXPtr<RecordingConn> conn = GXPtr<RecordingConn>::Adopt(new RecordingConn());
};

struct TextCase {
  const char* what;
  std::string tokens;  // after the AppLogic token
  bool keepDuplicates;
  std::vector<Value> expected;
};

// F, E and V tokens end at a newline; a B token states its length instead. In "bytes hold
// anything", the 11 bytes are "ab=" (3), "[THDR]" (6) and "Fx" (2), so the header inside them
// starts no token and x stays absent. The newline after them is skipped as text between tokens.
// With Vn=5, En=x, Vn=6 the result is 5, though two plain V tokens would leave the last: the E
// token claims the name even where its own value is not stored.
TEST_F(RequestReader, TokensBecomeInputValues) {
  const TextCase cases[] = {
      {"two values of a field are joined", "[THDR]Fcolor=red\n[THDR]Fcolor=blue\n", false,
       {Txt("color", "red;blue")}},
      {"an equal repeat is dropped", "[THDR]Fcolor=red\n[THDR]Fcolor=red\n", false, {Txt("color", "red")}},
      {"or kept with KeepDuplicateFormValues", "[THDR]Fcolor=red\n[THDR]Fcolor=red\n", true,
       {Txt("color", "red;red")}},
      {"environment values join environment values", "[THDR]EPATH=/a\n[THDR]EPATH=/b\n", false,
       {Txt("PATH", "/a;/b")}},
      {"a form field never joins an environment value", "[THDR]EREMOTE_ADDR=127.0.0.1\n[THDR]FREMOTE_ADDR=10.9.9.9\n",
       false, {Txt("REMOTE_ADDR", "127.0.0.1")}},
      {"one that came before is joined by it", "[THDR]FPATH=x\n[THDR]EPATH=/a\n[THDR]FPATH=y\n", false,
       {Txt("PATH", "x;/a")}},
      {"a number that came before stays", "[THDR]Vn=5\n[THDR]En=x\n[THDR]Vn=6\n", false, {Num("n", 5)}},
      {"nor do bytes or numbers replace one", "[THDR]EHTTP_HOST=h\n[THDR]BHTTP_HOST=1=x[THDR]VHTTP_HOST=5\n",
       false, {Txt("HTTP_HOST", "h")}},
      {"numbers: the last one wins", "[THDR]Vcount=42\n[THDR]Vcount=7\n", false, {Num("count", 7)}},
      {"a negative number wraps as atoi's does", "[THDR]Vdelta=-1\n", false, {Num("delta", 0xFFFFFFFF)}},
      {"a value of another type stays", "[THDR]Vn=5\n[THDR]Fn=x\n", false, {Num("n", 5)}},
      {"so does a number after a text", "[THDR]Fn=x\n[THDR]Vn=5\n[THDR]Fn=y\n", false, {Num("n", 5)}},
      {"bytes after a text", "[THDR]Fb=x\n[THDR]Bb=2=yz[THDR]Fb=w\n", false, {Blob("b", "yz")}},
      {"bytes hold anything, even a header", "[THDR]Bdata=11=ab=[THDR]Fx\n[THDR]Fnext=x\n", false,
       {Blob("data", "ab=[THDR]Fx"), Txt("next", "x"), None("x")}},
      {"the last value loses its last character", "[THDR]Fword=hello", false, {Txt("word", "hell")}},
      {"an empty name stores nothing", "[THDR]F=lost\n[THDR]Fafter=1\n", false, {None(""), Txt("after", "1")}},
      {"text after a number or bytes is skipped", "[THDR]Vn=1\njunk[THDR]Bb=1=2junk[THDR]Fc=3\n", false,
       {Num("n", 1), Blob("b", "2"), Txt("c", "3")}},
      {"an unknown kind ends the reading", "[THDR]Fa=1\n[THDR]Xb=2\n[THDR]Fc=3\n", false,
       {Txt("a", "1"), None("b"), None("c")}},
      {"a number without its newline ends the reading", "[THDR]Fa=1\n[THDR]Vn=5", false,
       {Txt("a", "1"), None("n")}},
      {"a byte length past the end is refused", "[THDR]Fa=1\n[THDR]Bdata=50=abc", false,
       {Txt("a", "1"), None("data")}},
      {"a byte length one past the end is refused", "[THDR]Bdata=4=abc", false, {None("data")}},
      {"a huge byte length is refused", "[THDR]Bdata=99999999999999999999=abc", false, {None("data")}},
      {"a negative byte length is refused", "[THDR]Bdata=-2=abc[THDR]Fa=1\n", false,
       {None("data"), None("a")}},
      {"a byte token filling the text exactly", "[THDR]Bdata=3=abc", false, {Blob("data", "abc")}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one manager, so the setting is written for each of them; otherwise a row
    // would inherit the one before.
    manager->Settings().keepDuplicateFormValues.store(c.keepDuplicates ? 1 : 0);
    Outcome outcome = Read(kHead + c.tokens);
    // Even the rows whose reading stops at a bad token expect GX_OK: such a token ends the reading
    // but does not fail the request, and the values read before it stay.
    ASSERT_EQ(outcome.result, GX_OK);
    for (const Value& v : c.expected) ExpectValue(outcome.input.get(), v);
    uint16_t type = 0;
    GXVALUE stream{};
    // Whatever the text held, the input list gets the output stream as an object value. GX_host
    // and GX_port stay absent because no load balancer is registered in this test.
    EXPECT_EQ(GXGetValList(outcome.input.get(), "GX_stream", &type, &stream), GX_OK);
    EXPECT_EQ(type, GXVT_UNKNOWN);
    ExpectValue(outcome.input.get(), None("GX_host"));
    ExpectValue(outcome.input.get(), None("GX_port"));
  }
}

// Each name is tried four ways in one text: as a form field, as bytes, as a field whose name goes
// on after a NUL, and as a number. The NUL variant matters because a name cut at its first NUL
// would equal the control name.
TEST_F(RequestReader, FormFieldsCannotSetControlValues) {
  const char* forged[] = {"IS_SERVLET_REQUEST", "GXNoLB", "RAVovevHops", "GXHost", "GXPort",
                          "GX_sticky", "GX_jst", "GX_cst", "EnterpriseBeanMsg", "GXRequestMgr", "GX_frompeer",
                          "GX_host", "GX_port", "GX_reqstart", "GX_exec", "GX_res", "GX_resstream",
                          "admin", "gencmd", "speccmd", "speccmdext", "scope", "inbuf", "outbuf"};
  for (const char* name : forged) {
    SCOPED_TRACE(name);
    const std::string n = name;
    Outcome viaForm = Read(kHead + "[THDR]F" + n + "=1\n[THDR]B" + n + "=1=1[THDR]F" + n +
                           std::string(1, '\0') + "x=1\n[THDR]V" + n + "=7\n[THDR]Fafter=1\n");
    ExpectValue(viaForm.input.get(), None(n));
    // Shows that the dropped tokens were stepped over: had one of them ended the reading, this
    // last field would be missing.
    ExpectValue(viaForm.input.get(), Txt("after", "1"));
    // The same name in an E token is taken, so it is the token's kind that decides, not the name
    // alone.
    Outcome viaConnector = Read(kHead + "[THDR]E" + n + "=1\n");
    ExpectValue(viaConnector.input.get(), Txt(n, "1"));
  }
  // Control names are matched with their case: these lower-case spellings are ordinary fields and
  // reach the input list.
  Outcome lowerCase = Read(kHead + "[THDR]Fgx_sticky=abc\n[THDR]Fgxnolb=1\n");
  ExpectValue(lowerCase.input.get(), Txt("gx_sticky", "abc"));
  ExpectValue(lowerCase.input.get(), Txt("gxnolb", "1"));

  // The class id's own token and any other environment name are the
  // connector's: the client's fields of those names are dropped and counted.
  const int32_t before = Statistic(manager.get(), ctx.context.get(), 200);
  Outcome appLogic = Read(kHead + "[THDR]FAppLogic=forged\n[THDR]ESERVER_NAME=s\n[THDR]FSERVER_NAME=x\n");
  ExpectValue(appLogic.input.get(), Txt("AppLogic", kClass));
  ExpectValue(appLogic.input.get(), Txt("SERVER_NAME", "s"));
  // The statistic adds up over the manager's life, so the difference is what counts: one for
  // AppLogic and one for SERVER_NAME.
  EXPECT_EQ(Statistic(manager.get(), ctx.context.get(), 200) - before, 2);

  Outcome stream = Read(kHead + "[THDR]FGX_stream=forged\n");
  uint16_t type = 0;
  GXVALUE value{};
  ASSERT_EQ(GXGetValList(stream.input.get(), "GX_stream", &type, &value), GX_OK);
  EXPECT_EQ(type, GXVT_UNKNOWN) << "the output stream, not the client's text";
}

// The connector's whole environment is its own, whether or not this text
// holds a value of the name: a client's field, bytes or number of such a
// name is dropped and counted; so is a client's B token right after an E
// token that is not the connector's announcement. The connector's own B
// token (right after an E token whose value is a lone newline) is taken.
TEST_F(RequestReader, TheConnectorsNamesAreNeverAClientsEvenWhenAbsent) {
  // `kept` tells three outcomes apart: nullptr means no value at all, "" means that the
  // connector's empty value stays, and other text is what must be found under the name.
  struct Case {
    const char* what;
    std::string tokens;
    const char* name;
    const char* kept;  // the value that stays, nullptr: none
  } cases[] = {
      {"a header that was not sent", "[THDR]FHTTP_AUTHORIZATION=Basic Zm9yZ2Vk\n", "HTTP_AUTHORIZATION", nullptr},
      {"the user agent, as bytes", "[THDR]BHTTP_USER_AGENT=4=evil", "HTTP_USER_AGENT", nullptr},
      {"the cookies, as a number", "[THDR]VHTTP_COOKIE=7\n", "HTTP_COOKIE", nullptr},
      {"a content type", "[THDR]FCONTENT_TYPE=text/evil\n", "CONTENT_TYPE", nullptr},
      {"a content length", "[THDR]FCONTENT_LENGTH=9\n", "CONTENT_LENGTH", nullptr},
      {"a request body", "[THDR]BREQUEST_BODY=3=abc", "REQUEST_BODY", nullptr},
      {"a session id a link would fix", "[THDR]Fgx_session_id_shop=attacker\n", "gx_session_id_shop", nullptr},
      {"a fixed name", "[THDR]FREMOTE_ADDR=10.0.0.1\n", "REMOTE_ADDR", nullptr},
      {"the connector's announced bytes", "[THDR]EHTTP_X=\n\n[THDR]BHTTP_X=5=a[b]c", "HTTP_X", "a[b]c"},
      {"bytes after a header's empty value", "[THDR]EHTTP_X=\n[THDR]BHTTP_X=4=evil", "HTTP_X", ""},
      {"bytes after the announcement of another name", "[THDR]EHTTP_Y=\n\n[THDR]BHTTP_X=4=evil", "HTTP_X",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for each row, since the rows before it have already raised the same counter.
    const int32_t before = Statistic(manager.get(), ctx.context.get(), 200);
    Outcome o = Read(kHead + c.tokens + "[THDR]Fafter=1\n");
    uint16_t type = 0;
    GXVALUE value{};
    const bool present = GXGetValList(o.input.get(), c.name, &type, &value) == GX_OK;
    EXPECT_EQ(present, c.kept != nullptr);
    if (present && c.kept) {
      std::string got;
      const uint8_t* bytes = nullptr;
      unsigned long size = 0;
      // A value kept from an E token is text, while the announced B token is stored as bytes, so
      // the value is fetched in whichever form it has before it is compared.
      if ((type & GXVT_TYPEMASK) == GXVT_STR && value.pstrVal)
        got = value.pstrVal;
      else if (GXGetValListBLOB(o.input.get(), c.name, &bytes, &size) == GX_OK)
        got.assign(reinterpret_cast<const char*>(bytes), size);
      EXPECT_EQ(got, c.kept);
    }
    ExpectValue(o.input.get(), Txt("after", "1"));
    // No drop is expected just where `kept` is non-empty, which is the row with the announced
    // bytes. With `kept` "" the connector's empty value stays but the client's bytes after it are
    // dropped, so that row counts one like the nullptr rows.
    EXPECT_EQ(Statistic(manager.get(), ctx.context.get(), 200) - before, c.kept && *c.kept ? 0 : 1);
  }
}

// Past a few dozen names the reader finds them by a hash index: joining,
// repeats and the connector's names hold there as they do for a few.
TEST_F(RequestReader, ManyNamesAreJoinedAndGuardedAsAFewAre) {
  // Together with AppLogic this makes 201 different names. The second values of the f fields come
  // after all the first ones, so each join has to find its name among many others, and the last
  // line repeats names from both groups.
  std::string tokens;
  for (int i = 0; i < 100; ++i) tokens += "[THDR]EENV" + std::to_string(i) + "=e" + std::to_string(i) + "\n";
  for (int i = 0; i < 100; ++i) tokens += "[THDR]Ff" + std::to_string(i) + "=a\n";
  for (int i = 0; i < 100; ++i) tokens += "[THDR]Ff" + std::to_string(i) + "=b" + std::to_string(i) + "\n";
  tokens += "[THDR]FENV99=forged\n[THDR]FENV0=forged\n[THDR]Ff7=a\n[THDR]Vf8=3\n[THDR]Ff8=late\n";
  manager->Settings().keepDuplicateFormValues.store(0);
  Outcome outcome = Read(kHead + tokens);
  ASSERT_EQ(outcome.result, GX_OK);
  // Samples both ends and the middle. Indices 7 and 8 are left out because the extra tokens change
  // f7 and f8.
  for (int i : {0, 1, 50, 99}) {
    ExpectValue(outcome.input.get(), Txt("ENV" + std::to_string(i), "e" + std::to_string(i)));
    ExpectValue(outcome.input.get(), Txt("f" + std::to_string(i), "a;b" + std::to_string(i)));
  }
  // The third value "a" is appended although the field began with "a": a repeat is not checked
  // against every earlier piece of a joined value.
  ExpectValue(outcome.input.get(), Txt("f7", "a;b7;a"));
  // The number replaces the joined "a;b8", and the text that follows does not replace the number.
  ExpectValue(outcome.input.get(), Num("f8", 3));
}

// Repeated fields of a megabyte-sized text are joined with one copy of the
// joined value, not one copy per repeat.
TEST(RequestTextReader, JoiningRepeatedFieldsCopiesLinearly) {
  std::string text;
  std::string expected;
  // Each token is 11 bytes, so the loop makes 95326 of them, and the joined value is 95326 digits
  // with 95325 separators, 190651 bytes. Neighbouring digits differ, so no value equals the one
  // before it.
  for (int i = 0; text.size() < 1048576; ++i) {
    const std::string digit = std::to_string(i % 10);
    text += "[THDR]Fc=" + digit + "\n";
    expected += (expected.empty() ? "" : ";") + digit;
  }
  GXForwardingValList list;  // counts the text bytes it is asked to copy
  GXRequestTextReader(&list, true).Read(text);
  ExpectValue(&list, Txt("c", expected));
  // The bound is 381302 bytes, room for two copies of the result. Copying the value so far at each
  // repeat would add up to about nine billion, so the limit is far from both outcomes and does not
  // depend on timing.
  EXPECT_LE(list.textBytes, 2 * expected.size());
}

// What the list holds before the text is read decides as a value read
// earlier would: a text is joined, another type stays. The list is asked
// once for the names of a few short ones and per name otherwise; a name the
// reader filled with a number or bytes itself is still asked.
TEST(RequestTextReader, ValuesTheListHeldBeforeAreJoinedOrKept) {
  // "env" is the connector's (an E token): a held value joins it, the
  // client's field of that name does not.
  const std::vector<Value> held = {Txt("color", "red;blue"), Num("n", 5), Txt("new", "1"), Num("v", 9),
                                   Blob("b", "xy"), Txt("env", "h;e")};
  // The rows vary how much the list holds and how long the names are, to reach both ways of asking
  // it. The expected values are the same for the three preset rows, because the way of asking must
  // not change the outcome.
  struct Case {
    const char* what;
    bool preset;       // color = "red", n = 5, env = "h" before the reading
    int others;        // more values before the reading
    size_t otherName;  // their names' length
    std::vector<Value> expected;
  } cases[] = {
      {"two held before", true, 0, 8, held},
      {"more held before than are read at once", true, 20, 8, held},
      {"a long name held before", true, 1, 100, held},
      {"empty before", false, 0, 8,
       {Txt("color", "blue"), Txt("n", "x"), Txt("new", "1"), Num("v", 9), Blob("b", "xy"), Txt("env", "e")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = NewList();
    if (c.preset) {
      GXSetValListString(list.get(), "color", "red");
      GXVALUE five{};
      five.ulVal = 5;
      GXSetValList(list.get(), "n", GXVT_UI4, five);
      GXSetValListString(list.get(), "env", "h");
    }
    for (int i = 0; i < c.others; ++i) {
      std::string name = "other" + std::to_string(i);
      // Pads and never cuts, since the new size is at least the old one. With 8, "other0" becomes
      // "other0xx" and "other10" becomes "other10x", so the names stay distinct.
      name.resize(std::max(name.size(), c.otherName), 'x');
      GXSetValListString(list.get(), name.c_str(), "o");
    }
    GXRequestTextReader(list.get(), false)
        .Read("[THDR]Vv=9\n[THDR]Bb=2=xy[THDR]Fcolor=blue\n[THDR]Fn=x\n[THDR]Fnew=1\n[THDR]Fv=late\n[THDR]Fb=late\n"
              "[THDR]Eenv=e\n[THDR]Fenv=forged\n");
    for (const Value& v : c.expected) ExpectValue(list.get(), v);
    // Guards against names stored twice or extra values. The text uses six names: with the preset,
    // color, n and env are already there and new, v and b are added, so 20 others give 3 + 20 + 3
    // = 26; an empty list gets all six.
    EXPECT_EQ(list->GetCount(), (c.preset ? 3u : 0u) + c.others + (c.preset ? 3u : 6u));
  }
}

// Both texts end in the same result, but a text with no class token leaves no log record, while an
// all-zero class id leaves one. In the second case the field after it is not read either.
TEST_F(RequestReader, ATextWithoutClassReadsNothing) {
  Outcome none = Read("[THDR]Fa=1\n");
  EXPECT_EQ(none.result, GXE_NOTAVAILABLE);
  EXPECT_TRUE(ctx.log->RecordsOf(GXMSG_REQ_NOCLASS).empty());

  Outcome zero = Read("[THDR]EAppLogic={00000000-0000-0000-0000-000000000000}\n[THDR]Fa=1\n");
  EXPECT_EQ(zero.result, GXE_NOTAVAILABLE);
  ExpectValue(zero.input.get(), None("a"));
  EXPECT_EQ(ctx.log->RecordsOf(GXMSG_REQ_NOCLASS).size(), 1u);

  Outcome named = Read(kHead + "[THDR]Fa=1\n");
  ASSERT_EQ(named.result, GX_OK);
  GUID expected;
  GXStringToGUID(kClass, &expected);
  EXPECT_EQ(named.classId, expected) << "the request takes the class id of its text";
}

// A text handed over with its tokens (as the front door hands its own) is
// read from them: here they leave out the text's last field, which is then
// not read. A buffer given new bytes has no tokens and is read as a text;
// tokens outside the text make no buffer.
TEST_F(RequestReader, ATextHandedOverWithItsTokensIsReadFromThem) {
  const std::string text = kHead + "[THDR]Fa=1\n[THDR]Fb=2\n";
  // Builds a token's offsets by searching for its kind letter, name and "="; the + 1 steps over
  // the letter. For AppLogic the letter is at 6, so the name is at 7 with length 8 and the value
  // at 7 + 8 + 1 = 16. The search takes the first match, so the wanted token has to be the first
  // place in the text with that spelling.
  const auto at = [&text](char kind, const std::string& name, const std::string& value) {
    const size_t nameAt = text.find(std::string(1, kind) + name + "=") + 1;
    return GXRequestTokenAt{kind, static_cast<uint32_t>(nameAt), static_cast<uint32_t>(name.size()),
                            static_cast<uint32_t>(nameAt + name.size() + 1), static_cast<uint32_t>(value.size())};
  };
  const std::vector<GXRequestTokenAt> tokens = {at('E', "AppLogic", kClass), at('F', "a", "1")};
  auto handed = GXPtr<IGXBuffer>::Adopt(GXCreateRequestTextBuffer(text, tokens));
  ASSERT_TRUE(handed);
  Outcome fromTokens = ReadBuffer(handed);
  ASSERT_EQ(fromTokens.result, GX_OK);
  ExpectValue(fromTokens.input.get(), Txt("AppLogic", kClass));
  ExpectValue(fromTokens.input.get(), Txt("a", "1"));
  // This absence shows that the tokens were used: reading the text itself would have found b.
  ExpectValue(fromTokens.input.get(), None("b"));
  GUID expected;
  GXStringToGUID(kClass, &expected);
  EXPECT_EQ(fromTokens.classId, expected);

  auto rewritten = GXPtr<IGXBuffer>::Adopt(GXCreateRequestTextBuffer(text, tokens));
  // Alloc is what discards the tokens. The same text is copied back in, so the one difference from
  // the first buffer is that b is now read.
  ASSERT_EQ(rewritten->Alloc(static_cast<unsigned long>(text.size())), GX_OK);
  std::memcpy(rewritten->GetAddress(), text.data(), text.size());
  Outcome fromText = ReadBuffer(rewritten);
  ASSERT_EQ(fromText.result, GX_OK);
  ExpectValue(fromText.input.get(), Txt("b", "2"));

  // Both miss by the smallest step: the first has a one-byte name starting at the end of the text,
  // the second a two-byte value starting at the last byte.
  const GXRequestTokenAt outside[] = {{'F', static_cast<uint32_t>(text.size()), 1, 0, 0},
                                      {'F', 0, 1, static_cast<uint32_t>(text.size() - 1), 2}};
  for (const GXRequestTokenAt& bad : outside)
    EXPECT_EQ(GXCreateRequestTextBuffer(text, {bad}), nullptr);
}

TEST_F(RequestReader, ALoadBalancerThatKeepsTheRequestHereGetsTheMainEngine) {
  auto balancer = GXPtr<TestLoadBalancer>::Adopt(new TestLoadBalancer());
  ctx.context->SetObject("IID_IGXLoadB", 0, 0, 0, balancer.get(), 0, 0, 0);
  // The preset port does not fit the balancer's unsigned short, so it is offered as 70000 - 65536
  // = 4464. The preset engine is just an offer: since the balancer declines to choose, GX_host and
  // GX_port come from the configured main engine.
  Outcome outcome = Read(kHead, nullptr, 0, true, {{"GXHost", 1234}, {"GXPort", 70000}});
  ASSERT_EQ(outcome.result, GX_OK);
  EXPECT_EQ(balancer->offeredHost, 1234u);
  EXPECT_EQ(balancer->offeredPort, 70000u & 0xFFFF);
  GUID expected;
  GXStringToGUID(kClass, &expected);
  EXPECT_EQ(balancer->askedClass, expected);
  ExpectValue(outcome.input.get(), Num("GX_host", 0x7F000001));
  ExpectValue(outcome.input.get(), Num("GX_port", 9000));
  EXPECT_TRUE(conn->sent.empty());

  for (const char* kind : {"F", "V"}) {
    Outcome forged = Read(kHead + "[THDR]" + kind + "GXHost=1234\n");
    // The read before this loop left 1234 here, so 0 also proves that the balancer was asked
    // again.
    EXPECT_EQ(balancer->offeredHost, 0u) << kind << ": a client cannot offer an engine";
  }
}

TEST_F(RequestReader, ARedirectTellsTheConnectorWhereToGo) {
  auto balancer = GXPtr<TestLoadBalancer>::Adopt(new TestLoadBalancer());
  balancer->choose = true;
  ctx.context->SetObject("IID_IGXLoadB", 0, 0, 0, balancer.get(), 0, 0, 0);

  Outcome last = Read(kHead, nullptr, 77, true, {{"RAVovevHops", 1}});
  EXPECT_EQ(last.result, 5u);
  ASSERT_EQ(conn->sent.size(), 1u);
  EXPECT_EQ(conn->sent[0].first, 0xBEEFu) << "no output stream: the last reply";
  EXPECT_EQ(conn->sent[0].type, 0x05010003u);
  EXPECT_EQ(conn->sent[0].key, 77u);
  // The NUL is appended as a character because it is part of the message; inside the literal it
  // would be lost when the string is built.
  EXPECT_EQ(conn->sent[0].bytes, std::string("167772161;9100;2;") + '\0');
  // A redirected request is not prepared for running here, so its list gets neither the stream nor
  // the main engine's address.
  ExpectValue(last.input.get(), None("GX_stream"));
  ExpectValue(last.input.get(), None("GX_host"));
  auto records = ctx.log->RecordsOf(GXMSG_REQ_REDIRECTED);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].text.find("167772161"), std::string::npos) << records[0].text;

  auto stream = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  // As an unsigned number this is 3232235786; the message carries it as signed, 3232235786 -
  // 4294967296 = -1062731510. The hop count in that message is 1, because this read starts from a
  // list without one.
  balancer->host = 0xC0A8010A;  // 192.168.1.10: negative as a signed number
  Outcome more = Read(kHead, stream.get(), 78);
  EXPECT_EQ(more.result, 5u);
  ASSERT_EQ(conn->sent.size(), 2u);
  EXPECT_EQ(conn->sent[1].first, 0xF00Du) << "with an output stream more replies follow";
  EXPECT_EQ(conn->sent[1].bytes, std::string("-1062731510;9100;1;") + '\0');

  Outcome unconnected = Read(kHead, nullptr, 0, false);
  EXPECT_EQ(unconnected.result, GX_OK) << "no connector to tell: run here";
  ExpectValue(unconnected.input.get(), Num("GX_port", 9000));

  conn->refuse = true;
  // The count is compared before and after the refused send: the redirect is logged when the
  // connector has been told, not when the balancer has chosen.
  const size_t redirected = ctx.log->RecordsOf(GXMSG_REQ_REDIRECTED).size();
  Outcome unsent = Read(kHead);
  EXPECT_EQ(unsent.result, GX_OK) << "the connector could not be told: run here";
  ExpectValue(unsent.input.get(), Num("GX_port", 9000));
  EXPECT_EQ(ctx.log->RecordsOf(GXMSG_REQ_REDIRECTED).size(), redirected);
  // Messages must be accepted again before the last case; with refusal still on, an attempted send
  // would leave no trace and the final count would prove nothing.
  conn->refuse = false;

  balancer->port = 0;
  Outcome noPort = Read(kHead);
  EXPECT_EQ(noPort.result, GX_OK) << "no port: run here";
  // Still the two redirects from above, so neither the unconnected read nor the one with port 0
  // sent a message.
  EXPECT_EQ(conn->sent.size(), 2u);
}

}  // namespace
