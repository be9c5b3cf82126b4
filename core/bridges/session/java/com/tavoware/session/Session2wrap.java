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

  /** Takes the node's write lock (the mode and the first {@code length} bytes of data are passed on, not read). */
  public native int locknative(int mode, byte[] data, int length);
  /** Gives the node's write lock back. */
  public native int unlocknative(int mode, byte[] data, int length);
  /** Changes the lock's mode from one to the other. */
  public native int changeModenative(int from, int to, byte[] data, int length);
  /** The session's data (the list SaveSession writes; change it in place), or null. */
  public native ValList getSessionDatanative();
  /** Keeps the list as the session's data until saveSessionnative writes it. */
  public native int setSessionDatanative(COM data);
  /** The session's id (the caller's cookie holds it), or null. */
  public native String getSessionIDnative();
  /** The session's time-out in seconds. */
  public native int getSessionTimeoutnative();
  /** The flags the session was made with (Constants.SESSION_*). */
  public native int getSessionFlagsnative();
  /** The application the session is of, or null. */
  public native String getSessionAppnative();
  /** Writes the session's data (the argument is not read: pass 0). */
  public native int saveSessionnative(int reserved);
}
