package gxtypestest;

import com.tavoware.JavaCleaner;
import com.tavoware.types.COM;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicInteger;

// What the tests of COM and JavaCleaner reach.
public final class TypesProbe {
  private TypesProbe() {}

  // Registered by the test: looks the interface of `com` up `times` times,
  // releasing each; how many lookups found it.
  static native int lookups(COM com, int times);

  // `threads` Java threads look up while the calling thread clears the COM
  // once they all run; how many lookups found the object.
  public static int race(COM com, int threads, int times) throws InterruptedException {
    AtomicInteger found = new AtomicInteger();
    CountDownLatch running = new CountDownLatch(threads);
    Thread[] all = new Thread[threads];
    for (int i = 0; i < threads; ++i) {
      all[i] = new Thread(() -> {
        running.countDown();
        found.addAndGet(lookups(com, times));
      });
      all[i].start();
    }
    running.await();
    com.COMClear();
    for (Thread t : all) t.join();
    return found.get();
  }

  public static int clears;

  // A cleaner whose one action counts, with its trigger made.
  public static JavaCleaner counting() {
    JavaCleaner c = new JavaCleaner();
    c.add(() -> ++clears);
    c.createCOMTrigger();
    return c;
  }

  public static JavaCleaner throwing() {
    JavaCleaner c = new JavaCleaner();
    c.add(() -> { throw new IllegalStateException("cleaner failure"); });
    c.createCOMTrigger();
    return c;
  }

  public static void gc() { System.gc(); }
}
