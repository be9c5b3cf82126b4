package gxbench;

import com.tavoware.types.COM;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;

// The Java loops of jni_bench: each calls one native `n` times and gives
// the thread's CPU nanoseconds it took (the machine is shared: wall time
// would count the time other processes had the processor). The natives are
// registered by the bench.
public final class JniBench {
  private JniBench() {}

  static native int toC(String s);
  static native int toCPlain(String s);
  static native int toCUtf(String s);
  static native String make(int size);
  static native String makePlain(int size);
  static native String makeUtf(int size);
  static native int lookup(COM com);
  static native long field(COM com);

  static int sink;
  private static final ThreadMXBean THREADS = ManagementFactory.getThreadMXBean();

  private static long now() { return THREADS.getCurrentThreadCpuTime(); }

  public static String text(int size) {
    StringBuilder b = new StringBuilder(size);
    for (int i = 0; i < size; ++i) b.append((char) ('a' + i % 26));
    return b.toString();
  }

  // kind: 0 toC, 1 toCPlain, 2 toCUtf
  public static long toCLoop(int kind, String s, int n) {
    long t0 = now();
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += kind == 0 ? toC(s) : kind == 1 ? toCPlain(s) : toCUtf(s);
    sink = sum;
    return now() - t0;
  }

  // kind: 0 make, 1 makePlain, 2 makeUtf
  public static long makeLoop(int kind, int size, int n) {
    long t0 = now();
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += (kind == 0 ? make(size) : kind == 1 ? makePlain(size) : makeUtf(size)).length();
    sink = sum;
    return now() - t0;
  }

  // kind: 0 lookup and release, 1 the field alone
  public static long comLoop(int kind, COM com, int n) {
    long t0 = now();
    long sum = 0;
    for (int i = 0; i < n; ++i) sum += kind == 0 ? lookup(com) : field(com);
    sink = (int) sum;
    return now() - t0;
  }
}
