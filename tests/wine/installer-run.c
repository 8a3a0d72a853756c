/*
 * Runs one Windows command line exactly as written, for tests/wine/installer.
 *
 * Wine builds a program's command line from the Unix arguments and puts an
 * argument with a space in double quotes; an NSIS installer takes its folder
 * only from an unquoted "/D=..." at the end ("/D=C:\Programas año\Horalis"),
 * as a person types it in a console. So the line comes whole, as UTF-8, in
 * the environment variable PUENTE_ORDEN (Wine hands it over as UTF-16), and
 * is given to CreateProcessW untouched: the program is the line's first
 * word, quoted when it has spaces, as in the registry's UninstallString.
 *
 * Waits for that process (not for the ones it starts) and ends with its exit
 * status; prints "no se pudo arrancar: error E" and ends with 255 when it
 * could not be started or the variable is missing.
 *
 * Build: x86_64-w64-mingw32-gcc-posix -municode -o run.exe installer-run.c
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#define LINE_ROOM 8192

int wmain(void) {
    WCHAR line[LINE_ROOM];
    DWORD length = GetEnvironmentVariableW(L"PUENTE_ORDEN", line, LINE_ROOM);
    if (!length || length >= LINE_ROOM) {
        printf("no se pudo arrancar: falta PUENTE_ORDEN\n");
        return 255;
    }
    STARTUPINFOW startup;
    PROCESS_INFORMATION process;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessW(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        printf("no se pudo arrancar: error %lu\n", GetLastError());
        return 255;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 255;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (int)status;
}
