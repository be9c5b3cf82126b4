// The event log: GXLogMsgEL into a capturing log, the default log and the
// console, the per-thread switch, and the engine's file log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gx/eventlog.h"
#include "gx/log_args.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"

#include "../src/log/log_record_line.h"

namespace fs = std::filesystem;

namespace {

GXPtr<GXEventLogCapture> NewCapture() { return GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture); }

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gxlogXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    GXSetMsgDBDir(m_dir.c_str());
  }
  void TearDown() override {
    GXSetMsgDBDir(nullptr);
    GXSetDefaultEventLog(nullptr);
    fs::remove_all(m_dir);
  }
  std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path m_dir;
};

using EventLog = TempDir;

TEST_F(EventLog, RecordCarriesIdSeverityFlagAndFormattedArguments) {
  std::ofstream(m_dir / "t_req.msg") << "0x800B000C\tRequest %s failed after %d steps (0x%08lX)\n";
  GXPtr<IGXMsgDB> db;
  ASSERT_EQ(GXLoadMsgDB(nullptr, "t_req", 0, db.put()), GX_OK);
  GXUnloadMsgDB(nullptr, "t_req", 0);

  auto log = NewCapture();
  EXPECT_EQ(GXLogMsgEL(log.get(), db.get(), 0x800B000C, 4, 1, 0, "r1", 2, 12L, 2, 0x8024000DL, -1), GX_OK);
  GXLogMsgEL(log.get(), db.get(), 0x800B000C, 1, 0, 0, "r2", -1);

  std::vector<GXLogRecord> records = log->Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, 0x800B000Cul);
  EXPECT_EQ(records[0].severity, 4);
  EXPECT_EQ(records[0].flag, 1ul);
  EXPECT_EQ(records[0].text, "Request r1 failed after 12 steps (0x8024000D)");
  EXPECT_EQ(records[1].text, "Request r2 failed after  steps (0x)");  // missing arguments print nothing
}

// A log that implements only the text operations, as a caller-side log that
// just collects texts does.
class TextOnlyLog : public IGXEventLog {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXEventLog, this}});
  }
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
  HRESULT Initialize() override { text.clear(); return GX_OK; }
  HRESULT SetSchedule(unsigned long, unsigned long) override { return GX_OK; }
  HRESULT WriteLog(long, unsigned long, const char* t) override { text += t; return GX_OK; }
  HRESULT Flush() override { return GX_OK; }
  std::string text;
};

// Typed arguments: every integer travels as a long whatever its own type,
// texts as texts, so the pairs never go out of step with the conversions.
TEST_F(EventLog, TypedArgumentsKeepTheirValues) {
  enum class Kind : uint8_t { seven = 7 };
  const std::string owned = "own";
  TextOnlyLog textOnly;
  GXLogMsg(&textOnly, nullptr, 0x80390009, 1, 0, -5, 0xFFFFFFFFu, Kind::seven, owned, "lit", size_t{1} << 40,
           static_cast<int16_t>(-2));
  EXPECT_EQ(textOnly.text, "message 0x80390009: -5, 4294967295, 7, own, lit, 1099511627776, -2");
  EXPECT_EQ(GXMsgText(nullptr, 0x8039000A, 42, "x"), "message 0x8039000A: 42, x");
  EXPECT_EQ(GXMsgText(nullptr, 0x8039000B), "message 0x8039000B");
}

TEST_F(EventLog, RecordsReachTheGivenLogTheDefaultLogOrTheConsole) {
  TextOnlyLog textOnly;
  GXLogMsgEL(&textOnly, nullptr, 0x80390008, 1, 0, 0, "-z", -1);
  EXPECT_EQ(textOnly.text, "message 0x80390008: -z");

  auto fallback = NewCapture();
  GXSetDefaultEventLog(fallback.get());
  GXLogMsgEL(nullptr, nullptr, 0x80390006, 2, 0, 2, 3L, -1);
  ASSERT_EQ(fallback->Count(), 1u);
  EXPECT_EQ(fallback->Records()[0].text, "message 0x80390006: 3");

  GXSetDefaultEventLog(nullptr);
  testing::internal::CaptureStdout();
  GXLogMsgEL(nullptr, nullptr, 0x80390007, 4, 0, 2, 1L, -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "message 0x80390007: 1\n");
  EXPECT_EQ(fallback->Count(), 1u);
}

TEST_F(EventLog, SwitchSilencesOnlyTheCallingThreadUntilSwitchedBack) {
  auto log = NewCapture();
  GXLogMsgSwitchTL(1);
  GXLogMsgEL(log.get(), nullptr, 0x800F0001, 1, 1, -1);
  std::thread other([&] { GXLogMsgEL(log.get(), nullptr, 0x800F0002, 1, 1, -1); });
  other.join();
  GXLogMsgSwitchTL(0);
  GXLogMsgEL(log.get(), nullptr, 0x800F0003, 1, 1, -1);

  std::vector<unsigned long> ids;
  for (const GXLogRecord& r : log->Records()) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<unsigned long>{0x800F0002, 0x800F0003}));
}

const std::regex kRecordLine(
    R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z (INFO|WARNING|ERROR|SEV-?\d+) 0x[0-9A-F]{8} .*$)");

GXPtr<IGXEventLog> FileLog(const fs::path& path) {
  GXPtr<IGXEventLog> log;
  GXEventLogOptions options;
  options.path = path.string();
  options.console = GXEventLogOptions::Console::Never;
  EXPECT_EQ(GXCreateEventLog(options, log.put()), GX_OK);
  return log;
}

// A message database that counts how often a text is asked of it.
class CountingMsgDB final : public IGXMsgDB {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}});
  }
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
  HRESULT GetMessageText(unsigned long, const char** text) override {
    ++lookups;
    *text = "formatted %d";
    return GX_OK;
  }
  HRESULT GetPrefix(const char** prefix) override {
    *prefix = "COUNT";
    return GX_OK;
  }
  int lookups = 0;
};

// Records below the log's level are not written, except those of the
// facility that is always written; GXLogMsgEL makes no text for them.
TEST_F(EventLog, RecordsBelowTheLevelAreNotWritten) {
  struct Case {
    long level;
    std::vector<bool> written;  // INFO 0x800B0001, WARNING 0x800B0002, ERROR 0x800B0003, INFO 0x80400014
  } cases[] = {
      {0, {true, true, true, true}},
      {GX_SEV_INFO, {true, true, true, true}},
      {GX_SEV_WARNING, {false, true, true, true}},
      {GX_SEV_ERROR, {false, false, true, true}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const fs::path file = m_dir / ("level" + std::to_string(n++) + ".log");
    GXEventLogOptions options;
    options.path = file.string();
    options.console = GXEventLogOptions::Console::Never;
    options.minSeverity = c.level;
    options.alwaysFacility = 0x40;
    GXPtr<IGXEventLog> log;
    ASSERT_EQ(GXCreateEventLog(options, log.put()), GX_OK);
    log->WriteRecord(0x800B0001, GX_SEV_INFO, 0, "info");
    log->WriteRecord(0x800B0002, GX_SEV_WARNING, 0, "warning");
    log->WriteRecord(0x800B0003, GX_SEV_ERROR, 0, "error");
    log->WriteRecord(0x80400014, GX_SEV_INFO, 0, "always");
    CountingMsgDB db;
    const struct {
      unsigned long id;
      long severity;
    } logged[] = {{0x800B0011, GX_SEV_INFO}, {0x800B0012, GX_SEV_WARNING}, {0x800B0013, GX_SEV_ERROR},
                  {0x80400015, GX_SEV_INFO}};
    for (const auto& r : logged) GXLogMsgEL(log.get(), &db, r.id, r.severity, 0, 2, 7L, -1);
    log->Flush();
    const std::string text = [&] {
      std::string all;
      for (const std::string& line : Lines(file)) all += line + "\n";
      return all;
    }();
    const char* ids[] = {"0x800B0001", "0x800B0002", "0x800B0003", "0x80400014"};
    const char* formatted[] = {"0x800B0011 formatted 7", "0x800B0012 formatted 7", "0x800B0013 formatted 7",
                               "0x80400015 formatted 7"};
    int written = 0;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(text.find(ids[i]) != std::string::npos, c.written[i]) << ids[i];
      EXPECT_EQ(text.find(formatted[i]) != std::string::npos, c.written[i]) << formatted[i];
      written += c.written[i];
    }
    EXPECT_EQ(db.lookups, written);  // a text only for the records written
  }
}

TEST_F(EventLog, FileLogAppendsOneWellFormedLinePerRecord) {
  fs::path file = m_dir / "engine.log";
  std::ofstream(file) << "earlier line\n";
  GXPtr<IGXEventLog> log = FileLog(file);
  ASSERT_TRUE(log);
  GXLogMsgEL(log.get(), nullptr, 0x800B000C, 4, 1, 0, "a\nforged 0x00000000 line\r", -1);
  log->WriteLog(2, 0, "no id");
  log->WriteRecord(0x800B0001, 1, 0, "tab\tand bell\a");
  EXPECT_EQ(log->Flush(), GX_OK);

  std::vector<std::string> lines = Lines(file);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "earlier line");
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], kRecordLine)) << lines[i];
  EXPECT_TRUE(lines[1].ends_with(" ERROR 0x800B000C message 0x800B000C: a\\nforged 0x00000000 line\\r"))
      << lines[1];
  EXPECT_TRUE(lines[2].ends_with(" WARNING 0x00000000 no id")) << lines[2];
  EXPECT_TRUE(lines[3].ends_with(" INFO 0x800B0001 tab\tand bell\\x07")) << lines[3];
}

// Every control character and DEL is escaped wherever it stands in the
// text (the scan looks at eight bytes at a time), tabs and bytes of 0x80 and
// above are kept.
TEST(LogRecordLine, EscapesControlCharactersAtEveryPosition) {
  struct Case {
    char c;
    const char* escaped;
  } cases[] = {{'\n', "\\n"}, {'\r', "\\r"}, {'\x01', "\\x01"}, {'\x1F', "\\x1F"}, {'\x7F', "\\x7F"},
               {'\t', "\t"},   {' ', " "},      {'\x80', "\x80"},   {'\xFF', "\xFF"},   {'~', "~"}};
  const auto when = std::chrono::system_clock::time_point{};
  const std::string head = "1970-01-01T00:00:00.000Z INFO 0x00000001 ";
  for (const Case& c : cases) {
    for (size_t at = 0; at < 19; ++at) {
      std::string text(19, 'q');
      text[at] = c.c;
      const std::string expected = head + text.substr(0, at) + c.escaped + text.substr(at + 1) + "\n";
      EXPECT_EQ(gx::FormatLogRecordLine(when, 1, GX_SEV_INFO, text.c_str()), expected)
          << static_cast<int>(static_cast<unsigned char>(c.c)) << " at " << at;
    }
  }
  EXPECT_EQ(gx::FormatLogRecordLine(when, 1, GX_SEV_INFO, "\x01\x02\n\x7F\t\xC3\xA9"),
            head + "\\x01\\x02\\n\\x7F\t\xC3\xA9\n");
}

TEST_F(EventLog, ConcurrentThreadsWriteWholeLines) {
  fs::path file = m_dir / "busy.log";
  GXPtr<IGXEventLog> log = FileLog(file);
  ASSERT_TRUE(log);
  constexpr int kThreads = 8, kRecords = 400;
  const std::string filler(300, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRecords; ++i)
        GXLogMsgEL(log.get(), nullptr, 0x800B0001, 1, 1, 2, static_cast<long>(t), 2, static_cast<long>(i), 0,
                   filler.c_str(), -1);
    });
  }
  for (std::thread& th : threads) th.join();

  std::set<std::pair<int, int>> seen;
  const std::regex tail(R"(message 0x800B0001: (\d+), (\d+), (x+)$)");
  for (const std::string& line : Lines(file)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, kRecordLine) && std::regex_search(line, m, tail)) << line;
    EXPECT_EQ(m[3].length(), 300);
    seen.emplace(std::stoi(m[1]), std::stoi(m[2]));
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kRecords));
}

// Records of every size from many threads at once: the text empty, short,
// over a slot of the log's ring, over the longest line the ring copies in,
// as long as a lane of the ring, and longer than all of them. Every record reaches the file whole and once, and
// each thread's records keep their order. The message id carries the thread
// and the record's number, so the empty text is told apart too.
TEST_F(EventLog, ConcurrentThreadsWriteEveryRecordWholeOnceInOrder) {
  fs::path file = m_dir / "sizes.log";
  GXPtr<IGXEventLog> log = FileLog(file);
  ASSERT_TRUE(log);
  const std::vector<size_t> sizes = {0, 20, 200, 16 * 1024 + 1, 64 * 1024, 512 * 1024};
  constexpr int kThreads = 8, kRounds = 2;
  auto text = [&](int i) { return std::string(sizes[i % sizes.size()], static_cast<char>('a' + i % 26)); };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds * static_cast<int>(sizes.size()); ++i)
        log->WriteRecord(0x80000000ul | (static_cast<unsigned long>(t) << 16) | static_cast<unsigned long>(i),
                         GX_SEV_INFO, 0, text(i).c_str());
    });
  for (std::thread& th : threads) th.join();

  std::vector<int> next(kThreads, 0);
  size_t lines = 0;
  for (const std::string& line : Lines(file)) {
    ++lines;
    const size_t id = line.find(" 0x8");
    ASSERT_NE(id, std::string::npos) << line.substr(0, 80);
    const unsigned long value = std::stoul(line.substr(id + 1, 10), nullptr, 16);
    const int t = static_cast<int>((value >> 16) & 0xFF), i = static_cast<int>(value & 0xFFFF);
    ASSERT_LT(t, kThreads);
    ASSERT_EQ(i, next[t]) << "thread " << t << ": a record lost or out of order";
    ++next[t];
    EXPECT_EQ(line.substr(id + 12), text(i)) << "thread " << t << " record " << i << " torn or mixed";
    EXPECT_TRUE(std::regex_match(line.substr(0, id + 12) + "x", kRecordLine)) << line.substr(0, 80);
  }
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kRounds) * sizes.size());
}

// Flush returns once the records logged before it are in the file, while
// other threads keep logging (a bounded number of records, a few MB). Each
// round reads only what the file gained since the last.
TEST_F(EventLog, FlushUnderLoadFindsTheRecordInTheFile) {
  fs::path file = m_dir / "flush.log";
  GXPtr<IGXEventLog> log = FileLog(file);
  ASSERT_TRUE(log);
  std::atomic<bool> stop{false};
  std::vector<std::thread> loggers;
  for (int t = 0; t < 4; ++t)
    loggers.emplace_back([&] {
      for (int i = 0; !stop && i < 50000; ++i) log->WriteRecord(0x800B0001, GX_SEV_INFO, 0, "busy");
    });
  std::ifstream in(file, std::ios::binary);
  std::string seen;
  for (int i = 0; i < 20; ++i) {
    const std::string mine = " 0x800B0002 flushed " + std::to_string(i) + "\n";
    log->WriteRecord(0x800B0002, GX_SEV_INFO, 0, mine.substr(12, mine.size() - 13).c_str());
    ASSERT_EQ(log->Flush(), GX_OK);
    // The tail of the last read is kept, in case a line was cut there.
    in.clear();
    const std::string gained((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    seen = seen.substr(seen.size() > 256 ? seen.size() - 256 : 0) + gained;
    ASSERT_NE(seen.find(mine), std::string::npos) << i;
  }
  stop = true;
  for (std::thread& th : loggers) th.join();
}

// A file that stops taking records (a full disk; here the process's file
// size limit) loses none of them: they go to stderr, stderr is told once
// why, and the file says how many it missed once it takes records again.
TEST_F(EventLog, RecordsTheFileRefusesGoToStderrAndAreCounted) {
  for (size_t room : {0, 12}) {  // the file full, or with room for a piece of a record
    SCOPED_TRACE(room);
    fs::path file = m_dir / ("full" + std::to_string(room) + ".log");
    std::ofstream(file) << std::string(65536, '#') << "\n";
    GXPtr<IGXEventLog> log = FileLog(file);
    ASSERT_TRUE(log);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit full = old;
    full.rlim_cur = fs::file_size(file) + room;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) log->WriteRecord(0x800B0001, 2, 0, ("refused " + std::to_string(i)).c_str());
    log->Flush();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    const std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> errLines;
    for (std::istringstream in(err); std::getline(in, errLines.emplace_back());) {
    }
    errLines.pop_back();
    ASSERT_EQ(errLines.size(), 4u) << err;
    EXPECT_NE(errLines[0].find("refused 0"), std::string::npos) << err;
    EXPECT_NE(errLines[1].find("cannot be written to " + file.string()), std::string::npos) << err;
    EXPECT_NE(errLines[3].find("refused 2"), std::string::npos) << err;

    log->WriteRecord(0x800B0002, 2, 0, "taken again");
    log->Flush();
    std::vector<std::string> lines = Lines(file);
    // The piece the file took of the first refused record stays a line of its
    // own; the notice begins the next and carries its id.
    const size_t at = room ? 2 : 1;
    ASSERT_EQ(lines.size(), at + 2);
    if (room) {
      EXPECT_EQ(lines[1].size(), room) << lines[1];
    }
    EXPECT_NE(lines[at].find(" 0x8040002B "), std::string::npos) << lines[at];
    EXPECT_TRUE(lines[at].ends_with("3 records could not be written to this file; they went to standard error"))
        << lines[at];
    EXPECT_TRUE(lines[at + 1].ends_with("taken again")) << lines[at + 1];
  }
}

TEST_F(EventLog, WithoutAFileRecordsGoToStderrAndAnUnopenableFileIsRefused) {
  GXPtr<IGXEventLog> log;
  GXEventLogOptions options;
  options.console = GXEventLogOptions::Console::Never;
  ASSERT_EQ(GXCreateEventLog(options, log.put()), GX_OK);
  testing::internal::CaptureStderr();
  log->WriteRecord(0x800F0001, 2, 0, "to stderr");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(err.substr(0, err.size() - 1), kRecordLine)) << err;
  EXPECT_TRUE(err.ends_with("to stderr\n")) << err;

  options.path = (m_dir / "no-such-dir" / "engine.log").string();
  IGXEventLog* none = reinterpret_cast<IGXEventLog*>(0x1);
  EXPECT_NE(GXCreateEventLog(options, &none), GX_OK);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
