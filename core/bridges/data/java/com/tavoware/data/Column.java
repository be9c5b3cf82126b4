package com.tavoware.data;

import com.tavoware.types.COM;

/** A Java object holding a column (IGXColumn). */
public class Column extends COM {
  static {
    System.loadLibrary("jbdata");
  }

  public Column() {}

  public native Table getTablenative();
  public native String getNamenative();
  public native int getTypenative();
  public native int getSizenative();
  public native int getScalenative();
  public native int getPrecisionnative();
  public native boolean getNullsAllowednative();
}
