/*
 * A stand-in for Horalis, for the checks that run PuenteHoralisZelta under
 * Wine (tests/wine/window): it does what Horalis does around the converter,
 * and nothing else.
 *
 * Put in Horalis's folder beside PuenteHoralisZelta.exe, it starts
 * "PuenteHoralisZelta.exe" from its own folder with its own parameters, each
 * in double quotes, in that folder as the current one (CreateProcessW), waits
 * for it to end (WaitForSingleObject, with no time limit, as Horalis does),
 * and then reads the outcome from Horalis.ini in its own folder
 * (GetPrivateProfileIntW, section Transformadores, key Transformado).
 *
 * Prints one line, "salida=N transformado=M": N is the converter's exit
 * status, M the outcome read ("ninguno" when the key is not there). Ends
 * with 0 when the converter ran, with 1 (after "no se pudo arrancar: error
 * E") when it could not be started.
 *
 * Build: x86_64-w64-mingw32-gcc-posix -municode -o Horalis.exe
 * horalis-standin.c (a console program, so that its line reaches the
 * caller's standard output).
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

/* Room for long paths in wide characters, and for the whole command line. */
#define PATH_ROOM (MAX_PATH * 4)
#define LINE_ROOM 8192

/* The outcome when Horalis.ini has no Transformado: a value the converter
 * never writes. */
#define NO_OUTCOME (-12345)

/* The folder of this program, with its final backslash; false if too long. */
static BOOL OwnFolder(WCHAR* folder) {
    DWORD length = GetModuleFileNameW(NULL, folder, PATH_ROOM);
    if (!length || length >= PATH_ROOM) return FALSE;
    WCHAR* slash = wcsrchr(folder, L'\\');
    if (!slash) return FALSE;
    slash[1] = 0;
    return TRUE;
}

/* "program" "arg1" "arg2" ...: the converter's command line. */
static void CommandLine(WCHAR* line, const WCHAR* program, int argc, WCHAR** argv) {
    _snwprintf(line, LINE_ROOM, L"\"%ls\"", program);
    line[LINE_ROOM - 1] = 0;
    for (int i = 1; i < argc; ++i) {
        wcsncat(line, L" \"", LINE_ROOM - 1 - wcslen(line));
        wcsncat(line, argv[i], LINE_ROOM - 1 - wcslen(line));
        wcsncat(line, L"\"", LINE_ROOM - 1 - wcslen(line));
    }
}

int wmain(int argc, WCHAR** argv) {
    WCHAR folder[PATH_ROOM], converter[PATH_ROOM], ini[PATH_ROOM], line[LINE_ROOM];
    if (!OwnFolder(folder)) return 1;
    _snwprintf(converter, PATH_ROOM, L"%lsPuenteHoralisZelta.exe", folder);
    _snwprintf(ini, PATH_ROOM, L"%lsHoralis.ini", folder);
    converter[PATH_ROOM - 1] = ini[PATH_ROOM - 1] = 0;
    CommandLine(line, converter, argc, argv);

    STARTUPINFOW startup;
    PROCESS_INFORMATION process;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessW(converter, line, NULL, NULL, FALSE, 0, NULL, folder, &startup, &process)) {
        printf("no se pudo arrancar: error %lu\n", GetLastError());
        fflush(stdout);
        return 1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    int outcome = (int)GetPrivateProfileIntW(L"Transformadores", L"Transformado", NO_OUTCOME, ini);
    if (outcome == NO_OUTCOME)
        printf("salida=%lu transformado=ninguno\n", status);
    else
        printf("salida=%lu transformado=%d\n", status, outcome);
    fflush(stdout);
    return 0;
}
