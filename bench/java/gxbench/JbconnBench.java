package gxbench;

import com.tavoware.conn.Conn;
import com.tavoware.types.recvBufferIConn;

// The Java loop of jbconn_bench: n round trips of a payload on a
// connection whose peer echoes every one-way message (first word 0xBABE)
// back.
public final class JbconnBench {
  private JbconnBench() {}

  static long sink;

  public static int roundTrips(Conn conn, byte[] payload, int type, int n) {
    int failures = 0;
    long sum = 0;
    for (int i = 0; i < n; ++i) {
      if (conn.sendnative(0xBABE, type, 0, payload, payload.length, 0) != 0) ++failures;
      recvBufferIConn got = conn.recvBuffernative();
      if (got == null || got.buffer == null) {
        ++failures;
        continue;
      }
      sum += got.type;
      got.buffer.COMClear();
    }
    sink = sum;
    return failures;
  }
}
