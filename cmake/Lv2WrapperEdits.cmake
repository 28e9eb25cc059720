# Edits of the framework's Lv2 wrapper (see cmake/FrameworkCopies.cmake), each with its reason.
