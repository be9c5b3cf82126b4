package com.tavoware;

public interface IEBHome {
}
