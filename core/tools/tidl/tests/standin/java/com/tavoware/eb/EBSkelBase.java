package com.tavoware.eb;

public class EBSkelBase {
}
