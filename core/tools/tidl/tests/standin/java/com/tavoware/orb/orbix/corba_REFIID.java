package com.tavoware.orb.orbix;

// The CORBA form of an interface id.
public class corba_REFIID {}
