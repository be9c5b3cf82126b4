package com.tavoware.rlop;

import com.tavoware.IJavaPoolObject;
import com.tavoware.IObject;
import com.tavoware.types.COM;

/** A pool of the engine's pool manager. */
public class ObjectPool extends COM {
  static {
    System.loadLibrary("jbrlop");
  }

  /** A pooled object for the key (null: none), or null. */
  public native IObject reserveObjectnative(IObject key);

  /** Gives the object back: the pool's code. */
  public native int returnObjectnative(IJavaPoolObject object);
}
