package com.tavoware.trans;

import com.tavoware.types.COM;

/**
 * A Java object holding a transaction's coordinator (IGXTransCoord); the other of comparenative is asked for the
 * same interface (a null one passes null).
 */
public class TransCoord extends COM {
  static {
    System.loadLibrary("jbtrans");
  }

  public TransCoord() {}

  public native int getStatnative(int int1);
  public native int comparenative(COM com1);
  public native int iDnative();
  public native int idTopnative();
  public native COM registerResourcenative(COM com1);
}
