package com.tavoware;

public interface IObject {
}
