// The Lv2 careless-host cases.
