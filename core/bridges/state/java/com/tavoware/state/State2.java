package com.tavoware.state;

import com.tavoware.types.COM;
import com.tavoware.util.EnumObject;
import com.tavoware.util.ValList;

/**
 * A Java object holding a state node, its lock (IGXLock) and its contents and children (IGXState2; the name in 256
 * bytes).
 */
public class State2 extends COM {
  static {
    System.loadLibrary("jbstate");
  }

  public State2() {}

  public native int locknative(int int1, byte[] bytes1, int int2);
  public native int unlocknative(int int1, byte[] bytes1, int int2);
  public native int changeModenative(int int1, int int2, byte[] bytes1, int int3);
  public native ValList getStateContentsnative();
  public native int setStateContentsnative(COM com1);
  public native int saveStatenative(int int1);
  public native State2 getStateChildnative(String string1);
  public native State2 createStateChildnative(String string1, int int1, int int2);
  public native int deleteStateChildnative(String string1);
  public native EnumObject enumStateChildrennative();
  public native int getStateTimeoutnative();
  public native int getStateFlagsnative();
  public native String getStateNamenative();
  public native int getStateChildCountnative(int int1);
  public native State2 createStateChildWithCBnative(String string1, int int1, int int2, String string2, int int3);
  public native State2 createStateChildWithCBServicenative(String string1, int int1, int int2, COM com1, String string2, int int3);
}
