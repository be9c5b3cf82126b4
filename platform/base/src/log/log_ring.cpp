#include "log_ring.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>

namespace gx {
namespace {

// A slot's mark: the line's length, a bit for a line kept aside, and a bit
// that makes every mark of a complete line nonzero.
constexpr uint64_t kAside = 1, kComplete = 2;

uint64_t MarkOf(size_t length, bool aside) {
  return (static_cast<uint64_t>(length) << 2) | kComplete | (aside ? kAside : 0);
}

// The slots of a line of `size` bytes after its mark.
uint64_t SlotsOf(size_t size) {
  return (sizeof(uint64_t) + size + LogRing::kSlot - 1) / LogRing::kSlot;
}

// Polls before sleeping: the writer frees room within a few microseconds
// unless its output is slow.
constexpr int kPolls = 64;

}  // namespace

LogRing::LogRing(Output& output, size_t bytes, size_t directMax, size_t batchBytes)
    : m_output(output),
      m_slots(std::bit_ceil(std::max<uint64_t>(4, (bytes + kSlot - 1) / kSlot))),
      m_mask(m_slots - 1),
      m_directMax(std::min<size_t>(directMax, m_slots * kSlot / 4)),
      m_batchBytes(std::max(batchBytes, m_directMax)),
      m_ring(new Slot[m_slots]()) {
  m_batch.reserve(m_batchBytes);
}

LogRing::~LogRing() {
  TryWrite();
}

void LogRing::Put(std::string_view line) {
  if (line.empty()) return;
  const bool aside = line.size() > m_directMax;
  std::unique_ptr<std::string> kept;
  if (aside) kept = std::make_unique<std::string>(line);
  const uint64_t slots = aside ? 1 : SlotsOf(line.size());
  const uint64_t first = m_reserved.value.fetch_add(slots, std::memory_order_relaxed);
  WaitForRoom(first + slots);
  if (aside) {
    std::string* held = kept.release();
    CopyIn(first, &held, sizeof held);
  } else {
    CopyIn(first, line.data(), line.size());
  }
  // seq_cst with the load below and with the writer's release and check of
  // the head (TryWrite): either this thread sees no writer, or the writer
  // sees this line.
  Mark(first).store(MarkOf(line.size(), aside), std::memory_order_seq_cst);
  if (!m_writing.load(std::memory_order_seq_cst)) TryWrite();
}

void LogRing::Flush() {
  const uint64_t target = m_reserved.value.load(std::memory_order_relaxed);
  if (m_written.value.load(std::memory_order_acquire) >= target) return;
  TryWrite();
  // Lines still missing are being copied in by their threads, which write
  // them once they are complete, or by the writer now.
  Sleep([&] { return m_written.value.load(std::memory_order_acquire) >= target; });
}

// The line at `end - slots` waits until the writer has taken out the line
// one ring earlier. The line at the head never waits, so the ring always
// moves on.
void LogRing::WaitForRoom(uint64_t end) {
  auto room = [&] { return end - m_taken.value.load(std::memory_order_acquire) <= m_slots; };
  for (int i = 0; !room(); ++i) {
    if (!m_writing.load(std::memory_order_relaxed)) TryWrite();
    if (room()) return;
    // Room comes only from a writer handing a batch on, which wakes the
    // sleepers; one is writing or will be, since the lines ahead complete.
    if (i < kPolls) {
      std::this_thread::yield();
    } else {
      Sleep(room);
    }
  }
}

// The bytes after the mark of slot `first`, on past the ring's end to its
// start.
void LogRing::CopyIn(uint64_t first, const void* data, size_t size) {
  char* ring = reinterpret_cast<char*>(m_ring.get());
  const size_t at = (first & m_mask) * kSlot + sizeof(uint64_t);
  const size_t before = std::min(size, m_slots * kSlot - at);
  std::memcpy(ring + at, data, before);
  if (before < size) std::memcpy(ring, static_cast<const char*>(data) + before, size - before);
}

void LogRing::CopyOut(uint64_t first, size_t size) {
  const char* ring = reinterpret_cast<const char*>(m_ring.get());
  const size_t at = (first & m_mask) * kSlot + sizeof(uint64_t);
  const size_t before = std::min(size, m_slots * kSlot - at);
  m_batch.append(ring + at, before);
  if (before < size) m_batch.append(ring, size - before);
}

void LogRing::TryWrite() {
  while (!m_writing.exchange(true, std::memory_order_acquire)) {
    WriteComplete();
    const uint64_t head = m_taken.value.load(std::memory_order_relaxed);
    m_writing.store(false, std::memory_order_seq_cst);
    // A line completed after the head was looked at, by a thread that saw
    // this thread still writing: it is left to this thread.
    if (Mark(head).load(std::memory_order_seq_cst) == 0) return;
    // Lines wait still (or again): while others log, one of them takes the
    // writing over, so that no thread writes for the others for long.
    for (int i = 0; i < kPolls; ++i) {
      if (m_writing.load(std::memory_order_relaxed) || m_taken.value.load(std::memory_order_relaxed) != head)
        return;
      std::this_thread::yield();
    }
  }
}

// Writes at most a ring's worth, then lets the writing go (TryWrite).
void LogRing::WriteComplete() {
  const uint64_t start = m_taken.value.load(std::memory_order_relaxed);
  uint64_t head = start;
  while (head - start < m_slots) {
    const uint64_t value = Mark(head).load(std::memory_order_acquire);
    if (value == 0) break;
    const size_t length = static_cast<size_t>(value >> 2);
    if (value & kAside) {
      if (!m_batch.empty()) Deliver(head, m_batch);
      std::string* held;
      std::memcpy(&held, m_ring[head & m_mask].rest, sizeof held);
      const std::unique_ptr<std::string> line(held);
      Mark(head).store(0, std::memory_order_relaxed);
      Deliver(++head, *line);
      continue;
    }
    if (m_batch.size() + length > m_batchBytes) Deliver(head, m_batch);
    CopyOut(head, length);
    // Every slot the line held may start a line on the next round.
    for (const uint64_t end = head + SlotsOf(length); head != end; ++head)
      Mark(head).store(0, std::memory_order_relaxed);
  }
  if (!m_batch.empty()) Deliver(head, m_batch);
}

// Frees the room of the lines up to `head` (copied out into `lines`),
// hands them on, and tells the threads waiting for room or for a flush.
void LogRing::Deliver(uint64_t head, std::string_view lines) {
  m_taken.value.store(head, std::memory_order_seq_cst);
  Wake();
  m_output.Write(lines);
  m_batch.clear();
  m_written.value.store(head, std::memory_order_seq_cst);
  Wake();
}

// The sleeper counts itself before it looks, and the waker looks at the
// count after it moved on (both seq_cst): a change is never missed.
template <class Ready>
void LogRing::Sleep(Ready ready) {
  std::unique_lock lock(m_sleepMutex);
  m_sleepers.fetch_add(1, std::memory_order_seq_cst);
  m_wake.wait(lock, ready);
  m_sleepers.fetch_sub(1, std::memory_order_relaxed);
}

void LogRing::Wake() {
  if (m_sleepers.load(std::memory_order_seq_cst) == 0) return;
  std::lock_guard lock(m_sleepMutex);
  m_wake.notify_all();
}

}  // namespace gx
