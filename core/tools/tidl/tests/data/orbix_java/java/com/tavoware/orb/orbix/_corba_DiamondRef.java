package com.tavoware.orb.orbix;

public interface _corba_DiamondRef extends _corba_ILeftRef, _corba_IRightRef {}
