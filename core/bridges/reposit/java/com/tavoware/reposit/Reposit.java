package com.tavoware.reposit;

import com.tavoware.types.COM;
import com.tavoware.types.GUID;
import com.tavoware.types.getIReposit;

/** A Java object holding the result cache (IGXReposit). */
public class Reposit extends COM {
  static {
    System.loadLibrary("jbreposit");
  }

  public Reposit() {}

  public native getIReposit getnative(GUID g1, COM com1);
  public native int addnative(GUID g1, COM com1, COM com2);
  public native int purgeEntrynative(GUID g1);
  public native int purgenative();
  public native int createEntrynative(GUID g1, int i1, int i2, String s1);
  public native int deleteEntrynative(GUID g1);
  public native int refreshnative();
  public native int removeACacheEntrynative(GUID g1, COM com1);
}
