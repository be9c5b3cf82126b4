// The port probe of an engine's stop: a listening port accepts, a closed one
// does not; the wait gives up after its attempts, or ends once the port
// closes; the waits grow by the step.
#include <gtest/gtest.h>

#include <thread>

#include "plain_listener.h"
#include "port_probe.h"

namespace gx::tas {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

TEST(PortProbeTest, OpenClosedAndTheWait) {
  engine::test::PlainListener listener;
  ASSERT_GT(listener.Port(), 0);
  EXPECT_TRUE(PortAccepts(kLoopback, listener.Port()));
  EXPECT_FALSE(WaitPortClosed(kLoopback, listener.Port(), 3, 10)) << "still listening after the last attempt";

  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    listener.Close();
  });
  EXPECT_TRUE(WaitPortClosed(kLoopback, listener.Port(), 50, 20)) << "closed while waiting";
  closer.join();
  EXPECT_FALSE(PortAccepts(kLoopback, listener.Port()));
  EXPECT_EQ(BackoffAfter(3, 50), std::chrono::milliseconds(150));
  EXPECT_EQ(BackoffAfter(1, 0), std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace gx::tas
