package com.tavoware.types;

public class GXOCL_PROXY_STATE { public static final int STATE_UNKNOWN = 0; }
