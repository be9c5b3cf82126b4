package com.tavoware.types;

/** What Reposit.getnative gives: the cached output list (null on a miss) and the hit flag (1 on a hit). */
public class getIReposit {
  public COM object;
  public int hit;

  public getIReposit() {}
}
