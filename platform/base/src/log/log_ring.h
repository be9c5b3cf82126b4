// A bounded ring of whole text lines between the threads that log and the
// log's output.
//
// Any number of threads put lines in at once: each takes room for its line
// with one atomic add, copies the line in and marks it complete; none waits
// for another unless the ring is full. The lines leave in the order their
// room was taken (so each thread's lines keep their order): the thread that
// finds no one writing becomes the writer, copies the complete lines at the
// head into one batch and hands the batch to the output in one call, and
// goes on while complete lines wait. A line is never dropped (a full ring
// makes the logging thread wait for room), never split between batches and
// never mixed with another.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace gx {

class LogRing {
 public:
  // Where the lines go. Called by one thread at a time, with whole lines in
  // their order; it must not throw.
  struct Output {
    virtual void Write(std::string_view lines) = 0;

   protected:
    ~Output() = default;
  };

  // Room is taken in slots of this many bytes: a line takes the slots that
  // hold it and a word of 8 bytes before it, and starts a slot of its own,
  // so two threads rarely write to one cache line.
  static constexpr size_t kSlot = 64;

  // `bytes`: the ring's size (rounded up to a power of two of slots, at
  // least 4 slots).
  // Lines longer than `directMax` (clamped to a quarter of the ring) are kept
  // aside and take one slot. `batchBytes`: the most handed to the output in
  // one call, but a longer line goes out alone (at least `directMax`).
  LogRing(Output& output, size_t bytes, size_t directMax, size_t batchBytes);
  // Writes out what is left. No thread may still be putting lines in.
  ~LogRing();
  LogRing(const LogRing&) = delete;
  LogRing& operator=(const LogRing&) = delete;

  // Copies `line` in whole (an empty line is nothing). Waits while the ring
  // is full. The line reaches the output before this returns (this thread
  // writes it) or right after, by the thread writing now. Throws only
  // std::bad_alloc, for a line kept aside, before anything is taken.
  void Put(std::string_view line);

  // Returns once every line put before the call is handed to the output.
  void Flush();

 private:
  // The first word of the slot where a line starts is its mark: nonzero
  // once the line is complete (its length, and whether it is kept aside).
  // The writer clears the first word of every slot it frees.
  struct alignas(kSlot) Slot {
    uint64_t mark;
    char rest[kSlot - sizeof(uint64_t)];
  };
  struct alignas(kSlot) Position {
    std::atomic<uint64_t> value{0};
  };

  void WaitForRoom(uint64_t end);
  std::atomic_ref<uint64_t> Mark(uint64_t slot) { return std::atomic_ref<uint64_t>(m_ring[slot & m_mask].mark); }
  void CopyIn(uint64_t first, const void* data, size_t size);
  void CopyOut(uint64_t first, size_t size);
  // Becomes the writer unless someone is, and writes while complete lines
  // wait at the head.
  void TryWrite();
  // The writer's work: every complete line at the head, in batches.
  void WriteComplete();
  void Deliver(uint64_t head, std::string_view lines);
  template <class Ready>
  void Sleep(Ready ready);
  void Wake();

  Output& m_output;
  const uint64_t m_slots;  // a power of two
  const uint64_t m_mask;
  const size_t m_directMax;
  const size_t m_batchBytes;
  std::unique_ptr<Slot[]> m_ring;
  Position m_reserved;  // slots taken by the threads logging
  Position m_taken;     // slots the writer has copied out (free again)
  Position m_written;   // slots whose lines the output has
  alignas(kSlot) std::atomic<bool> m_writing{false};
  std::atomic<int> m_sleepers{0};
  std::mutex m_sleepMutex;
  std::condition_variable m_wake;
  std::string m_batch;  // the writer's
};

}  // namespace gx
