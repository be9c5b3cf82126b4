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

// Threads are numbered as they first log; a thread's lane is its number
// modulo the lanes.
std::atomic<unsigned> g_threadCount{0};
thread_local unsigned t_threadNumber = ~0u;

}  // namespace

LogRing::LogRing(Output& output, size_t lanes, size_t bytes, size_t directMax, size_t batchBytes)
    : m_output(output),
      m_laneCount(std::clamp<size_t>(lanes, 1, kMostLanes)),
      m_slots(std::bit_ceil(std::max<uint64_t>(4, (bytes + kSlot - 1) / kSlot))),
      m_mask(m_slots - 1),
      m_directMax(std::min<size_t>(directMax, m_slots * kSlot / 4)),
      m_batchBytes(std::max(batchBytes, m_directMax)),
      m_lanes(new Lane[m_laneCount]) {
  for (size_t i = 0; i < m_laneCount; ++i) m_lanes[i].ring.reset(new Slot[m_slots]());
  m_batch.reserve(m_batchBytes);
}

LogRing::~LogRing() {
  TryWrite();
}

size_t LogRing::LaneOfThisThread() const {
  if (t_threadNumber == ~0u) t_threadNumber = g_threadCount.fetch_add(1, std::memory_order_relaxed);
  return t_threadNumber % m_laneCount;
}

void LogRing::Put(std::string_view line) {
  if (line.empty()) return;
  const bool aside = line.size() > m_directMax;
  std::unique_ptr<std::string> kept;
  if (aside) kept = std::make_unique<std::string>(line);
  const size_t index = LaneOfThisThread();
  Lane& lane = m_lanes[index];
  const uint64_t slots = aside ? 1 : SlotsOf(line.size());
  const uint64_t first = lane.reserved.value.fetch_add(slots, std::memory_order_relaxed);
  WaitForRoom(lane, first + slots);
  if (aside) {
    std::string* held = kept.release();
    CopyIn(lane, first, &held, sizeof held);
  } else {
    CopyIn(lane, first, line.data(), line.size());
  }
  // All seq_cst, as are the writer's exchange of the waiting lanes, its
  // release and its look at them afterwards (TryWrite): either this thread
  // sees no writer, or a writer sees this lane waiting after this line is
  // complete.
  Mark(lane, first).store(MarkOf(line.size(), aside), std::memory_order_seq_cst);
  const uint64_t bit = uint64_t{1} << index;
  if (!(m_state.waiting.load(std::memory_order_seq_cst) & bit))
    m_state.waiting.fetch_or(bit, std::memory_order_seq_cst);
  if (!m_state.writing.load(std::memory_order_seq_cst)) TryWrite();
}

void LogRing::Flush() {
  uint64_t target[kMostLanes];
  for (size_t i = 0; i < m_laneCount; ++i) target[i] = m_lanes[i].reserved.value.load(std::memory_order_relaxed);
  auto done = [&] {
    for (size_t i = 0; i < m_laneCount; ++i)
      if (m_lanes[i].written.value.load(std::memory_order_acquire) < target[i]) return false;
    return true;
  };
  if (done()) return;
  TryWrite();
  // Lines still missing are being copied in by their threads, which write
  // them once they are complete, or by the writer now.
  Sleep(done);
}

// The line at `end - slots` waits until the writer has taken out the line
// one lane's length earlier. The line at a lane's head never waits, so the
// lane always moves on.
void LogRing::WaitForRoom(Lane& lane, uint64_t end) {
  auto room = [&] { return end - lane.taken.value.load(std::memory_order_acquire) <= m_slots; };
  for (int i = 0; !room(); ++i) {
    if (!m_state.writing.load(std::memory_order_relaxed)) TryWrite();
    if (room()) return;
    // Room comes only from a writer taking lines out, which wakes the
    // sleepers; one is writing or will be, since the lines ahead complete.
    if (i < kPolls) {
      std::this_thread::yield();
    } else {
      Sleep(room);
    }
  }
}

// The bytes after the mark of slot `first`, on past the lane's end to its
// start.
void LogRing::CopyIn(Lane& lane, uint64_t first, const void* data, size_t size) {
  char* ring = reinterpret_cast<char*>(lane.ring.get());
  const size_t at = (first & m_mask) * kSlot + sizeof(uint64_t);
  const size_t before = std::min(size, m_slots * kSlot - at);
  std::memcpy(ring + at, data, before);
  if (before < size) std::memcpy(ring, static_cast<const char*>(data) + before, size - before);
}

void LogRing::CopyOut(Lane& lane, uint64_t first, size_t size) {
  const char* ring = reinterpret_cast<const char*>(lane.ring.get());
  const size_t at = (first & m_mask) * kSlot + sizeof(uint64_t);
  const size_t before = std::min(size, m_slots * kSlot - at);
  m_batch.append(ring + at, before);
  if (before < size) m_batch.append(ring, size - before);
}

void LogRing::TryWrite() {
  while (!m_state.writing.exchange(true, std::memory_order_acquire)) {
    WriteComplete();
    m_state.writing.store(false, std::memory_order_seq_cst);
    // A line completed after its lane was looked at, by a thread that saw
    // this thread still writing: it is left to this thread.
    if (m_state.waiting.load(std::memory_order_seq_cst) == 0) return;
    // Lines wait still (or again): while others log, one of them takes the
    // writing over, so that no thread writes for the others for long.
    for (int i = 0; i < kPolls; ++i) {
      if (m_state.writing.load(std::memory_order_relaxed)) return;
      std::this_thread::yield();
    }
  }
}

// Writes at most every lane's worth, then lets the writing go (TryWrite).
void LogRing::WriteComplete() {
  const uint64_t budget = m_slots * m_laneCount;
  for (uint64_t done = 0; done < budget;) {
    uint64_t lanes = m_state.waiting.exchange(0, std::memory_order_seq_cst);
    if (lanes == 0) break;
    for (; lanes != 0; lanes &= lanes - 1) done += TakeComplete(static_cast<size_t>(std::countr_zero(lanes)));
  }
  if (!m_batch.empty()) Deliver(m_batch);
}

// At most a lane's worth at a time, so that every lane gets its turn; a
// lane left with complete lines is marked waiting again.
uint64_t LogRing::TakeComplete(size_t index) {
  Lane& lane = m_lanes[index];
  const uint64_t start = lane.taken.value.load(std::memory_order_relaxed);
  uint64_t head = start;
  for (;;) {
    const uint64_t value = Mark(lane, head).load(std::memory_order_acquire);
    if (value == 0) break;
    if (head - start >= m_slots) {
      m_state.waiting.fetch_or(uint64_t{1} << index, std::memory_order_seq_cst);
      break;
    }
    m_touched |= uint64_t{1} << index;
    const size_t length = static_cast<size_t>(value >> 2);
    if (value & kAside) {
      lane.taken.value.store(head, std::memory_order_seq_cst);
      if (!m_batch.empty()) Deliver(m_batch);
      std::string* held;
      std::memcpy(&held, lane.ring[head & m_mask].rest, sizeof held);
      const std::unique_ptr<std::string> line(held);
      Mark(lane, head).store(0, std::memory_order_relaxed);
      lane.taken.value.store(++head, std::memory_order_seq_cst);
      m_touched |= uint64_t{1} << index;
      Deliver(*line);
      continue;
    }
    if (m_batch.size() + length > m_batchBytes) {
      lane.taken.value.store(head, std::memory_order_seq_cst);
      Deliver(m_batch);
      m_touched |= uint64_t{1} << index;
    }
    CopyOut(lane, head, length);
    // Every slot the line held may start a line on the next round.
    for (const uint64_t end = head + SlotsOf(length); head != end; ++head)
      Mark(lane, head).store(0, std::memory_order_relaxed);
  }
  if (head != start) {
    // The lines are in the batch: their room is free.
    lane.taken.value.store(head, std::memory_order_seq_cst);
    Wake();
  }
  return head - start;
}

// Hands `lines` on (all that was taken out and not yet written), and tells
// the threads waiting for room or for a flush.
void LogRing::Deliver(std::string_view lines) {
  m_output.Write(lines);
  m_batch.clear();
  for (; m_touched != 0; m_touched &= m_touched - 1) {
    Lane& lane = m_lanes[std::countr_zero(m_touched)];
    lane.written.value.store(lane.taken.value.load(std::memory_order_relaxed), std::memory_order_seq_cst);
  }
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
