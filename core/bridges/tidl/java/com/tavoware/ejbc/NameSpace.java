package com.tavoware.ejbc;

/** A scope: a unit's or a module's (IGXNameSpace). */
public class NameSpace extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public NameSpace() {}

  public native String getNamenative();
  public native String getDocumentnative();
  public native int setDocumentnative(String a1);
  public native ClassList getCoClassesnative();
  public native IDLInterfaceList getInterfacesnative();
  public native TypeDeclList getTypeDeclsnative();
  public native StringList getImportsnative();
  public native UnitList getImportedUnitsnative();
  public native SymbolList getVariablesnative();
  public native NameSpace getTranslationUnitnative();
  public native String getPackagenative();
  public native int setPackagenative(String a1);
  public native int addClassnative(Class a1);
  public native int addInterfacenative(IDLInterface a1);
  public native int addTypeDeclnative(TypeDecl a1);
  public native int addUnitnative(TranslationUnit a1);
  public native int addSymbolnative(Symbol a1);
  public native int addnative(String a1);
}
