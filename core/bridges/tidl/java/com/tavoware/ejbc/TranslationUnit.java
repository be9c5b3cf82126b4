package com.tavoware.ejbc;

/** A parsed or built unit (IGXTranslationUnit); a scope too (its NameSpace natives). */
public class TranslationUnit extends NameSpace {
  static {
    System.loadLibrary("jbtidl");
  }

  public TranslationUnit() {}

  public native String getNamenative();
  public native int setNamenative(String a1);
  public native ModList getModulesnative();
  public native int addnative(Mod a1);
  public native Decorations getDecorationsnative();
  public native int setDecorationsnative(Decorations a1);
  public native TranslationUnit cloneTreenative();
  public native int purgeTreenative();
}
