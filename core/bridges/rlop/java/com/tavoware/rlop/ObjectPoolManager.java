package com.tavoware.rlop;

import com.tavoware.IJavaObjectEvaluation;
import com.tavoware.IJavaObjectPool;
import com.tavoware.types.COM;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The engine's object pool manager. The object on which {@link #initnative}
 * runs first is the store of the Java objects native code holds: each is
 * kept here under its id while a native wrapper of it lives.
 */
public class ObjectPoolManager extends COM {
  static {
    System.loadLibrary("jbrlop");
  }

  private final ConcurrentHashMap<Integer, Object> store = new ConcurrentHashMap<>();

  /** Keeps `object` reachable under `id` (called by native code, any thread). */
  public void insert(int id, Object object) {
    store.put(id, object);
  }

  /** Lets the object of `id` go. */
  public void remove(int id) {
    store.remove(id);
  }

  /** The number of objects native code holds. */
  public int storeSize() {
    return store.size();
  }

  /** Makes this object the store; once per process (later calls change nothing): 0. */
  public native int initnative(COM context);

  public native ObjectPool createObjectPoolnative(String name, String configName, IJavaObjectEvaluation evaluation);

  public native int releaseObjectPoolnative(String name);

  public native ObjectPool getObjectPoolnative(String name);

  public native int addObjectPoolnative(String name, IJavaObjectPool pool);
}
