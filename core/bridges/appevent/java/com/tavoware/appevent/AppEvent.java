package com.tavoware.appevent;

import com.tavoware.types.COM;
import com.tavoware.util.ValList;
import com.tavoware.util.ValList_EnumObject;

/** A Java object holding the first-generation event service (IGXAppEvent). */
public class AppEvent extends COM {
  static {
    System.loadLibrary("jbappevent");
  }

  public AppEvent() {}

  public native int registerEventnative(String string1, COM com1);
  public native int setEventnative(String string1, int int1, COM com1);
  public native int enableEventnative(String string1);
  public native int disableEventnative(String string1);
  public native int deleteEventnative(String string1);
  public native ValList queryEventnative(String string1);
  public native ValList_EnumObject enumEventsnative();
}
