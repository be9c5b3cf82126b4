package com.tavoware.appevent2;

import com.tavoware.types.COM;

/** A Java object holding the engine's event manager (IGXAppEventMgr). */
public class AppEventMgr extends COM {
  static {
    System.loadLibrary("jbappevent2");
  }

  public AppEventMgr() {}

  public native AppEventObj createEventnative(String string1);
  public native int registerEventnative(COM com1);
  public native AppEventObj getEventnative(String string1);
  public native int triggerEventnative(String string1, COM com1, int byte1);
  public native int enableEventnative(String string1);
  public native int disableEventnative(String string1);
  public native int deleteEventnative(String string1);
  public native AppEventObj_EnumObject enumEventsnative();
}
