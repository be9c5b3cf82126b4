package com.tavoware.session;

import com.tavoware.types.COM;

/**
 * A Java object holding the session module (IGXModuleSession), its event log holder and its id generator
 * (IGXSessionIDGen, ids in 256 bytes).
 */
public class SessionModule extends COM {
  static {
    System.loadLibrary("jbsession");
  }

  public SessionModule() {}

  public native SessionGroup getSessionGroupnative(String string1);
  public native COM enumSessionGroupsnative();
  public native int operateSessionGroupsnative(int int1);
  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
  public native String generateSessIDnative(int int1);
  public native String generateVariantIDnative(String string1, int int1);
  public native String mapToBaseIDnative(String string1, int int1);
}
