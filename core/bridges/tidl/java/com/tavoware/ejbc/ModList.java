package com.tavoware.ejbc;

/** A list of modules (IGXModList); its elements are Mod objects, positions from 0. */
public class ModList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public ModList() {}

  public native int appendnative(Mod a1);
  public native boolean removenative(Mod a1);
  public native Mod elementAtnative(int a1);
  public native int getSizenative();
}
