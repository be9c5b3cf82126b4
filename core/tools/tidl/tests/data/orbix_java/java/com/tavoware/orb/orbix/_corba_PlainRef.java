package com.tavoware.orb.orbix;

public interface _corba_PlainRef extends _corba_IShapeRef {}
