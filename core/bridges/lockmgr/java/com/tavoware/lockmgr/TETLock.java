package com.tavoware.lockmgr;

import com.tavoware.types.COM;

/** A Java object holding a named lock (IGXLock). */
public class TETLock extends COM {
  static {
    System.loadLibrary("jblockmgr");
  }

  public TETLock() {}

  public native int locknative(int int1, byte[] bytes1, int int2);
  public native int unlocknative(int int1, byte[] bytes1, int int2);
  public native int changeModenative(int int1, int int2, byte[] bytes1, int int3);
}
