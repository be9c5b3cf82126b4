package com.tavoware.ejbc;

/** A type as a declaration uses it, with its indirection (IGXTypeDecl); a type too (its TypeSpec natives). */
public class TypeDecl extends TypeSpec {
  static {
    System.loadLibrary("jbtidl");
  }

  public TypeDecl() {}

  public native String getNamenative();
  public native int setNamenative(String a1);
  public native String getJavaNamenative();
  public native int getTypeTagnative();
  public native int setTypeTagnative(int a1);
  public native NameSpace getNameSpacenative();
  public native int setNameSpacenative(NameSpace a1);
  public native int getIndirectionLevelnative();
  public native int getIndirectionnative();
  public native int setIndirectionnative(int a1);
  public native int decrementIndirectionLevelnative();
  public native Decorations getDecorationsnative();
  public native int setDecorationsnative(Decorations a1);
  public native int setDecorationnative(int a1);
  public native boolean isSetnative(int a1);
  public native boolean isTypenative(int a1);
  public native boolean isScalarnative();
  public native boolean isScalar2native(int a1);
  public native boolean isStringnative();
  public native boolean isArrayOfBytenative();
  public native boolean isUnsignednative();
  public native boolean isGUIDnative();
}
