package com.tavoware.ejbc;

/** A defined type, an interface's or a coclass's among them (IGXTypeSpec). */
public class TypeSpec extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public TypeSpec() {}

  public native String getNamenative();
  public native int setNamenative(String a1);
  public native int getTypeTagnative();
  public native int setTypeTagnative(int a1);
  public native NameSpace getNameSpacenative();
  public native NameSpace getTranslationUnitnative();
  public native int setNameSpacenative(NameSpace a1);
  public native Decorations getDecorationsnative();
  public native int setDecorationsnative(Decorations a1);
  public native int setDecorationnative(int a1);
  public native boolean isSetnative(int a1);
  public native boolean isTypenative(int a1);
  public native boolean isScalarnative(int a1);
  public native boolean isGUIDnative();
  public native boolean isStringnative();
  public native boolean isScalar2native();
  public native boolean isUnsignednative();
  public native boolean isArrayOfBytenative();
  public native boolean isInParameternative();
  public native boolean isOutParameternative();
  public native boolean isIn_OutParameternative();
  public native String getDocumentnative();
  public native int setDocumentnative(String a1);
  public native String getImportFileNamenative();
  public native boolean isImportednative();
}
