package com.tavoware.trans;

import com.tavoware.types.COM;

/** A Java object holding the coordinator's event log holder (IGXEventLogClient). */
public class TransCoordELC extends COM {
  static {
    System.loadLibrary("jbtrans");
  }

  public TransCoordELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
