package gxrloptest;

import com.tavoware.IJavaObjectEvaluation;
import com.tavoware.IJavaPoolObject;
import com.tavoware.IObject;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * A pool's policy in Java: every object matches any key (a key with boom
 * set makes matchObject throw), the key's hint is its own, objects are
 * numbered from 1. Counts its calls and the null keys it saw.
 */
public class TestPolicy implements IJavaObjectEvaluation {
  public final AtomicInteger matches = new AtomicInteger();
  public final AtomicInteger creates = new AtomicInteger();
  public final AtomicInteger inits = new AtomicInteger();
  public final AtomicInteger nullKeys = new AtomicInteger();
  public final AtomicInteger wrongPool = new AtomicInteger();

  private void seen(String pool, IObject key) {
    if (!"P".equals(pool)) wrongPool.incrementAndGet();
    if (key == null) nullKeys.incrementAndGet();
  }

  public int count(String what) {
    switch (what) {
      case "matches": return matches.get();
      case "creates": return creates.get();
      case "inits": return inits.get();
      case "nullKeys": return nullKeys.get();
      default: return wrongPool.get();
    }
  }

  public boolean matchObject(String pool, IObject key, IObject object) {
    matches.incrementAndGet();
    seen(pool, key);
    if (key instanceof TestKey && ((TestKey) key).boom) throw new IllegalStateException("no match for you");
    return object instanceof TestPooled;
  }

  public boolean stealObject(String pool, IObject key, IObject object) {
    return false;
  }

  public String getHint(String pool, IObject key) {
    seen(pool, key);
    return key instanceof TestKey ? ((TestKey) key).hint : "";
  }

  public IJavaPoolObject createObject(String pool, IObject key) {
    seen(pool, key);
    return new TestPooled(creates.incrementAndGet());
  }

  public int initObject(String pool, IObject key, IObject object) {
    inits.incrementAndGet();
    return object instanceof TestPooled ? 0 : 1;
  }

  public int uninitObject(String pool, IObject object) {
    return 0;
  }

  public int releaseObject(String pool, IObject object, int reserved) {
    return 0;
  }
}
