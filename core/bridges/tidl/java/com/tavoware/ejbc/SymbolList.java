package com.tavoware.ejbc;

/** A list of symbols (IGXSymbolList); its elements are Symbol objects, positions from 0. */
public class SymbolList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public SymbolList() {}

  public native int appendnative(Symbol a1);
  public native boolean removenative(Symbol a1);
  public native Symbol elementAtnative(int a1);
  public native int getSizenative();
}
