// The Vst2 careless-host cases.
