package com.tavoware.util;

public class Debug {
  public static void out(String text) {}
}
