package com.tavoware.orb.orbix;

// The holder of a value list.
public class corba_GXVAL { public java.lang.Object value; }
