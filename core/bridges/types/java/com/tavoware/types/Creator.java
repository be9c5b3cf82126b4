package com.tavoware.types;

import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * Makes the Java twins of native objects (the bridges' GXJavaWrapper) and
 * keeps each one reachable, by its native pointer, for as long as its
 * native object lives. A twin holds no reference of its own on the pointer.
 * Only native code makes and drops twins (JNI calls these methods whatever
 * their access): Java code outside this package cannot name a pointer, so
 * it cannot make an object stand for an address of its choosing.
 */
public final class Creator {
  private static final Map<Long, COM> twins = new ConcurrentHashMap<>();

  private Creator() {}

  /** A new object of the class (dotted or slash form) standing for the pointer. */
  static COM create(String className, long pointer) throws ReflectiveOperationException {
    COM twin = (COM) Class.forName(className.replace('/', '.')).getDeclaredConstructor().newInstance();
    twin.pointer = pointer;
    return twin;
  }

  static int addObject(COM twin, long pointer) {
    twins.put(pointer, twin);
    return 0;
  }

  /** 0, or -1 when no twin was kept for the pointer. */
  static int removeObject(long pointer) {
    return twins.remove(pointer) != null ? 0 : -1;
  }

  /** How many twins are kept. */
  public static int size() {
    return twins.size();
  }
}
