# Edits of the framework's Vst3 wrapper (see cmake/FrameworkCopies.cmake), each with its reason.
