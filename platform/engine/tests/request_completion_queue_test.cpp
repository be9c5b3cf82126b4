// The queue of finished requests between handler threads and an event loop:
// every completion pushed is taken, in order, and a completion pushed after
// the loop took the others wakes it again.
#include "http/request_completion_queue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <thread>
#include <vector>

namespace gx::engine {
namespace {

bool Readable(int fd, int waitMs = 0) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, waitMs) == 1;
}

TEST(RequestCompletionQueue, WhatIsPushedIsTakenInOrderAndTheLoopIsWokenForWhatIsLeft) {
  RequestCompletionQueue queue;
  ASSERT_TRUE(queue.Ready());
  EXPECT_FALSE(Readable(queue.EventFd()));
  const int rounds[] = {1, 3, 0, 2, 1};  // completions pushed before each take
  uint64_t ticket = 0;
  for (int pushes : rounds) {
    SCOPED_TRACE(pushes);
    const uint64_t first = ticket + 1;
    for (int i = 0; i < pushes; ++i) queue.Push({7, ++ticket, 0});
    EXPECT_EQ(Readable(queue.EventFd()), pushes > 0);
    const std::vector<RequestCompletion> taken = queue.TakeAll();
    ASSERT_EQ(taken.size(), static_cast<size_t>(pushes));
    for (int i = 0; i < pushes; ++i) EXPECT_EQ(taken[i].ticket, first + i);
    EXPECT_FALSE(Readable(queue.EventFd())) << "taken: nothing left to wake for";
  }
}

// Four threads push while a loop waits on the eventfd and takes: a wake-up
// lost between a push and a take leaves completions that nothing takes.
TEST(RequestCompletionQueue, CompletionsFromManyThreadsAllReachTheLoop) {
  RequestCompletionQueue queue;
  ASSERT_TRUE(queue.Ready());
  constexpr int kThreads = 4, kEach = 20000;
  std::vector<std::thread> pushers;
  for (int t = 0; t < kThreads; ++t)
    pushers.emplace_back([&queue, t] {
      for (int i = 0; i < kEach; ++i) queue.Push({static_cast<uint64_t>(t), static_cast<uint64_t>(i), 0});
    });
  size_t taken = 0;
  while (taken < size_t{kThreads} * kEach && Readable(queue.EventFd(), 2000)) taken += queue.TakeAll().size();
  for (std::thread& p : pushers) p.join();
  EXPECT_EQ(taken, size_t{kThreads} * kEach);
}

}  // namespace
}  // namespace gx::engine
