// The kit's trace: specifications and the mask words they set, where records
// go, their format and its bounds, the ring buffer and the back-trace file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "txkit/trace.h"
#include "txkit/tran.h"

namespace {

// Component bits lie in the upper half of the mask word, apart from class bits such as the 0x0A
// expected below. The value of "all" is the whole byte 0x00FF0000, which includes the three named
// bits.
const trace_component_t kComponents[] = {
    {"init", 0x00010000}, {"log", 0x00020000}, {"verbs", 0x00800000}, {"all", 0x00FF0000}};

unsigned g_mask = 0xDEAD;  // the kit writes it at registration

class Trace : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(tran_StandardEnvironment(), 0u);  // the kit registers its own module, "tmxa"
    // Given before the module registers: applied when it does.
    ASSERT_EQ(trace_AddTraceSpecification("tracetest:log=event"), 0u);
    ASSERT_EQ(trace_RegisterModuleWithNamesAndVersion("product", "tracetest", &g_mask, &Dump, kComponents, 4, "9"),
              0u);
  }
  static void Dump() { trace_Event("tracetest", "state dump"); }
  // The kit writes this word, so it is read atomically; relaxed order is enough because only the
  // value itself is checked.
  static unsigned Mask() { return __atomic_load_n(&g_mask, __ATOMIC_RELAXED); }
};

TEST_F(Trace, SpecificationsSetTheMaskWord) {
  // Holds only while no earlier test has given a specification for tracetest, so this test has to
  // stay first in the suite.
  EXPECT_EQ(Mask(), 0x00020000u);  // the item given before registration
  // Rows run in order and each starts from the mask the last one left, so moving a row changes
  // what its neighbours must expect. A module item with event lights all component bits plus the
  // class bit, while verbs=event,param lights only 0x00800000. In the fifth row entry and
  // internal_entry give 0x00FF000A, and the log=none after them does not clear log's 0x00020000.
  struct Case {
    const char* spec;
    encina_status_t status;
    unsigned mask;  // after it (unchanged by a refused one)
  } cases[] = {
      {"tracetest=none", 0, 0},
      {"tracetest=event", 0, 0x00FF0000 | TRACE_MASK_EVENT},
      {"tracetest=none tracetest:verbs=event,param", 0, 0x00800000},
      {"tracetest:init=all;tracetest:verbs=none", 0, 0x00010000},
      {"  tracetest=entry,internal_entry \t tracetest:log=none ", 0, 0x00FF000A},
      {"tracetest:nosuch=event", TRACE_UNKNOWN_COMPONENT, 0x00FF000A},
      {"tracetest=loud", TRACE_BAD_SPECIFICATION, 0x00FF000A},
      {"tracetest", TRACE_BAD_SPECIFICATION, 0x00FF000A},
      {"tracetest=", TRACE_BAD_SPECIFICATION, 0x00FF000A},
      {"=event", TRACE_BAD_SPECIFICATION, 0x00FF000A},
      {"tracetest:=event", TRACE_BAD_SPECIFICATION, 0x00FF000A},
      {"tracetest=event,,param", TRACE_BAD_SPECIFICATION, 0x00FF000A},
      {"trace$test=event", TRACE_BAD_SPECIFICATION, 0x00FF000A},
      // A good item does not apply when another in the same text is bad.
      {"tracetest=none tracetest=bad", TRACE_BAD_SPECIFICATION, 0x00FF000A},
      {"", 0, 0x00FF000A},
      {"laterModule=event", 0, 0x00FF000A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(trace_AddTraceSpecification(c.spec), c.status);
    EXPECT_EQ(Mask(), c.mask);
  }
  // Blanks hold no malformed item, so only the length can cause the refusal.
  const std::string tooLong(TRACE_MAX_SPECIFICATION + 1, ' ');
  EXPECT_EQ(trace_AddTraceSpecification(tooLong.c_str()), TRACE_BAD_SPECIFICATION);
  // An item for an unregistered module is accepted, as laterModule shows, so here it is the length
  // of the name that is refused.
  EXPECT_EQ(trace_AddTraceSpecification(std::string(TRACE_MAX_NAME + 1, 'm').append("=event").c_str()),
            TRACE_BAD_SPECIFICATION);
  EXPECT_EQ(trace_AddTraceSpecification(nullptr), TRACE_BAD_ARGUMENT);
}

TEST_F(Trace, ModulesAndComponentsAreListed) {
  // The mask and classes outlast each test, so none first drops what an earlier one set; the
  // module's own entry must then show 0.
  ASSERT_EQ(trace_AddTraceSpecification("tracetest=none tracetest:verbs=event,param"), 0u);
  const trace_moduleInfo_t* info = nullptr;
  ASSERT_EQ(trace_QueryModule("tracetest", &info), 0u);
  EXPECT_STREQ(info->product, "product");
  EXPECT_STREQ(info->version, "9");
  EXPECT_EQ(trace_QueryModule("nosuch", &info), TRACE_UNKNOWN_MODULE);
  trace_componentInfo_t* list = nullptr;
  unsigned count = 0;
  ASSERT_EQ(trace_QueryComponents(&list, &count), 0u);
  bool sawModule = false, sawVerbs = false, sawKit = false;
  for (unsigned i = 0; i < count; ++i) {
    std::string name = list[i].name;
    if (name == "tracetest") sawModule = list[i].classes == 0;
    // The list reports a component's classes, which the mask word does not show: the same
    // specification gave just 0x00800000 there.
    if (name == "tracetest:verbs") sawVerbs = list[i].classes == (TRACE_MASK_EVENT | TRACE_MASK_PARAM);
    sawKit = sawKit || name == "tmxa:xa";  // the kit's own module
  }
  trace_FreeList(list, count);
  EXPECT_TRUE(sawModule);
  EXPECT_TRUE(sawVerbs);
  EXPECT_TRUE(sawKit);
  unsigned other = 0;
  EXPECT_EQ(trace_RegisterModuleWithNamesAndVersion("p", "tracetest", &other, nullptr, nullptr, 0, "1"),
            TRACE_MODULE_EXISTS);
  EXPECT_EQ(trace_RegisterModuleWithNamesAndVersion("p", "nomask", nullptr, nullptr, nullptr, 0, "1"),
            TRACE_BAD_ARGUMENT);
}

// Records written through an upcall, as lines.
struct Capture {
  std::vector<std::string> lines;
  // The self pointer is the one given at registration, so one function can fill several captures.
  // The text is copied by its length.
  static void Upcall(void* self, const trace_buffer_t* b) {
    static_cast<Capture*>(self)->lines.emplace_back(b->text, b->length);
  }
};

TEST_F(Trace, RecordsGoToTheUpcallsOfTheirClass) {
  // Both live in this stack frame while the kit holds their addresses, so they must be
  // unregistered before the test returns.
  Capture all, warnings;
  ASSERT_EQ(trace_Register(TRACE_CLASS_ALL, &Capture::Upcall, &all), 0u);
  ASSERT_EQ(trace_Register(TRACE_CLASS_WARNING, &Capture::Upcall, &warnings), 0u);
  trace_Event("tracetest", "event %d", 1);
  trace_Warning("tracetest", "warning %s", "two");
  // Audit records travel in the warning class with an "AUDIT: " prefix, so the warnings capture
  // receives this one too.
  trace_Audit("tracetest", "audit");
  const trace_moduleInfo_t* info = nullptr;
  ASSERT_EQ(trace_QueryModule("tracetest", &info), 0u);
  info->dump();
  EXPECT_EQ(all.lines, (std::vector<std::string>{"event 1", "warning two", "AUDIT: audit", "state dump"}));
  EXPECT_EQ(warnings.lines, (std::vector<std::string>{"warning two", "AUDIT: audit"}));
  // Classes come off one by one; the upcall goes with the last.
  ASSERT_EQ(trace_Unregister(TRACE_CLASS_EVENT, &Capture::Upcall, &all), 0u);
  trace_Event("tracetest", "not for all");
  trace_Warning("tracetest", "for both");
  EXPECT_EQ(all.lines.back(), "for both");
  ASSERT_EQ(trace_Unregister(TRACE_CLASS_ALL, &Capture::Upcall, &all), 0u);
  // The mask may name more classes than were registered: this capture had only the warning class.
  // Function and pointer together pick the registration, so the next call finds nothing left for
  // the other capture.
  ASSERT_EQ(trace_Unregister(TRACE_CLASS_ALL, &Capture::Upcall, &warnings), 0u);
  EXPECT_EQ(trace_Unregister(TRACE_CLASS_ALL, &Capture::Upcall, &all), TRACE_NOT_REGISTERED);
  EXPECT_EQ(trace_Register(1, nullptr, nullptr), TRACE_BAD_ARGUMENT);
}

TEST_F(Trace, FileUpcallWritesFormattedLines) {
  FILE* file = std::tmpfile();
  ASSERT_TRUE(file);
  ASSERT_EQ(trace_Register(TRACE_CLASS_EVENT, trace_FileUpcall, file), 0u);
  trace_Event("tracetest", "to the file\n");
  // Unregistered before the file is closed; otherwise a later event would be written to a closed
  // stream.
  ASSERT_EQ(trace_Unregister(TRACE_CLASS_EVENT, trace_FileUpcall, file), 0u);
  std::rewind(file);
  char line[512] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, file));
  std::fclose(file);
  std::string text = line;
  // "YYYY-MM-DD HH:MM:SS.uuuuuu thread module class: text\n", one newline.
  EXPECT_EQ(text.size() > 27 && text[4] == '-' && text[19] == '.', true) << text;
  EXPECT_NE(text.find(" tracetest event: to the file\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n"), text.size() - 1);
}

TEST(TraceFormat, NeverWritesPastItsSize) {
  std::string body(600, 'b');
  trace_buffer_t b{TRACE_CLASS_EVENT, "m", 7, 0, body.c_str(), static_cast<unsigned>(body.size())};
  for (unsigned size : {0u, 1u, 2u, 10u, 256u, 700u}) {
    SCOPED_TRACE(size);
    // The eight guard bytes past size reveal an overrun, and give out[0] something to check when
    // size is 0.
    std::string out(size + 8, '#');
    unsigned n = trace_FormatBuffer(&b, out.data(), size);
    if (size == 0) {
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(out[0], '#');
      continue;
    }
    // The returned length leaves out the terminator: size 10 allows at most 9 characters, and size
    // 1 has room for the terminator alone.
    EXPECT_LT(n, size);
    EXPECT_EQ(out[n], '\0');
    EXPECT_EQ(out[size], '#');  // nothing beyond
    if (n > 0) {
      EXPECT_EQ(out[n - 1], '\n');
    }
  }
  EXPECT_EQ(trace_FormatBuffer(nullptr, nullptr, 10), 0u);
}

std::string ReadRing(int header) {
  FILE* file = std::tmpfile();
  EXPECT_EQ(trace_DumpRingBuffer(file, header), 0u);
  std::string text;
  std::rewind(file);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

TEST(TraceRing, KeepsTheLast64KiBFromALineStart) {
  // Each message has 58 characters (12 + 5 + 1 + 40), so 2000 of them add at least 116000, more
  // than 64 KiB, and the oldest must drop out.
  for (int i = 0; i < 2000; ++i) trace_Event("ringtest", "ring record %05d %s", i, std::string(40, 'r').c_str());
  std::string ring = ReadRing(0);
  EXPECT_LE(ring.size(), static_cast<size_t>(TRACE_RING_BYTES));
  // Dropping a cut line at the start can cost up to one line of the ring; the 200 bytes allow for
  // that.
  EXPECT_GT(ring.size(), static_cast<size_t>(TRACE_RING_BYTES) - 200);
  EXPECT_NE(ring.find("ring record 01999"), std::string::npos);
  EXPECT_EQ(ring.find("ring record 00000 "), std::string::npos);
  EXPECT_EQ(ring.back(), '\n');
  EXPECT_EQ(ring.compare(0, 2, "20"), 0) << ring.substr(0, 80);  // a whole first line: its date
  std::string framed = ReadRing(1);
  EXPECT_EQ(framed.compare(0, 4, "----"), 0);
  EXPECT_EQ(trace_DumpRingBuffer(nullptr, 0), TRACE_BAD_ARGUMENT);
}

TEST(TraceTerminate, WritesTheBackTraceAndExitsWithOne) {
  char path[] = "/tmp/txkit_backtrace_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(trace_SetBackTraceFile(path), 0u);
  trace_Event("ringtest", "before the end");
  // EXPECT_EXIT runs its statement in a child process, so the exit does not end the test, and the
  // back trace comes back through the file at path.
  EXPECT_EXIT(trace_Terminate("ringtest", "Failed to checkpoint state"), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(trace_Fatal("ringtest", "log_WriteRecord failed : %u", 7u), ::testing::ExitedWithCode(1), "");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  unlink(path);
  // This event was recorded before the fatal calls, so the back trace must carry earlier records
  // and not just the final message.
  EXPECT_NE(text.str().find("before the end"), std::string::npos);
  EXPECT_NE(text.str().find("FATAL: log_WriteRecord failed : 7"), std::string::npos);
}

}  // namespace
