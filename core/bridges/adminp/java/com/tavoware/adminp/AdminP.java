package com.tavoware.adminp;

import com.tavoware.types.COM;

/** A Java object holding the administration step's executor (IGXExec). */
public class AdminP extends COM {
  static {
    System.loadLibrary("jbadminp");
  }

  public AdminP() {}

  public native int executenative(int i1, COM com1, COM com2, COM com3, int i2, int i3, int i4, COM com4, COM com5);
}
