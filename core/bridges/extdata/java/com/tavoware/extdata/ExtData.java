package com.tavoware.extdata;

import com.tavoware.types.COM;

/**
 * A Java object holding the session each thread works for (IGXModuleExtensionData). The last argument of each is
 * the thread; a null one is the calling thread. The id is read into 512 bytes.
 */
public class ExtData extends COM {
  static {
    System.loadLibrary("jbextdata");
  }

  public ExtData() {}

  public native int saveSessionInfonative(String string1, int int1, int int2, COM com1);
  public native String getSessionIDnative(COM com1);
  public native int getSessionTimeoutnative(COM com1);
  public native int getSessionFlagsnative(COM com1);
  public native int removeSessionInfonative(COM com1);
}
