package com.tavoware.util;

public class Util {
  public static void dictionaryPut(com.tavoware.IObject obj, String name, Object value) {}
  public static Object dictionaryGet(Object dictionary, String name) { return null; }
}
