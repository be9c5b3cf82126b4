// The event log's ring: many threads putting lines of every size through
// small lanes, every line out whole and once, each thread's in order, and
// flushes while others log.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../src/log/log_ring.h"

namespace {

// Keeps what it is given. Checks that no two writes overlap and that every
// write holds whole lines only.
class Collector : public gx::LogRing::Output {
 public:
  explicit Collector(std::chrono::microseconds pause = {}) : m_pause(pause) {}
  void Write(std::string_view lines) override {
    if (m_inside.exchange(true)) ++overlaps;
    if (lines.empty() || lines.back() != '\n') ++partial;
    if (m_pause.count()) std::this_thread::sleep_for(m_pause);
    {
      std::lock_guard hold(m_mutex);
      m_text.append(lines);
    }
    ++writes;
    m_inside = false;
  }
  std::string Text() {
    std::lock_guard hold(m_mutex);
    return m_text;
  }
  std::atomic<int> overlaps{0}, partial{0}, writes{0};

 private:
  const std::chrono::microseconds m_pause;
  std::atomic<bool> m_inside{false};
  std::mutex m_mutex;
  std::string m_text;
};

// "<thread> <sequence> <filler>\n", `size` bytes in all (at least the head).
std::string Line(int thread, int sequence, size_t size) {
  std::string line = std::to_string(thread) + " " + std::to_string(sequence) + " ";
  if (line.size() + 1 < size) line.append(size - line.size() - 1, static_cast<char>('a' + (sequence % 26)));
  line += '\n';
  return line;
}

// Splits the output into lines and checks each against what its thread put.
void ExpectEveryLineOnceInOrder(const std::string& text, int threads, const std::vector<size_t>& sizes,
                                int rounds) {
  std::vector<int> next(threads, 0);
  size_t at = 0, lines = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "a line without its end";
    const std::string line = text.substr(at, end + 1 - at);
    at = end + 1;
    ++lines;
    int thread = -1, sequence = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d", &thread, &sequence), 2) << line.substr(0, 80);
    ASSERT_TRUE(thread >= 0 && thread < threads) << line.substr(0, 80);
    ASSERT_EQ(sequence, next[thread]) << "thread " << thread << " out of order or a line lost";
    ASSERT_EQ(line, Line(thread, sequence, sizes[sequence % sizes.size()])) << "a line torn or mixed";
    ++next[thread];
  }
  EXPECT_EQ(lines, static_cast<size_t>(threads) * sizes.size() * rounds);
}

TEST(LogRing, ManyThreadsPutLinesOfEverySizeWholeOnceAndInOrder) {
  struct Case {
    const char* name;
    size_t lanes, ring, directMax, batch;
    std::chrono::microseconds pause;  // a slow output fills the lanes
  } cases[] = {
      {"one small lane", 1, 1024, 256, 512, {}},
      {"one small lane, slow output", 1, 1024, 256, 512, std::chrono::microseconds(200)},
      {"three lanes of the fewest slots", 3, 1, 64, 1, {}},
      {"three small lanes, slow output", 3, 1024, 256, 512, std::chrono::microseconds(100)},
      {"a lane per thread", 8, 2048, 512, 1024, {}},
      {"roomy lanes", 4, 64 * 1024, 4096, 16 * 1024, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One byte, short, a slot's size and one more, at and over the longest
    // line copied in, at and over the ring's size.
    const std::vector<size_t> sizes = {1, 40, gx::LogRing::kSlot, gx::LogRing::kSlot + 1, c.directMax,
                                       c.directMax + 1, c.ring, 3 * c.ring + 7};
    constexpr int kThreads = 8, kRounds = 30;
    Collector output(c.pause);
    gx::LogRing ring(output, c.lanes, c.ring, c.directMax, c.batch);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kRounds * static_cast<int>(sizes.size()); ++i)
          ring.Put(Line(t, i, sizes[i % sizes.size()]));
      });
    for (std::thread& th : threads) th.join();
    // No line waits for a later Put, a flush or the ring's end: once every
    // Put has returned, every line is out.
    EXPECT_EQ(output.overlaps.load(), 0);
    EXPECT_EQ(output.partial.load(), 0);
    ExpectEveryLineOnceInOrder(output.Text(), kThreads, sizes, kRounds);
  }
}

// A thread alone writes its own line before Put returns, in one write.
TEST(LogRing, ALoneThreadsLineIsWrittenBeforePutReturns) {
  Collector output;
  gx::LogRing ring(output, 4, 4096, 1024, 2048);
  for (size_t size : {1, 100, 1024, 5000}) {
    const int before = output.writes;
    const std::string line = Line(0, 0, size);
    ring.Put(line);
    EXPECT_EQ(output.writes - before, 1) << size;
    EXPECT_TRUE(output.Text().ends_with(line)) << size;
  }
  ring.Put("");
  EXPECT_EQ(output.writes, 4);
}

// A flush returns only once the flushing thread's lines, and every line put
// before it, are out, while other threads keep logging.
TEST(LogRing, FlushUnderLoadWaitsForEveryEarlierLine) {
  Collector output(std::chrono::microseconds(50));
  gx::LogRing ring(output, 3, 2048, 512, 1024);
  std::atomic<bool> stop{false};
  std::vector<std::thread> loggers;
  for (int t = 1; t <= 6; ++t)
    loggers.emplace_back([&, t] {
      for (int i = 0; !stop && i < 200000; ++i) ring.Put(Line(t, i, 20 + i % 300));
    });
  for (int i = 0; i < 200; ++i) {
    const std::string line = Line(0, i, 30 + i % 700);
    ring.Put(line);
    ring.Flush();
    ASSERT_NE(output.Text().find(line), std::string::npos) << i;
  }
  stop = true;
  for (std::thread& th : loggers) th.join();
  EXPECT_EQ(output.overlaps.load(), 0);
  EXPECT_EQ(output.partial.load(), 0);
}

}  // namespace
