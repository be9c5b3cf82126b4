package com.tavoware.lockmgr;

import com.tavoware.types.COM;

/** A Java object holding named locks (IGXLockManager). */
public class LockManager extends COM {
  static {
    System.loadLibrary("jblockmgr");
  }

  public LockManager() {}

  public native TETLock createLocknative(String string1);
  public native int removeLocknative(String string1);
  public native TETLock getLocknative(String string1);
}
