package gxbench;

import com.tavoware.IJavaObjectEvaluation;
import com.tavoware.IJavaPoolObject;
import com.tavoware.IObject;
import java.util.concurrent.atomic.AtomicLong;

/**
 * jbrlop_bench's Java side: a pool policy whose every object fits any key,
 * and its pooled objects; both count the calls native code makes into them.
 */
public class JbrlopBench implements IJavaObjectEvaluation {
  public static final AtomicLong calls = new AtomicLong();

  public static long calls() {
    return calls.get();
  }

  /** A pooled object: the element its pool gave it, never dirty. */
  public static final class Pooled implements IJavaPoolObject {
    private volatile long element;

    public int setPoolElement(long element) {
      calls.incrementAndGet();
      this.element = element;
      return 0;
    }

    public long getPoolElement() {
      calls.incrementAndGet();
      return element;
    }

    public int setPoolObjectDirty() {
      calls.incrementAndGet();
      return 0;
    }

    public boolean isPoolObjectDirty() {
      calls.incrementAndGet();
      return false;
    }
  }

  public boolean matchObject(String pool, IObject key, IObject object) {
    calls.incrementAndGet();
    return object instanceof Pooled;
  }

  public boolean stealObject(String pool, IObject key, IObject object) {
    calls.incrementAndGet();
    return false;
  }

  public String getHint(String pool, IObject key) {
    calls.incrementAndGet();
    return "";
  }

  public IJavaPoolObject createObject(String pool, IObject key) {
    calls.incrementAndGet();
    return new Pooled();
  }

  public int initObject(String pool, IObject key, IObject object) {
    calls.incrementAndGet();
    return object instanceof Pooled ? 0 : 1;
  }

  public int uninitObject(String pool, IObject object) {
    calls.incrementAndGet();
    return 0;
  }

  public int releaseObject(String pool, IObject object, int reserved) {
    calls.incrementAndGet();
    return 0;
  }
}
