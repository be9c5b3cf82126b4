// The page cache: ten buffers by page number, pages spilled once each to the
// temporary file and read back, more pages than a 16-bit mark counts, and a
// spill file that cannot be written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "gx/ptr.h"
#include "result_set_cache.h"

namespace {

constexpr unsigned long kPage = 64;

// Fills a new page with its number, as a driver's fetch would.
void Fill(GXResultSetCache& cache, long page) {
  long index = -1;
  unsigned char* buffer = nullptr;
  ASSERT_EQ(cache.GetBuffer(page, &index, &buffer), GX_OK) << page;
  std::memset(buffer, static_cast<int>(page % 251), kPage);
  std::memcpy(buffer, &page, sizeof page);
  ASSERT_EQ(cache.MarkBufferDirty(static_cast<unsigned long>(index)), GX_OK);
}

// Asks for a page and checks that its buffer holds it.
void Expect(GXResultSetCache& cache, long page) {
  long index = -1;
  unsigned char* buffer = nullptr;
  ASSERT_EQ(cache.GetBuffer(page, &index, &buffer), GX_OK) << page;
  long held = -1;
  std::memcpy(&held, buffer, sizeof held);
  EXPECT_EQ(held, page);
  EXPECT_EQ(buffer[kPage - 1], static_cast<unsigned char>(page % 251)) << page;
}

TEST(ResultSetCache, PagesSpillOnceEachAndComeBack) {
  GXPtr<GXJDBCDataError> error = GXPtr<GXJDBCDataError>::Adopt(new GXJDBCDataError());
  GXResultSetCache cache(kPage, 10, error.get(), nullptr, nullptr);
  for (long p = 0; p <= 14; ++p) Fill(cache, p);
  EXPECT_EQ(cache.HighestPageWritten(), 4) << "pages 0-4 written at their evictions";
  EXPECT_EQ(cache.PagesWritten(), 5u);
  for (unsigned long b = 5; b < 10; ++b) EXPECT_TRUE(cache.IsDirty(b)) << "pages 5-9 only in memory";

  Expect(cache, 2);  // evicts page 12: every page up to it is written first
  EXPECT_EQ(cache.HighestPageWritten(), 12);
  EXPECT_EQ(cache.PagesWritten(), 13u);
  EXPECT_EQ(cache.PagesRead(), 1u);
  for (unsigned long b : {0ul, 1ul, 2ul, 5ul, 6ul, 7ul, 8ul, 9ul}) EXPECT_FALSE(cache.IsDirty(b)) << b;
  EXPECT_TRUE(cache.IsDirty(3) && cache.IsDirty(4)) << "pages 13 and 14 are above the mark";

  const uint64_t reads = cache.PagesRead(), writes = cache.PagesWritten();
  Expect(cache, 2);
  Expect(cache, 13);
  EXPECT_EQ(cache.PagesRead(), reads) << "a page in its buffer costs nothing";
  EXPECT_EQ(cache.PagesWritten(), writes);
  for (long p : {0L, 14L, 7L, 12L, 3L}) Expect(cache, p);

  long index = 0;
  unsigned char* buffer = nullptr;
  EXPECT_EQ(cache.GetBuffer(-1, &index, &buffer), GXE_POINTER);
  EXPECT_EQ(cache.GetBuffer(1, nullptr, &buffer), GXE_POINTER);
  EXPECT_EQ(cache.GetBuffer(1, &index, nullptr), GXE_POINTER);
  EXPECT_EQ(cache.MarkBufferDirty(10), GXE_POINTER);
  unsigned long count = 0;
  error->GetErrorCount(&count);
  EXPECT_EQ(count, 0u);
}

TEST(ResultSetCache, MorePagesThanASixteenBitMarkCounts) {
  GXResultSetCache cache(kPage, 10, nullptr, nullptr, nullptr);
  const long pages = 40000;
  for (long p = 0; p < pages; ++p) Fill(cache, p);
  std::vector<long> order(static_cast<size_t>(pages));
  std::iota(order.begin(), order.end(), 0L);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (size_t i = 0; i < 5000; ++i) Expect(cache, order[i]);
  EXPECT_EQ(cache.HighestPageWritten(), pages - 1);
  EXPECT_EQ(cache.PagesWritten(), static_cast<uint64_t>(pages)) << "each page written once";
}

// The file may grow only a few pages: a write past that fails (the signal
// such a write raises is ignored meanwhile).
class FileLimit {
 public:
  explicit FileLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = m_old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int);
};

TEST(ResultSetCache, AFailedSpillIsACodeAndARecordAndLosesNothing) {
  GXPtr<GXJDBCDataError> error = GXPtr<GXJDBCDataError>::Adopt(new GXJDBCDataError());
  GXResultSetCache cache(kPage, 2, error.get(), nullptr, nullptr);
  {
    FileLimit limit(3 * kPage);
    for (long p = 0; p < 5; ++p) Fill(cache, p);  // pages 0-2 spill, 3 and 4 in memory
    long index = 0;
    unsigned char* buffer = nullptr;
    EXPECT_EQ(cache.GetBuffer(5, &index, &buffer), GXE_NOTAVAILABLE) << "page 3 cannot be written";
    EXPECT_EQ(cache.HighestPageWritten(), 2);
    EXPECT_EQ(cache.PageIn(1), 3) << "its buffer still holds it";
    EXPECT_TRUE(cache.IsDirty(1));
  }
  char message[256] = {};
  error->GetErrorMessage(nullptr, message, sizeof message);
  EXPECT_NE(std::string(message).find("Message Id = -2146041640"), std::string::npos) << "0x801600D8, no database";
  for (long p : {3L, 4L}) Expect(cache, p);
  Fill(cache, 5);  // with room again, the page that failed is written now
  for (long p : {0L, 1L, 2L, 3L, 4L, 5L}) Expect(cache, p);
}

}  // namespace
