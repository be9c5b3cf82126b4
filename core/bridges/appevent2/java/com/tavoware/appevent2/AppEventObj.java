package com.tavoware.appevent2;

import com.tavoware.types.COM;
import com.tavoware.util.ValList;
import com.tavoware.util.ValList_EnumObject;

/** A Java object holding one application event: its name, attributes and actions (IGXAppEventObj). */
public class AppEventObj extends COM {
  static {
    System.loadLibrary("jbappevent2");
  }

  public AppEventObj() {}

  public native String getNamenative();
  public native ValList getAttributesnative();
  public native int setAttributesnative(COM com1);
  public native int addActionnative(COM com1);
  public native ValList_EnumObject enumActionsnative();
  public native int deleteActionsnative();
}
