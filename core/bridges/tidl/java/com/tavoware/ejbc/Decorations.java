package com.tavoware.ejbc;

/** The bracket decorations of a model element (IGXDecorations). */
public class Decorations extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public Decorations() {}

  public native int setUUIDnative(String a1);
  public native String getUUIDnative();
  public native int setWrapperUUIDnative(String a1);
  public native String getWrapperUUIDnative();
  public native String getGUIDnative();
  public native int setPackagenative(String a1);
  public native String getPackagenative();
  public native int setSmartProxyDatanative(String a1);
  public native String getSmartProxyDatanative();
  public native int setJavaImplnative(String a1);
  public native String getJavaImplnative();
  public native String getJavaDotImplnative();
  public native int setCoClassImplnative(String a1);
  public native String getCoClassImplnative();
  public native int setWrapperClassImplnative(String a1);
  public native String getWrapperClassImplnative();
  public native boolean cacheGUIDnative(String a1);
  public native int setHelpStringnative(String a1);
  public native String getHelpStringnative();
  public native int setHelpContextnative(int a1);
  public native int getHelpContextnative();
  public native int setVersionnative(String a1);
  public native String getVersionnative();
  public native int setCallAsnative(String a1);
  public native String getCallAsnative();
  public native int setIID_Isnative(String a1);
  public native String getIID_Isnative();
  public native int setSize_Isnative(String a1);
  public native String getSize_Isnative();
  public native int setLength_Isnative(String a1);
  public native String getLength_Isnative();
  public native int setPointerDefaultnative(int a1);
  public native int getPointerDefaultnative();
  public native int setPointerTypenative(int a1);
  public native int getPointerTypenative();
  public native int setEndpointnative(String a1);
  public native String getEndpointnative();
  public native int setDefaultValuenative(String a1);
  public native String getDefaultValuenative();
  public native boolean isSetnative(int a1);
  public native int setFlagnative(int a1, boolean a2);
  public native int setJavaClassnative(String a1);
  public native int setLanguagenative(int a1);
  public native int setNameAttrnative(String a1);
  public native int setSynchLevelnative(int a1);
  public native String getJavaClassnative();
  public native int getLanguagenative();
  public native String getNameAttrnative();
  public native int getSynchLevelnative();
  public native int setGenerationDirnative(String a1);
  public native String getGenerationDirnative();
  public native int setProjectFilenative(String a1);
  public native String getProjectFilenative();
  public native int setImportFilenative(String a1);
  public native String getImportFilenative();
  public native int setPooledObjectNamenative(String a1);
  public native int setObjectPoolNamenative(String a1);
  public native int setObjectPoolConfignative(String a1);
  public native int setUsesPooledObjectnative(String a1);
  public native int setPooledInparamnative(String a1);
  public native String getPooledObjectNamenative();
  public native String getObjectPoolNamenative();
  public native String getObjectPoolConfignative();
  public native String getUsesPooledObjectnative();
  public native String getPooledInparamnative();
}
