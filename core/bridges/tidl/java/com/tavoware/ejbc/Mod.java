package com.tavoware.ejbc;

/** A module (IGXMod); a scope too (its NameSpace natives). */
public class Mod extends NameSpace {
  static {
    System.loadLibrary("jbtidl");
  }

  public Mod() {}

  public native String getNamenative();
  public native int setNamenative(String a1);
  public native Decorations getDecorationsnative();
  public native int setDecorationsnative(Decorations a1);
  public native NameSpace getOuterScopenative();
  public native int setOuterScopenative(NameSpace a1);
  public native String getPackagenative();
  public native int setPackagenative(String a1);
  public native int setModuleAbstractnative(boolean a1);
  public native boolean isModuleAbstractnative();
}
