package com.tavoware.state;

import com.tavoware.types.COM;
import com.tavoware.util.EnumObject;
import com.tavoware.util.ValList;

/**
 * A Java object holding a state node, its lock (IGXLock) and its contents and children (IGXState2; the name in 256
 * bytes).
 */
public class State2 extends COM {
  static {
    System.loadLibrary("jbstate");
  }

  public State2() {}

  /** Takes the node's write lock (the mode and the first {@code length} bytes of data are passed on, not read). */
  public native int locknative(int mode, byte[] data, int length);
  /** Gives the node's write lock back. */
  public native int unlocknative(int mode, byte[] data, int length);
  /** Changes the lock's mode from one to the other. */
  public native int changeModenative(int from, int to, byte[] data, int length);
  /** The node's values (the list saveStatenative writes; change it in place), or null. */
  public native ValList getStateContentsnative();
  /** Keeps the list as the node's values until saveStatenative (null forgets it); nothing is written. */
  public native int setStateContentsnative(COM contents);
  /** Writes the kept values as the node's data (the argument is not read: pass 0). */
  public native int saveStatenative(int unused);
  /** The child of that name, or null. */
  public native State2 getStateChildnative(String name);
  /** A new child of that name with its time-out in seconds and Constants.STATE_* flags, or null. */
  public native State2 createStateChildnative(String name, int timeout, int flags);
  /** Removes the child of that name (null: this node itself). */
  public native int deleteStateChildnative(String name);
  /** The children one by one (not provided: null). */
  public native EnumObject enumStateChildrennative();
  /** The node's time-out in seconds. */
  public native int getStateTimeoutnative();
  /** The node's Constants.STATE_* flags. */
  public native int getStateFlagsnative();
  /** The node's name (at most 255 bytes), or null. */
  public native String getStateNamenative();
  /** How many children the node has (the flags are passed on). */
  public native int getStateChildCountnative(int flags);
  /**
   * A new child as createStateChildnative makes it whose time-out or removal (the when flags: 1 time-out, 2
   * removal) triggers the application event of that name; or null.
   */
  public native State2 createStateChildWithCBnative(String name, int timeout, int flags, String eventName, int when);
  /**
   * A new child with its first data whose time-out or removal (the when flags) calls the callback service
   * registered in the context under that name; or null.
   */
  public native State2 createStateChildWithCBServicenative(String name, int timeout, int flags, COM data,
                                                          String service, int when);
}
