package com.tavoware.types;

public class GXOCL_SYNC { public static final int SYNC_UNKNOWN = 0; }
