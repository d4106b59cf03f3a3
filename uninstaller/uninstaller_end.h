#pragma once
// How the uninstaller's second and third windows end the program.

// Frees the skin and ends the process with exit code 0: the windows' nested
// loops would otherwise leave the first window's loop running with nothing
// on screen.
[[noreturn]] void EndUninstaller();
