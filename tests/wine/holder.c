/* holder.exe: another Windows program that keeps a file open, as Horalis
 * keeps a table open while it works on it.
 *
 *   holder.exe FILE SHARE [MARKER]
 *
 * Opens FILE (which must exist) for reading and writing with CreateFileW and
 * the share mode SHARE: "ninguno" (0: no other open of the file at all) or
 * "lectura" (FILE_SHARE_READ: others may only read). When it holds the file
 * it writes "listo" and a line end to standard output, and keeps the file
 * open until its standard input reaches its end (or fails) or the file
 * MARKER (optional) appears; then it closes the file and ends with 0.
 *
 * Exit status: 0 held and let go; 2 the file could not be opened (the
 * system's error code on standard error); 64 wrong usage.
 *
 * Built with x86_64-w64-mingw32-gcc-posix -municode; no C runtime I/O, so
 * nothing is buffered behind the "listo" line. */
#include <windows.h>

#include <wchar.h>

/* How often the marker file is looked for. */
#define POLL_MS 50

static void say(HANDLE to, const char *text) {
  DWORD written = 0;
  WriteFile(to, text, (DWORD)lstrlenA(text), &written, NULL);
}

static void say_code(const char *what, DWORD code) {
  char line[128];
  wsprintfA(line, "holder: %s (error %lu)\r\n", what, (unsigned long)code);
  say(GetStdHandle(STD_ERROR_HANDLE), line);
}

/* Reads standard input until its end; the thread's end is the signal. */
static DWORD WINAPI drain_input(LPVOID unused) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[256];
  DWORD got = 0;
  (void)unused;
  while (ReadFile(in, buffer, sizeof buffer, &got, NULL) && got > 0) {
  }
  return 0;
}

static int parse_share(const wchar_t *name, DWORD *share) {
  if (wcscmp(name, L"ninguno") == 0) *share = 0;
  else if (wcscmp(name, L"lectura") == 0) *share = FILE_SHARE_READ;
  else return 0;
  return 1;
}

static int marker_present(const wchar_t *marker) {
  return marker != NULL && GetFileAttributesW(marker) != INVALID_FILE_ATTRIBUTES;
}

int wmain(int argc, wchar_t **argv) {
  DWORD share = 0;
  if ((argc != 3 && argc != 4) || !parse_share(argv[2], &share)) {
    say(GetStdHandle(STD_ERROR_HANDLE), "uso: holder.exe ARCHIVO ninguno|lectura [MARCA]\r\n");
    return 64;
  }
  const wchar_t *marker = argc == 4 ? argv[3] : NULL;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, share, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    say_code("no se pudo abrir el archivo", GetLastError());
    return 2;
  }
  HANDLE reader = CreateThread(NULL, 0, drain_input, NULL, 0, NULL);
  if (reader == NULL) {
    say_code("no se pudo crear el hilo", GetLastError());
    CloseHandle(file);
    return 2;
  }
  say(GetStdHandle(STD_OUTPUT_HANDLE), "listo\n");
  while (WaitForSingleObject(reader, POLL_MS) == WAIT_TIMEOUT && !marker_present(marker)) {
  }
  CloseHandle(file);
  return 0;
}
