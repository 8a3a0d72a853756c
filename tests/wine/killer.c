/* killer.exe: ends a program the hard way, as the Task Manager or a power
 * button would, after a chosen time.
 *
 *   killer.exe MILLISECONDS PROGRAM [ARGUMENT...]
 *
 * Starts PROGRAM with its arguments (quoted into one command line as the C
 * runtime reads it back) with CreateProcessW, waits up to MILLISECONDS for
 * it, and when it is still running ends it with TerminateProcess(..., 1).
 * Writes one line to standard output:
 *   "matado"            it was still running and has been ended;
 *   "terminado CODE MS" it had already ended by itself, with exit code CODE,
 *                       MS milliseconds after it was started (what a run
 *                       lasts, to choose the moments to end it at).
 * The program's own standard handles are inherited.
 *
 * Exit status: 0 either way; 2 the program could not be started or ended
 * (the system's error code on standard error); 64 wrong usage. */
#include <windows.h>

#include <stdlib.h>
#include <wchar.h>

static void say(HANDLE to, const char *text) {
  DWORD written = 0;
  WriteFile(to, text, (DWORD)lstrlenA(text), &written, NULL);
}

static void say_code(const char *what, DWORD code) {
  char line[128];
  wsprintfA(line, "killer: %s (error %lu)\r\n", what, (unsigned long)code);
  say(GetStdHandle(STD_ERROR_HANDLE), line);
}

/* "terminado CODE MS" for a program that ended by itself. */
static void say_finished(HANDLE process, ULONGLONG started) {
  DWORD code = 0;
  char said[64];
  GetExitCodeProcess(process, &code);
  wsprintfA(said, "terminado %lu %lu\n", (unsigned long)code, (unsigned long)(GetTickCount64() - started));
  say(GetStdHandle(STD_OUTPUT_HANDLE), said);
}

/* Appends one argument to line (at *at), quoted when it needs it: inside
 * quotes, backslashes are doubled before a quote and before the closing
 * quote, and a quote is escaped. Returns the length it needs or used. */
static size_t quote_into(const wchar_t *arg, wchar_t *line, size_t at) {
  size_t n = at;
  int needs = arg[0] == L'\0' || wcspbrk(arg, L" \t\"") != NULL;
  if (!needs) {
    for (const wchar_t *c = arg; *c; ++c) {
      if (line) line[n] = *c;
      ++n;
    }
    return n;
  }
  if (line) line[n] = L'"';
  ++n;
  size_t slashes = 0;
  for (const wchar_t *c = arg;; ++c) {
    if (*c == L'\\') {
      ++slashes;
      continue;
    }
    /* Backslashes before a quote (the argument's or the closing one) are doubled. */
    size_t copies = (*c == L'"' || *c == L'\0') ? slashes * 2 : slashes;
    for (size_t i = 0; i < copies; ++i) {
      if (line) line[n] = L'\\';
      ++n;
    }
    slashes = 0;
    if (*c == L'\0') break;
    if (*c == L'"') {
      if (line) line[n] = L'\\';
      ++n;
    }
    if (line) line[n] = *c;
    ++n;
  }
  if (line) line[n] = L'"';
  return n + 1;
}

/* The command line for argv[first..argc-1], allocated; NULL when out of memory. */
static wchar_t *command_line(int argc, wchar_t **argv, int first) {
  size_t size = 0;
  for (int i = first; i < argc; ++i) size = quote_into(argv[i], NULL, size) + 1;
  wchar_t *line = malloc((size + 1) * sizeof *line);
  if (line == NULL) return NULL;
  size_t at = 0;
  for (int i = first; i < argc; ++i) {
    at = quote_into(argv[i], line, at);
    line[at++] = i + 1 < argc ? L' ' : L'\0';
  }
  return line;
}

int wmain(int argc, wchar_t **argv) {
  wchar_t *end = NULL;
  unsigned long ms = argc >= 3 ? wcstoul(argv[1], &end, 10) : 0;
  if (argc < 3 || end == argv[1] || *end != L'\0') {
    say(GetStdHandle(STD_ERROR_HANDLE), "uso: killer.exe MILISEGUNDOS PROGRAMA [ARGUMENTO...]\r\n");
    return 64;
  }
  wchar_t *line = command_line(argc, argv, 2);
  if (line == NULL) {
    say_code("sin memoria", ERROR_NOT_ENOUGH_MEMORY);
    return 2;
  }
  STARTUPINFOW start;
  PROCESS_INFORMATION child;
  ZeroMemory(&start, sizeof start);
  start.cb = sizeof start;
  if (!CreateProcessW(NULL, line, NULL, NULL, TRUE, 0, NULL, NULL, &start, &child)) {
    say_code("no se pudo iniciar el programa", GetLastError());
    free(line);
    return 2;
  }
  free(line);
  const ULONGLONG started = GetTickCount64();
  CloseHandle(child.hThread);
  int status = 0;
  if (WaitForSingleObject(child.hProcess, (DWORD)ms) == WAIT_OBJECT_0) {
    say_finished(child.hProcess, started);
  } else if (TerminateProcess(child.hProcess, 1)) {
    WaitForSingleObject(child.hProcess, INFINITE);
    say(GetStdHandle(STD_OUTPUT_HANDLE), "matado\n");
  } else if (WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0) {
    /* It ended by itself between the wait and the termination. */
    say_finished(child.hProcess, started);
  } else {
    say_code("no se pudo terminar el programa", GetLastError());
    status = 2;
  }
  CloseHandle(child.hProcess);
  return status;
}
