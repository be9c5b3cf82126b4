package gxbench;

import com.tavoware.data.ResultSet;
import com.tavoware.types.COM;
import com.tavoware.util.Buffer;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;

// The Java loops of jbdata_bench: each gives the thread's CPU nanoseconds it
// took. The plain natives are registered by the bench.
public final class JbdataBench {
  private JbdataBench() {}

  static native int plainInt(COM rs, int ordinal);
  static native String plainString(COM rs, int ordinal);
  static native Buffer plainWrap(COM rs, int ordinal);

  static long sink;
  public static long rows;
  private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();

  private static long now() { return THREADS.getCurrentThreadCpuTime(); }

  // kind: 0 value, 1 plain value, 2 String(2000), 3 plain string, 4 wrap, 5 plain wrap
  public static long loop(int kind, ResultSet rs, int n) {
    long t0 = now();
    long sum = 0;
    for (int i = 0; i < n; ++i) {
      switch (kind) {
        case 0: sum += rs.getValueIntnative(1); break;
        case 1: sum += plainInt(rs, 1); break;
        case 2: sum += rs.getValueStringnative(2).length(); break;
        case 3: sum += plainString(rs, 2).length(); break;
        case 4: { Buffer b = rs.getValueBuffByOrdnative(2); sum += b.COMClear(); break; }
        default: { Buffer b = plainWrap(rs, 2); sum += b.COMClear(); break; }
      }
    }
    sink = sum;
    return now() - t0;
  }

  // Every row from the first: its three values as Strings.
  public static long readAll(ResultSet rs) {
    long t0 = now();
    long sum = 0;
    long n = 0;
    rs.moveTonative(1);
    do {
      for (int c = 1; c <= 3; ++c) sum += rs.getValueByOrdnative(c).length();
      ++n;
    } while (rs.fetchNextnative() == 0);
    rows = n;
    sink = sum;
    return now() - t0;
  }
}
