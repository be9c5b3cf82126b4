package com.tavoware.ejbc;

/** A list of coclasses (IGXClassList); its elements are Class objects, positions from 0. */
public class ClassList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public ClassList() {}

  public native int appendnative(Class a1);
  public native boolean removenative(Class a1);
  public native Class elementAtnative(int a1);
  public native int getSizenative();
}
