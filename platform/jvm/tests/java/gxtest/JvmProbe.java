package gxtest;

// Static methods that the native-call tests reach.
public final class JvmProbe {
  private static int recorded = -1;
  private static boolean recordedFlag;

  private JvmProbe() {}

  public static boolean isEven(int n) { return n % 2 == 0; }

  public static void record(int n, boolean flag) {
    recorded = n;
    recordedFlag = flag;
  }

  public static int recorded() { return recordedFlag ? recorded : -recorded; }

  public static int twice(int n) { return 2 * n; }

  public static long add(long a, long b) { return a + b; }

  public static short mix(byte b, char c, short s, float f, double d) { return (short) (b + c + s + (int) f + (int) d); }

  public static int thrower(int n) { throw new IllegalStateException("probe failure " + n); }

  public static int daemonThread() { return Thread.currentThread().isDaemon() ? 1 : 0; }
}
