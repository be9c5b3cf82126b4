package com.tavoware.orb.orbix;

public interface _corba_IRightRef extends _corba_IBaseRef {
  int Right();
}
