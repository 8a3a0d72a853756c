/* puente-exe-console.exe: whether a Windows program's standard output is a
 * console, as GetConsoleMode (what puente.exe asks) sees it.
 *
 *   puente-exe-console.exe
 *
 * Writes "consola" when it is, "no es consola" otherwise, and a line end.
 * tests/wine/puente-exe uses it to make sure that the terminal it gives
 * puente.exe is a console under Wine, so that the check of Spanish text
 * written to a console does test the console (UTF-16) path.
 * Exit status: 0. */
#include <windows.h>

int wmain(void) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  const char *said = GetConsoleMode(out, &mode) ? "consola\n" : "no es consola\n";
  DWORD written = 0;
  WriteFile(out, said, (DWORD)lstrlenA(said), &written, NULL);
  return 0;
}
