package com.tavoware.ejbc;

/** A list of names (IGXStringList), positions from 0. */
public class StringList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public StringList() {}

  public native int appendnative(String a1);
  public native boolean removenative(String a1);
  public native String elementAtnative(int a1);
  public native int getSizenative();
}
