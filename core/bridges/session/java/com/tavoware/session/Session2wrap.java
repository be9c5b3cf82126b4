package com.tavoware.session;

import com.tavoware.types.COM;
import com.tavoware.util.ValList;

/**
 * A Java object holding a session, its lock (IGXLock) and its data, id, time-out and application (IGXSession;
 * texts in 256 bytes).
 */
public class Session2wrap extends COM {
  static {
    System.loadLibrary("jbsession");
  }

  public Session2wrap() {}

  public native int locknative(int int1, byte[] bytes1, int int2);
  public native int unlocknative(int int1, byte[] bytes1, int int2);
  public native int changeModenative(int int1, int int2, byte[] bytes1, int int3);
  public native ValList getSessionDatanative();
  public native int setSessionDatanative(COM com1);
  public native String getSessionIDnative();
  public native int getSessionTimeoutnative();
  public native int getSessionFlagsnative();
  public native String getSessionAppnative();
  public native int saveSessionnative(int int1);
}
