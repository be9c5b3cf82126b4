package com.tavoware.types;

public class GXOCLPROXYDATA { public int kind; }
