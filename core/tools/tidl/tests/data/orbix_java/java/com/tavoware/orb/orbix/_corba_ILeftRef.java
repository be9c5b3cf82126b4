package com.tavoware.orb.orbix;

public interface _corba_ILeftRef extends _corba_IBaseRef {
  int Left();
}
