package com.tavoware.orb.orbix;

public interface _corba_EmptyRef extends _corba_IUnknownRef {}
