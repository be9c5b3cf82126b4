package com.tavoware.trans;

import com.tavoware.types.COM;

/** A Java object holding a coordinated transaction (IGXTrans). */
public class Trans extends COM {
  static {
    System.loadLibrary("jbtrans");
  }

  public Trans() {}

  public native int beginnative();
  public native COM commitnative(int int1);
  public native int rollbacknative();
  public native Trans createTransnative();
}
