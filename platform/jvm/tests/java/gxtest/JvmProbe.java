package gxtest;

// Static and instance methods that the native-call tests reach.
public final class JvmProbe {
  private static int recorded = -1;
  private static boolean recordedFlag;
  private final int value;

  public JvmProbe() { this(0); }

  public JvmProbe(int value) { this.value = value; }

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

  // Every result kind, each from mixed arguments.
  public static char letter(int n, boolean upper) { return (char) ((upper ? 'A' : 'a') + n); }

  public static float half(long n, double unused) { return n / 2.0f; }

  public static double scaled(double d, float f, long j, int i) { return d * f + j + i; }

  public static String joined(String a, int n, String b) { return a + n + b; }

  public static byte low(short s, char c) { return (byte) (s + c); }

  public int value() { return value; }

  public long sum(int a, long b, double c, boolean d, String e) {
    return value + a + b + (long) c + (d ? 1 : 0) + (e == null ? 0 : e.length());
  }

  public void store(int n, float f) { recorded = n + (int) f; recordedFlag = true; }

  public JvmProbe next() { return new JvmProbe(value + 1); }

  // Strings as their characters' numbers, "e9" or "20ac,41".
  public static String units(String s) {
    StringBuilder out = new StringBuilder();
    for (int i = 0; i < s.length(); ++i) {
      if (i > 0) out.append(',');
      out.append(Integer.toHexString(s.charAt(i)));
    }
    return out.toString();
  }

  public static String euroA() { return "\u20acA"; }

  // The native registered by the test: it calls SignalError and returns.
  private static native int signal(String className, String message);

  // "thrown: <class>: <message>" when the native's error was thrown on its return.
  public static String callSignal(String className, String message) {
    try {
      int r = signal(className, message);
      return "returned " + r;
    } catch (Throwable t) {
      return "thrown: " + t;
    }
  }

  // Threads attached by native code that are still there.
  public static int nativeThreads() {
    int n = 0;
    for (Thread t : Thread.getAllStackTraces().keySet())
      if (t.getName().equals("gx native thread")) ++n;
    return n;
  }

  // A class whose "()" constructor throws, and one without it.
  public static final class Thrower {
    public Thrower() { throw new IllegalStateException("constructor failure"); }
  }

  public static final class NoDefault {
    public NoDefault(int n) {}
  }
}
