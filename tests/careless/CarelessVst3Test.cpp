// The Vst3 careless-host cases.
