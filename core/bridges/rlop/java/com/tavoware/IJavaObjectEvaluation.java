package com.tavoware;

/** A pool's policy: which objects fit a key, and how objects are made and ended. */
public interface IJavaObjectEvaluation extends IObject {
  boolean matchObject(String pool, IObject key, IObject object);

  boolean stealObject(String pool, IObject key, IObject object);

  /** The key's hint (null: none). */
  String getHint(String pool, IObject key);

  IJavaPoolObject createObject(String pool, IObject key);

  /** 0 when the object is ready for the key. */
  int initObject(String pool, IObject key, IObject object);

  int uninitObject(String pool, IObject object);

  int releaseObject(String pool, IObject object, int reserved);
}
