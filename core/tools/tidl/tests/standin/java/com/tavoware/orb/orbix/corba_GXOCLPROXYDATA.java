package com.tavoware.orb.orbix;

public class corba_GXOCLPROXYDATA { public int kind; }
