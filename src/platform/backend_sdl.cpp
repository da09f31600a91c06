// Window backend on SDL2.
