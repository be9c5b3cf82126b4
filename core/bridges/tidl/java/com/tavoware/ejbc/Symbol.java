package com.tavoware.ejbc;

/** A named, typed symbol: a parameter or a variable (IGXSymbol). */
public class Symbol extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public Symbol() {}

  public native TypeDecl getTypeDeclnative();
  public native int setTypeDeclnative(TypeDecl a1);
  public native String getIdentifiernative();
  public native int setIdentifiernative(String a1);
  public native String getValuenative();
  public native int setValuenative(String a1);
  public native int getModifiernative();
  public native int setModifiernative(int a1);
  public native String getTypeDeclStringnative();
  public native boolean isInParameternative();
  public native boolean isOutParameternative();
  public native boolean isIn_OutParameternative();
}
