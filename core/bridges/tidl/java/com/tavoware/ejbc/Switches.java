package com.tavoware.ejbc;

/** The compiler's switches (IGXSwitches). */
public class Switches extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public Switches() {}

  public native boolean getSwitchnative(int a1);
  public native int setSwitchnative(int a1, boolean a2);
  public native int resetSwitchFlagsnative();
  public native int getPreprocessorSwitchesnative();
  public native int setPreprocessorSwitchesnative(String a1);
  public native int setClassPathnative(String a1);
  public native int setCPnative(String a1);
  public native int setDirnative(String a1);
}
