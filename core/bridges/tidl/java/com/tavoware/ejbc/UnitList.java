package com.tavoware.ejbc;

/** A list of units (IGXUnitList); its elements are TranslationUnit objects, positions from 0. */
public class UnitList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public UnitList() {}

  public native int appendnative(TranslationUnit a1);
  public native boolean removenative(TranslationUnit a1);
  public native TranslationUnit elementAtnative(int a1);
  public native int getSizenative();
}
