package gxrloptest;

import com.tavoware.IJavaPoolObject;

/** A pooled object: its number and the element its pool gave it. */
public class TestPooled implements IJavaPoolObject {
  public final int number;
  private volatile long element;
  private volatile boolean dirty;

  public TestPooled(int number) {
    this.number = number;
  }

  public int setPoolElement(long element) {
    this.element = element;
    return 0;
  }

  public long getPoolElement() {
    return element;
  }

  public int setPoolObjectDirty() {
    dirty = true;
    return 0;
  }

  public boolean isPoolObjectDirty() {
    return dirty;
  }
}
