# Run after the framework writes the LV2 bundle's dsp.ttl (cmake -DTTL=<path> -P ...): the atom
# input stops announcing MIDI. The processor never reads MIDI, and a host that sees a MIDI input
# on an audio track may treat the port as a MIDI one: Ardour then sends it no song position.
file(READ "${TTL}" text)
string(REPLACE "\t\t\tmidi:MidiEvent ,\n" "" text "${text}")
file(WRITE "${TTL}" "${text}")
