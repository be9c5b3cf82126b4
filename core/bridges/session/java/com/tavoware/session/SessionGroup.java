package com.tavoware.session;

import com.tavoware.types.COM;

/** A Java object holding the sessions of one application (IGXSessionGroup). */
public class SessionGroup extends COM {
  static {
    System.loadLibrary("jbsession");
  }

  public SessionGroup() {}

  public native Session2wrap getSessionnative(String string1, COM com1, int int1);
  public native Session2wrap createSessionnative(int int1, int int2, COM com1, String string1);
  public native int destroySessionnative(String string1, COM com1);
  public native COM enumSessionsnative();
  public native String getGroupAppnative();
  public native int operateSessionsnative(int int1);
  public native Session2wrap createSessionWithCBnative(int int1, int int2, COM com1, String string1, String string2, int int3);
  public native int getSessionCountnative(int int1);
}
